// Vehicle: arming, flight modes, mission control and the failure texts of commands.
#include "Vehicle.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "MAVLinkProtocol.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtVehicleHooks.h"

namespace {

// Turns actions such as arming, changing mode or jumping within the mission into MAVLink commands
// or messages, and answers capability and mode-name questions from the firmware plugin. Disarming,
// mode changes, pause, mission start and take-off first cancel the plugin's guided waits, so that
// none outlives the new order. Whatever leaves through sendMavCommand can meet the gate in the
// command queue. SET_MODE and MISSION_SET_CURRENT go out as bare messages past that queue, so the
// gate is asked here before they are sent.
constexpr float kForceArmMagic = 2989.0f;

} // namespace

// ---- Capabilities and mode names

bool Vehicle::_capable(uint32_t capabilities) const
{
    // The capability getters below each ask for one flag through here. The answer is fetched anew
    // on every call and not cached.
    return _firmwarePlugin->hasCapabilities(this, capabilities);
}

bool Vehicle::flightModeSetAvailable() const
{
    return _capable(FirmwarePlugin::SetFlightModeCapability);
}

bool Vehicle::pauseVehicleSupported() const
{
    return _capable(FirmwarePlugin::PauseVehicleCapability);
}

bool Vehicle::guidedModeSupported() const
{
    return _capable(FirmwarePlugin::GuidedModeCapability);
}

bool Vehicle::orbitModeSupported() const
{
    return _capable(FirmwarePlugin::OrbitModeCapability);
}

bool Vehicle::roiModeSupported() const
{
    return _capable(FirmwarePlugin::ROIModeCapability);
}

bool Vehicle::takeoffVehicleSupported() const
{
    return _capable(FirmwarePlugin::TakeoffVehicleCapability);
}

bool Vehicle::guidedTakeoffSupported() const
{
    return _capable(FirmwarePlugin::GuidedTakeoffCapability);
}

bool Vehicle::changeHeadingSupported() const
{
    return _capable(FirmwarePlugin::ChangeHeadingCapability);
}

QString Vehicle::missionFlightMode() const
{
    // The gate compares mode names with this one: a switch to it counts as a mission start, and so
    // does arming while it is the current mode.
    return _firmwarePlugin->missionFlightMode();
}

QString Vehicle::pauseFlightMode() const
{
    return _firmwarePlugin->pauseFlightMode();
}

QString Vehicle::rtlFlightMode() const
{
    return _firmwarePlugin->rtlFlightMode();
}

QString Vehicle::smartRTLFlightMode() const
{
    return _firmwarePlugin->smartRTLFlightMode();
}

QString Vehicle::landFlightMode() const
{
    return _firmwarePlugin->landFlightMode();
}

QString Vehicle::takeControlFlightMode() const
{
    return _firmwarePlugin->takeControlFlightMode();
}

QString Vehicle::followFlightMode() const
{
    return _firmwarePlugin->followFlightMode();
}

QString Vehicle::motorDetectionFlightMode() const
{
    return _firmwarePlugin->motorDetectionFlightMode();
}

QString Vehicle::stabilizedFlightMode() const
{
    return _firmwarePlugin->stabilizedFlightMode();
}

QString Vehicle::gotoFlightMode() const
{
    // If the firmware's take-off mode has this same name, a switch to it is not gated as a
    // take-off, because the name cannot tell the two apart.
    return _firmwarePlugin->gotoFlightMode();
}

bool Vehicle::guidedMode() const
{
    return _firmwarePlugin->isGuidedMode(this);
}

// ---- Arming

void Vehicle::setArmed(bool armed, bool showError)
{
    if (!armed) {
        // Must come before the disarm is sent. Arming leaves the waits alone.
        _firmwarePlugin->cancelGuidedWaits(this);
    }
    // Arming meets the gate where the command is sent.
    sendMavCommand(_defaultComponentId, MAV_CMD_COMPONENT_ARM_DISARM, showError, armed ? 1.0f : 0.0f);
}

void Vehicle::forceArm()
{
    // The second parameter is all that sets this apart from setArmed(true). It is still an
    // ordinary queue entry: while another ARM_DISARM to the same component is unanswered, it is
    // turned down as a duplicate.
    sendMavCommand(_defaultComponentId, MAV_CMD_COMPONENT_ARM_DISARM, true, 1.0f, kForceArmMagic);
}

void Vehicle::emergencyStop()
{
    _firmwarePlugin->cancelGuidedWaits(this);
    // The queue recognises exactly the pair 0 and forceDisarmMagic as a forced disarm and lets it
    // replace an unanswered ARM_DISARM. With any other value here it would be refused as a
    // duplicate instead.
    sendMavCommand(_defaultComponentId, MAV_CMD_COMPONENT_ARM_DISARM, true, 0.0f, forceDisarmMagic);
}

// ---- Flight mode

void Vehicle::setFlightMode(const QString &flightMode)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    bool refused = false;
    // A switch into the mission or a take-off mode meets the gate.
    if (const std::optional<VehicleGatedAction> action = gatedActionOfFlightMode(flightMode)) {
        // The vehicle may be gone when the gate returns, so no member may be touched until this
        // pointer has been checked, whichever way the gate answered.
        const QPointer<Vehicle> self(this);
        refused = !gateAllows(*action);
        if (!self) {
            return;
        }
    }
    uint8_t baseMode = 0;
    uint32_t customMode = 0;
    // A refusal skips the plugin call and leaves by the same path as a mode name the plugin cannot
    // translate: nothing is sent and the warning is logged.
    if (refused || !_firmwarePlugin->setFlightMode(flightMode, &baseMode, &customMode)) {
        qCWarning(VehicleLog) << "FirmwarePlugin::setFlightMode failed, flightMode:" << flightMode;
        return;
    }
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "setFlightMode: primary link gone!";
        return;
    }
    // The last known base mode is kept except for its custom-mode bit, which baseMode decides, so
    // bits such as armed (128) carry over. With _base_mode 209 and baseMode 1: 209 without bit 1
    // is 208, and 208 | 1 gives 209.
    const uint8_t newBaseMode = static_cast<uint8_t>((_base_mode & ~MAV_MODE_FLAG_DECODE_POSITION_CUSTOM_MODE) | baseMode);
    if (_firmwarePlugin->setModeWithCommand()) {
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_MODE, true, 1.0f, float(customMode));
        return;
    }
    mavlink_message_t message;
    // This message never enters the command queue, so it goes out once, with no retry and no
    // failure text.
    mavlink_msg_set_mode_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                   static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                   &message, static_cast<uint8_t>(_id), newBaseMode, customMode);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::setGuidedMode(bool guidedMode)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    _firmwarePlugin->setGuidedMode(this, guidedMode);
}

void Vehicle::pauseVehicle()
{
    // The waits end even when the vehicle turns out not to support pause.
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!pauseVehicleSupported()) {
        ZvtAppServices::instance()->showAppMessage(QStringLiteral("Pause not supported by vehicle."));
        return;
    }
    _firmwarePlugin->pauseVehicle(this);
}

void Vehicle::startMission()
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!gateAllows(missionStartAction())) {
        return;
    }
    _firmwarePlugin->startMission(this);
}

void Vehicle::startTakeoff()
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!gateAllows(VehicleGatedAction(VehicleGatedAction::Takeoff))) {
        return;
    }
    _firmwarePlugin->startTakeoff(this);
}

// ---- Current mission item

void Vehicle::setCurrentMissionSequence(int seq)
{
    // The vehicle's own count: a list without home starts one lower.
    seq = gatedMissionIndexOfPlan(seq);
    VehicleGatedAction action(VehicleGatedAction::SetCurrentItem);
    // Plan item 3 stays 3 when the vehicle's list holds home and becomes 2 when it does not. The
    // gate, the command and the message all use this converted index.
    action.missionIndex = seq;
    if (!gateAllows(action)) {
        return;
    }
    // Support is learned from the first clear answer: until then the command is tried, afterwards
    // either the command or the plain message is used directly.
    switch (_firmwarePluginInstanceData->commandSupported(MAV_CMD_DO_SET_MISSION_CURRENT)) {
    case FirmwarePluginInstanceData::CommandSupported:
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_MISSION_CURRENT, true, float(static_cast<uint16_t>(seq)));
        break;
    case FirmwarePluginInstanceData::CommandNotSupported:
        _sendMissionSetCurrentMessage(seq);
        break;
    case FirmwarePluginInstanceData::CommandSupportUnknown: {
        MavCmdAckHandlerInfo_s handlers;
        handlers.onResult = &Vehicle::_setCurrentMissionSequenceResultHandler;
        handlers.resultContext = this;
        // Kept for the handler, whose arguments do not carry the index. A second call before the
        // answer overwrites it while its own command ends as a duplicate, so a fallback message
        // carries the later index.
        _pendingMissionSetCurrentSeq = seq;
        sendMavCommandWithHandler(&handlers, _defaultComponentId, MAV_CMD_DO_SET_MISSION_CURRENT,
                                  float(static_cast<uint16_t>(seq)));
        break;
    }
    }
}

void Vehicle::_setCurrentMissionSequenceResultHandler(void *resultContext, int /*compId*/,
                                                      const mavlink_command_ack_t &ack,
                                                      MavCmdResultFailureCode_t failureCode)
{
    auto *vehicle = static_cast<Vehicle *>(resultContext);
    if (failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED) {
        vehicle->_firmwarePluginInstanceData->setCommandSupported(MAV_CMD_DO_SET_MISSION_CURRENT,
                                                                  FirmwarePluginInstanceData::CommandSupported);
    } else if (failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_UNSUPPORTED) {
        vehicle->_firmwarePluginInstanceData->setCommandSupported(MAV_CMD_DO_SET_MISSION_CURRENT,
                                                                  FirmwarePluginInstanceData::CommandNotSupported);
        vehicle->_sendMissionSetCurrentMessage(vehicle->_pendingMissionSetCurrentSeq);
    } else {
        // Failures made up by the queue arrive with command 0, so the copy gets the real number
        // before its name is looked up. Support stays unknown here, and the next call tries the
        // command again.
        mavlink_command_ack_t shown = ack;
        shown.command = MAV_CMD_DO_SET_MISSION_CURRENT;
        vehicle->showCommandResultError(shown);
    }
}

// Sends outside the command queue, with no retry and no result callback. Both callers get here
// only after the gate has agreed.
void Vehicle::_sendMissionSetCurrentMessage(int seq)
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "setCurrentMissionSequence: primary link gone!";
        return;
    }
    mavlink_message_t message;
    mavlink_msg_mission_set_current_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                              static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                              link->mavlinkChannel(), &message, static_cast<uint8_t>(_id), _compID,
                                              static_cast<uint16_t>(seq));
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

// ---- VTOL transition

void Vehicle::setVtolInFwdFlight(bool vtolInFwdFlight)
{
    // Compares with the state held in the vehicle, which sending does not change. Repeated
    // requests during a transition therefore still reach the queue.
    if (vtolInFwdFlight == _vtolInFwdFlight) {
        return;
    }
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_VTOL_TRANSITION, true,
                   vtolInFwdFlight ? float(MAV_VTOL_STATE_FW) : float(MAV_VTOL_STATE_MC));
}

// ---- Failure texts

void Vehicle::showCommandResultError(const mavlink_command_ack_t &ack) const
{
    _showCommandResultError(static_cast<MAV_CMD>(ack.command), ack.result);
}
