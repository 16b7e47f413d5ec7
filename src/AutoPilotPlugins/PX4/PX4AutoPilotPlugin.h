#pragma once

#include "AutoPilotPlugin.h"

class PX4AirframeLoader;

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
    QString _airframeRule() const;
    bool _noRcInput() const;

    PX4AirframeLoader *_airframeLoader = nullptr;
    QVariantList _components;
    VehicleComponent *_airframeComponent = nullptr;
    VehicleComponent *_radioComponent = nullptr;
    VehicleComponent *_esp8266Component = nullptr;
    VehicleComponent *_flightModesComponent = nullptr;
    VehicleComponent *_sensorsComponent = nullptr;
    VehicleComponent *_powerComponent = nullptr;
    VehicleComponent *_motorComponent = nullptr;
    VehicleComponent *_actuatorComponent = nullptr;
    VehicleComponent *_safetyComponent = nullptr;
    VehicleComponent *_tuningComponent = nullptr;
    VehicleComponent *_flightBehavior = nullptr;
    VehicleComponent *_syslinkComponent = nullptr;
};
