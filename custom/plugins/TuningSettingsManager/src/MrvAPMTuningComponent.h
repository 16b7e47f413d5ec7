#pragma once

#include "VehicleComponent.h"

// The edition's tuning page: "FW Tuning" with the fixed-wing page for planes and VTOL aircraft, "Tuning" with the
// multicopter page for multicopters or the core's page for submarines; no page for other vehicles or on a
// simulated link.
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

    /// Vehicle kinds by MAV_TYPE.
    static bool fixedWingOrVtolType(int mavType);
    static bool multirotorType(int mavType);
    static bool submarineType(int mavType);

private:
    bool _fixedWingKind() const;
};
