#pragma once

#include "ZvtRegisteredInstance.h"

class QObject;

// What the cameras ask of the video manager, which builds on them. The core plug-in registers itself
// (setInstance); without it the simulated camera records nothing.
class ZvtCameraHooks : public ZvtRegisteredInstance<ZvtCameraHooks>
{
public:
    virtual ~ZvtCameraHooks();

    /// The video manager: an object with the bool properties "hasVideo", "decoding" and "recording", their
    /// signals hasVideoChanged(), decodingChanged() and recordingChanged(), and the invokables
    /// startRecording(QString) and stopRecording(); nullptr when none is built in.
    virtual QObject *videoManager();
};
