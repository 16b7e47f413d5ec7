#pragma once

#include "ZvtSetupHooks.h"

// The edition's answers to the set-up pages: its ArduPilot pages and the vehicles' remote settings, from the
// plug-ins that register them (MrvPluginHooks). Registers itself while it lives.
class MrvSetupHooks : public ZvtSetupHooks
{
public:
    MrvSetupHooks();
    ~MrvSetupHooks() override;

    MrvSetupHooks(const MrvSetupHooks &) = delete;
    MrvSetupHooks &operator=(const MrvSetupHooks &) = delete;

    VehicleComponent *createComponent(EditionComponent kind, Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                      QObject *parent) override;
    VehicleRemoteSettings *createRemoteSettings(Vehicle *vehicle, QObject *parent) override;
};
