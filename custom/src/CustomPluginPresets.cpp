// The edition's preset data of the telemetry bars: versions per scope and the user page counts.
#include "CustomPlugin.h"

#include "FactValueGrid.h"
#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"

#include <QtCore/QSettings>

#include <memory>

namespace {

const QString kPresetVersionGroup = QStringLiteral("CustomPresetVersion");
// These prefixes must match the ones tested in CustomPlugin::factValueGridCreateDefaultSettings,
// or outdated presets would stay stored.
const QString kBarPresetPrefix = QStringLiteral("TelemetryBarPreset_");
const QStringList kLargeBarPresetPrefixes = {QStringLiteral("TelemetryLargeBarAbovePreset_"),
                                             QStringLiteral("TelemetryLargeBarRightPreset_")};

void removeGroupsWithPrefixes(QSettings &settings, const QStringList &prefixes)
{
    // childGroups() returns a separate list, so removing groups inside the loop is fine. It covers
    // only the current level of the settings.
    for (const QString &group : settings.childGroups()) {
        for (const QString &prefix : prefixes) {
            if (group.startsWith(prefix)) {
                settings.remove(group);
                break;
            }
        }
    }
}

} // namespace

bool CustomPlugin::checkPresetDataVersion(const QString &scopeKey, int currentVersion)
{
    const ZvtSettingsScope settings(kPresetVersionGroup);
    // A scope that was never stored counts as version 0.
    if (settings->value(scopeKey, 0).toInt() == currentVersion) {
        return false;
    }
    settings->setValue(scopeKey, currentVersion);
    // Leaves the version group, so that the removal below sees the top-level groups and not those
    // under CustomPresetVersion.
    settings->endGroup();

    QStringList prefixes;
    if (scopeKey == QLatin1String("TelemetryBar")) {
        prefixes = {kBarPresetPrefix};
    } else if (scopeKey == QLatin1String("TelemetryLargeBar")) {
        prefixes = kLargeBarPresetPrefixes;
    } else {
        // An unknown scope has its version recorded and reports a change, but nothing is removed.
        return true;
    }
    removeGroupsWithPrefixes(*settings, prefixes);
    // Runs after the removal, so a reset grid cannot find the old stored groups again.
    FactValueGrid::resetGridsWithSettingsGroupPrefixes(prefixes);
    return true;
}

void CustomPlugin::clearAllPresetSettings()
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // The TelemetryBarPreset_ groups and the recorded versions stay, and no grid is reset here.
    removeGroupsWithPrefixes(*settings, kLargeBarPresetPrefixes);
}

int CustomPlugin::vehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int defaultValue)
{
    return FactValueGrid::vehicleCustomPageCount(customBaseGroup, vehicleKey, defaultValue);
}

void CustomPlugin::setVehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int count)
{
    FactValueGrid::setVehicleCustomPageCount(customBaseGroup, vehicleKey, count);
}
