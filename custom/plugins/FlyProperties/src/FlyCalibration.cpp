/*
 * Runs one airspeed calibration request at a time and turns its end into a banner message.
 * startAirspeed sends the request, clears the enabled flag and starts a single-shot timer; a final
 * acknowledgement or the time-out then meets in _finish, which sets the flag again. That flag
 * doubles as the state: acknowledgements count just while it is false.
 */
#include "FlyCalibration.h"

#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

ZVT_LOGGING_CATEGORY(FlyCalibrationLog, "mrv.plugins.flyproperties.flycalibration")

FlyCalibration::FlyCalibration(QObject *parent)
    : FlyCalibration(nullptr, parent)
{
}

FlyCalibration::FlyCalibration(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    _timer.setInterval(ZvtTimerScale::ms(timeoutMs));
    connect(&_timer, &QTimer::timeout, this, &FlyCalibration::onTimeout);
    setVehicle(vehicle);
}

void FlyCalibration::_setEnabled(bool enabled)
{
    if (enabled != _enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

void FlyCalibration::setVehicle(Vehicle *vehicle)
{
    // Setting the same vehicle again must stop here, as the steps below would abandon a request
    // that is still running.
    if (vehicle == _vehicle && (vehicle || !_messages)) {
        return;
    }
    disconnect(_messages);
    _timer.stop();
    _vehicle = vehicle;
    if (vehicle) {
        _messages = connect(vehicle, &Vehicle::mavlinkMessageReceived, this, &FlyCalibration::onMavlinkMessageReceived);
    }
    // A request pending for the previous vehicle is dropped without a banner, so the new one
    // starts out enabled.
    _setEnabled(true);
    emit vehicleChanged();
}

void FlyCalibration::startAirspeed()
{
    if (!_vehicle || !_enabled) {
        return;
    }
    if (_vehicle->apmFirmware()) {
        _vehicle->startCalibration(ZvtMAVLink::CalibrationAPMPressureAirspeed);
    } else if (_vehicle->px4Firmware()) {
        _vehicle->startCalibration(ZvtMAVLink::CalibrationPX4Airspeed);
    } else {
        // Other firmware gets no request, so the flag stays true and no timer runs.
        return;
    }
    _setEnabled(false);
    _timer.start();
}

void FlyCalibration::onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (_enabled || message.msgid != MAVLINK_MSG_ID_COMMAND_ACK) {
        return;
    }
    // The decode reads a payload cut short (MAVLink 2 trims trailing zeros) as zeros.
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&message, &ack);
    // An in-progress reply neither ends the wait nor restarts the timer: the time-out counts from
    // the request.
    if (ack.command != MAV_CMD_PREFLIGHT_CALIBRATION || ack.result == MAV_RESULT_IN_PROGRESS) {
        return;
    }
    _finish(ack.result == MAV_RESULT_ACCEPTED ? tr("Sensor calibration succeed") : tr("Sensor calibration failed"));
}

void FlyCalibration::onTimeout()
{
    _finish(tr("Sensor calibration timeout"));
}

void FlyCalibration::_finish(const QString &outcome)
{
    // Stopped first, or the timer could report a second outcome.
    _timer.stop();
    qCDebug(FlyCalibrationLog) << "airspeed calibration:" << outcome;
    ZvtAppServices::instance()->showBannerMessage(tr("Vehicle[%1]: %2").arg(_vehicle ? _vehicle->id() : 0).arg(outcome));
    _setEnabled(true);
}
