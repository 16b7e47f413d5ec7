#pragma once

#include "VehicleComponent.h"

// The WiFi bridge page, shown when the bridge answers as its own component.
class ESP8266Component : public VehicleComponent
{
    Q_OBJECT

public:
    ESP8266Component(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent = nullptr);

    bool setupComplete() const override { return true; }
    QStringList triggerParameterNames() const override { return {}; }
};
