#pragma once

#include "VehicleComponent.h"

// The edition's "Position" (GNSS) page of an ArduPilot vehicle with its summary; neither for a simulated vehicle.
class APMGPSComponent : public VehicleComponent
{
    Q_OBJECT

public:
    APMGPSComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }

private:
    bool _simulated() const;
};
