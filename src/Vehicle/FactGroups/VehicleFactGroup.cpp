/*
 * Turns the vehicle's basic MAVLink messages into facts. handleMessage picks a handler by message
 * id; each handler decodes its message, converts units and writes the facts. Some handlers depend
 * on earlier messages: the setpoints are worked out from values that VFR_HUD stored, and the first
 * ATTITUDE_QUATERNION shuts out ATTITUDE for good. Both attitude messages end in one worker, so
 * roll, pitch and heading are normalised alike.
 */
#include "VehicleFactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "MAVLinkLib.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "mavlink_conversions.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QtMath>

#include <cmath>

ZVT_LOGGING_CATEGORY(VehicleFactGroupLog, "zvt.vehicle.factgroups.vehiclefactgroup")

namespace {

constexpr int kVehicleUpdateRateMsecs = 100;

// A rotation with the scalar part first, the order the MAVLink conversion functions expect. The
// defaults are the identity, which rotates nothing.
struct Quaternion
{
    float w = 1;
    float x = 0;
    float y = 0;
    float z = 0;
};

// Hamilton product, in which the order of the operands matters. Two quarter turns about x, each
// (0.707, 0.707, 0, 0), give about (0, 1, 0, 0), a half turn.
Quaternion multiply(const Quaternion &a, const Quaternion &b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Keeps NaN out of the facts that use it, at a price: a zero there can mean either a measured zero
// or no value.
double orZeroIfNaN(float value)
{
    return std::isnan(value) ? 0.0 : double(value);
}

} // namespace

VehicleFactGroup::VehicleFactGroup(QObject *parent)
    : FactGroup(kVehicleUpdateRateMsecs, QStringLiteral(":/json/Vehicle/VehicleFact.json"), parent, false)
    , _altitudeTuningOffset(std::numeric_limits<float>::quiet_NaN())
{
    // Every pointer must be set here, since the handlers use them without a null check.
    _rollFact = _makeFact("roll");
    _pitchFact = _makeFact("pitch");
    _headingFact = _makeFact("heading");
    _rollRateFact = _makeFact("rollRate");
    _pitchRateFact = _makeFact("pitchRate");
    _yawRateFact = _makeFact("yawRate");
    _groundSpeedFact = _makeFact("groundSpeed");
    _airSpeedFact = _makeFact("airSpeed");
    _airSpeedSetpointFact = _makeFact("airSpeedSetpoint");
    _climbRateFact = _makeFact("climbRate");
    _altitudeRelativeFact = _makeFact("altitudeRelative");
    _altitudeAMSLFact = _makeFact("altitudeAMSL");
    _altitudeAboveTerrFact = _makeFact("altitudeAboveTerr");
    _altitudeTuningFact = _makeFact("altitudeTuning");
    _altitudeTuningSetpointFact = _makeFact("altitudeTuningSetpoint");
    _xTrackErrorFact = _makeFact("xTrackError");
    _rangeFinderDistFact = _makeFact("rangeFinderDist");
    _flightDistanceFact = _makeFact("flightDistance");
    _flightTimeFact = _makeFact("flightTime");
    _distanceToHomeFact = _makeFact("distanceToHome");
    _timeToHomeFact = _makeFact("timeToHome");
    _missionItemIndexFact = _makeFact("missionItemIndex");
    _headingToNextWPFact = _makeFact("headingToNextWP");
    _distanceToNextWPFact = _makeFact("distanceToNextWP");
    _headingToHomeFact = _makeFact("headingToHome");
    _distanceToGCSFact = _makeFact("distanceToGCS");
    _hobbsFact = _makeFact("hobbs");
    _throttlePctFact = _makeFact("throttlePct");
    _imuTempFact = _makeFact("imuTemp");

    // A text placeholder, so the fact has something to show before a real value is set.
    _hobbsFact->setRawValue(QStringLiteral("0000:00:00"));
}

VehicleFactGroup::~VehicleFactGroup() = default;

// Creates a fact with the value type its metadata gives and registers it under its name. A name
// without metadata is logged and still yields a fact, of type double, so the result is never null.
// It relies on the metadata map of the base class and so can run only once that is constructed.
Fact *VehicleFactGroup::_makeFact(const char *name)
{
    const QString factName = QString::fromLatin1(name);
    const FactMetaData *metaData = _nameToFactMetaDataMap.value(factName, nullptr);
    if (!metaData) {
        qCWarning(VehicleFactGroupLog) << "No metadata for" << factName;
    }
    auto *fact = new Fact(0, factName, metaData ? metaData->type() : FactMetaData::valueTypeDouble, this);
    _addFact(fact, factName);
    return fact;
}

// The vehicle pointer must be valid for the two attitude messages, whose handlers compare the
// sender with it. The other handlers do not take it.
void VehicleFactGroup::handleMessage(Vehicle *vehicle, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_RAW_IMU:
        _handleRawImu(message);
        break;
    case MAVLINK_MSG_ID_ATTITUDE:
        _handleAttitude(vehicle, message);
        break;
    case MAVLINK_MSG_ID_ATTITUDE_QUATERNION:
        _handleAttitudeQuaternion(vehicle, message);
        break;
    case MAVLINK_MSG_ID_NAV_CONTROLLER_OUTPUT:
        _handleNavControllerOutput(message);
        break;
    case MAVLINK_MSG_ID_VFR_HUD:
        _handleVfrHud(message);
        break;
    case MAVLINK_MSG_ID_ALTITUDE:
        _handleAltitude(message);
        break;
    case MAVLINK_MSG_ID_RANGEFINDER:
        _handleRangefinder(message);
        break;
    default:
        break;
    }
}

void VehicleFactGroup::_handleRawImu(const mavlink_message_t &message)
{
    mavlink_raw_imu_t imu;
    mavlink_msg_raw_imu_decode(&message, &imu);
    // The raw value is in hundredths of a degree Celsius: 4512 becomes 45.12. Dividing by 100.0
    // rather than 100 keeps the decimals.
    _imuTempFact->setRawValue(imu.temperature / 100.0);
    setTelemetryAvailable(true);
}

void VehicleFactGroup::_handleAttitude(Vehicle *vehicle, const mavlink_message_t &message)
{
    // Only the vehicle's default component counts, so another component's attitude cannot mix in.
    // Once quaternions arrive, this message is dropped, otherwise two sources would write the same
    // facts in turn.
    if (message.sysid != vehicle->id() || message.compid != vehicle->defaultComponentId() ||
        _receivingAttitudeQuaternion) {
        return;
    }
    mavlink_attitude_t attitude;
    mavlink_msg_attitude_decode(&message, &attitude);
    _handleAttitudeWorker(attitude.roll, attitude.pitch, attitude.yaw);
    setTelemetryAvailable(true);
}

void VehicleFactGroup::_handleAttitudeQuaternion(Vehicle *vehicle, const mavlink_message_t &message)
{
    if (message.sysid != vehicle->id() || message.compid != vehicle->defaultComponentId()) {
        return;
    }
    // Set after the sender check, so a quaternion from another component does not silence
    // ATTITUDE.
    _receivingAttitudeQuaternion = true;

    mavlink_attitude_quaternion_t attitude;
    mavlink_msg_attitude_quaternion_decode(&message, &attitude);

    Quaternion q{attitude.q1, attitude.q2, attitude.q3, attitude.q4};
    float rates[3] = {attitude.rollspeed, attitude.pitchspeed, attitude.yawspeed};
    const Quaternion offset{attitude.repr_offset_q[0], attitude.repr_offset_q[1], attitude.repr_offset_q[2],
                            attitude.repr_offset_q[3]};
    // Tells a real offset from an absent one: a rotation has length 1, while an offset that is not
    // supplied is all zeros with length 0. A NaN length fails the comparison too, and the attitude
    // is then used as sent.
    const float offsetNorm =
        std::sqrt(offset.w * offset.w + offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    if (offsetNorm >= 0.5f) {
        q = multiply(q, offset);
        const float offsetArray[4] = {offset.w, offset.x, offset.y, offset.z};
        float dcm[3][3];
        mavlink_quaternion_to_dcm(offsetArray, dcm);
        // The rates must turn with the attitude to stay in the same axes. With an offset of 90
        // degrees about z, rates of (1, 0, 0) become (0, 1, 0): roll rate turns into pitch rate.
        // The result goes to a separate array because each output needs all three old inputs.
        const float rotated[3] = {dcm[0][0] * rates[0] + dcm[0][1] * rates[1] + dcm[0][2] * rates[2],
                                  dcm[1][0] * rates[0] + dcm[1][1] * rates[1] + dcm[1][2] * rates[2],
                                  dcm[2][0] * rates[0] + dcm[2][1] * rates[1] + dcm[2][2] * rates[2]};
        std::copy(std::begin(rotated), std::end(rotated), std::begin(rates));
    }

    const float qArray[4] = {q.w, q.x, q.y, q.z};
    float roll = 0;
    float pitch = 0;
    float yaw = 0;
    mavlink_quaternion_to_euler(qArray, &roll, &pitch, &yaw);
    _handleAttitudeWorker(roll, pitch, yaw);

    // Only this message supplies the rates; _handleAttitude leaves these three facts alone.
    _rollRateFact->setRawValue(qRadiansToDegrees(double(rates[0])));
    _pitchRateFact->setRawValue(qRadiansToDegrees(double(rates[1])));
    _yawRateFact->setRawValue(qRadiansToDegrees(double(rates[2])));
    setTelemetryAvailable(true);
}

// Takes radians and stores degrees. Roll and pitch keep their sign, while heading is moved to the
// compass range: a yaw of -90 becomes 270.
void VehicleFactGroup::_handleAttitudeWorker(double rollRadians, double pitchRadians, double yawRadians)
{
    const double roll = Zvt::limitAngleToPlusMinusPi(rollRadians);
    const double pitch = Zvt::limitAngleToPlusMinusPi(pitchRadians);
    double yaw = qRadiansToDegrees(double(Zvt::limitAngleToPlusMinusPi(yawRadians)));
    if (yaw < 0) {
        yaw += 360;
    }
    _rollFact->setRawValue(qRadiansToDegrees(roll));
    _pitchFact->setRawValue(qRadiansToDegrees(pitch));
    // Cuts off the fraction instead of rounding, so 359.7 gives 359 and not 360.
    _headingFact->setRawValue(std::trunc(yaw));
}

void VehicleFactGroup::_handleNavControllerOutput(const mavlink_message_t &message)
{
    mavlink_nav_controller_output_t output;
    mavlink_msg_nav_controller_output_decode(&message, &output);
    // The message carries errors, not targets, so the setpoint is the last known value minus the
    // error. With a tuning altitude of 2.5 and an error of 1.5 the setpoint is 1.0. The airspeed
    // setpoint below works the same way; both are only as recent as the last VFR_HUD.
    _altitudeTuningSetpointFact->setRawValue(_altitudeTuningFact->rawValue().toDouble() - double(output.alt_error));
    _xTrackErrorFact->setRawValue(output.xtrack_error);
    _airSpeedSetpointFact->setRawValue(_airSpeedFact->rawValue().toDouble() - double(output.aspd_error));
    _distanceToNextWPFact->setRawValue(output.wp_dist);
    setTelemetryAvailable(true);
}

void VehicleFactGroup::_handleVfrHud(const mavlink_message_t &message)
{
    mavlink_vfr_hud_t hud;
    mavlink_msg_vfr_hud_decode(&message, &hud);

    _airSpeedFact->setRawValue(orZeroIfNaN(hud.airspeed));
    _groundSpeedFact->setRawValue(orZeroIfNaN(hud.groundspeed));
    _climbRateFact->setRawValue(orZeroIfNaN(hud.climb));
    _throttlePctFact->setRawValue(hud.throttle);

    // The first altitude that is not NaN becomes the zero point and then stays. If 120.5 comes
    // first, the fact reads 0, and a later 123.0 reads 2.5. While altitudes are NaN the offset
    // stays NaN, and the next message tries again.
    if (std::isnan(_altitudeTuningOffset)) {
        _altitudeTuningOffset = hud.alt;
    }
    _altitudeTuningFact->setRawValue(double(hud.alt) - double(_altitudeTuningOffset));

    // The distance comes from the fact, not from this message. If it or the raw ground speed is
    // NaN, the previous time stays; otherwise 300 m at 15 m/s gives 20 s. The raw speed is tested
    // because the fact has already had NaN replaced by zero.
    const double distanceToHome = _distanceToHomeFact->rawValue().toDouble();
    if (!std::isnan(hud.groundspeed) && !std::isnan(distanceToHome)) {
        _timeToHomeFact->setRawValue(distanceToHome / double(hud.groundspeed));
    }
    setTelemetryAvailable(true);
}

void VehicleFactGroup::_handleAltitude(const mavlink_message_t &message)
{
    mavlink_altitude_t altitude;
    mavlink_msg_altitude_decode(&message, &altitude);
    // Latched at the first ALTITUDE message, whatever values it carries.
    _altitudeMessageAvailable = true;
    _altitudeRelativeFact->setRawValue(altitude.altitude_relative);
    _altitudeAMSLFact->setRawValue(altitude.altitude_amsl);
    setTelemetryAvailable(true);
}

void VehicleFactGroup::_handleRangefinder(const mavlink_message_t &message)
{
    mavlink_rangefinder_t rangefinder;
    mavlink_msg_rangefinder_decode(&message, &rangefinder);
    _rangeFinderDistFact->setRawValue(orZeroIfNaN(rangefinder.distance));
    setTelemetryAvailable(true);
}
