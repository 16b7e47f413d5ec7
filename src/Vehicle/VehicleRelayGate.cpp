// Vehicle: the gate of messages relayed to the vehicle from another vehicle's link, and the gate's refusal while
// the vehicle's system id may stand for two aircraft.
#include "Vehicle.h"

#include "FirmwarePlugin.h"
#include "VehicleGatedAction.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtMAVLink.h"

#include <cmath>

namespace {

// An integer position field as the autopilot reads it: degrees * 1e7 in a global frame; INT32_MAX is unset.
double integerPosition(int32_t value, int frame)
{
    // The wire's integer for "unset" becomes not-a-number, the form in which the calls below mark
    // a param without a value. Without this step 2147483647 would be scaled to about 214.7 degrees
    // and judged as a real place.
    if (value == INT32_MAX) {
        return qQNaN();
    }
    // In a global frame 475000000 becomes 47.5 degrees. In another frame the integer passes
    // unscaled; the COMMAND_INT case below then refuses an action that carries a place, so the raw
    // number is not judged as degrees.
    return VehicleGatedAction::isGlobalFrame(frame) ? value * 1e-7 : double(value);
}

// Names the kinds of action for which the frame matters to the judgement. An action of another
// kind is judged whatever frame its command names.
bool carriesPlace(const VehicleGatedAction &action)
{
    return action.kind == VehicleGatedAction::Takeoff || action.kind == VehicleGatedAction::Goto
           || action.kind == VehicleGatedAction::Orbit || action.kind == VehicleGatedAction::ChangeAltitude;
}

} // namespace

// Each case turns the message into an action to judge or into a text saying why it cannot be
// judged; the checks after the switch then decide. Neither one means the message is not gated and
// passes. The reason pointer may be null and is written only on refusal, so a caller must not read
// it after true.
bool Vehicle::gateAllowsRelayedMessage(const mavlink_message_t &message, QString *reason)
{
    // Zero is MAVLink's broadcast address and also what the mission cases leave here, since they
    // read no target. They are refused through their own text instead.
    int targetSystem = 0;
    std::optional<VehicleGatedAction> action;
    QString unjudged; // set for a message of the gated kinds that the gate cannot judge
    switch (message.msgid) {
    case MAVLINK_MSG_ID_COMMAND_LONG: {
        mavlink_command_long_t command;
        mavlink_msg_command_long_decode(&message, &command);
        targetSystem = command.target_system;
        // Read as the station's own senders hand it to the gate.
        action = _gatedActionOfCommand(MAV_CMD(command.command), MAV_FRAME_GLOBAL, false, command.param1,
                                       command.param2, command.param3, command.param4, command.param5, command.param6,
                                       command.param7);
        break;
    }
    case MAVLINK_MSG_ID_COMMAND_INT: {
        mavlink_command_int_t command;
        mavlink_msg_command_int_decode(&message, &command);
        targetSystem = command.target_system;
        // The command's own frame goes along here, and x and y are turned from integers into
        // degrees first. z is already a float and needs no scaling.
        action = _gatedActionOfCommand(MAV_CMD(command.command), MAV_FRAME(command.frame), true, command.param1,
                                       command.param2, command.param3, command.param4,
                                       integerPosition(command.x, command.frame),
                                       integerPosition(command.y, command.frame), command.z);
        // The text set here outranks the action already built, because unjudged is tested before
        // the gate is asked. A takeoff or go-to in a local frame is therefore refused, not judged
        // on metres read as degrees.
        if (action && carriesPlace(*action) && !VehicleGatedAction::isGlobalFrame(command.frame)) {
            unjudged = tr("a command in frame %1").arg(command.frame);
        }
        break;
    }
    case MAVLINK_MSG_ID_SET_MODE: {
        mavlink_set_mode_t mode;
        mavlink_msg_set_mode_decode(&message, &mode);
        targetSystem = mode.target_system;
        // The mode as the vehicle's heartbeat would name it; one the firmware cannot name is not judged.
        const QString name = _firmwarePlugin ? _firmwarePlugin->flightMode(mode.base_mode, mode.custom_mode) : QString();
        // A missing firmware plugin also ends here, through the empty name, so a mode that cannot
        // be named is refused and not let through.
        if (name.isEmpty() || name.startsWith(QLatin1String("Unknown"))) {
            unjudged = tr("a mode change to base mode %1, custom mode %2").arg(mode.base_mode).arg(mode.custom_mode);
        } else {
            action = gatedActionOfFlightMode(name);
        }
        break;
    }
    case MAVLINK_MSG_ID_MISSION_SET_CURRENT: {
        mavlink_mission_set_current_t current;
        mavlink_msg_mission_set_current_decode(&message, &current);
        targetSystem = current.target_system;
        // Judged as the equivalent command would be: the sequence number in param1, 0 in param2
        // and the rest unset.
        action = _gatedActionOfCommand(MAV_CMD_DO_SET_MISSION_CURRENT, MAV_FRAME_GLOBAL, false, current.seq, 0, qQNaN(),
                                       qQNaN(), qQNaN(), qQNaN(), qQNaN());
        break;
    }
    case MAVLINK_MSG_ID_SET_POSITION_TARGET_GLOBAL_INT: {
        mavlink_set_position_target_global_int_t target;
        mavlink_msg_set_position_target_global_int_decode(&message, &target);
        targetSystem = target.target_system;
        // A set bit in type_mask means the field is to be ignored. With X and Y ignored but Z in
        // use, horizontal is false and vertical true, and the target is judged as a change of
        // altitude with latitude and longitude unset.
        const bool horizontal = !(target.type_mask & (POSITION_TARGET_TYPEMASK_X_IGNORE | POSITION_TARGET_TYPEMASK_Y_IGNORE));
        const bool vertical = !(target.type_mask & POSITION_TARGET_TYPEMASK_Z_IGNORE);
        if (!horizontal && !vertical) {
            unjudged = tr("a velocity or acceleration target");
        } else if (!VehicleGatedAction::isGlobalFrame(target.coordinate_frame)) {
            // Refused before any conversion, so the scaling to degrees further down meets only
            // global frames.
            unjudged = tr("a position target in frame %1").arg(target.coordinate_frame);
        } else {
            // A position target is a go-to there, or a change of altitude.
            action = _gatedActionOfCommand(MAV_CMD_DO_REPOSITION, MAV_FRAME(target.coordinate_frame), true, -1, 0,
                                           qQNaN(), qQNaN(),
                                           horizontal ? integerPosition(target.lat_int, target.coordinate_frame) : qQNaN(),
                                           horizontal ? integerPosition(target.lon_int, target.coordinate_frame) : qQNaN(),
                                           vertical ? double(target.alt) : qQNaN());
        }
        break;
    }
    case MAVLINK_MSG_ID_SET_POSITION_TARGET_LOCAL_NED:
        // Just the address is read; no content of this message could make it judgeable, so a full
        // decode would add nothing.
        targetSystem = mavlink_msg_set_position_target_local_ned_get_target_system(&message);
        unjudged = tr("a target in a local frame");
        break;
    case MAVLINK_MSG_ID_SET_ATTITUDE_TARGET:
        targetSystem = mavlink_msg_set_attitude_target_get_target_system(&message);
        unjudged = tr("an attitude target");
        break;
    case MAVLINK_MSG_ID_MISSION_COUNT:
    case MAVLINK_MSG_ID_MISSION_ITEM:
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
    case MAVLINK_MSG_ID_MISSION_WRITE_PARTIAL_LIST: {
        // The gate judges a mission by its whole path; items of someone else's upload are not one.
        const int missionType = message.msgid == MAVLINK_MSG_ID_MISSION_COUNT ? mavlink_msg_mission_count_get_mission_type(&message)
                                : message.msgid == MAVLINK_MSG_ID_MISSION_ITEM ? mavlink_msg_mission_item_get_mission_type(&message)
                                : message.msgid == MAVLINK_MSG_ID_MISSION_ITEM_INT
                                    ? mavlink_msg_mission_item_int_get_mission_type(&message)
                                    : mavlink_msg_mission_write_partial_list_get_mission_type(&message);
        // Geofence and rally point transfers use the same messages with another mission type. They
        // leave the text empty and are relayed.
        if (missionType == MAV_MISSION_TYPE_MISSION) {
            unjudged = tr("a mission upload");
        }
        break;
    }
    default:
        break;
    }
    // Has to come before the address check: a message that is not gated passes whichever system it
    // is addressed to.
    if (!action && unjudged.isEmpty()) {
        return true;
    }
    // A broadcast reaches this vehicle too, so target 0 is judged like its own id. With _id 1, a
    // gated command for system 2 is refused, since this vehicle's state says nothing about system
    // 2. The address replaces an earlier text and becomes the reason reported.
    if (targetSystem != 0 && targetSystem != _id) {
        unjudged = tr("it is addressed to system %1").arg(targetSystem);
    }
    // Past this block the action is certain to hold a value: the text is empty, and the case where
    // both are missing has already returned. The dereference further down relies on that order.
    if (!unjudged.isEmpty()) {
        if (reason) {
            *reason = tr("the gate cannot judge %1").arg(unjudged);
        }
        return false;
    }
    // Told in the log only: a relay may repeat a message many times a second.
    const QString conflict = _sourceConflictText();
    // Tested before the gate is asked, because a verdict on this vehicle's state means little when
    // two aircraft may be feeding it.
    if (!conflict.isEmpty()) {
        if (reason) {
            *reason = conflict;
        }
        return false;
    }
    if (!gateAllows(*action)) {
        if (reason) {
            *reason = tr("refused by the gate");
        }
        return false;
    }
    return true;
}

// Gives the relay gate and _oneSourceAllows the same wording. An empty string means no conflict is
// known, which is also the answer while there is no link manager.
QString Vehicle::_sourceConflictText() const
{
    const QString conflict = _vehicleLinkManager ? _vehicleLinkManager->sourceConflict() : QString();
    if (conflict.isEmpty()) {
        return QString();
    }
    return tr("Vehicle %1 may be two aircraft under one system id: %2").arg(_id).arg(conflict);
}

// Judges only and holds nothing back itself, so a caller has to test the result before it sends.
// Unlike the relay path, each refusal here is shown to the user as well as logged.
bool Vehicle::_oneSourceAllows()
{
    const QString conflict = _sourceConflictText();
    if (conflict.isEmpty()) {
        return true;
    }
    const QString text = tr("%1. Nothing that arms or moves it is sent.").arg(conflict);
    qCWarning(VehicleLog).noquote() << text;
    ZvtAppServices::instance()->showAppMessage(text);
    return false;
}
