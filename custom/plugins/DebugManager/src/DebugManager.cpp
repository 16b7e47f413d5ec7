/*
 * Ties the crash support to the application's settings: construction installs the signal handling,
 * then points the dumps at the crash save path.
 */
#include "DebugManager.h"

#include "AppSettings.h"
#include "CrashMonitor.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(DebugManagerLog, "gcs.plugins.debug.manager")

namespace {

// Dumps go to the application's crash save path, also after the user moves it.
void followCrashSavePath()
{
    SettingsManager *settingsManager = SettingsManager::instance();
    AppSettings *appSettings = settingsManager ? settingsManager->appSettings() : nullptr;
    // Without settings no directory is set: crashes still run the cleaners but write no dump.
    if (!appSettings) {
        return;
    }
    (void)CrashMonitor::setCrashDirectory(appSettings->crashSavePath());
    // The settings object is sender and context at once, so the connection ends with it and the
    // lambda cannot outlive the pointer it captured.
    QObject::connect(appSettings, &AppSettings::savePathsChanged, appSettings,
                     [appSettings]() { (void)CrashMonitor::setCrashDirectory(appSettings->crashSavePath()); });
}

} // namespace

DebugManager::DebugManager(QObject *parent)
    : PluginsBase(parent)
{
    logEnabledState(DebugManagerLog(), QStringLiteral("DebugManager"));
    CrashMonitor::install();
    followCrashSavePath();
}

bool DebugManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                    const QString &)
{
    return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("DebugManager"));
}
