#include "MapsSettings.h"

#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(MapsSettingsLog, "zvt.settings.mapssettings")

MapsSettings::MapsSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("Maps"), QStringLiteral("Maps"), parent)
{
    _registerQmlType<MapsSettings>("MapsSettings");

    // Older versions kept the cache limits at the top level. A value already in the group stays; the old key
    // then stays too, so nothing is lost.
    const ZvtSettingsScope settings;
    const QList<QPair<QString, QString>> moves = {
        {QStringLiteral("MaxDiskCache"), QStringLiteral("Maps/maxCacheDiskSize")},
        {QStringLiteral("MaxMemoryCache"), QStringLiteral("Maps/maxCacheMemorySize")},
    };
    for (const auto &[oldKey, newKey] : moves) {
        if (!settings->contains(oldKey)) {
            continue;
        }
        if (settings->contains(newKey)) {
            qCWarning(MapsSettingsLog) << "Kept" << oldKey << "in place: a value is already stored under" << newKey;
            continue;
        }
        bool ok = false;
        const uint value = settings->value(oldKey).toUInt(&ok);
        if (!ok) {
            qCWarning(MapsSettingsLog) << "Kept" << oldKey << "in place: not a number" << settings->value(oldKey);
            continue;
        }
        settings->setValue(newKey, value);
        settings->remove(oldKey);
    }
}
