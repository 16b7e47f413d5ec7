#pragma once

#include "VehicleComponent.h"

// The ArduPilot helicopter page: the helicopter's swash, rotor and servo parameters.
class APMHeliComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMHeliComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
    bool allowSetupWhileArmed() const override { return true; }
};
