/*
 * Base answers for whatever the edition does not override: both factories return nullptr, the page
 * one after a debug line, so a caller has to test the result before using it.
 */
#include "ZvtSetupHooks.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ZvtSetupHooksLog, "zvt.autopilotplugins.zvtsetuphooks")

ZvtSetupHooks::~ZvtSetupHooks()
{
    unregister(this);
}

VehicleComponent *ZvtSetupHooks::createComponent(EditionComponent kind, Vehicle * /*vehicle*/,
                                                 AutoPilotPlugin * /*autopilot*/, QObject * /*parent*/)
{
    qCDebug(ZvtSetupHooksLog) << "No edition page of kind" << kind;
    return nullptr;
}

VehicleRemoteSettings *ZvtSetupHooks::createRemoteSettings(Vehicle * /*vehicle*/, QObject * /*parent*/)
{
    return nullptr;
}
