#pragma once

#include "MotorComponent.h"

// The edition's motor test page: the Sub motor page for Subs, none for planes that are not QuadPlanes.
class MrvAPMMotorComponent : public MotorComponent
{
    Q_OBJECT

public:
    MrvAPMMotorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString name() const override { return _motorName; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }

    /// "A" for motor 0, "B" for 1, ...
    Q_INVOKABLE static QString motorIndexToLetter(int index);

private:
    const QString _motorName;
};
