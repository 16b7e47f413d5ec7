#pragma once

#include "VehicleComponent.h"

// The ArduPilot flight modes page: the six positions of the mode switch, simple modes and switch options.
class APMFlightModesComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMFlightModesComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
