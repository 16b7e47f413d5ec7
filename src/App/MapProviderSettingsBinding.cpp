/*
 * Looks up one Fact per provider key by its property name on the settings object, copies its
 * current value and then follows its changes. A missing Fact is logged and skipped, so the other
 * keys are still bound.
 */
#include "MapProviderSettingsBinding.h"

#include "AppSettings.h"
#include "Fact.h"
#include "MapProviderSettings.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(MapProviderSettingsBindingLog, "zvt.mapprovidersettingsbinding")

bool MapProviderSettingsBinding::bind(AppSettings *appSettings)
{
    if (!appSettings) {
        return false;
    }
    bool complete = true;
    for (int i = 0; i < MapProviderSettings::KeyCount; ++i) {
        const auto key = static_cast<MapProviderSettings::Key>(i);
        const QString name = MapProviderSettings::settingName(key);
        Fact *fact = appSettings->property(name.toLatin1().constData()).value<Fact *>();
        if (!fact) {
            qCWarning(MapProviderSettingsBindingLog) << "No application setting for the map providers:" << name;
            complete = false;
            continue;
        }
        MapProviderSettings::setValue(key, fact->rawValue().toString());
        // The Fact is also the context object, so the connection ends with it; the lambda holds
        // just the key.
        QObject::connect(fact, &Fact::rawValueChanged, fact, [key](const QVariant &value) {
            MapProviderSettings::setValue(key, value.toString());
        });
    }
    return complete;
}
