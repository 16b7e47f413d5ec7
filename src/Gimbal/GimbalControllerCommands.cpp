// GimbalController's commanding half: angles, rates, configuration and control ownership of the active gimbal.
#include "GimbalController.h"

#include "Fact.h"
#include "Gimbal.h"
#include "GimbalControllerSettings.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QLoggingCategory>

#include <limits>

// The category is defined in GimbalController.cpp; declaring it here lets both halves log under
// one name.
Q_DECLARE_LOGGING_CATEGORY(GimbalControllerLog)

namespace {

// Marks a command field as not set, so that an angle command carries no rates and a rate command
// no angles.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kDegreesToRadians = 0.017453292;

GimbalControllerSettings *settings()
{
    return SettingsManager::instance()->gimbalControllerSettings();
}

} // namespace

// Addresses the active gimbal's manager and puts the device id in the seventh parameter, which is
// how a manager with several devices tells them apart. The active gimbal is dereferenced
// unchecked, so callers must have made sure that there is one.
void GimbalController::_sendCommand(MAV_CMD command, bool showError, float p1, float p2, float p3, float p4,
                                    float p5, float p6)
{
    _vehicle->sendMavCommand(_activeGimbal->managerCompid()->rawValue().toInt(), command, showError, p1, p2, p3, p4,
                             p5, p6, _activeGimbal->deviceId()->rawValue().toFloat());
}

// Gate in front of the movement commands. It returns false with no active gimbal, or when someone
// else has control, in which case the user is asked and the caller drops its command. With no one
// in control it sends the acquire command and returns true without waiting for an answer;
// gimbalHaveControl changes only with a later manager status, so calls made before that acquire
// again.
bool GimbalController::_tryGetGimbalControl()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "_tryGetGimbalControl: active gimbal is nullptr, returning";
        return false;
    }
    if (_activeGimbal->gimbalOthersHaveControl()) {
        qCDebug(GimbalControllerLog) << "Others in control, showing popup for user to confirm control..";
        emit showAcquireGimbalControlPopup();
        return false;
    }
    if (!_activeGimbal->gimbalHaveControl()) {
        qCDebug(GimbalControllerLog) << "Nobody in control, acquiring control ourselves..";
        acquireGimbalControl();
    }
    return true;
}

void GimbalController::sendPitchBodyYaw(float pitch, float yaw, bool showError)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    // A rate still being repeated would pull the gimbal off the new angle at the next timeout, so
    // the timer and both stored rates are cleared first. A refused call has already returned and
    // leaves them alone.
    _rateSenderTimer.stop();
    _activeGimbal->setPitchRate(0);
    _activeGimbal->setYawRate(0);
    // The flags 44 include the vehicle frame bit (32) and neither the yaw lock (16) nor the earth
    // frame bit (64), so the yaw is taken relative to the body.
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, showError, pitch, yaw, kNaN, kNaN, 44, 0);
}

void GimbalController::sendPitchAbsoluteYaw(float pitch, float yaw, bool showError)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    _rateSenderTimer.stop();
    _activeGimbal->setPitchRate(0);
    _activeGimbal->setYawRate(0);
    // Adds or takes off a single turn, which suits a heading plus an offset: 370 becomes 10 and
    // -200 becomes 160.
    if (yaw > 180.0f) {
        yaw -= 360.0f;
    } else if (yaw < -180.0f) {
        yaw += 360.0f;
    }
    // The flags 92 include the earth frame (64) and yaw lock (16) bits and not the vehicle frame
    // bit, which makes the yaw absolute.
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, showError, pitch, yaw, kNaN, kNaN, 92, 0);
}

void GimbalController::centerGimbal()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalYawStep: active gimbal is nullptr, returning";
        return;
    }
    sendPitchBodyYaw(0, 0, true);
}

void GimbalController::gimbalPitchStart(int direction)
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalPitchStart: active gimbal is nullptr, returning";
        return;
    }
    // The rate is stored before sending because sendRate takes no arguments and reads it from the
    // gimbal. The yaw rate is left as it is, so both axes can move at once. A direction of -1 at a
    // button speed of 10 gives -10 degrees per second.
    _activeGimbal->setPitchRate(float(direction * settings()->joystickButtonsSpeed()->rawValue().toInt()));
    sendRate();
}

void GimbalController::gimbalYawStart(int direction)
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalYawStart: active gimbal is nullptr, returning";
        return;
    }
    _activeGimbal->setYawRate(float(direction * settings()->joystickButtonsSpeed()->rawValue().toInt()));
    sendRate();
}

void GimbalController::gimbalPitchStop()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalPitchStop: active gimbal is nullptr, returning";
        return;
    }
    // Stops this axis only. If the yaw is still moving, sendRate goes on repeating its rate;
    // otherwise it sends a single command with both rates 0 and ends the timer.
    _activeGimbal->setPitchRate(0);
    sendRate();
}

void GimbalController::gimbalYawStop()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalYawStop: active gimbal is nullptr, returning";
        return;
    }
    _activeGimbal->setYawRate(0);
    sendRate();
}

// Sends the stored rates of the active gimbal and keeps the timer running while either is
// non-zero. The timer calls back into this method, so control is checked anew for each repeat and
// the repeats end once someone else has taken over.
void GimbalController::sendRate()
{
    const bool moving = _activeGimbal && (_activeGimbal->pitchRate() != 0 || _activeGimbal->yawRate() != 0);
    // A stop with no rate in force has nothing to end (the rate was refused or never sent).
    if (_activeGimbal && !moving && !_rateSenderTimer.isActive()) {
        return;
    }
    if (!_tryGetGimbalControl()) {
        // A refused rate is not in force: nothing repeats it.
        _rateSenderTimer.stop();
        return;
    }
    // The two values differ by 16, the yaw lock bit, so a rate command keeps the lock state the
    // gimbal last reported.
    const float flags = _activeGimbal->yawLock() ? 28 : 12;
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, false, kNaN, kNaN, _activeGimbal->pitchRate(),
                 _activeGimbal->yawRate(), flags, 0);
    qCDebug(GimbalControllerLog) << "Gimbal rate sent!";
    if (_activeGimbal->pitchRate() == 0 && _activeGimbal->yawRate() == 0) {
        _rateSenderTimer.stop();
    } else {
        _rateSenderTimer.start(ZvtTimerScale::ms(rateSendIntervalMs));
    }
}

void GimbalController::_rateSenderTimeout()
{
    sendRate();
}

void GimbalController::sendGimbalRate(float pitch_rate_deg_s, float yaw_rate_deg_s)
{
    if (!_tryGetGimbalControl()) {
        _rateSenderTimer.stop();
        return;
    }
    _sendGimbalAttitudeRates(pitch_rate_deg_s, yaw_rate_deg_s);
    if (pitch_rate_deg_s != 0 || yaw_rate_deg_s != 0) {
        _rateSenderTimer.start();
    } else {
        _rateSenderTimer.stop();
    }
}

void GimbalController::_sendGimbalAttitudeRates(float pitchRateDegS, float yawRateDegS)
{
    // The shared pointer keeps the link alive until the message has been handed over. It is null
    // when the vehicle has no primary link, and then nothing is sent.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        qCDebug(GimbalControllerLog) << "_sendGimbalAttitudeRates: primary link gone!";
        return;
    }
    const uint32_t flags = _activeGimbal->yawLock() ? 60 : 44;
    // The attitude and the first angular rate are left unset, so only pitch and yaw rates are
    // commanded. This message takes radians per second, unlike the command used by sendRate: 10
    // degrees per second becomes about 0.175.
    const float q[4] = {kNaN, kNaN, kNaN, kNaN};
    mavlink_message_t message{};
    mavlink_msg_gimbal_manager_set_attitude_pack_chan(
        uint8_t(MAVLinkProtocol::getSystemId()), uint8_t(_stationComponentId), link->mavlinkChannel(), &message,
        uint8_t(_vehicle->id()), uint8_t(_activeGimbal->managerCompid()->rawValue().toUInt()), flags,
        uint8_t(_activeGimbal->deviceId()->rawValue().toUInt()), q, kNaN, float(pitchRateDegS * kDegreesToRadians),
        float(yawRateDegS * kDegreesToRadians));
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

// Changes the flags by commanding the present angles again along with the new flags, so the gimbal
// is asked to stay where it points.
void GimbalController::_sendConfiguration(float flags)
{
    if (!_tryGetGimbalControl()) {
        return;
    }
    const uint32_t bits = uint32_t(flags);
    // The yaw has to be in the frame that the new flags imply, or the target would be off by the
    // heading. At heading 90 with a body yaw of 10, flags 28 (yaw lock, no vehicle frame bit) send
    // 100 and flags 12 send 10.
    const float yaw = (_yawIsAbsolute(bits) ? _activeGimbal->absoluteYaw() : _activeGimbal->bodyYaw())->rawValue().toFloat();
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, true, _activeGimbal->absolutePitch()->rawValue().toFloat(), yaw,
                 kNaN, kNaN, flags, 0);
}

void GimbalController::setGimbalRetract(bool set)
{
    _sendConfiguration(set ? 1 : 0);
}

void GimbalController::setGimbalYawLock(bool set)
{
    _sendConfiguration(set ? 28 : 12);
}

void GimbalController::gimbalYawLock(bool yawLock)
{
    setGimbalYawLock(yawLock);
}

void GimbalController::acquireGimbalControl()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "acquireGimbalControl: active gimbal is nullptr, returning";
        return;
    }
    // Names this station as primary control; the -1 pair leaves secondary control unchanged.
    // Nothing is recorded locally, as the result shows up in the next manager status.
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE, true, float(MAVLinkProtocol::getSystemId()),
                 float(_stationComponentId), -1, -1, kNaN, kNaN);
}

void GimbalController::releaseGimbalControl()
{
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "releaseGimbalControl: active gimbal is nullptr, returning";
        return;
    }
    // The value -3 gives up primary control only if this station holds it, so a call without
    // control takes it from no one.
    _sendCommand(MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE, true, -3, -3, -1, -1, kNaN, kNaN);
}

void GimbalController::gimbalOnScreenControl(float panpct, float tiltpct, bool clickAndPoint, bool clickAndDrag,
                                             bool rateControl, bool retract, bool neutral, bool yawlock)
{
    Q_UNUSED(rateControl)
    Q_UNUSED(retract)
    Q_UNUSED(neutral)
    Q_UNUSED(yawlock)
    if (!_activeGimbal) {
        qCCritical(GimbalControllerLog) << "gimbalOnScreenControl: active gimbal is nullptr, returning";
        return;
    }
    const float bodyYaw = _activeGimbal->bodyYaw()->rawValue().toFloat();
    const float pitchNow = _activeGimbal->absolutePitch()->rawValue().toFloat();
    float yaw = 0;
    float pitch = 0;
    // The offset is added to the last reported angles, and pointing wins if both modes are set. A
    // panpct of 1 is half the field of view: 0.5 at 60 degrees turns by 15. Dragging uses a tenth
    // of the slide speed instead: 0.5 at speed 30 turns by 1.5.
    if (clickAndPoint) {
        yaw = bodyYaw + panpct * settings()->cameraHFov()->rawValue().toFloat() * 0.5f;
        pitch = pitchNow + tiltpct * settings()->cameraVFov()->rawValue().toFloat() * 0.5f;
    } else if (clickAndDrag) {
        const float speed = settings()->cameraSlideSpeed()->rawValue().toFloat();
        yaw = bodyYaw + panpct * speed * 0.1f;
        pitch = pitchNow + tiltpct * speed * 0.1f;
    } else {
        return;
    }
    if (_activeGimbal->yawLock()) {
        // The target was worked out from the body yaw, so a locked gimbal needs the heading added
        // to make it absolute. The sum may pass 180, which sendPitchAbsoluteYaw wraps: heading 350
        // plus 25 gives 375, sent as 15.
        sendPitchAbsoluteYaw(pitch, _vehicleHeading() + yaw, false);
    } else {
        sendPitchBodyYaw(pitch, yaw, false);
    }
}
