#pragma once

#include "VehicleComponent.h"

// The edition's servo outputs page. So far its place in the ArduPilot list: its texts and page.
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
