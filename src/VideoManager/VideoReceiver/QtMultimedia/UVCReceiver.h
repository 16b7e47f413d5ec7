#pragma once

#include "QtMultimediaReceiver.h"

#include <QtCore/QStringList>
#include <QtMultimedia/QCameraDevice>

class QCamera;
class QImageCapture;
class QMediaDevices;

// A USB video camera of the ground station as the video source: the Qt Multimedia receiver with a camera as
// its capture input. The static helpers tell which cameras exist and which one the video source setting names;
// a camera is known by its description, the first input with exactly that description.
class UVCReceiver : public QtMultimediaReceiver
{
    Q_OBJECT

public:
    explicit UVCReceiver(QObject *parent = nullptr);
    ~UVCReceiver() override;

    /// True when at least one video input is attached.
    static bool enabled();
    /// The first video input with that description; a null device when none has it.
    static QCameraDevice findCameraDevice(const QString &id);
    /// The place of the first video input with that description in the device list; -1 when none has it.
    static int findCameraIndex(const QString &id);
    static bool deviceExists(const QString &id);
    /// The descriptions of the video inputs, in the multimedia system's order (the video settings' one list).
    static QStringList getDeviceNameList();
    /// The description of the video input the video source setting names; empty when none does.
    static QString getSourceId();
    /// Asks for the camera permission while it is undetermined; tells the user when it is refused.
    static void checkPermission();

    Q_INVOKABLE void adjustAspectRatio();

private:
    QCamera *_camera = nullptr;
    QImageCapture *_imageCapture = nullptr;
    QMediaDevices *_mediaDevices = nullptr;
};
