#pragma once

#include "VehicleComponent.h"

// The Sub frame page: the motor configuration of a Sub, with its default parameter file where one exists.
class APMSubFrameComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMSubFrameComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
