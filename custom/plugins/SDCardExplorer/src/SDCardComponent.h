#pragma once

#include "VehicleComponent.h"

// The ArduPilot setup page "SD Card": the vehicle's card as a directory tree and a file table over MAVLink FTP,
// with the onboard Lua scripts above it. Always set up, never while armed or flying.
class SDCardComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SDCardComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool requiresSetup() const override { return false; }
    bool setupComplete() const override { return true; }
    bool allowSetupWhileArmed() const override { return false; }
    bool allowSetupWhileFlying() const override { return false; }
    QStringList triggerParameterNames() const override { return {}; }
};
