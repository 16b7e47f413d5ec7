#pragma once

#include "VehicleComponent.h"

// The manual motor test page; edition components derive from it and replace the page.
class MotorComponent : public VehicleComponent
{
    Q_OBJECT

public:
    MotorComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    QString name() const override { return _name; }
    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }

protected:
    const QString _name;
};
