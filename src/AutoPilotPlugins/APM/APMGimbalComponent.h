#pragma once

#include "VehicleComponent.h"

// The ArduPilot gimbal page: the mount parameters and the serial port of each gimbal.
class APMGimbalComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMGimbalComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
