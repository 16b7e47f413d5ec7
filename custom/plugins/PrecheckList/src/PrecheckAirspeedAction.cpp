/*
 * Runs two checks on the current vehicle, clearing the airspeed sensor and testing that it reacts,
 * both steered by one status. Clearing sends a calibration command and waits for its
 * acknowledgement or a timeout. Testing waits for an airspeed at or above the pass value and then
 * emits passed(). The handlers first check the status, so messages that come outside their phase
 * are ignored.
 */
#include "PrecheckAirspeedAction.h"

#include "Fact.h"
#include "Vehicle.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

PrecheckAirspeedAction::PrecheckAirspeedAction(QObject *parent)
    : PrecheckVehicleBaseAction(parent)
{
    _resetTimer.setSingleShot(true);
    connect(&_resetTimer, &QTimer::timeout, this, &PrecheckAirspeedAction::_onResetTimeout);
    connect(this, &PrecheckVehicleBaseAction::vehicleChanged, this, &PrecheckAirspeedAction::_onVehicleChanged);
}

void PrecheckAirspeedAction::_setStatus(Status status)
{
    if (status != _status) {
        _status = status;
        emit statusChanged();
    }
}

void PrecheckAirspeedAction::setAirspeedPassValue(double value)
{
    if (qFuzzyCompare(value, _airspeedPassValue)) {
        return;
    }
    _airspeedPassValue = value;
    emit airspeedPassValueChanged();
}

void PrecheckAirspeedAction::_onVehicleChanged()
{
    // The connections belong to the former vehicle; forgetting them lets the next clearing or test
    // connect to the new one.
    _ackSubscribed = false;
    disconnect(_ackConnection);
    disconnect(_airspeedConnection);
    _airspeedConnection = {};
}

void PrecheckAirspeedAction::clearAirspeed()
{
    Vehicle *v = vehicle();
    if (!v || _status == AirspeedClearingStatus) {
        return;
    }
    if (!_ackSubscribed) {
        _ackConnection = connect(v, &Vehicle::mavlinkMessageReceived, this,
                                 &PrecheckAirspeedAction::_onMavlinkMessageReceived);
        _ackSubscribed = true;
    }
    // Set before the command goes out, because an acknowledgement is dropped in any other status.
    _setStatus(AirspeedClearingStatus);
    v->startCalibration(v->apmFirmware() ? ZvtMAVLink::CalibrationAPMPressureAirspeed
                                         : ZvtMAVLink::CalibrationPX4Airspeed);
    _resetTimer.start(ZvtTimerScale::ms(resetTimeoutMs));
}

void PrecheckAirspeedAction::_onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (_status != AirspeedClearingStatus || message.msgid != MAVLINK_MSG_ID_COMMAND_ACK) {
        return;
    }
    // The decode reads a payload cut short (MAVLink 2 trims trailing zeros) as zeros.
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&message, &ack);
    // Acknowledgements of other commands arrive on the same signal and must not end the clearing.
    if (ack.command != MAV_CMD_PREFLIGHT_CALIBRATION) {
        return;
    }
    _resetTimer.stop();
    if (ack.result == MAV_RESULT_ACCEPTED) {
        _setStatus(AirspeedClearedStatus);
    } else if (ack.result != MAV_RESULT_IN_PROGRESS) {
        ZvtVehicleHooks::instance()->showCriticalVehicleMessage(tr("Airspeed reset failed"));
        _setStatus(AirspeedClearErrorStatus);
    }
}

void PrecheckAirspeedAction::_onResetTimeout()
{
    ZvtVehicleHooks::instance()->showCriticalVehicleMessage(tr("Airspeed Reset Timeout"));
    // Leaving the clearing status also lets clearAirspeed() be tried again.
    _setStatus(AirspeedClearErrorStatus);
}

void PrecheckAirspeedAction::airspeedTest()
{
    if (_status == AirspeedTestingStatus) {
        return;
    }
    // Set even without a vehicle, so a repeated failure passes through testing and is signalled
    // again.
    _setStatus(AirspeedTestingStatus);
    Vehicle *v = vehicle();
    if (!v) {
        _setStatus(AirspeedTestErrorStatus);
        return;
    }
    // The connection outlives a finished test and serves the next one; a second one would deliver
    // each value twice.
    if (!_airspeedConnection) {
        _airspeedConnection = connect(v->airSpeed(), &Fact::valueChanged, this, &PrecheckAirspeedAction::_onAirspeedChanged);
    }
}

void PrecheckAirspeedAction::_onAirspeedChanged(const QVariant &value)
{
    // With a pass value of 10, a reading of 9.9 keeps waiting and 10 passes.
    if (_status != AirspeedTestingStatus || value.toDouble() < _airspeedPassValue) {
        return;
    }
    // Leaving the testing status first means that further readings do not emit passed() again.
    _setStatus(AirspeedTestDoneStatus);
    emit passed();
}
