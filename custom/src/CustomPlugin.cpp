#include "CustomPlugin.h"

#include "FactMetaData.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QMutex>

ZVT_LOGGING_CATEGORY(CustomPluginLog, "gcs.custom.customplugin")

CustomPlugin::CustomPlugin()
    : ZvtCorePlugin(nullptr)
{
}

CustomPlugin *CustomPlugin::instance()
{
    static QMutex mutex;
    static CustomPlugin *s_instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new CustomPlugin();
    }
    return s_instance;
}

bool CustomPlugin::overrideSettingsGroupVisibility(const QString &name)
{
    return name != QLatin1String("BrandImage");
}

bool CustomPlugin::adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData)
{
    const bool visible = ZvtCorePlugin::adjustSettingMetaData(settingsGroup, metaData);
    if (settingsGroup.isEmpty()) {
        if (metaData.name() == QLatin1String("offlineEditingFirmwareClass")) {
            metaData.setRawDefaultValue(12);
            return true;
        }
        if (metaData.name() == QLatin1String("offlineEditingVehicleClass")) {
            metaData.setRawDefaultValue(2);
            return true;
        }
    }
    return visible;
}
