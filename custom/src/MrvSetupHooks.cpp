/*
 * Passes requests for set-up components and remote settings on to the registry in MrvPluginHooks,
 * which returns nullptr when no live plug-in answers, and is the ZvtSetupHooks instance from
 * construction until destruction.
 */
#include "MrvSetupHooks.h"

#include "MrvPluginHooks.h"

MrvSetupHooks::MrvSetupHooks()
{
    ZvtSetupHooks::setInstance(this);
}

MrvSetupHooks::~MrvSetupHooks()
{
    ZvtSetupHooks::unregister(this);
}

VehicleComponent *MrvSetupHooks::createComponent(EditionComponent kind, Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                                 QObject *parent)
{
    return MrvPluginHooks::createComponent(kind, vehicle, autopilot, parent);
}

VehicleRemoteSettings *MrvSetupHooks::createRemoteSettings(Vehicle *vehicle, QObject *parent)
{
    return MrvPluginHooks::createRemoteSettings(vehicle, parent);
}
