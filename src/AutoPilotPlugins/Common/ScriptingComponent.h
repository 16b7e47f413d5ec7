#pragma once

#include "VehicleComponent.h"

// Onboard script management: listed, but without a page of its own.
class ScriptingComponent : public VehicleComponent
{
    Q_OBJECT

public:
    ScriptingComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
