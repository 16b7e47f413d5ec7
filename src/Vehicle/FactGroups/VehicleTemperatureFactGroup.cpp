/*
 * Turns five MAVLink messages into three temperature facts. The constructor creates the facts and
 * sets them to NaN, then handleMessage decodes each matching message, scales the value and writes
 * one fact. The first fact is shared by SCALED_PRESSURE and both high-latency messages, so the
 * latest arrival wins. Messages of other kinds return early and do not mark the group as having
 * telemetry.
 */
#include "VehicleTemperatureFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kTemperatureUpdateRateMsecs = 1000;

} // namespace

VehicleTemperatureFactGroup::VehicleTemperatureFactGroup(QObject *parent)
    : FactGroup(kTemperatureUpdateRateMsecs, QStringLiteral(":/json/Vehicle/TemperatureFact.json"), parent, false)
{
    _temperature1Fact = _addFactFromMetaData(QStringLiteral("temperature1"));
    _temperature2Fact = _addFactFromMetaData(QStringLiteral("temperature2"));
    _temperature3Fact = _addFactFromMetaData(QStringLiteral("temperature3"));

    // NaN stands for "no reading yet", since 0 would pass for a real temperature. The loop must
    // follow the three assignments above, because the pointers are null until then.
    for (Fact *fact : {_temperature1Fact, _temperature2Fact, _temperature3Fact}) {
        fact->setRawValue(qQNaN());
    }
}

// The pressure messages carry centi-degrees, the high-latency ones whole degrees.
void VehicleTemperatureFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_SCALED_PRESSURE: {
        mavlink_scaled_pressure_t pressure;
        mavlink_msg_scaled_pressure_decode(&message, &pressure);
        // Dividing by 100.0 rather than 100 keeps the fraction of the integer field: 2534 becomes
        // 25.34, not 25.
        _temperature1Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_SCALED_PRESSURE2: {
        mavlink_scaled_pressure2_t pressure;
        mavlink_msg_scaled_pressure2_decode(&message, &pressure);
        _temperature2Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_SCALED_PRESSURE3: {
        mavlink_scaled_pressure3_t pressure;
        mavlink_msg_scaled_pressure3_decode(&message, &pressure);
        _temperature3Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        mavlink_high_latency_t highLatency;
        mavlink_msg_high_latency_decode(&message, &highLatency);
        // Already in whole degrees, so no scaling: 25 is stored as 25.
        _temperature1Fact->setRawValue(highLatency.temperature_air);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency2;
        mavlink_msg_high_latency2_decode(&message, &highLatency2);
        _temperature1Fact->setRawValue(highLatency2.temperature_air);
        break;
    }
    default:
        return;
    }
    // Reached only after a fact was written, because the default case returns.
    setTelemetryAvailable(true);
}
