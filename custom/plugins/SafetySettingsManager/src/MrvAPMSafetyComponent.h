#pragma once

#include "VehicleComponent.h"

// The edition's "Safety" page of ArduPilot multicopters, planes, QuadPlanes and rovers; submarines keep the
// core's pages and the other vehicles get the not-supported page.
class MrvAPMSafetyComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MrvAPMSafetyComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString description() const override;
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }

    /// Vehicle kinds by MAV_TYPE: the page's, those with the core's summary, the submarine.
    static bool supportedType(int mavType);
    static bool summaryType(int mavType);
    static bool submarineType(int mavType);

private:
    int _type() const;
};
