#pragma once

#include "VehicleComponent.h"

// The edition's tuning page: the copter, fixed-wing or Sub tuning page by the vehicle's kind.
class MrvAPMTuningComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMTuningComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString name() const override;
    QString description() const override;
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }

private:
    bool _fixedWingKind() const;
};
