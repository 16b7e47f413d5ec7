#pragma once

#include "VehicleComponent.h"

// The PX4 PID tuning page of the vehicle's class (copter, plane or VTOL); none for other vehicles.
class PX4TuningComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PX4TuningComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
