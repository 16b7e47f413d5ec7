#pragma once

#include "VehicleComponent.h"

// The edition's "Servo" page of ArduPilot vehicles: the servo outputs' functions, limits, reversal and GPIO use
// with their live pulse widths; no page for a vehicle on a simulated link.
class MrvAPMServoComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMServoComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return false; }
    QStringList triggerParameterNames() const override { return {}; }
};
