#pragma once

#include "VehicleComponent.h"

// The edition's SD card page. So far its place in the ArduPilot list: its texts and page.
class SDCardComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SDCardComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    bool allowSetupWhileArmed() const override { return false; }
    bool allowSetupWhileFlying() const override { return false; }
    QStringList triggerParameterNames() const override { return {}; }
};
