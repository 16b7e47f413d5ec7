#include "AutoPilotPlugin.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(AutoPilotPluginLog, "zvt.autopilotplugin.autopilotplugin")

AutoPilotPlugin::AutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _firmwarePlugin(vehicle ? vehicle->firmwarePlugin() : nullptr)
{
}

AutoPilotPlugin::~AutoPilotPlugin() = default;

void AutoPilotPlugin::parametersReadyPreChecks()
{
    qCDebug(AutoPilotPluginLog) << "parametersReadyPreChecks" << _vehicle;
    _recalcSetupComplete();
}

void AutoPilotPlugin::_recalcSetupComplete()
{
    // No set-up pages yet: nothing is left to complete.
    const bool complete = true;
    if (complete != _setupComplete) {
        _setupComplete = complete;
        emit setupCompleteChanged();
    }
}
