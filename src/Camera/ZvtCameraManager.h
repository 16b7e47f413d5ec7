#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

class Vehicle;

// A vehicle's cameras. So far the object the vehicle owns, without cameras, the start-up's QML registration and
// the catalogue of known cameras.
class ZvtCameraManager : public QObject
{
    Q_OBJECT

public:
    /// The vehicle is the parent.
    explicit ZvtCameraManager(Vehicle *vehicle);
    ~ZvtCameraManager() override;

    static void registerQmlTypes();

    /// The known cameras of the catalogue, read once per process: variants holding CameraMetaData pointers.
    virtual QVariantList staticCameraList() const;

private slots:
    /// Moves the joystick's camera and video signals from the previous active joystick to the new one.
    void _activeJoystickChanged();
    // Camera and video operations driven by joystick buttons; no camera is known yet, so they only log.
    void _stepZoom(int direction);
    void _startZoom(int direction);
    void _stopZoom();
    void _stepCamera(int direction);
    void _stepStream(int direction);
    void _triggerCamera();
    void _startVideoRecording();
    void _stopVideoRecording();
    void _toggleVideoRecording();

private:
    QPointer<QObject> _activeJoystick;
};
