#pragma once

#include "VehicleComponent.h"

// The ArduPilot power page: the edition's battery page; none on a simulated vehicle.
class APMPowerComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMPowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
