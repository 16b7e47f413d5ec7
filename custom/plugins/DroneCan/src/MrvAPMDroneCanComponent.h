#pragma once

#include "VehicleComponent.h"

// The ArduPilot setup page "DroneCAN": the nodes on one of the autopilot's CAN buses and their parameters.
class MrvAPMDroneCanComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMDroneCanComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
