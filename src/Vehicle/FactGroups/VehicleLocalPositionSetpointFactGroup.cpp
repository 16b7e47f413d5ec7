/*
 * Fills the inherited position and velocity facts from POSITION_TARGET_LOCAL_NED instead of the
 * measured position. The base constructor creates the facts, so nothing is left to set up here.
 */
#include "VehicleLocalPositionSetpointFactGroup.h"

#include "MAVLinkLib.h"

VehicleLocalPositionSetpointFactGroup::VehicleLocalPositionSetpointFactGroup(QObject *parent)
    : VehicleLocalPositionFactGroup(parent)
{
}

// The target's acceleration, yaw, type mask and frame are not shown.
void VehicleLocalPositionSetpointFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_POSITION_TARGET_LOCAL_NED) {
        return;
    }
    mavlink_position_target_local_ned_t target;
    mavlink_msg_position_target_local_ned_decode(&message, &target);
    // The inherited setter also marks telemetry as available.
    _setPositionAndVelocity(target.x, target.y, target.z, target.vx, target.vy, target.vz);
}
