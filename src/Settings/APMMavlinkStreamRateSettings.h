#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Rates at which an ArduPilot vehicle is asked to send its classic telemetry streams. A change is sent to the
// active vehicle at once.
class APMMavlinkStreamRateSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *streamRateRawSensors READ streamRateRawSensors CONSTANT)
    Q_PROPERTY(Fact *streamRateExtendedStatus READ streamRateExtendedStatus CONSTANT)
    Q_PROPERTY(Fact *streamRateRCChannels READ streamRateRCChannels CONSTANT)
    Q_PROPERTY(Fact *streamRatePosition READ streamRatePosition CONSTANT)
    Q_PROPERTY(Fact *streamRateExtra1 READ streamRateExtra1 CONSTANT)
    Q_PROPERTY(Fact *streamRateExtra2 READ streamRateExtra2 CONSTANT)
    Q_PROPERTY(Fact *streamRateExtra3 READ streamRateExtra3 CONSTANT)

public:
    explicit APMMavlinkStreamRateSettings(QObject *parent = nullptr);

    Fact *streamRateRawSensors() { return _settingsFact(QStringLiteral("streamRateRawSensors")); }
    Fact *streamRateExtendedStatus() { return _settingsFact(QStringLiteral("streamRateExtendedStatus")); }
    Fact *streamRateRCChannels() { return _settingsFact(QStringLiteral("streamRateRCChannels")); }
    Fact *streamRatePosition() { return _settingsFact(QStringLiteral("streamRatePosition")); }
    Fact *streamRateExtra1() { return _settingsFact(QStringLiteral("streamRateExtra1")); }
    Fact *streamRateExtra2() { return _settingsFact(QStringLiteral("streamRateExtra2")); }
    Fact *streamRateExtra3() { return _settingsFact(QStringLiteral("streamRateExtra3")); }

    /// MAVLink data stream ids (MAV_DATA_STREAM).
    enum DataStream {
        StreamRawSensors = 1,
        StreamExtendedStatus = 2,
        StreamRCChannels = 3,
        StreamPosition = 6,
        StreamExtra1 = 10,
        StreamExtra2 = 11,
        StreamExtra3 = 12,
    };

signals:
    /// The user set a stream's rate (Hz, never a negative "controlled by vehicle"): the active vehicle is asked
    /// for it.
    void streamRateChanged(int stream, int rateHz);

private slots:
    void _updateStreamRateRawSensors(const QVariant &value);
    void _updateStreamRateExtendedStatus(const QVariant &value);
    void _updateStreamRateRCChannels(const QVariant &value);
    void _updateStreamRatePosition(const QVariant &value);
    void _updateStreamRateExtra1(const QVariant &value);
    void _updateStreamRateExtra2(const QVariant &value);
    void _updateStreamRateExtra3(const QVariant &value);

private:
    void _updateStreamRate(int stream, const QVariant &value);
};
