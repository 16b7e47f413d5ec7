#pragma once

#include "VehicleComponent.h"

class Actuators;

// The PX4 actuator page: outputs, geometry, testing and motor assignment on the vehicle's actuator model; set up
// while every required function has an output.
class ActuatorComponent : public VehicleComponent
{
    Q_OBJECT

public:
    ActuatorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    QStringList triggerParameterNames() const override { return {}; }

    /// Whether the geometry image provider has been handed to the application's QML engine.
    static bool imageProviderRegistered();

private:
    Actuators *_actuators = nullptr;
};
