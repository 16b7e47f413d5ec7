/*
 * Shows the attitude and the turn rates the autopilot aims for, taken from ATTITUDE_TARGET. The
 * message gives the attitude as a quaternion, which is turned into Euler angles in radians and
 * then stored in degrees.
 */
#include "VehicleSetpointFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"
#include "mavlink_conversions.h"

#include <QtCore/QtMath>
#include <QtCore/QtNumeric>

namespace {

constexpr int kSetpointUpdateRateMsecs = 1000;

} // namespace

VehicleSetpointFactGroup::VehicleSetpointFactGroup(QObject *parent)
    : FactGroup(kSetpointUpdateRateMsecs, QStringLiteral(":/json/Vehicle/SetpointFact.json"), parent, false)
{
    _rollFact = _addFactFromMetaData(QStringLiteral("roll"));
    _pitchFact = _addFactFromMetaData(QStringLiteral("pitch"));
    _yawFact = _addFactFromMetaData(QStringLiteral("yaw"));
    _rollRateFact = _addFactFromMetaData(QStringLiteral("rollRate"));
    _pitchRateFact = _addFactFromMetaData(QStringLiteral("pitchRate"));
    _yawRateFact = _addFactFromMetaData(QStringLiteral("yawRate"));

    // NaN keeps an absent target apart from a level one, whose angles are 0.
    for (Fact *fact : {_rollFact, _pitchFact, _yawFact, _rollRateFact, _pitchRateFact, _yawRateFact}) {
        fact->setRawValue(qQNaN());
    }
}

void VehicleSetpointFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_ATTITUDE_TARGET) {
        return;
    }
    mavlink_attitude_target_t target;
    mavlink_msg_attitude_target_decode(&message, &target);

    // The packed quaternion is copied out before it is handed on.
    const float q[4] = {target.q[0], target.q[1], target.q[2], target.q[3]};
    float roll = 0;
    float pitch = 0;
    float yaw = 0;
    mavlink_quaternion_to_euler(q, &roll, &pitch, &yaw);
    // The conversion gives yaw between -π and π, and a full turn is added to the negative half to
    // get a compass-style heading: -90 degrees is stored as 270. Roll and pitch keep their sign.
    if (yaw < 0) {
        yaw += float(2 * M_PI);
    }

    _rollFact->setRawValue(qRadiansToDegrees(double(roll)));
    _pitchFact->setRawValue(qRadiansToDegrees(double(pitch)));
    _yawFact->setRawValue(qRadiansToDegrees(double(yaw)));
    // The rates arrive in radians per second and are stored in degrees per second; their sign
    // gives the direction of the turn.
    _rollRateFact->setRawValue(qRadiansToDegrees(double(target.body_roll_rate)));
    _pitchRateFact->setRawValue(qRadiansToDegrees(double(target.body_pitch_rate)));
    _yawRateFact->setRawValue(qRadiansToDegrees(double(target.body_yaw_rate)));
    setTelemetryAvailable(true);
}
