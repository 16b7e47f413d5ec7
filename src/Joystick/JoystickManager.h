#pragma once

#include <QtCore/QObject>

// The process-wide owner of the joysticks. So far only the instance that QML reaches as "joystickManager":
// no joystick back end runs yet.
class JoystickManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object.
    static JoystickManager *instance();
    static void registerQmlTypes();

    /// Starts the joystick back end.
    void init();

private:
    JoystickManager();
};
