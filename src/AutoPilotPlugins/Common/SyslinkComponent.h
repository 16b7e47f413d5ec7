/*
 * Counts as set up from the start and names no trigger parameters, so its state does not depend on
 * the radio settings.
 */
#pragma once

#include "VehicleComponent.h"

// The Syslink radio page of Crazyflie-class vehicles.
class SyslinkComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SyslinkComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
