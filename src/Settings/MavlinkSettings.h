/*
 * Hands the station's MAVLink options to QML as Facts looked up by name. Construction does the
 * delicate work in a fixed order: old keys are renamed, the signing key is marked secret, and only
 * then is its fact requested. Callers see none of this and use all the getters alike.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The station's own MAVLink identity and behaviour (stored at the top level of the settings file). The
// MAVLink 2 signing key lives in the secret store.
class MavlinkSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *telemetrySave READ telemetrySave CONSTANT)
    Q_PROPERTY(Fact *telemetrySaveNotArmed READ telemetrySaveNotArmed CONSTANT)
    Q_PROPERTY(Fact *saveCsvTelemetry READ saveCsvTelemetry CONSTANT)
    Q_PROPERTY(Fact *forwardMavlink READ forwardMavlink CONSTANT)
    Q_PROPERTY(Fact *forwardMavlinkHostName READ forwardMavlinkHostName CONSTANT)
    Q_PROPERTY(Fact *forwardMavlinkAPMSupportHostName READ forwardMavlinkAPMSupportHostName CONSTANT)
    Q_PROPERTY(Fact *mavlink2SigningKey READ mavlink2SigningKey CONSTANT)
    Q_PROPERTY(Fact *sendGCSHeartbeat READ sendGCSHeartbeat CONSTANT)
    Q_PROPERTY(Fact *gcsMavlinkSystemID READ gcsMavlinkSystemID CONSTANT)
    Q_PROPERTY(Fact *apmStartMavlinkStreams READ apmStartMavlinkStreams CONSTANT)

public:
    explicit MavlinkSettings(QObject *parent = nullptr);

    Fact *telemetrySave() { return _settingsFact(QStringLiteral("telemetrySave")); }
    Fact *telemetrySaveNotArmed() { return _settingsFact(QStringLiteral("telemetrySaveNotArmed")); }
    Fact *saveCsvTelemetry() { return _settingsFact(QStringLiteral("saveCsvTelemetry")); }
    Fact *forwardMavlink() { return _settingsFact(QStringLiteral("forwardMavlink")); }
    Fact *forwardMavlinkHostName() { return _settingsFact(QStringLiteral("forwardMavlinkHostName")); }
    Fact *forwardMavlinkAPMSupportHostName() { return _settingsFact(QStringLiteral("forwardMavlinkAPMSupportHostName")); }
    // The constructor calls this once for its side effect and drops the result. That call has to
    // follow the marking of the key as secret, or the fact would be requested as an ordinary
    // setting.
    Fact *mavlink2SigningKey();
    Fact *sendGCSHeartbeat() { return _settingsFact(QStringLiteral("sendGCSHeartbeat")); }
    // Takes over the value formerly stored under "GCS_SYSTEM_ID" in the "Zvt_MAVLINK_PROTOCOL"
    // group.
    Fact *gcsMavlinkSystemID() { return _settingsFact(QStringLiteral("gcsMavlinkSystemID")); }
    Fact *apmStartMavlinkStreams() { return _settingsFact(QStringLiteral("apmStartMavlinkStreams")); }

private:
    // Has to run before facts are requested, so that they are looked up after the values have
    // reached their new keys.
    void _migrateOldKeys();
};
