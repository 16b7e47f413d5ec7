#pragma once

#include "VehicleComponent.h"

// The PX4 radio page: set up once the four sticks are mapped to channels, or when the vehicle takes no RC input.
class PX4RadioComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PX4RadioComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool requiresSetup() const override;
    bool setupComplete() const override;
    QStringList triggerParameterNames() const override;

private:
    bool _noRcInput() const;
};
