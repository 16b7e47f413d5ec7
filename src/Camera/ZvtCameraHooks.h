#pragma once

#include "ZvtRegisteredInstance.h"

class QFile;
class QObject;
class QString;

// What the cameras ask of the video manager and the core plug-in, which build on them. The core plug-in
// registers itself (setInstance); without it the cameras record and grab nothing.
class ZvtCameraHooks : public ZvtRegisteredInstance<ZvtCameraHooks>
{
public:
    virtual ~ZvtCameraHooks();

    /// The video manager: an object with the bool properties "hasVideo", "decoding" and "recording", their
    /// signals hasVideoChanged(), decodingChanged() and recordingChanged(), and the invokables
    /// startRecording(QString), stopRecording() and grabImage(QString); nullptr when none is built in.
    virtual QObject *videoManager();
    /// An offline definition document for a camera model: sets file's name and returns true when there is
    /// one. None without the core plug-in.
    virtual bool lookupOfflineCameraDefinition(const QString &modelName, QFile &file);
};
