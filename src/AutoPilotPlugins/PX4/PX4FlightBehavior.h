#pragma once

#include "VehicleComponent.h"

// The PX4 multicopter responsiveness and velocity-limit page; none for other vehicles.
class PX4FlightBehavior : public VehicleComponent
{
    Q_OBJECT

public:
    PX4FlightBehavior(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
