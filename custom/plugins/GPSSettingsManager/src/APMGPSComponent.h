#pragma once

#include "VehicleComponent.h"

// The edition's position (GNSS) page. So far its place in the ArduPilot list: its texts and page.
class APMGPSComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMGPSComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
