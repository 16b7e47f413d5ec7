/*
 * Brings wind data from three MAVLink messages into one form: direction in degrees, horizontal
 * speed and vertical speed. The constructor sets the facts to NaN, and handleMessage converts
 * whichever message arrives, so the latest source wins. Other messages return before telemetry is
 * marked available.
 */
#include "VehicleWindFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtMath>
#include <QtCore/QtNumeric>

#include <cmath>

namespace {

constexpr int kWindUpdateRateMsecs = 1000;

// Shifts a negative angle up by one turn: -90 becomes 270, while 45 stays 45. One turn is enough
// for inputs from -360 upwards, which covers the -180 to 180 of atan2.
double positiveDegrees(double degrees)
{
    return degrees < 0 ? degrees + 360 : degrees;
}

} // namespace

VehicleWindFactGroup::VehicleWindFactGroup(QObject *parent)
    : FactGroup(kWindUpdateRateMsecs, QStringLiteral(":/json/Vehicle/WindFact.json"), parent, false)
{
    _directionFact = _addFactFromMetaData(QStringLiteral("direction"));
    _speedFact = _addFactFromMetaData(QStringLiteral("speed"));
    _verticalSpeedFact = _addFactFromMetaData(QStringLiteral("verticalSpeed"));

    for (Fact *fact : {_directionFact, _speedFact, _verticalSpeedFact}) {
        fact->setRawValue(qQNaN());
    }
}

// HIGH_LATENCY carries no wind (only the air speed), so it leaves the group alone.
void VehicleWindFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_WIND: {
        mavlink_wind_t wind;
        mavlink_msg_wind_decode(&message, &wind);
        _directionFact->setRawValue(positiveDegrees(wind.direction));
        _speedFact->setRawValue(wind.speed);
        _verticalSpeedFact->setRawValue(wind.speed_z);
        break;
    }
    case MAVLINK_MSG_ID_WIND_COV: {
        mavlink_wind_cov_t wind;
        mavlink_msg_wind_cov_decode(&message, &wind);
        const double windX = wind.wind_x;
        const double windY = wind.wind_y;
        // For windX 3 and windY -4, atan2 gives about -53.13 degrees, stored as 306.87; the speed
        // below is 5.
        _directionFact->setRawValue(positiveDegrees(qRadiansToDegrees(std::atan2(windY, windX))));
        _speedFact->setRawValue(std::sqrt(windX * windX + windY * windY));
        _verticalSpeedFact->setRawValue(wind.wind_z);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency2;
        mavlink_msg_high_latency2_decode(&message, &highLatency2);
        // The message packs the heading in steps of two degrees and the speed in fifths of a metre
        // per second: 135 becomes 270 degrees and 37 becomes 7.4. The vertical speed is not
        // written here, so it keeps its previous value.
        _directionFact->setRawValue(highLatency2.wind_heading * 2.0);
        _speedFact->setRawValue(highLatency2.windspeed / 5.0);
        break;
    }
    default:
        return;
    }
    setTelemetryAvailable(true);
}
