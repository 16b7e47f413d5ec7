#pragma once

#include "VehicleComponent.h"

// The PX4 power page: set up when the first battery is unused or has its voltages and cells set.
class PowerComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PowerComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
    QStringList triggerParameterNames() const override;

private:
    const QString _name;
};
