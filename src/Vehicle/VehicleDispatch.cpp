// Vehicle: the dispatch of incoming messages.
#include "Vehicle.h"

#include "EventHandler.h"
#include "FTPManager.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "ImageProtocolManager.h"
#include "InitialConnectStateMachine.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "RemoteIDManager.h"
#include "StandardModes.h"
#include "StatusTextHandler.h"
#include "TerrainProtocolHandler.h"
#include "VehicleBatteryFactGroup.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageRouter.h"
#include "VehicleObjectAvoidance.h"
#include "ZvtVehicleHooks.h"

// Takes each incoming message through a fixed chain: link and version bookkeeping, a check of the
// sender, counting, filters that may end the handling, protocol managers, fact groups, and last
// the handler for its id. The mavlinkMessageReceived signal follows at the end, so its listeners
// see the state already updated. The handlers below decode one message each, update the vehicle's
// fields and emit signals, mostly when something changed. Control status also works with the
// request flag and timer used for operator control.
void Vehicle::_mavlinkMessageReceived(LinkInterface *link, mavlink_message_t message)
{
    // The answer to an exchange that ended with the last message waits no more.
    _updateReplyWait();
    // A link that already sends MAVLink 2 tells that the vehicle speaks it.
    if (link && link->mavlinkChannelIsSet()) {
        // The channel's outgoing flag decides the version: 100 if it still sends MAVLink 1,
        // otherwise 200. The router is told only when the stored value changes, not for each
        // message.
        const mavlink_status_t *status = mavlink_get_channel_status(link->mavlinkChannel());
        const unsigned linkVersion = (status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1) ? 100 : 200;
        if (linkVersion >= 200 && linkVersion != _maxProtoVersion) {
            _maxProtoVersion = linkVersion;
            VehicleMessageRouter::protocolVersionChanged();
            qCDebug(VehicleLog) << "_mavlinkMessageReceived Link already running Mavlink v2. Setting _maxProtoVersion"
                                << _maxProtoVersion;
        }
    }

    // The start byte shows which version this message itself was sent in, whatever our own side of
    // the link is using.
    if (message.sysid == _id && message.magic == MAVLINK_STX) {
        _heardMavlink2 = true;
    }

    if (message.sysid != _id && message.sysid != 0) {
        // The radio's status reaches every vehicle on its link.
        if (!(message.msgid == MAVLINK_MSG_ID_RADIO_STATUS && _vehicleLinkManager->containsLink(link))) {
            return;
        }
    }

    // Comes before the filters, so a message that is dropped further down has still been seen by
    // the link manager.
    _vehicleLinkManager->mavlinkMessageReceived(link, message);

    ++_messagesReceived;
    emit messagesReceivedChanged();

    // Losses are found from gaps in the sequence numbers, so this must run before a filter can
    // drop or alter a message; otherwise a dropped message would count as lost.
    _handleLossCount(message);

    // The firmware plugin gets a pointer and may rewrite the message, so everything after this
    // works on the adjusted form. A false result ends the handling, and the closing signal is not
    // sent either.
    if (!_firmwarePlugin->adjustIncomingMessage(this, &message)) {
        return;
    }
    if (!ZvtVehicleHooks::instance()->filterVehicleMessage(this, link, message)) {
        return;
    }

    // A false result means that the message goes no further, neither to the managers below nor to
    // the closing signal.
    if (_terrainProtocolHandler && !_terrainProtocolHandler->mavlinkMessageReceived(message)) {
        return;
    }
    _ftpManager->_mavlinkMessageReceived(message);
    _parameterManager->mavlinkMessageReceived(message);
    _imageProtocolManager->mavlinkMessageReceived(message);
    _remoteIDManager->mavlinkMessageReceived(message);
    _waitForMavlinkMessageMessageReceivedHandler(message);

    // Runs ahead of the loop so that a battery's group can exist before its first message is
    // handed out.
    VehicleBatteryFactGroup::ensureBatteryGroupForMessage(this, message);
    // The loop walks a copy, so a handler that causes groups to be added or removed does not upset
    // the iteration.
    const QList<FactGroup *> groups = _factGroupsInNameOrder;
    for (FactGroup *group : groups) {
        group->handleMessage(this, message);
    }
    // The qualified name calls the base class's handling for the vehicle's own facts. It runs
    // before the switch, so the handlers there find these facts up to date.
    VehicleFactGroup::handleMessage(this, message);

    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(message);
        break;
    case MAVLINK_MSG_ID_SYS_STATUS:
        _handleSysStatus(message);
        break;
    case MAVLINK_MSG_ID_EXTENDED_SYS_STATE:
        _handleExtendedSysState(message);
        break;
    case MAVLINK_MSG_ID_CURRENT_MODE:
        _handleCurrentMode(message);
        break;
    case MAVLINK_MSG_ID_GLOBAL_POSITION_INT:
        _handleGlobalPositionInt(message);
        break;
    case MAVLINK_MSG_ID_HOME_POSITION:
        _handleHomePosition(message);
        break;
    case MAVLINK_MSG_ID_RADIO_STATUS:
        _handleRadioStatus(message);
        break;
    case MAVLINK_MSG_ID_RC_CHANNELS:
        _handleRCChannels(message);
        break;
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        _handleBatteryStatus(message);
        break;
    case MAVLINK_MSG_ID_FENCE_STATUS:
        _handleFenceStatus(message);
        break;
    case MAVLINK_MSG_ID_GPS_RAW_INT:
        _handleGpsRawInt(message);
        break;
    case MAVLINK_MSG_ID_COMMAND_LONG:
        _handleCommandLong(message);
        break;
    case MAVLINK_MSG_ID_COMMAND_ACK:
        _handleCommandAck(link, message);
        break;
    case MAVLINK_MSG_ID_LOG_ENTRY: {
        mavlink_log_entry_t entry;
        mavlink_msg_log_entry_decode(&message, &entry);
        emit logEntry(entry.time_utc, entry.size, entry.id, entry.num_logs, entry.last_log_num);
        break;
    }
    case MAVLINK_MSG_ID_LOG_DATA: {
        mavlink_log_data_t data;
        mavlink_msg_log_data_decode(&message, &data);
        // The count comes from the message and can exceed the array, so it is checked before a
        // receiver reads that many bytes. Leaving by break, not return, still lets the closing
        // signal go out.
        if (data.count > sizeof(data.data)) {
            qCWarning(VehicleLog) << "Invalid count for LOG_DATA, discarding." << data.count;
            break;
        }
        // The bytes are those of a local variable, so a receiver must use or copy them while the
        // signal is being delivered.
        emit logData(data.ofs, data.id, data.count, data.data);
        break;
    }
    case MAVLINK_MSG_ID_SERIAL_CONTROL:
        _handleSerialControl(message);
        break;
    case MAVLINK_MSG_ID_MESSAGE_INTERVAL:
        _handleMessageInterval(message);
        break;
    case MAVLINK_MSG_ID_ADSB_VEHICLE:
        ZvtVehicleHooks::instance()->adsbVehicleMessageReceived(message);
        break;
    // Sequence numbers of events belong to one component, so these three messages go to the
    // handler for their sender, which is created at its first message.
    case MAVLINK_MSG_ID_EVENT:
    case MAVLINK_MSG_ID_CURRENT_EVENT_SEQUENCE:
    case MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR:
        _componentEventHandler(message.compid).handleEvents(message);
        break;
    case MAVLINK_MSG_ID_STATUSTEXT:
        _statusTextHandler->mavlinkMessageReceived(message);
        break;
    case MAVLINK_MSG_ID_LOGGING_DATA:
        // Both logging messages share one handler; the flag tells whether the vehicle waits for an
        // acknowledgement.
        _handleLoggingData(message, false);
        break;
    case MAVLINK_MSG_ID_LOGGING_DATA_ACKED:
        _handleLoggingData(message, true);
        break;
    case MAVLINK_MSG_ID_AVAILABLE_MODES_MONITOR:
        _handleAvailableModesMonitor(message);
        break;
    case MAVLINK_MSG_ID_CONTROL_STATUS:
        _handleControlStatus(message);
        break;
    case MAVLINK_MSG_ID_OBSTACLE_DISTANCE: {
        mavlink_obstacle_distance_t obstacleDistance;
        mavlink_msg_obstacle_distance_decode(&message, &obstacleDistance);
        _objectAvoidance->handleObstacleDistance(obstacleDistance);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY:
        _handleHighLatency(message);
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY2:
        _handleHighLatency2(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_FEEDBACK:
        _handleCameraFeedback(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_IMAGE_CAPTURED:
        _handleCameraImageCaptured(message);
        break;
    case MAVLINK_MSG_ID_ORBIT_EXECUTION_STATUS:
        _handleOrbitExecutionStatus(message);
        break;
    case MAVLINK_MSG_ID_PING:
        _handlePing(link, message);
        break;
    default:
        break;
    }

    emit mavlinkMessageReceived(message);
}

// Counts missing messages of one component, the one whose heartbeat arrives first. Until then
// nothing is counted, as there is no number to compare with.
void Vehicle::_handleLossCount(const mavlink_message_t &message)
{
    if (!_messageSeqAnchored) {
        if (message.msgid == MAVLINK_MSG_ID_HEARTBEAT) {
            _compID = message.compid;
            _messageSeq = static_cast<uint8_t>(message.seq + 1);
            _messageSeqAnchored = true;
        }
        return;
    }
    // Each component numbers its own messages, so mixing them would show gaps that are not there.
    if (message.compid != _compID) {
        return;
    }
    // The sequence number is one byte and wraps, and the cast makes the difference wrap with it.
    // If 254 is expected and 2 arrives, the result is 4: 254, 255, 0 and 1 are missing.
    const uint8_t lost = static_cast<uint8_t>(message.seq - _messageSeq);
    _messageSeq = static_cast<uint8_t>(message.seq + 1);
    _messagesLost += lost;
    if (lost != 0) {
        emit messagesLostChanged();
    }
}

void Vehicle::resetCounters()
{
    _messagesReceived = 0;
    _messagesSent = 0;
    _messagesLost = 0;
    _messageSeq = 0;
    // Clearing the anchor makes counting start again at the next heartbeat. With only the expected
    // number set to 0, the next message would be counted as a large loss.
    _messageSeqAnchored = false;
}

// Stores totals worked out elsewhere, apart from the counters this class keeps itself. The report
// reaches vehicles it is not about, so the id is compared first.
void Vehicle::_mavlinkMessageStatus(int uasId, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss,
                                    float lossPercent)
{
    if (uasId != _id) {
        return;
    }
    _mavlinkSentCount = totalSent;
    _mavlinkReceivedCount = totalReceived;
    _mavlinkLossCount = totalLoss;
    _mavlinkLossPercent = lossPercent;
    emit mavlinkStatusChanged();
}

// Gives a position from raw GPS as a fallback, until the vehicle sends its own global position
// estimate.
void Vehicle::_handleGpsRawInt(const mavlink_message_t &message)
{
    mavlink_gps_raw_int_t gpsRawInt;
    mavlink_msg_gps_raw_int_decode(&message, &gpsRawInt);
    // Set even without a fix, as it records that the message arrives, not that the position is
    // usable.
    _gpsRawIntMessageAvailable = true;
    // Below a 3D fix the altitude cannot be relied on. Once a global position has been received,
    // raw GPS no longer moves the vehicle, which would otherwise jump between two sources.
    if (gpsRawInt.fix_type < GPS_FIX_TYPE_3D_FIX || _globalPositionIntMessageAvailable) {
        return;
    }
    // The message carries degrees times 1e7 and millimetres: 473977420 becomes 47.397742 degrees
    // and 488000 becomes 488 m.
    const QGeoCoordinate coordinate(gpsRawInt.lat / 1e7, gpsRawInt.lon / 1e7, gpsRawInt.alt / 1000.0);
    if (coordinate != _coordinate) {
        _coordinate = coordinate;
        emit coordinateChanged(_coordinate);
    }
    // A vehicle that sends the altitude message supplies this fact from there, so raw GPS must not
    // overwrite it.
    if (!altitudeMessageAvailable()) {
        altitudeAMSL()->setRawValue(gpsRawInt.alt / 1000.0);
    }
}

void Vehicle::_handleCommandLong(const mavlink_message_t &message)
{
    mavlink_command_long_t command;
    mavlink_msg_command_long_decode(&message, &command);
    // Only commands addressed to this station's own id count; a broadcast to system 0 is ignored
    // as well.
    if (command.target_system != MAVLinkProtocol::getSystemId()) {
        return;
    }
    // Here the vehicle passes on another station's wish for control. Parameters 3 and 4 are the
    // takeover permission and the timeout, in the same places as in requestOperatorControl.
    if (command.command == MAV_CMD_REQUEST_OPERATOR_CONTROL) {
        emit requestOperatorControlReceived(static_cast<int>(command.param1), static_cast<int>(command.param3),
                                            static_cast<int>(command.param4));
    }
}

void Vehicle::_handleSerialControl(const mavlink_message_t &message)
{
    mavlink_serial_control_t serialControl;
    mavlink_msg_serial_control_decode(&message, &serialControl);
    // The count is the sender's word, and a larger one would make the copy below read past the
    // array.
    if (serialControl.count > sizeof(serialControl.data)) {
        qCWarning(VehicleLog) << "Invalid count for SERIAL_CONTROL, discarding." << serialControl.count;
        return;
    }
    emit mavlinkSerialControl(serialControl.device, serialControl.flags, serialControl.timeout, serialControl.baudrate,
                              QByteArray(reinterpret_cast<const char *>(serialControl.data), serialControl.count));
}

void Vehicle::_handleMessageInterval(const mavlink_message_t &message)
{
    mavlink_message_interval_t interval;
    mavlink_msg_message_interval_decode(&message, &interval);
    // Turns microseconds into whole hertz: 20000 becomes 50, and 300000 becomes 3 with the
    // fraction cut off. Zero and negative values keep their special meaning, matching what
    // requestMessageRate sends.
    const int rate = interval.interval_us > 0 ? static_cast<int>(1000000.0 / interval.interval_us) : interval.interval_us;
    const QPair<uint8_t, uint16_t> key(message.compid, interval.message_id);
    const auto found = _reportedMessageRates.constFind(key);
    // Repeated reports of an unchanged rate stay silent. The first report for a pair of component
    // and message is announced whatever its value, since no entry exists yet.
    if (found != _reportedMessageRates.constEnd() && found.value() == rate) {
        return;
    }
    _reportedMessageRates[key] = rate;
    emit mavlinkMsgIntervalsChanged(message.compid, interval.message_id, rate);
}

void Vehicle::_handleLoggingData(const mavlink_message_t &message, bool acked)
{
    mavlink_logging_data_t log;
    if (acked) {
        mavlink_logging_data_acked_t ackedLog;
        mavlink_msg_logging_data_acked_decode(&message, &ackedLog);
        // The acknowledgement goes out before the data is checked or handed on, so the vehicle is
        // not kept waiting for either.
        _ackMavlinkLogData(ackedLog.sequence);
        // The two messages have the same fields but different types; copying into one form lets
        // the length check and the signal below serve both.
        log.sequence = ackedLog.sequence;
        log.target_system = ackedLog.target_system;
        log.target_component = ackedLog.target_component;
        log.length = ackedLog.length;
        log.first_message_offset = ackedLog.first_message_offset;
        memcpy(log.data, ackedLog.data, sizeof(log.data));
    } else {
        mavlink_msg_logging_data_decode(&message, &log);
    }
    // Checked after both branches, because the length decides how many bytes are copied out of the
    // array.
    if (log.length > sizeof(log.data)) {
        qCWarning(VehicleLog) << (acked ? "Invalid length for LOGGING_DATA_ACKED, discarding."
                                        : "Invalid length for LOGGING_DATA, discarding.")
                              << log.length;
        return;
    }
    // Both forms are handed on as not acked.
    emit mavlinkLogData(this, log.target_system, log.target_component, log.sequence, log.first_message_offset,
                        QByteArray(reinterpret_cast<const char *>(log.data), log.length), false);
}

void Vehicle::_ackMavlinkLogData(uint16_t sequence)
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "_ackMavlinkLogData: primary link gone!";
        return;
    }
    mavlink_message_t message;
    // The ack goes to the vehicle's default component on the current primary link, which need not
    // be the link the data came in on.
    mavlink_msg_logging_ack_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                      static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                      &message, static_cast<uint8_t>(_id), static_cast<uint8_t>(_defaultComponentId),
                                      sequence);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::_handleAvailableModesMonitor(const mavlink_message_t &message)
{
    // The connection sequence fetches the modes itself.
    if (!isInitialConnectComplete()) {
        return;
    }
    mavlink_available_modes_monitor_t monitor;
    mavlink_msg_available_modes_monitor_decode(&message, &monitor);
    _standardModes->availableModesMonitorReceived(monitor.seq);
}

void Vehicle::_handleControlStatus(const mavlink_message_t &message)
{
    mavlink_control_status_t status;
    mavlink_msg_control_status_decode(&message, &status);

    bool changed = false;
    if (status.flags != _gcsControlStatusFlags) {
        _gcsControlStatusFlags = status.flags;
        _gcsControlStatusFlags_SystemManager = status.flags & 0x01;
        _gcsControlStatusFlags_TakeoverAllowed = status.flags & 0x02;
        changed = true;
    }
    if (status.gcs_main != _sysidInControl) {
        _sysidInControl = status.gcs_main;
        changed = true;
    }
    // The first status is announced even if it equals the initial field values, so that listeners
    // learn that the vehicle reports control at all. Later ones are announced only when the flags
    // or the station in control change.
    if (!_firstControlStatusReceived) {
        _firstControlStatusReceived = true;
        emit gcsControlStatusChanged();
    } else if (changed) {
        emit gcsControlStatusChanged();
    }
    // Once the vehicle allows takeover there is no reason to wait out the timer. Its slot is
    // disconnected, so a timer still running cannot announce the same change twice; the next
    // request connects it again.
    if (!_sendControlRequestAllowed && _gcsControlStatusFlags_TakeoverAllowed) {
        (void)disconnect(&_requestControlTimer, &QTimer::timeout, nullptr, nullptr);
        _sendControlRequestAllowed = true;
        emit sendControlRequestAllowedChanged(true);
    }
}
