/*
 * Writes each HYGROMETER_SENSOR message into three facts, scaling temperature and humidity from
 * hundredths. There is one set of facts, so reports from several sensors overwrite each other and
 * the id tells whose values are shown.
 */
#include "VehicleHygrometerFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kHygrometerUpdateRateMsecs = 1000;

} // namespace

VehicleHygrometerFactGroup::VehicleHygrometerFactGroup(QObject *parent)
    : FactGroup(kHygrometerUpdateRateMsecs, QStringLiteral(":/json/Vehicle/HygrometerFact.json"), parent, false)
{
    _temperatureFact = _addFactFromMetaData(QStringLiteral("temperature"));
    _humidityFact = _addFactFromMetaData(QStringLiteral("humidity"));
    _hygrometeridFact = _addFactFromMetaData(QStringLiteral("hygrometerid"));

    // NaN stands for "not measured yet", since 0 would be a valid reading.
    _temperatureFact->setRawValue(qQNaN());
    _humidityFact->setRawValue(qQNaN());
    _hygrometeridFact->setRawValue(0);
}

void VehicleHygrometerFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_HYGROMETER_SENSOR) {
        return;
    }
    mavlink_hygrometer_sensor_t hygrometer;
    mavlink_msg_hygrometer_sensor_decode(&message, &hygrometer);
    // Dividing by 100.0 rather than 100 keeps the fraction: 2350 becomes 23.5, not 23.
    _temperatureFact->setRawValue(hygrometer.temperature / 100.0);
    _humidityFact->setRawValue(hygrometer.humidity / 100.0);
    _hygrometeridFact->setRawValue(hygrometer.id);
    setTelemetryAvailable(true);
}
