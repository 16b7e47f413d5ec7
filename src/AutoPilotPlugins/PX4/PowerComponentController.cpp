/*
 * Starts ESC calibration and bus configuration of actuators, and turns the vehicle's text messages
 * about them into signals for the page. Each start call begins listening, and
 * _handleVehicleTextMessage then sorts the messages by their wording. Warnings are collected along
 * the way and handed over with the success signal. A failure, a success or
 * stopBusConfigureActuators ends the listening.
 */
#include "PowerComponentController.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

ZVT_LOGGING_CATEGORY(PowerComponentControllerLog, "zvt.autopilotplugins.px4.powercomponentcontroller")

PowerComponentController::PowerComponentController(QObject *parent)
    : FactPanelController(parent)
    , _vehicle(qobject_cast<Vehicle *>(vehicle()))
{
    if (!_vehicle) {
        qCWarning(PowerComponentControllerLog) << "Internal error";
    }
}

void PowerComponentController::calibrateEsc()
{
    // Listening starts before the command goes out, so an early reply isn't missed.
    _listen();
    if (_vehicle) {
        _vehicle->startCalibration(ZvtMAVLink::CalibrationEsc);
    }
}

void PowerComponentController::startBusConfigureActuators()
{
    _listen();
    if (_vehicle) {
        _vehicle->beginUavcanConfiguration();
    }
}

void PowerComponentController::stopBusConfigureActuators()
{
    _stopListening();
    if (_vehicle) {
        _vehicle->endUavcanConfiguration();
    }
}

void PowerComponentController::_listen()
{
    // Drops warnings of an earlier run, which would otherwise be reported with this one. The
    // unique connection below keeps a repeated start from handling each message twice.
    _warningMessages.clear();
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::textMessageReceived, this,
                      &PowerComponentController::_handleVehicleTextMessage, Qt::UniqueConnection);
    }
}

void PowerComponentController::_stopListening()
{
    if (_vehicle) {
        (void)disconnect(_vehicle, &Vehicle::textMessageReceived, this,
                         &PowerComponentController::_handleVehicleTextMessage);
    }
}

void PowerComponentController::_handleVehicleTextMessage(int vehicleId, int /*compId*/, int /*severity*/,
                                                         const QString &message)
{
    const QString prefix = QStringLiteral("[cal] ");
    // Only this vehicle's messages with the calibration prefix count; other text passes by
    // unnoticed.
    if (!_vehicle || vehicleId != _vehicle->id() || !message.startsWith(prefix)) {
        return;
    }
    const QString text = message.mid(prefix.size());

    const QString started = QStringLiteral("calibration started: ");
    if (text.startsWith(started)) {
        // Two words are expected after the heading: "2 esc" passes and, matching no case below,
        // sends no signal, while "esc" alone is reported as a firmware revision mismatch.
        // Listening goes on in both cases.
        if (text.mid(started.size()).split(QLatin1Char(' ')).size() != 2) {
            emit incorrectFirmwareRevReporting();
            return;
        }
    }

    const auto rest = [&text](const QString &head) -> QString {
        return text.startsWith(head) ? text.mid(head.size()) : QString();
    };
    if (text == QLatin1String("Connect battery now")) {
        emit connectBattery();
    } else if (text == QLatin1String("Battery connected")) {
        emit batteryConnected();
    } else if (text.startsWith(QLatin1String("calibration failed: "))) {
        // Disconnecting comes before the signal, so a receiver that starts a new run at once keeps
        // its fresh connection.
        _stopListening();
        const QString reason = rest(QStringLiteral("calibration failed: "));
        // This one reason is a request to the user, so it gets its own signal instead of
        // calibrationFailed.
        if (reason.startsWith(QLatin1String("Disconnect battery"))) {
            emit disconnectBattery();
        } else {
            emit calibrationFailed(reason);
        }
    } else if (text.startsWith(QLatin1String("calibration done:"))) {
        _stopListening();
        emit calibrationSuccess(_warningMessages);
    } else if (text.startsWith(QLatin1String("config warning: "))) {
        // Kept until the run succeeds; a failure signal carries only its reason, not these
        // warnings.
        _warningMessages.append(rest(QStringLiteral("config warning: ")));
    } else if (text.startsWith(QLatin1String("bus conf fail:"))) {
        _stopListening();
        emit calibrationFailed(rest(QStringLiteral("bus conf fail:")));
    } else if (text.startsWith(QLatin1String("bus conf warn: "))) {
        _warningMessages.append(rest(QStringLiteral("bus conf warn: ")));
    }
}
