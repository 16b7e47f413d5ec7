#pragma once

#include "AutoPilotPlugin.h"

// The set-up plug-in of a PX4 vehicle: its pages in a fixed order, built once the parameters are ready, and a
// warning when the vehicle runs a hardware-in-the-loop simulation.
class PX4AutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    PX4AutoPilotPlugin(Vehicle *vehicle, QObject *parent = nullptr);
    ~PX4AutoPilotPlugin() override;

    void parametersReadyPreChecks() override;
    const QVariantList &vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent *component) const override;

private:
    void _append(VehicleComponent *component);

    QVariantList _components;
    VehicleComponent *_sensorsComponent = nullptr;
    VehicleComponent *_powerComponent = nullptr;
};
