#include "PluginsFactory.h"

#include "About.h"
#include "AdsbApm.h"
#include "AirframeSettingsManager.h"
#include "AirspeedManager.h"
#include "AltitudeCorrector.h"
#include "BatterySettingsManager.h"
#include "CameraSourceExtension.h"
#include "CommLink.h"
#include "DebugManager.h"
#include "Disclaimer.h"
#include "DroneCan.h"
#include "FlightControllerManager.h"
#include "FlyProperties.h"
#include "GPSSettingsManager.h"
#include "MavlinkForwarding.h"
#include "MotorTestManager.h"
#include "NetworkRTK.h"
#include "NoFlyZoneManager.h"
#include "ParamsAuth.h"
#include "ParamsExt.h"
#include "PrecheckList.h"
#include "QZXingManager.h"
#include "RadioSettings.h"
#include "RebootManager.h"
#include "RemoteIDSettingsHelper.h"
#include "RemoteIdScanner.h"
#include "RemoteSettingsManager.h"
#include "SDCardExplorer.h"
#include "SITL.h"
#include "SafetySettingsManager.h"
#include "ServoSettingsManager.h"
#include "TuningSettingsManager.h"
#include "UomSpecification.h"
#include "VideoForwarder.h"
#include "WiFiManager.h"
#include "WindDirectionpointer.h"
#include "PluginExample.h"
#include "PluginsRegistry.h"
#include "ZvtLoggingCategory.h"
#include "ZvtStartTrace.h"

ZVT_LOGGING_CATEGORY(PluginsStatusLog, "gcs.plugins.status")

namespace {

template<typename Plugin>
PluginsBase *create()
{
    return new Plugin(nullptr);
}

// One row per plug-in: its name, its build-time switch and how it is made, in the order of creation.
struct PluginRow
{
    const char *name;
    int enabled;
    PluginsBase *(*create)();
};

const PluginRow kPlugins[] = {
    {"About", 1, &create<About>},
    {"AdsbApm", 1, &create<AdsbApm>},
    {"AirframeSettingsManager", 1, &create<AirframeSettingsManager>},
    {"AirspeedManager", 1, &create<AirspeedManager>},
    {"AltitudeCorrector", 1, &create<AltitudeCorrector>},
    {"BatterySettingsManager", 1, &create<BatterySettingsManager>},
    {"CameraSourceExtension", 1, &create<CameraSourceExtension>},
    {"CommLink", 1, &create<CommLink>},
    {"DebugManager", 1, &create<DebugManager>},
    {"Disclaimer", 1, &create<Disclaimer>},
    {"DroneCan", 1, &create<DroneCan>},
    {"FlightControllerManager", 1, &create<FlightControllerManager>},
    {"FlyProperties", 1, &create<FlyProperties>},
    {"GPSSettingsManager", 1, &create<GPSSettingsManager>},
    {"MavlinkForwarding", 1, &create<MavlinkForwarding>},
    {"MotorTestManager", 1, &create<MotorTestManager>},
    {"NetworkRTK", 1, &create<NetworkRTK>},
    {"NoFlyZoneManager", 1, &create<NoFlyZoneManager>},
    {"ParamsAuth", 1, &create<ParamsAuth>},
    {"ParamsExt", 1, &create<ParamsExt>},
    {"PrecheckList", 1, &create<PrecheckList>},
    {"QZXingManager", 1, &create<QZXingManager>},
    {"RadioSettings", 1, &create<RadioSettings>},
    {"RebootManager", 1, &create<RebootManager>},
    {"RemoteIDSettingsHelper", 1, &create<RemoteIDSettingsHelper>},
    {"RemoteIdScanner", 1, &create<RemoteIdScanner>},
    {"RemoteSettingsManager", 1, &create<RemoteSettingsManager>},
    {"SDCardExplorer", 1, &create<SDCardExplorer>},
    {"SITL", 1, &create<SITL>},
    {"SafetySettingsManager", 1, &create<SafetySettingsManager>},
    {"ServoSettingsManager", 1, &create<ServoSettingsManager>},
    {"TuningSettingsManager", 1, &create<TuningSettingsManager>},
    {"UomSpecification", 1, &create<UomSpecification>},
    {"VideoForwarder", 1, []() -> PluginsBase * { return VideoForwarder::instance(); }},
    {"WiFiManager", 1, &create<WiFiManager>},
    {"WindDirectionpointer", 1, &create<WindDirectionpointer>},
    {"plugin-example", 1, &create<PluginExample>},
};

} // namespace

bool isPluginEnabled(const QString &name)
{
    for (const PluginRow &row : kPlugins) {
        if (name == QLatin1String(row.name)) {
            qCDebug(PluginsStatusLog).noquote()
                << QStringLiteral("%1 is %2 (macro = %3)").arg(name, row.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")).arg(row.enabled);
            return row.enabled != 0;
        }
    }
    qCDebug(PluginsStatusLog).noquote() << QStringLiteral("Plugin not found: ") + name;
    return false;
}

void createPlugins()
{
    for (const PluginRow &row : kPlugins) {
        if (isPluginEnabled(QLatin1String(row.name))) {
            (void)PluginsRegistry::instance()->registerPlugin(row.create());
            ZvtStartTrace::mark(QStringLiteral("plug-in made: ") + QLatin1String(row.name));
        }
    }
}
