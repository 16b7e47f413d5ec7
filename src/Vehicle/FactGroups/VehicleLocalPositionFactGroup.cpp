/*
 * Shows the vehicle's position and velocity in the local frame as six facts. handleMessage accepts
 * only LOCAL_POSITION_NED and passes the decoded fields to _setPositionAndVelocity, which the
 * setpoint group also uses for its own message.
 */
#include "VehicleLocalPositionFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kLocalPositionUpdateRateMsecs = 1000;

} // namespace

VehicleLocalPositionFactGroup::VehicleLocalPositionFactGroup(QObject *parent)
    : FactGroup(kLocalPositionUpdateRateMsecs, QStringLiteral(":/json/Vehicle/LocalPositionFact.json"), parent, false)
{
    _xFact = _addFactFromMetaData(QStringLiteral("x"));
    _yFact = _addFactFromMetaData(QStringLiteral("y"));
    _zFact = _addFactFromMetaData(QStringLiteral("z"));
    _vxFact = _addFactFromMetaData(QStringLiteral("vx"));
    _vyFact = _addFactFromMetaData(QStringLiteral("vy"));
    _vzFact = _addFactFromMetaData(QStringLiteral("vz"));

    // Without this, a vehicle that has not reported yet would seem to stand still at the origin.
    for (Fact *fact : {_xFact, _yFact, _zFact, _vxFact, _vyFact, _vzFact}) {
        fact->setRawValue(qQNaN());
    }
}

void VehicleLocalPositionFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_LOCAL_POSITION_NED) {
        return;
    }
    mavlink_local_position_ned_t position;
    mavlink_msg_local_position_ned_decode(&message, &position);
    // The message's floats widen to double here without loss.
    _setPositionAndVelocity(position.x, position.y, position.z, position.vx, position.vy, position.vz);
}

void VehicleLocalPositionFactGroup::_setPositionAndVelocity(double x, double y, double z, double vx, double vy,
                                                            double vz)
{
    _xFact->setRawValue(x);
    _yFact->setRawValue(y);
    // Down is positive in this frame, so 10 m above the origin is stored as -10; vz likewise is
    // negative in a climb.
    _zFact->setRawValue(z);
    _vxFact->setRawValue(vx);
    _vyFact->setRawValue(vy);
    _vzFact->setRawValue(vz);
    setTelemetryAvailable(true);
}
