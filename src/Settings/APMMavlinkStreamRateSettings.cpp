/*
 * Turns changes of seven rate settings into one signal that carries a MAVLink stream id and a
 * rate. Each setting has its own slot, which adds the stream id and hands the value to a shared
 * function. That function drops negative rates and emits the rest.
 */
#include "APMMavlinkStreamRateSettings.h"


APMMavlinkStreamRateSettings::APMMavlinkStreamRateSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("APMMavlinkStreamRate"), QStringLiteral("APMMavlinkStreamRate"), parent)
{
    _registerQmlType<APMMavlinkStreamRateSettings>("APMMavlinkStreamRateSettings");

    // Only changes are forwarded: the rates already stored are not emitted at construction.
    connect(streamRateRawSensors(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateRawSensors);
    connect(streamRateExtendedStatus(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtendedStatus);
    connect(streamRateRCChannels(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateRCChannels);
    connect(streamRatePosition(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRatePosition);
    connect(streamRateExtra1(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra1);
    connect(streamRateExtra2(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra2);
    connect(streamRateExtra3(), &Fact::rawValueChanged, this, &APMMavlinkStreamRateSettings::_updateStreamRateExtra3);
}

// Example: a position rate of 4 emits (6, 4), while -1 emits nothing.
void APMMavlinkStreamRateSettings::_updateStreamRate(int stream, const QVariant &value)
{
    const int rate = value.toInt();
    // Zero passes this test and is sent on as a rate. A value that cannot be converted to a number
    // also becomes 0.
    if (rate < 0) {
        // Controlled By Vehicle
        return;
    }
    emit streamRateChanged(stream, rate);
}

// The signal carries only the new value, so a slot per setting supplies which stream it belongs
// to.
void APMMavlinkStreamRateSettings::_updateStreamRateRawSensors(const QVariant &value)
{
    _updateStreamRate(StreamRawSensors, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtendedStatus(const QVariant &value)
{
    _updateStreamRate(StreamExtendedStatus, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateRCChannels(const QVariant &value)
{
    _updateStreamRate(StreamRCChannels, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRatePosition(const QVariant &value)
{
    _updateStreamRate(StreamPosition, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra1(const QVariant &value)
{
    _updateStreamRate(StreamExtra1, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra2(const QVariant &value)
{
    _updateStreamRate(StreamExtra2, value);
}

void APMMavlinkStreamRateSettings::_updateStreamRateExtra3(const QVariant &value)
{
    _updateStreamRate(StreamExtra3, value);
}
