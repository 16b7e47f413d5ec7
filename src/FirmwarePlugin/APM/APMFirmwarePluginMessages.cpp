// APMFirmwarePlugin: ArduPilot's MAVLink traffic fitted to what the station reads, and the telemetry streams.
//
// Adjusted messages keep the frame they came in: only the payload changes and the checksum is renewed for it.
// The vehicle works on its own copy of an incoming message, so the frame that is logged and forwarded stays as
// the vehicle sent it; an outgoing frame keeps the sequence number and signature time stamp of its one
// finalisation.
#include "APMFirmwarePlugin.h"

#include "APMFirmwarePluginInstanceData.h"
#include "APMMavlinkStreamRateSettings.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "StatusTextHandler.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtTimerScale.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

constexpr int kAutopilotComponentId = MAV_COMP_ID_AUTOPILOT1;

// A parameter value as the number it holds, in the byte-wise form that the station's parameter layer reads.
bool toByteWise(float value, uint8_t type, float *byteWise)
{
    // ArduPilot sends a parameter as a plain float number, while the station expects the value's
    // own bytes laid in the float field. An INT32 of 100 arrives as 100.0f and leaves as the four
    // bytes of the integer 100. Starting from zeros keeps the unused bytes of the narrower types
    // defined.
    uint8_t bytes[4] = {0, 0, 0, 0};
    switch (type) {
    case MAV_PARAM_TYPE_UINT8:
    case MAV_PARAM_TYPE_INT8:
        // The step through int32_t matters for negative values, because converting a negative
        // float straight to an unsigned type is undefined. Here -1.0f becomes -1 and then the byte
        // 0xFF.
        bytes[0] = uint8_t(int32_t(value));
        break;
    case MAV_PARAM_TYPE_UINT16:
    case MAV_PARAM_TYPE_INT16: {
        const uint16_t v = uint16_t(int32_t(value));
        std::memcpy(bytes, &v, sizeof(v));
        break;
    }
    case MAV_PARAM_TYPE_UINT32: {
        // The wider step is needed because values above 2147483647, such as 3000000000, do not fit
        // int32_t.
        const uint32_t v = uint32_t(int64_t(value));
        std::memcpy(bytes, &v, sizeof(v));
        break;
    }
    case MAV_PARAM_TYPE_INT32: {
        const int32_t v = int32_t(value);
        std::memcpy(bytes, &v, sizeof(v));
        break;
    }
    case MAV_PARAM_TYPE_REAL32:
        *byteWise = value;
        return true;
    default:
        return false;
    }
    // Copying the bytes keeps the bit pattern; an assignment from an integer would convert the
    // number instead.
    std::memcpy(byteWise, bytes, sizeof(bytes));
    return true;
}

// The byte-wise form back to the number, as ArduPilot takes it.
bool fromByteWise(float byteWise, uint8_t type, float *value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &byteWise, sizeof(bytes));
    switch (type) {
    case MAV_PARAM_TYPE_UINT8:
        *value = float(bytes[0]);
        return true;
    // The inner cast restores the sign: byte 0xFF becomes -1, where a direct conversion would give
    // 255.
    case MAV_PARAM_TYPE_INT8:
        *value = float(int8_t(bytes[0]));
        return true;
    case MAV_PARAM_TYPE_UINT16: {
        uint16_t v;
        std::memcpy(&v, bytes, sizeof(v));
        *value = float(v);
        return true;
    }
    case MAV_PARAM_TYPE_INT16: {
        int16_t v;
        std::memcpy(&v, bytes, sizeof(v));
        *value = float(v);
        return true;
    }
    case MAV_PARAM_TYPE_UINT32: {
        uint32_t v;
        // A float holds whole numbers exactly up to 16777216. Larger ones may be rounded on the
        // way out, so 16777217 becomes 16777216.
        std::memcpy(&v, bytes, sizeof(v));
        *value = float(v);
        return true;
    }
    case MAV_PARAM_TYPE_INT32: {
        int32_t v;
        std::memcpy(&v, bytes, sizeof(v));
        *value = float(v);
        return true;
    }
    case MAV_PARAM_TYPE_REAL32:
        *value = byteWise;
        return true;
    default:
        return false;
    }
}

} // namespace

// The payload must be the message's full wire-order struct, with length its untrimmed size and
// crcExtra the constant of that same message type. The steps are ordered: payload, then length,
// then checksum, as each depends on the one before.
void APMFirmwarePlugin::rewritePayload(mavlink_message_t *message, const void *payload, uint8_t length,
                                       uint8_t crcExtra)
{
    auto *bytes = reinterpret_cast<uint8_t *>(_MAV_PAYLOAD_NON_CONST(message));
    std::memcpy(bytes, payload, length);
    // MAVLink 2 leaves out trailing zero bytes, so a changed value can change the length. If the
    // last byte of a 42-byte payload turns to 0 and the one before is not 0, len becomes 41. A
    // MAVLink 1 frame keeps its fixed length.
    if (message->magic != MAVLINK_STX_MAVLINK1) {
        message->len = mavlink_trimmed_length(bytes, length);
    }
    uint8_t header[MAVLINK_NUM_HEADER_BYTES];
    // The header holds the length, so it is built after len is set. The checksum starts at header
    // + 1 because the start marker is not part of it, then runs over the payload and ends with
    // crcExtra.
    const uint8_t headerLength = mavlink_frame_header(message, header);
    uint16_t checksum = crc_calculate(header + 1, uint16_t(headerLength - 1));
    crc_accumulate_buffer(&checksum, reinterpret_cast<const char *>(bytes), message->len);
    crc_accumulate(crcExtra, &checksum);
    message->checksum = checksum;
    // The two bytes go low first, as on the wire. The signature renewed in adjustOutgoingMessage
    // is computed over them, so they must be current by then.
    message->ck[0] = uint8_t(checksum & 0xFF);
    message->ck[1] = uint8_t(checksum >> 8);
}

bool APMFirmwarePlugin::isArduPilotComponent(int systemId, int componentId) const
{
    // Answers false for a component that has sent no heartbeat yet, so its parameters pass
    // unconverted until then. Using value() keeps the lookup from adding entries.
    return _arduPilotComponents.value(systemId).value(componentId, false);
}

// ---- Incoming

bool APMFirmwarePlugin::adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message)
{
    // This can be null until requestDataStreams has made the object; the clocks and the watchdog
    // below are then passed over.
    auto *instanceData = qobject_cast<APMFirmwarePluginInstanceData *>(vehicle->firmwarePluginInstanceData());

    switch (message->msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(vehicle, *message);
        break;
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        if (instanceData) {
            instanceData->batteryStatusReceived();
        }
        break;
    case MAVLINK_MSG_ID_HOME_POSITION:
        if (instanceData) {
            instanceData->homePositionReceived();
        }
        break;
    default:
        // The conversions below suit ArduPilot's way of sending values. Another component on the
        // same vehicle may already send parameters byte-wise, and converting those would spoil
        // them.
        if (!isArduPilotComponent(vehicle->id(), message->compid)) {
            break;
        }
        switch (message->msgid) {
        case MAVLINK_MSG_ID_PARAM_VALUE:
            _handleParamValue(message);
            break;
        case MAVLINK_MSG_ID_RC_CHANNELS_RAW:
        case MAVLINK_MSG_ID_RC_CHANNELS:
            _handleRCChannels(vehicle, message);
            break;
        case MAVLINK_MSG_ID_STATUSTEXT:
            _handleStatusText(message);
            return true;
        default:
            break;
        }
        break;
    }

    // Comes after the switch so that a battery or home report in this very message restarts its
    // clock first. The test is driven by incoming traffic, so a silent vehicle is sent no requests
    // from here.
    if (instanceData && instanceData->streamsStale(ZvtTimerScale::ms(streamWatchdogMsecs))) {
        requestDataStreams(vehicle);
    }
    return true;
}

void APMFirmwarePlugin::_handleHeartbeat(Vehicle *vehicle, const mavlink_message_t &message)
{
    mavlink_heartbeat_t heartbeat;
    mavlink_msg_heartbeat_decode(&message, &heartbeat);
    // Other components send heartbeats too, but their system status says nothing about flight, so
    // just the autopilot's sets the flying state.
    if (message.compid == kAutopilotComponentId) {
        bool flying = false;
        if (vehicle->armed()) {
            flying = heartbeat.system_status == MAV_STATE_ACTIVE;
            // Critical and emergency states can occur on the ground as well as in the air. They
            // therefore keep a vehicle flying that already was, but do not turn a grounded one
            // into a flying one. A disarmed vehicle counts as not flying whatever its status.
            if (!flying && vehicle->flying()) {
                flying = heartbeat.system_status == MAV_STATE_CRITICAL ||
                         heartbeat.system_status == MAV_STATE_EMERGENCY;
            }
        }
        vehicle->_setFlyingState(flying);
    }
    QMap<int, bool> &components = _arduPilotComponents[message.sysid];
    // Every heartbeat refreshes this record, which isArduPilotComponent reads to decide about
    // conversions in both directions.
    components[message.compid] = heartbeat.autopilot == MAV_AUTOPILOT_ARDUPILOTMEGA;
    // A UDP bridge relays other components' heartbeats; it is never the autopilot itself.
    components[MAV_COMP_ID_UDP_BRIDGE] = false;
}

void APMFirmwarePlugin::_handleParamValue(mavlink_message_t *message)
{
    mavlink_param_value_t paramValue;
    mavlink_msg_param_value_decode(message, &paramValue);
    float byteWise = 0;
    // An unknown type leaves the message as it was received, with its old checksum still matching.
    if (!toByteWise(paramValue.param_value, paramValue.param_type, &byteWise)) {
        qCCritical(APMFirmwarePluginLog) << "Invalid/Unsupported data type used in parameter:" << paramValue.param_type;
        return;
    }
    paramValue.param_value = byteWise;
    rewritePayload(message, &paramValue, MAVLINK_MSG_ID_PARAM_VALUE_LEN, MAVLINK_MSG_ID_PARAM_VALUE_CRC);
}

void APMFirmwarePlugin::_handleRCChannels(Vehicle *vehicle, mavlink_message_t *message)
{
    if (!vehicle->vehicleLinkManager()->primaryLink()) {
        return;
    }
    if (message->msgid == MAVLINK_MSG_ID_RC_CHANNELS_RAW) {
        mavlink_rc_channels_raw_t channels;
        mavlink_msg_rc_channels_raw_decode(message, &channels);
        if (channels.rssi != 0) {
            // Scales the signal strength from 0..255 to percent, dropping the fraction: 128
            // becomes 50.
            channels.rssi = uint8_t(double(channels.rssi) / 255.0 * 100.0);
        }
        rewritePayload(message, &channels, MAVLINK_MSG_ID_RC_CHANNELS_RAW_LEN, MAVLINK_MSG_ID_RC_CHANNELS_RAW_CRC);
        return;
    }
    mavlink_rc_channels_t channels;
    mavlink_msg_rc_channels_decode(message, &channels);
    // 255 is "unknown" and stays.
    if (channels.rssi != 0 && channels.rssi != 255) {
        // In this message the known values end at 254, so that is the divisor: 127 becomes 50 and
        // 254 becomes 100.
        channels.rssi = uint8_t(double(channels.rssi) / 254.0 * 100.0);
    }
    rewritePayload(message, &channels, MAVLINK_MSG_ID_RC_CHANNELS_LEN, MAVLINK_MSG_ID_RC_CHANNELS_CRC);
}

void APMFirmwarePlugin::_handleStatusText(mavlink_message_t *message)
{
    const QString text = StatusTextHandler::getMessageText(*message);
    // These texts belong to a calibration in progress, so their severity is set to INFO and the
    // wording is left alone.
    if (text.contains(QLatin1String("Place vehicle")) || text.contains(QLatin1String("Calibration successful"))) {
        mavlink_statustext_t statusText;
        mavlink_msg_statustext_decode(message, &statusText);
        statusText.severity = MAV_SEVERITY_INFO;
        rewritePayload(message, &statusText, MAVLINK_MSG_ID_STATUSTEXT_LEN, MAVLINK_MSG_ID_STATUSTEXT_CRC);
        return;
    }
    // Captures the word after "Frame: " up to the next blank and compares it whole with the list.
    // "Frame: Y6" sets the coaxial flag and "Frame: HEXA" clears it; a text without this prefix
    // leaves it as it was.
    static const QRegularExpression frame(QStringLiteral("^Frame: (\\S*)"));
    const QRegularExpressionMatch match = frame.match(text);
    if (match.hasMatch()) {
        static const QStringList coaxialFrames = {QStringLiteral("Y6"), QStringLiteral("OCTA_QUAD"),
                                                  QStringLiteral("COAX"), QStringLiteral("QUAD/PLUS")};
        _coaxialFrame = coaxialFrames.contains(match.captured(1));
    }
}

// ---- Outgoing

void APMFirmwarePlugin::adjustOutgoingMessage(Vehicle * /*vehicle*/, LinkInterface *link, mavlink_message_t *message)
{
    // The counterpart of _handleParamValue: the station writes parameters byte-wise, and ArduPilot
    // wants the plain number back.
    if (message->msgid != MAVLINK_MSG_ID_PARAM_SET) {
        return;
    }
    mavlink_param_set_t paramSet;
    mavlink_msg_param_set_decode(message, &paramSet);
    // The test is on the addressee, not the sender. A PARAM_SET for a component not known as
    // ArduPilot stays byte-wise.
    if (!isArduPilotComponent(paramSet.target_system, paramSet.target_component)) {
        return;
    }
    float value = 0;
    if (!fromByteWise(paramSet.param_value, paramSet.param_type, &value)) {
        qCCritical(APMFirmwarePluginLog) << "Invalid/Unsupported data type used in parameter:" << paramSet.param_type;
        return;
    }
    paramSet.param_value = value;

    // The lock covers payload, checksum and signature together, so two calls cannot run this part
    // at the same time.
    const QMutexLocker locker(&_outgoingMutex);
    rewritePayload(message, &paramSet, MAVLINK_MSG_ID_PARAM_SET_LEN, MAVLINK_MSG_ID_PARAM_SET_CRC);
    // A signed frame gets its signature renewed for the new payload, with the link id and time stamp it has.
    if (message->magic != MAVLINK_STX_MAVLINK1 && (message->incompat_flags & MAVLINK_IFLAG_SIGNED) && link &&
        link->mavlinkChannelIsSet()) {
        const mavlink_status_t *status = mavlink_get_channel_status(link->mavlinkChannel());
        // The signature covers the header, payload and checksum, so it comes after rewritePayload.
        // Its 13 bytes are one of link id, six of time stamp and six of hash; the first seven are
        // read as input and the hash is written from offset 7.
        if (status->signing) {
            uint8_t header[MAVLINK_NUM_HEADER_BYTES];
            const uint8_t headerLength = mavlink_frame_header(message, header);
            mavlink_signature_compute(status->signing->secret_key, header, headerLength,
                                      reinterpret_cast<const uint8_t *>(_MAV_PAYLOAD(message)), message->len,
                                      message->ck, message->signature, message->signature + 7);
        }
    }
}

// ---- Streams

void APMFirmwarePlugin::requestDataStreams(Vehicle *vehicle)
{
    auto *instanceData = qobject_cast<APMFirmwarePluginInstanceData *>(vehicle->firmwarePluginInstanceData());
    if (!instanceData) {
        // The first request creates the per-vehicle record, and with it the watchdog in
        // adjustIncomingMessage starts to work.
        instanceData = new APMFirmwarePluginInstanceData();
        vehicle->setFirmwarePluginInstanceData(instanceData);
    }

    SettingsManager *settings = SettingsManager::instance();
    MavlinkSettings *mavlink = settings->mavlinkSettings();
    APMMavlinkStreamRateSettings *rates = settings->apmMavlinkStreamRateSettings();
    // This setting governs the seven stream groups. The two message intervals below are requested
    // even when it is off.
    if (mavlink && rates && mavlink->apmStartMavlinkStreams()->rawValue().toBool()) {
        const QList<QPair<Fact *, int>> streams = {
            {rates->streamRateRawSensors(), MAV_DATA_STREAM_RAW_SENSORS},
            {rates->streamRateExtendedStatus(), MAV_DATA_STREAM_EXTENDED_STATUS},
            {rates->streamRateRCChannels(), MAV_DATA_STREAM_RC_CHANNELS},
            {rates->streamRatePosition(), MAV_DATA_STREAM_POSITION},
            {rates->streamRateExtra1(), MAV_DATA_STREAM_EXTRA1},
            {rates->streamRateExtra2(), MAV_DATA_STREAM_EXTRA2},
            {rates->streamRateExtra3(), MAV_DATA_STREAM_EXTRA3},
        };
        for (const auto &[fact, stream] : streams) {
            const int rate = fact->rawValue().toInt();
            // -1: the vehicle's own rate.
            if (rate >= 0) {
                vehicle->requestDataStream(stream, quint16(rate));
            }
        }
    }

    // MAV_CMD_SET_MESSAGE_INTERVAL takes the time between messages in microseconds, so a larger
    // number means fewer messages.
    constexpr float kOncePerSecond = 1000000.0f;
    // The watchdog waits for HOME_POSITION, so it is asked for by name here.
    vehicle->sendMavCommand(kAutopilotComponentId, MAV_CMD_SET_MESSAGE_INTERVAL, false, MAVLINK_MSG_ID_HOME_POSITION,
                            kOncePerSecond);
    vehicle->sendMavCommand(kAutopilotComponentId, MAV_CMD_SET_MESSAGE_INTERVAL, false,
                            MAVLINK_MSG_ID_EXTENDED_SYS_STATE, kOncePerSecond);
    // Without this restart the clocks would stay stale, and every further message would set off
    // another round of requests. With it the vehicle has the full limit to answer.
    instanceData->streamsRequested();
}
