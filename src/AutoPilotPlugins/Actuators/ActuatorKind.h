#pragma once

#include <QtCore/QString>

// What an actuator type is, by the name the actuator metadata gives it.
enum class ActuatorKind : int { Motor = 0, Servo = 1, Other = 2 };

/// "motor" and "servo" exactly; any other name (also "DEFAULT") is Other.
inline ActuatorKind actuatorKindOf(const QString &typeName)
{
    if (typeName == QLatin1String("motor")) {
        return ActuatorKind::Motor;
    }
    if (typeName == QLatin1String("servo")) {
        return ActuatorKind::Servo;
    }
    return ActuatorKind::Other;
}
