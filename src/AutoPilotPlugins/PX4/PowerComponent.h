#pragma once

#include "VehicleComponent.h"

// The PX4 power page: set up when the first battery is unused or has its voltages and cells set.
class PowerComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    bool allowSetupWhileArmed() const override { return true; }
    QStringList triggerParameterNames() const override;
};
