#pragma once

#include "VehicleComponent.h"

// The Sub lights page: the output channels of the two light functions and the brightness steps.
class APMLightsComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMLightsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
