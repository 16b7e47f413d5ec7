#pragma once

#include "VehicleComponent.h"

// The edition's DroneCAN page. So far its place in the ArduPilot list: its texts and page.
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
