#pragma once

#include <QtCore/QObject>

class Vehicle;

// A vehicle's gimbal protocol client. So far the object the vehicle owns and the rate slots the joystick drives;
// no gimbal is discovered yet, so there is never an active gimbal.
class GimbalController : public QObject
{
    Q_OBJECT

public:
    /// The vehicle is the parent.
    explicit GimbalController(Vehicle *vehicle);
    ~GimbalController() override;

public slots:
    /// A pitch or yaw rate of direction times the buttons' gimbal speed on the active gimbal.
    void gimbalPitchStart(int direction);
    void gimbalYawStart(int direction);
    void gimbalPitchStop();
    void gimbalYawStop();
    /// Pitch 0 and yaw 0 relative to the body.
    void centerGimbal();
    void gimbalYawLock(bool lock);

private:
    /// False, with a critical log line naming the operation, when there is no active gimbal.
    bool _haveActiveGimbal(const char *operation) const;
};
