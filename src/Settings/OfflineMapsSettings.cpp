/*
 * Binds the offline download limits to the "OfflineMaps" settings group.
 */
#include "OfflineMapsSettings.h"

OfflineMapsSettings::OfflineMapsSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("OfflineMaps"), QStringLiteral("OfflineMaps"), parent)
{
    _registerQmlType<OfflineMapsSettings>("OfflineMapsSettings");
}
