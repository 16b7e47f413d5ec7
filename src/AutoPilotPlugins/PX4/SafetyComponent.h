/*
 * Counts as complete for every vehicle and stays open while armed or flying; it names no trigger
 * parameters because its completeness depends on none.
 */
#pragma once

#include "VehicleComponent.h"

// The PX4 failsafe page.
class SafetyComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SafetyComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
