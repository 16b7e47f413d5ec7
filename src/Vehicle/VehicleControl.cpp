// Vehicle: operator control requests, message rates, RC parameter mapping, tuning telemetry and joystick
// output.
#include "Vehicle.h"

#include "Fact.h"
#include "FlyViewSettings.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QSettings>

#include <climits>
#include <memory>

// Sends the operator's requests and stick input to the vehicle and keeps the small state that goes
// with them. Operator control and message rates go out as commands whose results come back later
// in handlers, while parameter maps and stick values are packed here and sent on the primary link
// with no answer awaited. A control request also lowers a flag that says whether another may be
// sent, until a one-shot timer or a control status message raises it again. The joystick part ties
// one enabled flag to this vehicle's stored setting: a joystick that appears loads it, and one
// that goes clears only the flag.
ZVT_LOGGING_CATEGORY(VehicleJoystickLog, "zvt.joystick.joystick")

namespace {

// These three values apply only when there are no fly view settings; otherwise the limits and the
// default come from the setting itself.
constexpr int kDefaultRequestControlTimeoutSecs = 10;
constexpr int kMinRequestControlTimeoutSecs = 3;
constexpr int kMaxRequestControlTimeoutSecs = 60;
constexpr uint8_t kAutopilotComponent = MAV_COMP_ID_AUTOPILOT1;
constexpr int kParamIdLength = 16;

// Saving and loading both take the group name from here, so each vehicle id keeps its own
// settings: id 3 gives "Vehicle3".
QString joystickSettingsGroup(int vehicleId)
{
    return QStringLiteral("Vehicle%1").arg(vehicleId);
}

} // namespace

// ---- Operator control

void Vehicle::requestOperatorControl(bool allowOverride, int requestTimeoutSecs)
{
    int minimum = kMinRequestControlTimeoutSecs;
    int maximum = kMaxRequestControlTimeoutSecs;
    int fallback = kDefaultRequestControlTimeoutSecs;
    if (FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings()) {
        Fact *timeout = flyView->requestControlTimeout();
        minimum = timeout->cookedMin().toInt();
        maximum = timeout->cookedMax().toInt();
        fallback = timeout->cookedDefaultValue().toInt();
    }
    // The vehicle is asked for a time it accepts; the wait here is the time asked for.
    const bool timeoutInRange = requestTimeoutSecs >= minimum && requestTimeoutSecs <= maximum;
    // With limits of 3 and 60 and a default of 10, a request for 5 is sent as 5, while 0 or 90 is
    // sent as 10.
    const int checkedTimeoutSecs = timeoutInRange ? requestTimeoutSecs : fallback;

    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Vehicle::_operatorControlResultHandler;
    handlers.resultContext = this;
    // The four parameters are a zero in place of the requesting system's id, 1 to ask for control
    // rather than release it, whether others may take over, and the checked timeout.
    sendMavCommandWithHandler(&handlers, _defaultComponentId, MAV_CMD_REQUEST_OPERATOR_CONTROL, 0, 1.0f,
                              allowOverride ? 1.0f : 0.0f, float(checkedTimeoutSecs));

    // A time below one second starts no wait and leaves the flag as it was. The revert timer below
    // relies on this by passing 0.
    if (requestTimeoutSecs < 1) {
        return;
    }
    _sendControlRequestAllowed = false;
    emit sendControlRequestAllowedChanged(false);
    // One timer serves all requests, so it is stopped and its earlier connection dropped before it
    // is set up again. Without that, each request would add another slot and one timeout would
    // announce the change several times.
    _requestControlTimer.stop();
    _requestControlTimer.setSingleShot(true);
    // The product is formed in 64 bits and capped, because a timer interval is an int: 3000000
    // seconds would be 3000000000 ms, above INT_MAX.
    _requestControlTimer.setInterval(int(qMin<qint64>(qint64(requestTimeoutSecs) * 1000, INT_MAX)));
    (void)disconnect(&_requestControlTimer, &QTimer::timeout, nullptr, nullptr);
    (void)connect(&_requestControlTimer, &QTimer::timeout, this, [this]() {
        _sendControlRequestAllowed = true;
        emit sendControlRequestAllowedChanged(true);
    });
    _requestControlTimer.start();
}

// Only reports the outcome. It leaves the request flag and its timer alone, so a refused or
// unanswered request still waits out its time.
void Vehicle::_operatorControlResultHandler(void * /*resultContext*/, int /*compId*/, const mavlink_command_ack_t &ack,
                                            MavCmdResultFailureCode_t failureCode)
{
    switch (failureCode) {
    case MavCmdResultNoResponse:
        ZvtAppServices::instance()->showAppMessage(tr("No response to operator control request"));
        break;
    case MavCmdResultDuplicate:
        ZvtAppServices::instance()->showAppMessage(tr("Waiting for previous operator control request"));
        break;
    case MavCmdResultNotSent:
        qCDebug(VehicleLog) << "Operator control request not sent: no link";
        break;
    // An answer has arrived, and this is the one case in which ack.result is read.
    case MavCmdResultOnly:
        qCDebug(VehicleLog) << (ack.result == MAV_RESULT_ACCEPTED ? "Operator control request accepted"
                                                                  : "Operator control request rejected");
        break;
    }
}

// Withdraws the permission to take over after a fixed delay. A further call while the timer runs
// starts the delay afresh and replaces the connection, so a single request follows.
void Vehicle::startTimerRevertAllowTakeover()
{
    _revertAllowTakeoverTimer.stop();
    _revertAllowTakeoverTimer.setSingleShot(true);
    _revertAllowTakeoverTimer.setInterval(operatorControlTakeoverTimeoutMsecsValue);
    (void)disconnect(&_revertAllowTakeoverTimer, &QTimer::timeout, nullptr, nullptr);
    (void)connect(&_revertAllowTakeoverTimer, &QTimer::timeout, this, [this]() {
        // Tested when the timer fires, not when it starts, because control may have passed to
        // another station in between. The 0 is out of range, so the vehicle is sent the default
        // timeout and no wait starts here.
        if (_sysidInControl == MAVLinkProtocol::getSystemId()) {
            requestOperatorControl(false, 0);
        }
    });
    _revertAllowTakeoverTimer.start();
}

// ---- Message rates

void Vehicle::requestMessageRate(uint8_t compId, uint16_t msgId, int rateHz)
{
    // The acknowledgement names the command but not the message it was about, so the result
    // handler takes the id from this field. It is set before sending so that it is there when the
    // result comes.
    _lastSetMsgIntervalMsgId = msgId;
    // The command takes microseconds between messages: 50 Hz becomes 20000. Zero and negative
    // rates are passed through, since 0 asks for the default rate and -1 turns the message off;
    // this also avoids dividing by zero.
    const float interval = rateHz <= 0 ? float(rateHz) : 1000000.0f / float(rateHz);
    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Vehicle::_requestMessageRateResultHandler;
    handlers.resultContext = this;
    sendMavCommandWithHandler(&handlers, compId, MAV_CMD_SET_MESSAGE_INTERVAL, float(msgId), interval);
}

void Vehicle::_requestMessageRateResultHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                               MavCmdResultFailureCode_t failureCode)
{
    auto *vehicle = static_cast<Vehicle *>(resultContext);
    // Only an accepted change is read back; a refusal or a missing answer ends here without a
    // notice.
    if (failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED) {
        vehicle->_requestIntervalReadBack(static_cast<uint8_t>(compId), vehicle->_lastSetMsgIntervalMsgId);
    }
}

// ---- RC parameter mapping

void Vehicle::sendParamMapRC(const QString &paramName, double scale, double centerValue, int tuningID,
                             double minValue, double maxValue)
{
    // The shared pointer keeps the link object alive until the message has been handed over, even
    // if the link manager lets go of it meanwhile.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "sendParamMapRC: primary link gone!";
        return;
    }
    char paramId[kParamIdLength] = {};
    const QByteArray name = paramName.left(kParamIdLength).toLatin1();
    // The buffer starts as zeros, so a shorter name is padded. A name of 16 characters fills it
    // with no closing null, which the message field permits; do not treat paramId as a C string.
    memcpy(paramId, name.constData(), size_t(qMin(name.size(), qsizetype(kParamIdLength))));

    mavlink_message_t message;
    // An index of -1 tells the vehicle to find the parameter by the name in paramId.
    mavlink_msg_param_map_rc_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                       static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                       &message, static_cast<uint8_t>(_id), kAutopilotComponent, paramId, -1,
                                       static_cast<uint8_t>(tuningID), float(centerValue), float(scale),
                                       float(minValue), float(maxValue));
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::clearAllParamMapRC()
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "clearAllParamMapRC: primary link gone!";
        return;
    }
    const char paramId[kParamIdLength] = {};
    for (uint8_t channel = 0; channel < 3; ++channel) {
        mavlink_message_t message;
        // An index of -2 removes the map of the given channel, so the name stays all zeros. One
        // message is needed for each of the channels 0, 1 and 2.
        mavlink_msg_param_map_rc_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                           static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                           link->mavlinkChannel(), &message, static_cast<uint8_t>(_id),
                                           kAutopilotComponent, paramId, -2, channel, 0, 0, 0, 0);
        (void)sendMessageOnLinkThreadSafe(link.get(), message);
    }
}

// ---- Tuning telemetry

void Vehicle::setPIDTuningTelemetryMode(PIDTuningTelemetryMode mode)
{
    // The three tuning modes differ only in the message rates chosen below; live updates are on
    // for all of them and off for ModeDisabled.
    const bool liveUpdates = mode != ModeDisabled;
    setLiveUpdates(liveUpdates);
    for (const char *name : {"setpoint", "localPosition", "localPositionSetpoint"}) {
        // A vehicle without one of these groups simply skips it.
        if (FactGroup *group = getFactGroup(QString::fromLatin1(name))) {
            group->setLiveUpdates(liveUpdates);
        }
    }
    switch (mode) {
    case ModeDisabled:
        _rateProfile.restoreAll();
        break;
    case ModeRateAndAttitude:
        _rateProfile.setRateAndAttitude();
        break;
    case ModeVelocityAndPosition:
        _rateProfile.setVelocityAndPosition();
        break;
    case ModeAltitudeAndAirspeed:
        _rateProfile.setAltitudeAndAirspeed();
        break;
    }
}

// ---- Joystick

void Vehicle::sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust, int buttons)
{
    // primaryLink() takes the vehicle link manager's lock, so this is safe from the joystick's thread.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "sendJoystickDataThreadSafe: primary link gone!";
        return;
    }
    // Manual control is a steady stream of messages, which a high latency link is not meant to
    // carry, so nothing is sent there.
    if (link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) {
        return;
    }
    mavlink_message_t message;
    // Sticks go out in thousandths with the rest cut off: 0.5 becomes 500 and -1 becomes -1000.
    // The message wants pitch, roll, thrust, yaw, which is not this method's argument order. The
    // low 16 buttons are sent, and the zeros fill the remaining fields.
    mavlink_msg_manual_control_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                         static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                         link->mavlinkChannel(), &message, static_cast<uint8_t>(_id),
                                         static_cast<int16_t>(pitch * 1000.0f), static_cast<int16_t>(roll * 1000.0f),
                                         static_cast<int16_t>(thrust * 1000.0f), static_cast<int16_t>(yaw * 1000.0f),
                                         static_cast<uint16_t>(buttons & 0xFFFF), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::virtualTabletJoystickValue(double roll, double pitch, double yaw, double thrust)
{
    // An enabled joystick has precedence; otherwise two sources would send competing stick values
    // to the same vehicle.
    if (_joystickEnabled) {
        return;
    }
    sendJoystickDataThreadSafe(float(roll), float(pitch), float(yaw), float(thrust), 0);
}

void Vehicle::setJoystickEnabled(bool enabled)
{
    qCDebug(VehicleJoystickLog) << "Vehicle " << _id << (enabled ? " Joystick Enabled" : " Joystick Disabled");
    _joystickEnabled = enabled;
    // Only the active vehicle takes the joystick. For another vehicle the flag is still stored and
    // announced, but polling is not started.
    if (enabled && MultiVehicleManager::instance()->activeVehicle() == this) {
        _captureJoystick();
    }
    emit joystickEnabledChanged(_joystickEnabled);
}

void Vehicle::_captureJoystick()
{
    const QString name = ZvtVehicleHooks::instance()->activeJoystickName();
    if (name.isEmpty()) {
        return;
    }
    qCDebug(VehicleJoystickLog) << "Vehicle " << _id << " Capture Joystick" << name;
    ZvtVehicleHooks::instance()->startJoystickPolling(this);
}

void Vehicle::saveJoystickSettings()
{
    // With no joystick present the flag has been cleared by _activeJoystickChanged, and saving it
    // then would overwrite the user's stored choice.
    if (ZvtVehicleHooks::instance()->joystickCount() < 1) {
        return;
    }
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(joystickSettingsGroup(_id));
    qCDebug(VehicleJoystickLog) << " Saving setting joystickenabled: " << _joystickEnabled;
    settings->setValue(QStringLiteral("JoystickEnabled"), _joystickEnabled);
    settings->endGroup();
}

void Vehicle::_activeJoystickChanged()
{
    if (!ZvtVehicleHooks::instance()->activeJoystickName().isEmpty()) {
        std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->beginGroup(joystickSettingsGroup(_id));
        // A vehicle with nothing stored yet starts with the joystick disabled.
        const bool enabled = settings->value(QStringLiteral("JoystickEnabled"), false).toBool();
        qCDebug(VehicleJoystickLog) << " Notified of an active joystick. Loading setting joystickenabled: " << enabled;
        setJoystickEnabled(enabled);
        return;
    }
    qCDebug(VehicleJoystickLog) << " Notified that there is no active joystick";
    qCDebug(VehicleJoystickLog) << " Joystick Disabled";
    // The flag is cleared without touching the settings, so the stored choice is loaded again when
    // a joystick returns.
    _joystickEnabled = false;
    emit joystickEnabledChanged(false);
}
