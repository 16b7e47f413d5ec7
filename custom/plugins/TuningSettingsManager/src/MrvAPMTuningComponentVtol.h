#pragma once

#include "VehicleComponent.h"

// The edition's VTOL tuning page: shown for QuadPlanes only, and announced again whenever Q_ENABLE changes.
class MrvAPMTuningComponentVtol : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMTuningComponentVtol(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
