#pragma once

#include "VehicleComponent.h"

// The PX4 airframe page: set up once the vehicle runs a stock airframe configuration (SYS_AUTOSTART not 0).
class AirframeComponent : public VehicleComponent
{
    Q_OBJECT

public:
    AirframeComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override;
    QStringList triggerParameterNames() const override { return {QStringLiteral("SYS_AUTOSTART")}; }
};
