#pragma once

#include "VehicleComponent.h"

// The PX4 flight-mode page: assigns transmitter switches to flight modes; never needs setting up.
class FlightModesComponent : public VehicleComponent
{
    Q_OBJECT

public:
    FlightModesComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
