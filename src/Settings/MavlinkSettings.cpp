/*
 * Sets up the station's MAVLink settings at the top level of the settings file: it moves two older
 * keys to their present names, then marks the signing key as secret before asking for its fact.
 */
#include "MavlinkSettings.h"

#include "ZvtSettingsScope.h"

#include <QtCore/QSettings>

MavlinkSettings::MavlinkSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("Mavlink"), QString(), parent)
{
    _registerQmlType<MavlinkSettings>("MavlinkSettings");
    _migrateOldKeys();

    // The signing key lives in the secret store; a clear copy in the file moves there now.
    _markSecretSettings({QStringLiteral("mavlink2SigningKey")});
    (void)mavlink2SigningKey();
}

void MavlinkSettings::_migrateOldKeys()
{
    const ZvtSettingsScope settings;
    // With the empty group used here the target is plain "sendGCSHeartbeat"; a group named
    // "Mavlink" would make it "Mavlink/sendGCSHeartbeat".
    const QString prefix = settingsGroup().isEmpty() ? QString() : settingsGroup() + QLatin1Char('/');
    moveSettingsKey(*settings, QStringLiteral("gcsHeartbeatEnabled"), prefix + QStringLiteral("sendGCSHeartbeat"));
    moveSettingsKey(*settings, QStringLiteral("Zvt_MAVLINK_PROTOCOL/GCS_SYSTEM_ID"), prefix + QStringLiteral("gcsMavlinkSystemID"));
}

Fact *MavlinkSettings::mavlink2SigningKey()
{
    return _settingsFact(QStringLiteral("mavlink2SigningKey"));
}
