// Vehicle: the command queue, requested messages and the common send path.
#include "Vehicle.h"

#include "FirmwarePlugin.h"
#include "MAVLinkProtocol.h"
#include "VehicleGatedAction.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Carries each command from the public senders to its outcome. _sendMavCommandWorker turns down
// duplicates, asks the gate, then queues an entry and sends it; _handleCommandAck or the timeout
// check later removes the entry and reports to its handler or by signal. Requested messages ride
// on the same queue and add a second wait, for the message itself. Handlers may run before the
// send call returns and may change the queue, so they are called with copies or with entries
// already taken out. Everything sent here leaves through sendMessageOnLinkThreadSafe.
int triesAllowedFor(MAV_CMD command)
{
    switch (command) {
    case MAV_CMD_PREFLIGHT_STORAGE:
    case MAV_CMD_RUN_PREARM_CHECKS:
    case MAV_CMD_REQUEST_MESSAGE:
    case MAV_CMD_REQUEST_PROTOCOL_VERSION:
    case MAV_CMD_REQUEST_AUTOPILOT_CAPABILITIES:
        return 3;
    default:
        return 1;
    }
}

// The acknowledgement handed to a handler when the queue itself ends a command.
mavlink_command_ack_t failedAck()
{
    // All other fields stay zero, the command number included, so a handler that wants to name the
    // command must know it by itself.
    mavlink_command_ack_t ack = {};
    ack.result = MAV_RESULT_FAILED;
    return ack;
}

mavlink_message_t emptyMessage()
{
    mavlink_message_t message;
    // The struct has no initial values of its own. Handlers receive this on failure and must check
    // the failure code before decoding.
    memset(&message, 0, sizeof(message));
    return message;
}

QString commandName(int command)
{
    return ZvtVehicleHooks::instance()->mavCommandName(command);
}

} // namespace

// ---- Senders

void Vehicle::sendMavCommand(int compId, MAV_CMD command, bool showError, float param1, float param2, float param3,
                             float param4, float param5, float param6, float param7)
{
    // Goes out as COMMAND_LONG, where every parameter is a float. A latitude near 47 degrees then
    // has steps of about 0.000004 degrees, roughly 0.4 m; sendMavCommandInt keeps positions finer.
    _sendMavCommandWorker(false, showError, nullptr, compId, command, MAV_FRAME_GLOBAL, param1, param2, param3, param4,
                          param5, param6, param7);
}

void Vehicle::sendMavCommandWithHandler(const MavCmdAckHandlerInfo_s *handlers, int compId, MAV_CMD command,
                                        float param1, float param2, float param3, float param4, float param5,
                                        float param6, float param7)
{
    // With a handler, showError is false: telling the user about a failure is left to the handler.
    _sendMavCommandWorker(false, false, handlers, compId, command, MAV_FRAME_GLOBAL, param1, param2, param3, param4,
                          param5, param6, param7);
}

void Vehicle::sendMavCommandInt(int compId, MAV_CMD command, MAV_FRAME frame, bool showError, float param1,
                                float param2, float param3, float param4, double param5, double param6, float param7)
{
    // Parameters 5 and 6 stay double up to the point where they are scaled to integers, so no
    // position digits are lost in the queue.
    _sendMavCommandWorker(true, showError, nullptr, compId, command, frame, param1, param2, param3, param4, param5,
                          param6, param7);
}

void Vehicle::sendMavCommandIntWithHandler(const MavCmdAckHandlerInfo_s *handlers, int compId, MAV_CMD command,
                                           MAV_FRAME frame, float param1, float param2, float param3, float param4,
                                           double param5, double param6, float param7)
{
    _sendMavCommandWorker(true, false, handlers, compId, command, frame, param1, param2, param3, param4, param5, param6,
                          param7);
}

void Vehicle::sendCommand(int compId, int command, bool showError, double param1, double param2, double param3,
                          double param4, double param5, double param6, double param7)
{
    // Takes plain numbers and narrows them to float, so it has the position precision of
    // COMMAND_LONG.
    sendMavCommand(compId, static_cast<MAV_CMD>(command), showError, float(param1), float(param2), float(param3),
                   float(param4), float(param5), float(param6), float(param7));
}

// ---- Gate

std::optional<VehicleGatedAction> Vehicle::gatedActionOfFlightMode(const QString &flightMode) const
{
    // No value means that the mode switch needs no permission, which is also the answer without a
    // plugin or a mode name.
    if (!_firmwarePlugin || flightMode.isEmpty()) {
        return std::nullopt;
    }
    if (flightMode == _firmwarePlugin->missionFlightMode()) {
        return missionStartAction();
    }
    const QString takeoff = _firmwarePlugin->takeoffFlightMode();
    // Where the take-off and go-to modes share one name, a switch to it may just as well mean
    // going somewhere, so it is not treated as a take-off.
    if (flightMode == takeoff && takeoff != _firmwarePlugin->gotoFlightMode()) {
        return VehicleGatedAction(VehicleGatedAction::Takeoff);
    }
    return std::nullopt;
}

VehicleGatedAction Vehicle::missionStartAction(VehicleGatedAction::Kind kind) const
{
    VehicleGatedAction action(kind);
    // The item the vehicle reported current, in its own count; a list that holds home flies from item 1.
    const int current = _missionManager ? _missionManager->property("currentIndex").toInt() : -1;
    // Without a mission manager the index is -1 and is raised to 0. An index of 4 is kept, while 0
    // becomes 1 below when the list holds home.
    action.missionIndex = qMax(current, 0);
    if (action.missionIndex == 0 && _firmwarePlugin && _firmwarePlugin->missionIncludesHome()) {
        action.missionIndex = 1;
    }
    return action;
}

int Vehicle::gatedMissionIndexOfPlan(int planSequence) const
{
    // Plan numbers count home as item 0, so plan item 1 is item 0 for a vehicle that keeps home
    // out of its list. A missing plugin counts as such a vehicle.
    return _firmwarePlugin && _firmwarePlugin->missionIncludesHome() ? planSequence : planSequence - 1;
}

std::optional<VehicleGatedAction> Vehicle::_gatedActionOfCommand(MAV_CMD command, MAV_FRAME frame, bool commandInt,
                                                                 double param1, double param2, double param3,
                                                                 double param4, double param5, double param6,
                                                                 double param7) const
{
    if (!_firmwarePlugin) {
        return std::nullopt;
    }
    // A mode can also be set by command, so the mode is worked out from the parameters and judged
    // by the same rule as a switch by name.
    if (command == MAV_CMD_DO_SET_MODE) {
        const std::optional<QString> mode = _firmwarePlugin->flightModeOfSetModeCommand(param1, param2, param3);
        if (!mode) {
            // Parameters that match no known mode are not waved through: they are put to the gate
            // as a mission start, with a text saying what could not be judged.
            VehicleGatedAction action = missionStartAction();
            action.unjudged = tr("DO_SET_MODE with params %1, %2, %3, no mode").arg(param1).arg(param2).arg(param3);
            return action;
        }
        return gatedActionOfFlightMode(*mode);
    }
    // A command's parameters alone do not tell where it leads, so the reading adds what the
    // translation needs: the frame used for COMMAND_LONG, home altitude, present position and
    // where a mission would start.
    VehicleGatedAction::Reading reading;
    reading.commandInt = commandInt;
    reading.longFrame = _firmwarePlugin->commandLongFrame(command);
    const QGeoCoordinate home = homePosition();
    // NaN marks an unknown home, so that it cannot be mistaken for a home at altitude 0.
    reading.homeAltitude = home.isValid() ? home.altitude() : qQNaN();
    reading.position = _coordinate;
    reading.missionStartReadsFirstItem = _firmwarePlugin->missionStartReadsFirstItem();
    reading.missionStartIndex = missionStartAction().missionIndex;
    reading.defaultOrbitRadius = _firmwarePlugin->defaultOrbitRadius(this);
    const double params[7] = {param1, param2, param3, param4, param5, param6, param7};
    std::optional<VehicleGatedAction> action = VehicleGatedAction::fromCommand(command, frame, params, reading);
    // The empty check matters: a firmware without a mission mode name would otherwise match a
    // vehicle whose current mode name is empty too.
    if (action && action->kind == VehicleGatedAction::Arm && !_firmwarePlugin->missionFlightMode().isEmpty()
        && flightMode() == _firmwarePlugin->missionFlightMode()) {
        // Armed in the mission mode the vehicle flies the mission.
        action->startsMission = true;
        action->missionIndex = reading.missionStartIndex;
    }
    return action;
}

// The hook is asked only if _oneSourceAllows agrees first. The vehicle may be gone on return, so a
// caller that goes on to use members after a refusal has to hold a QPointer.
bool Vehicle::gateAllows(const VehicleGatedAction &action)
{
    if (!_oneSourceAllows()) {
        return false;
    }
    return ZvtVehicleHooks::instance()->isActionAllowed(this, action);
}

// ---- Queue

int Vehicle::_findCommandEntryIndex(int targetCompId, MAV_CMD command) const
{
    // Entries are appended, so the first match is the oldest. That matters for motor tests and
    // message intervals, which may be queued several times: an answer settles the one sent first.
    for (int i = 0; i < _mavCommandList.size(); ++i) {
        const MavCommandEntry &entry = _mavCommandList.at(i);
        if (entry.targetComponent == targetCompId && entry.command == command) {
            return i;
        }
    }
    return -1;
}

// Reports to the handler or by signal, never both. The entry must already be out of the list, or
// never have been in it, because the receiver may send the same command again at once.
void Vehicle::_reportCommandFailure(const MavCommandEntry &entry, MavCmdResultFailureCode_t failureCode)
{
    if (entry.handlers.onResult) {
        entry.handlers.onResult(entry.handlers.resultContext, entry.targetComponent, failedAck(), failureCode);
    } else {
        emit mavCommandResult(_id, entry.targetComponent, entry.command, MAV_RESULT_FAILED, failureCode);
    }
}

void Vehicle::_sendMavCommandWorker(bool asCommandInt, bool showError, const MavCmdAckHandlerInfo_s *handlers,
                                    int compId, MAV_CMD command, MAV_FRAME frame, float param1, float param2,
                                    float param3, float param4, double param5, double param6, float param7)
{
    // Filled in before any check, because each early exit below hands this entry to
    // _reportCommandFailure.
    MavCommandEntry entry;
    entry.targetComponent = compId;
    entry.asCommandInt = asCommandInt;
    entry.command = command;
    entry.frame = frame;
    entry.param1 = param1;
    entry.param2 = param2;
    entry.param3 = param3;
    entry.param4 = param4;
    entry.param5 = param5;
    entry.param6 = param6;
    entry.param7 = param7;
    entry.showError = showError;
    if (handlers) {
        // Copied by value, so the caller's struct may be a local variable. The context pointer
        // inside it must live until the result arrives.
        entry.handlers = *handlers;
    }

    // A forced disarm is never held back by an unanswered ARM_DISARM: it takes its place.
    const bool forcedDisarm =
        command == MAV_CMD_COMPONENT_ARM_DISARM && param1 == 0.0f && param2 == forceDisarmMagic;
    // An acknowledgement names only component and command, so two open commands of one kind could
    // not be told apart. Motor tests and message intervals are let through all the same.
    const bool duplicate = !forcedDisarm && _findCommandEntryIndex(compId, command) != -1 &&
                           command != MAV_CMD_DO_MOTOR_TEST && command != MAV_CMD_SET_MESSAGE_INTERVAL;
    if (compId == MAV_COMP_ID_ALL || duplicate) {
        const QString reason = duplicate ? QStringLiteral("duplicate command") : QStringLiteral("MAV_COMP_ID_ALL not supported");
        qCDebug(VehicleLog) << QStringLiteral("_sendMavCommandWorker failing %1").arg(reason) << commandName(command)
                            << param1 << param2 << param3 << param4 << param5 << param6 << param7;
        // The handler runs inside this call, before the sender gets control back.
        _reportCommandFailure(entry, duplicate ? MavCmdResultDuplicate : MavCmdResultOnly);
        if (showError) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Unable to send command: %1.")
                    .arg(duplicate ? tr("Waiting on previous response to same command.")
                                   : tr("Internal error - MAV_COMP_ID_ALL not supported")));
        }
        return;
    }

    // What arms the vehicle or takes it somewhere new meets the gate here, whoever sends it.
    if (std::optional<VehicleGatedAction> action = _gatedActionOfCommand(command, frame, asCommandInt, param1, param2,
                                                                         param3, param4, param5, param6, param7)) {
        // The gate may take the vehicle with it. In that case there is nobody left to report for,
        // and touching a member would be a use after free.
        const QPointer<Vehicle> self(this);
        if (!gateAllows(*action)) {
            qCDebug(VehicleLog) << "_sendMavCommandWorker: refused by the gate" << commandName(command);
            if (self) {
                _reportCommandFailure(entry, MavCmdResultNotSent);
            }
            return;
        }
    }

    // Looked up only after the gate, since the link could have changed while the gate was
    // deciding.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        // Nothing could be sent: the caller learns it at once instead of waiting for an answer.
        qCDebug(VehicleLog) << "_sendMavCommandWorker: primary link gone!" << commandName(command);
        _reportCommandFailure(entry, MavCmdResultNotSent);
        if (showError) {
            ZvtAppServices::instance()->showAppMessage(tr("Unable to send command: %1.").arg(tr("no link to the vehicle")));
        }
        return;
    }

    entry.triesAllowed = triesAllowedFor(command);
    entry.ackTimeoutMsecs = _ackTimeoutMsecs(link.get());
    // Serials only rise, so they identify an entry while its place in the list shifts, and they
    // give the sending order when _takeDueAck compares two commands.
    entry.serial = _nextCommandSerial++;
    // Started before the first send, so that an entry still times out if the link is lost before
    // the message goes out.
    entry.sentTimer.start();
    qCDebug(VehicleLog) << "command:param1-7" << commandName(command) << param1 << param2 << param3 << param4 << param5
                        << param6 << param7;

    std::optional<MavCommandEntry> replaced;
    // Only a forced disarm looks for an entry to replace; for everything else the index stays -1.
    if (const int index = forcedDisarm ? _findCommandEntryIndex(compId, command) : -1; index >= 0) {
        replaced = _mavCommandList.takeAt(index);
        // The replaced command's answer may still come and is taken for its own: one more try makes up for an
        // answer of this command taken so.
        _keepAckDue(*replaced);
        // ARM_DISARM normally gets one try, so the forced disarm now gets two.
        entry.triesAllowed++;
    }

    _mavCommandList.append(entry);
    // Sends at once, without waiting for the next timeout check.
    _sendMavCommandFromList(int(_mavCommandList.size()) - 1);
    // Reported only after the disarm has been sent, so that a handler of the replaced command can
    // neither delay it nor get in ahead of it.
    if (replaced) {
        qCDebug(VehicleLog) << "_sendMavCommandWorker: a forced disarm replaced" << commandName(replaced->command)
                            << replaced->param1 << replaced->param2;
        _reportCommandFailure(*replaced, MavCmdResultDuplicate);
    }
}

void Vehicle::_sendMavCommandFromList(int index)
{
    MavCommandEntry &entry = _mavCommandList[index];
    // Counted before the link check, so an attempt without a link uses up a try as well and the
    // entry cannot stay queued for ever.
    entry.tryCount++;

    // With three tries the counts 1, 2 and 3 each send, and the fourth pass gives up. With one try
    // the second pass does.
    if (entry.tryCount > entry.triesAllowed) {
        qCDebug(VehicleLog) << "giving up after max retries" << commandName(entry.command);
        // Taken out as a copy: the reference above is dead from here on, and the handler may
        // rearrange the list.
        const MavCommandEntry failed = _mavCommandList.takeAt(index);
        _reportCommandFailure(failed, MavCmdResultNoResponse);
        if (failed.showError) {
            ZvtAppServices::instance()->showAppMessage(tr("Vehicle did not respond to command: %1").arg(commandName(failed.command)));
        }
        return;
    }

    qCDebug(VehicleLog) << "command:tryCount:param1-7" << commandName(entry.command) << entry.tryCount - 1 << entry.param1
                        << entry.param2 << entry.param3 << entry.param4 << entry.param5 << entry.param6 << entry.param7;

    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "_sendMavCommandFromList: primary link gone!";
        // The timer is not restarted, so once it has run out the next timeout check tries again.
        return;
    }

    const auto systemId = static_cast<uint8_t>(MAVLinkProtocol::getSystemId());
    const auto componentId = static_cast<uint8_t>(MAVLinkProtocol::getComponentId());
    mavlink_message_t message;
    if (entry.asCommandInt) {
        // In the mission frame parameters 5 and 6 are plain numbers, not degrees, and go out
        // unscaled.
        const bool unscaled = entry.frame == MAV_FRAME_MISSION;
        // An unused position (NaN) goes as INT32_MAX, the integer fields' "no value".
        const auto toInt = [unscaled](double value) {
            // Degrees are sent in units of 1e-7: 47.5 becomes 475000000. The largest longitude,
            // 180, gives 1800000000 and still fits an int32. NaN must be caught first, as casting
            // it to an integer is undefined.
            return std::isnan(value) ? INT32_MAX : static_cast<int32_t>(unscaled ? value : value * 1e7);
        };
        const int32_t x = toInt(entry.param5);
        const int32_t y = toInt(entry.param6);
        mavlink_msg_command_int_pack_chan(systemId, componentId, link->mavlinkChannel(), &message,
                                          static_cast<uint8_t>(_id), static_cast<uint8_t>(entry.targetComponent),
                                          static_cast<uint8_t>(entry.frame), static_cast<uint16_t>(entry.command), 0, 0,
                                          entry.param1, entry.param2, entry.param3, entry.param4, x, y, entry.param7);
    } else {
        // The same entry as floats: positions stay in degrees and an unused one goes out as NaN.
        mavlink_msg_command_long_pack_chan(systemId, componentId, link->mavlinkChannel(), &message,
                                           static_cast<uint8_t>(_id), static_cast<uint8_t>(entry.targetComponent),
                                           static_cast<uint16_t>(entry.command), 0, entry.param1, entry.param2,
                                           entry.param3, entry.param4, float(entry.param5), float(entry.param6),
                                           entry.param7);
    }
    // Each send waits its full time for the answer.
    entry.sentTimer.restart();
    // Remembered so that a late answer can be matched to the link the command went out on.
    entry.sentLink = link.get();
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::_sendMavCommandResponseTimeoutCheck()
{
    // Handlers may queue or remove commands: the walk follows the entries, not their places.
    QList<quint64> serials;
    // The snapshot runs from the newest entry to the oldest. Commands queued by handlers during
    // the walk are not in it and wait for the next check.
    for (qsizetype i = _mavCommandList.size() - 1; i >= 0; --i) {
        serials.append(_mavCommandList.at(i).serial);
    }
    for (const quint64 serial : std::as_const(serials)) {
        // The place is looked up afresh for each serial. An entry that a handler has removed in
        // the meantime is simply not found.
        for (int i = 0; i < _mavCommandList.size(); ++i) {
            const MavCommandEntry &entry = _mavCommandList.at(i);
            if (entry.serial != serial) {
                continue;
            }
            if (entry.sentTimer.elapsed() > entry.ackTimeoutMsecs) {
                _sendMavCommandFromList(i);
            }
            // Serials are unique, and the list may have changed under the reference, so the search
            // must stop here.
            break;
        }
    }

    // A vehicle that stops talking must not leave a requested message waiting for ever.
    while (_checkRequestMessageTimeouts()) {
    }
    // An exchange that ended without an answer waits no more.
    _updateReplyWait();
}

// ---- Acknowledgements

void Vehicle::_showCommandResultError(MAV_CMD command, uint8_t result) const
{
    QString text;
    switch (result) {
    case MAV_RESULT_TEMPORARILY_REJECTED:
        text = tr("%1 command temporarily rejected");
        break;
    case MAV_RESULT_DENIED:
        text = tr("%1 command denied");
        break;
    case MAV_RESULT_UNSUPPORTED:
        text = tr("%1 command not supported");
        break;
    case MAV_RESULT_FAILED:
        text = tr("%1 command failed");
        break;
    // Accepted, in progress and any other result show nothing.
    default:
        return;
    }
    ZvtAppServices::instance()->showAppMessage(text.arg(commandName(command)));
}

int Vehicle::_ackTimeoutMsecs(const LinkInterface *link)
{
    // A link without a configuration counts as a normal one. The link itself must not be null.
    const bool highLatency = link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
    return ZvtTimerScale::ms(highLatency ? mavCommandAckTimeoutMsecsHighLatency : mavCommandAckTimeoutMsecs);
}

// Tells whether an acknowledgement belongs to a command that has already left the queue, and uses
// up that expectation. Without this, a late answer would settle the next command of the same kind.
bool Vehicle::_takeDueAck(LinkInterface *link, int compId, MAV_CMD command)
{
    // Expectations lapse with the original timeout or with their link, so that an answer that
    // never came cannot swallow a later one.
    _dueAcks.removeIf([](const DueAck &due) { return !due.link || due.sentTimer.elapsed() > due.ackTimeoutMsecs; });
    if (!link) {
        return false;
    }
    const auto due = std::find_if(_dueAcks.begin(), _dueAcks.end(), [&](const DueAck &d) {
        return d.link == link && d.compId == compId && d.command == command;
    });
    if (due == _dueAcks.end()) {
        return false;
    }
    // The vehicle answers a link's commands in order: a queued one sent there earlier is answered first.
    const int index = _findCommandEntryIndex(compId, command);
    // With a due serial of 8, a queued command with serial 5 on the same link gets this answer,
    // while one with serial 9 has to wait for the next.
    if (index >= 0 && _mavCommandList.at(index).sentLink == link && _mavCommandList.at(index).serial < due->serial) {
        return false;
    }
    _dueAcks.erase(due);
    return true;
}

void Vehicle::_keepAckDue(const MavCommandEntry &entry)
{
    // The timer is copied while running, so the expectation ends when the command itself would
    // have timed out, not a full timeout from now.
    _dueAcks.append({entry.sentLink, entry.targetComponent, entry.command, entry.serial, entry.sentTimer,
                     entry.ackTimeoutMsecs});
}

void Vehicle::_handleCommandAck(LinkInterface *link, const mavlink_message_t &message)
{
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&message, &ack);
    const auto command = static_cast<MAV_CMD>(ack.command);

    // Only this vehicle's answers to this station (or to everyone) settle our commands.
    if (message.sysid != _id ||
        (ack.target_system != 0 && ack.target_system != MAVLinkProtocol::getSystemId())) {
        qCDebug(VehicleLog) << "_handleCommandAck ignoring ack from" << message.sysid << "to" << ack.target_system
                            << commandName(command);
        return;
    }

    qCDebug(VehicleLog) << QStringLiteral("_handleCommandAck command(%1) result(%2)")
                               .arg(commandName(command), ZvtMAVLink::mavResultToString(ack.result));

    // An acknowledgement tells only the component and the command (not, say, which message was asked for).
    if (_takeDueAck(link, message.compid, command)) {
        qCDebug(VehicleLog) << "_handleCommandAck: the due answer to a settled or replaced command"
                            << commandName(command);
        return;
    }

    bool sideEffects = true;
    // The effects below run before the queue is searched, so they also follow an answer to a
    // command that is not in the list.
    if (command == MAV_CMD_DO_SET_ROI_LOCATION || command == MAV_CMD_DO_SET_ROI_NONE) {
        if (ack.result == MAV_RESULT_ACCEPTED) {
            _isROIEnabled = (command == MAV_CMD_DO_SET_ROI_LOCATION);
            emit isROIEnabledChanged();
        } else {
            sideEffects = false;
        }
    }
    if (sideEffects) {
        if (command == MAV_CMD_PREFLIGHT_STORAGE) {
            emit sensorsParametersResetAck(ack.result == MAV_RESULT_ACCEPTED);
        }
        if (command == MAV_CMD_FLASH_BOOTLOADER && ack.result == MAV_RESULT_ACCEPTED) {
            ZvtAppServices::instance()->showAppMessage(tr("Bootloader flash succeeded"));
        }
    }

    const int index = _findCommandEntryIndex(message.compid, command);
    if (index < 0) {
        qCDebug(VehicleLog) << "_handleCommandAck Ack not in list" << commandName(command);
    } else if (ack.result == MAV_RESULT_IN_PROGRESS) {
        // A copy, because the entry may be removed just below and the progress handler may change
        // the list.
        MavCommandEntry entry = _mavCommandList.at(index);
        // On PX4 a progress report is all the queue waits for with autotune: the entry goes, its
        // result handler is not called, and later reports find no entry.
        if (px4Firmware() && command == MAV_CMD_DO_AUTOTUNE_ENABLE) {
            _mavCommandList.removeAt(index);
        } else {
            MavCommandEntry &queued = _mavCommandList[index];
            // The vehicle is already working on it, so it must not be sent again. Each progress
            // report restarts the wait, and silence for a full timeout then ends the command as
            // unanswered.
            queued.triesAllowed = 1;
            queued.sentTimer.restart();
        }
        if (entry.handlers.onProgress) {
            entry.handlers.onProgress(entry.handlers.progressContext, message.compid, ack);
        }
    } else {
        // Taken out before anyone is told, so a handler can send the same command again without
        // being refused as a duplicate.
        const MavCommandEntry entry = _mavCommandList.takeAt(index);
        if (entry.handlers.onResult) {
            entry.handlers.onResult(entry.handlers.resultContext, message.compid, ack, MavCmdResultOnly);
        } else {
            // The error text and the signal are only for commands without a handler.
            if (entry.showError) {
                _showCommandResultError(command, ack.result);
            }
            emit mavCommandResult(_id, message.compid, command, ack.result, MavCmdResultOnly);
        }
    }

    // Called for any result other than a due one, and after the queue has been settled, so the
    // profile can send its next interval command.
    if (command == MAV_CMD_SET_MESSAGE_INTERVAL) {
        _rateProfile.handleCommandAck();
    }
}

// ---- Requested messages

void Vehicle::requestMessage(RequestMessageResultHandler onResult, void *resultContext, int compId, int messageId,
                             float param1, float param2, float param3, float param4, float param5)
{
    // Requests are told apart by component and message id only; different parameters do not make a
    // second one. The handler is called before this function returns.
    if (_requestMessageInfoMap.value(compId).contains(messageId)) {
        qCDebug(VehicleLog) << "requestMessage: duplicate" << compId << messageId;
        onResult(resultContext, MAV_RESULT_FAILED, RequestMessageDuplicate, emptyMessage());
        return;
    }

    // The map owns the record and _removeRequestMessageInfo deletes it. The queued command holds
    // only a plain pointer to it as its context.
    auto *record = new RequestMessageRecord;
    record->vehicle = this;
    record->compId = compId;
    record->msgId = messageId;
    record->onResult = onResult;
    record->resultContext = resultContext;
    // Must be in the map before the send: the worker may fail at once and call the result handler,
    // which removes the record again.
    _requestMessageInfoMap[compId][messageId] = record;

    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Vehicle::_requestMessageCmdResultHandler;
    handlers.resultContext = record;
    // The message id takes the first place, so param1 to param5 travel as parameters 2 to 6. The
    // queue holds one REQUEST_MESSAGE per component, so asking for another message before the
    // first is acknowledged ends as a duplicate.
    _sendMavCommandWorker(false, false, &handlers, compId, MAV_CMD_REQUEST_MESSAGE, MAV_FRAME_GLOBAL, float(messageId),
                          param1, param2, param3, param4, param5, 0);
}

void Vehicle::_requestMessageCmdResultHandler(void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                                              MavCmdResultFailureCode_t failureCode)
{
    auto *record = static_cast<RequestMessageRecord *>(resultContext);
    Vehicle *vehicle = record->vehicle;
    // Set for failures as well: it means that the command has left the queue, not that it was
    // accepted.
    record->commandAcked = true;

    if (ack.result != MAV_RESULT_ACCEPTED) {
        RequestMessageFailureCode requestFailure = RequestMessageCommandError;
        switch (failureCode) {
        case MavCmdResultOnly:
            requestFailure = RequestMessageCommandError;
            break;
        case MavCmdResultNoResponse:
        // No link and a refusal by the gate are reported like a missing acknowledgement.
        case MavCmdResultNotSent:
            requestFailure = RequestMessageCommandNoAck;
            break;
        case MavCmdResultDuplicate:
            requestFailure = RequestMessageDuplicate;
            break;
        }
        // Handler and context are copied because the removal deletes the record. Removing before
        // calling lets the handler ask for the same message again.
        const RequestMessageResultHandler onResult = record->onResult;
        void *context = record->resultContext;
        vehicle->_removeRequestMessageInfo(record->compId, record->msgId);
        onResult(context, static_cast<MAV_RESULT>(ack.result), requestFailure, emptyMessage());
        return;
    }
    // Acceptance only promises the message. From here this timer limits the wait; until now the
    // command's own timeout did.
    record->messageWaitTimer.start();
}

void Vehicle::_waitForMavlinkMessageMessageReceivedHandler(const mavlink_message_t &message)
{
    // The lookup goes by the sending component and message id, so any such message fulfils the
    // request, even one the vehicle was streaming anyway.
    RequestMessageRecord *record = _requestMessageInfoMap.value(message.compid).value(int(message.msgid), nullptr);
    if (!record) {
        (void)_checkRequestMessageTimeouts();
        return;
    }

    qCDebug(VehicleLog) << "message received - compId:msgId" << message.compid << message.msgid;
    // The message may overtake its acknowledgement. The queued command still points at the record
    // about to be deleted, so it has to leave the queue first.
    if (!record->commandAcked) {
        qCDebug(VehicleLog) << "message received before ack came back.";
        const int index = _findCommandEntryIndex(message.compid, MAV_CMD_REQUEST_MESSAGE);
        if (index < 0) {
            qCWarning(VehicleLog) << "Removing request message command from list failed - not found in list";
        } else {
            // The acknowledgement is still on its way. Kept as due, it will not be taken for the
            // answer to the next request to this component.
            _keepAckDue(_mavCommandList.takeAt(index));
        }
    }
    const RequestMessageResultHandler onResult = record->onResult;
    void *context = record->resultContext;
    _removeRequestMessageInfo(message.compid, int(message.msgid));
    onResult(context, MAV_RESULT_ACCEPTED, RequestMessageOk, message);
}

bool Vehicle::_checkRequestMessageTimeouts()
{
    for (const QMap<int, RequestMessageRecord *> &records : std::as_const(_requestMessageInfoMap)) {
        for (RequestMessageRecord *record : records) {
            // The timer is valid only after an accepted command, so requests still waiting for
            // their acknowledgement are passed over.
            if (record->messageWaitTimer.isValid() && record->messageWaitTimer.elapsed() > ZvtTimerScale::ms(requestMessageWaitMsecs)) {
                qCDebug(VehicleLog) << "request message timed out - compId:msgId" << record->compId << record->msgId;
                const RequestMessageResultHandler onResult = record->onResult;
                void *context = record->resultContext;
                _removeRequestMessageInfo(record->compId, record->msgId);
                onResult(context, MAV_RESULT_FAILED, RequestMessageNotReceived, emptyMessage());
                // Ends after one request, because the removal and the handler change the maps
                // being walked. The timeout check calls again until nothing has expired.
                return true;
            }
        }
    }
    return false;
}

void Vehicle::_removeRequestMessageInfo(int compId, int msgId)
{
    auto outer = _requestMessageInfoMap.find(compId);
    if (outer == _requestMessageInfoMap.end() || !outer->contains(msgId)) {
        qCWarning(VehicleLog) << "compId:msgId not found" << compId << msgId;
        return;
    }
    // Any pointer to the record is dead after this, so callers copy what they need beforehand.
    delete outer->take(msgId);
    // Empty inner maps are dropped so that components without open requests leave nothing behind.
    if (outer->isEmpty()) {
        _requestMessageInfoMap.erase(outer);
    }
}

void Vehicle::_requestIntervalReadBack(uint8_t compId, uint16_t msgId)
{
    if (_messageIntervalSkipSet.value(compId).contains(msgId)) {
        return;
    }
    // Noted before the request, since the handler may run inside requestMessage. Only the latest
    // message id per component is kept.
    _pendingIntervalReadBack[compId] = msgId;
    requestMessage(&Vehicle::_intervalReadBackResultHandler, this, compId, MAVLINK_MSG_ID_MESSAGE_INTERVAL, float(msgId));
}

void Vehicle::_intervalReadBackResultHandler(void *resultContext, MAV_RESULT /*commandResult*/,
                                             RequestMessageFailureCode failureCode, const mavlink_message_t &message)
{
    auto *vehicle = static_cast<Vehicle *>(resultContext);
    // A component that refuses the read-back, or has no such message, is not asked again.
    if (failureCode == RequestMessageCommandError) {
        for (auto it = vehicle->_pendingIntervalReadBack.constBegin(); it != vehicle->_pendingIntervalReadBack.constEnd(); ++it) {
            vehicle->_messageIntervalSkipSet[it.key()].insert(it.value());
        }
        vehicle->_pendingIntervalReadBack.clear();
        return;
    }
    // Other failures, such as no answer or a duplicate, add nothing to the skip set, so the
    // read-back may be tried again later.
    if (failureCode == RequestMessageOk) {
        mavlink_message_interval_t interval;
        mavlink_msg_message_interval_decode(&message, &interval);
        vehicle->_pendingIntervalReadBack.remove(message.compid);
        // An interval of 0 also puts the message on the skip list, while any other value leaves it
        // open to later read-backs.
        if (interval.interval_us == 0) {
            vehicle->_messageIntervalSkipSet[message.compid].insert(interval.message_id);
        }
    }
}

// ---- Sending

bool Vehicle::sendMessageOnLinkThreadSafe(LinkInterface *link, mavlink_message_t message)
{
    if (!link) {
        return false;
    }
    if (!link->isConnected()) {
        qCDebug(VehicleLog) << "sendMessageOnLinkThreadSafe" << link << "not connected!";
        return false;
    }
    // Has to happen before the message is turned into bytes, or the change would not reach the
    // vehicle.
    _firmwarePlugin->adjustOutgoingMessage(this, link, &message);

    // What now waits for an answer is told to the links before the question goes.
    _updateReplyWait();
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    link->writeBytesThreadSafe(reinterpret_cast<const char *>(buffer), length);
    ++_messagesSent;
    emit messagesSentChanged();
    return true;
}

void Vehicle::requestDataStream(int stream, quint16 rateHz, bool sendMultiple)
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager ? _vehicleLinkManager->primaryLink() : nullptr;
    if (!link) {
        qCDebug(VehicleLog) << "requestDataStream: primary link gone!";
        return;
    }
    mavlink_message_t message;
    mavlink_msg_request_data_stream_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                              static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                              link->mavlinkChannel(), &message, static_cast<uint8_t>(_id),
                                              static_cast<uint8_t>(_defaultComponentId), static_cast<uint8_t>(stream),
                                              rateHz, 1);
    if (sendMultiple) {
        // Only queued here: the first copy leaves with the next call of _sendMessageMultipleNext.
        _sendMessageMultipleList.append({message, sendMessageMultipleRetries});
    } else {
        (void)sendMessageOnLinkThreadSafe(link.get(), message);
    }
}

// Sends one entry per call and moves on to the next, so several repeated messages take turns
// instead of going out in a burst.
void Vehicle::_sendMessageMultipleNext()
{
    if (_nextSendMessageMultipleIndex < _sendMessageMultipleList.size()) {
        SendMultipleEntry &entry = _sendMessageMultipleList[_nextSendMessageMultipleIndex];
        qCDebug(VehicleLog) << "_sendMessageMultipleNext:" << entry.message.msgid;
        if (const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink()) {
            (void)sendMessageOnLinkThreadSafe(link.get(), entry.message);
        }
        // Counts down even when there was no link, so the number limits the turns, not the
        // successful sends. An entry starting at 5 is gone after its fifth turn.
        if (--entry.retryCount > 0) {
            _nextSendMessageMultipleIndex++;
        } else {
            // The index stays, because the next entry has just moved into this place.
            _sendMessageMultipleList.removeAt(_nextSendMessageMultipleIndex);
        }
    }
    // Also covers the removal of the last entry, after which the index would point past the end.
    if (_nextSendMessageMultipleIndex >= _sendMessageMultipleList.size()) {
        _nextSendMessageMultipleIndex = 0;
    }
}
