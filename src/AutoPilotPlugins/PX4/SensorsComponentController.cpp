/*
 * Runs a calibration as an exchange of texts: a calibrate method connects to the vehicle's text
 * messages and sends the start command, and the texts that come back drive the page.
 * _handleUASTextMessage() takes out the progress texts, logs the rest and passes those with the
 * calibration prefix to _handleCalibrationText(), which updates the sides or ends the run in
 * _stopCalibration(). The in-progress flags set by the start text decide how later texts are read,
 * so they must last until the run has ended. The parameter reset is a separate path, ending in a
 * delayed _refreshParams().
 */
#include "SensorsComponentController.h"

#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

ZVT_LOGGING_CATEGORY(SensorsComponentControllerLog, "SensorsComponentControllerLog")

namespace {

constexpr int kParameterComponentId = -1;
constexpr int kRefreshDelayMs = 1000;

// Side words of the texts, in the order of the controller's sides, with their bit in CAL_MAG_SIDES.
struct SideWord
{
    const char *word;
    int magSideBit;
};
// An entry's position is its index in _sides, so the order must match the indices given to
// ZVT_SIDE_READERS, with kSideCount entries: "front" is entry 4, the NoseDown picture, and its bit
// 1 is the mask value 2.
constexpr SideWord kSideWords[] = {{"down", 5}, {"up", 4}, {"left", 2}, {"right", 3}, {"front", 1}, {"back", 0}};

} // namespace

SensorsComponentController::SensorsComponentController(QObject *parent)
    : SensorsCalibrationController(parent)
{
    // One acknowledged reset leads to one refresh; starting the timer again while it runs only
    // restarts the wait.
    _refreshTimer.setSingleShot(true);
    _refreshTimer.setInterval(kRefreshDelayMs);
    (void)connect(&_refreshTimer, &QTimer::timeout, this, &SensorsComponentController::_refreshParams);
    // _vehicle can also turn null later, when the vehicle is deleted, so the methods that use it
    // test it again.
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::sensorsParametersResetAck, this,
                      &SensorsComponentController::_handleParametersReset);
    } else {
        qCWarning(SensorsComponentControllerLog) << "Internal error";
    }
}

SensorsComponentController::~SensorsComponentController() = default;

void SensorsComponentController::calibrateCompass()
{
    _startCalibration(ZvtMAVLink::CalibrationMag);
}

void SensorsComponentController::calibrateGyro()
{
    _startCalibration(ZvtMAVLink::CalibrationGyro);
}

void SensorsComponentController::calibrateAccel()
{
    _startCalibration(ZvtMAVLink::CalibrationAccel);
}

void SensorsComponentController::calibrateLevel()
{
    _startCalibration(ZvtMAVLink::CalibrationLevel);
}

void SensorsComponentController::calibrateAirspeed()
{
    _startCalibration(ZvtMAVLink::CalibrationPX4Airspeed);
}

// Listens before it sends the command, so that the autopilot's first answer is not missed. The
// unique connection keeps a second start, made before the first run ended, from delivering each
// text twice. Cancel stays disabled until the start text has been understood.
void SensorsComponentController::_startCalibration(int calibrationType)
{
    // Each attempt judges the firmware's text version afresh.
    _unknownFirmwareVersion = false;
    _setShowOrientationCalArea(false);
    if (!_vehicle) {
        return;
    }
    (void)connect(_vehicle, &Vehicle::textMessageReceived, this, &SensorsComponentController::_handleUASTextMessage,
                  Qt::UniqueConnection);
    _setCancelEnabled(false);
    _vehicle->startCalibration(calibrationType);
}

// Only asks for the stop. The run ends when the "calibration cancelled" text arrives, and the
// waiting flag set here is what makes that text count as a cancellation and not as a failure.
void SensorsComponentController::cancelCalibration()
{
    _setWaitingForCancel(true);
    _setCancelEnabled(false);
    if (_vehicle) {
        _vehicle->stopCalibration(true);
    }
}

// The outcome comes back separately, through the vehicle's reset acknowledgement, in
// _handleParametersReset().
void SensorsComponentController::resetFactoryParameters()
{
    if (_vehicle) {
        _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_PREFLIGHT_STORAGE, true, 3, -1);
    }
}

void SensorsComponentController::_handleParametersReset(bool success)
{
    if (success) {
        ZvtAppServices::instance()->showAppMessage(tr("Reset successful"));
        // The values are read again one second after the acknowledgement, not at once.
        _refreshTimer.start();
    } else {
        ZvtAppServices::instance()->showAppMessage(tr("Reset failed"));
    }
}

void SensorsComponentController::_handleUASTextMessage(int uasId, int /*compId*/, int /*severity*/,
                                                       const QString &message)
{
    if (!_vehicle || uasId != _vehicle->id()) {
        return;
    }
    QString text = message;
    // The angle brackets can arrive HTML-escaped; they are restored first because the progress
    // test below looks for a plain "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));

    // For "progress <45>" the part after the last "<" is "45>", cut to "45", so the bar is set to
    // 0.45. Progress texts return before the log, which they would otherwise flood, and one
    // without a valid number changes nothing.
    if (text.contains(QLatin1String("progress <"))) {
        QString number = text.mid(text.lastIndexOf(QLatin1Char('<')) + 1);
        const qsizetype end = number.indexOf(QLatin1Char('>'));
        if (end >= 0) {
            number.truncate(end);
        }
        bool ok = false;
        const int percent = number.toInt(&ok);
        if (ok) {
            _setProgress(percent / 100.0);
        }
        return;
    }

    _appendStatusLog(text);
    qCDebug(SensorsComponentControllerLog) << text;

    const QString prefix = QStringLiteral("[cal] ");
    // With an unsupported text version the log goes on filling, but the texts no longer change the
    // page's state.
    if (_unknownFirmwareVersion || !text.startsWith(prefix)) {
        return;
    }
    _handleCalibrationText(text.mid(prefix.size()));
}

// Matches one text at a time, without the prefix: "down orientation detected" starts side 0 and
// "down side done, rotate to a different side" finishes it. Texts that match nothing have no
// effect beyond the log.
void SensorsComponentController::_handleCalibrationText(const QString &text)
{
    const QString started = QStringLiteral("calibration started: ");
    if (text.startsWith(started)) {
        _calibrationStarted(text.mid(started.size()));
        return;
    }
    if (text.endsWith(QLatin1String("orientation detected"))) {
        const int side = _sideIndex(text);
        qCDebug(SensorsComponentControllerLog) << "Side started" << text.section(QLatin1Char(' '), 0, 0);
        if (side >= 0) {
            _sides[side].inProgress = true;
            // Only the compass calibration has the vehicle turned while a side is measured; the
            // others need it held still.
            if (_magCalInProgress) {
                _sides[side].rotate = true;
            }
        }
        _setHelpText(_magCalInProgress ? tr("Rotate the vehicle continuously as shown in the diagram until marked as Completed")
                                       : tr("Hold still in the current orientation"));
        emit orientationCalSidesInProgressChanged();
        emit orientationCalSidesRotateChanged();
        return;
    }
    if (text.endsWith(QLatin1String("side done, rotate to a different side"))) {
        const int side = _sideIndex(text);
        qCDebug(SensorsComponentControllerLog) << "Side finished" << text.section(QLatin1Char(' '), 0, 0);
        if (side >= 0) {
            _sides[side].inProgress = false;
            _sides[side].done = true;
            _sides[side].rotate = false;
        }
        _setHelpText(tr("Place you vehicle into one of the orientations shown below and hold it still"));
        emit orientationCalSidesInProgressChanged();
        emit orientationCalSidesDoneChanged();
        emit orientationCalSidesRotateChanged();
        return;
    }
    if (text.endsWith(QLatin1String("side already completed"))) {
        _setHelpText(tr("Orientation already completed, place you vehicle into one of the incomplete orientations "
                        "shown below and hold it still"));
        return;
    }
    if (text.startsWith(QLatin1String("calibration done:"))) {
        _stopCalibration(StopResult::Success);
    } else if (text.startsWith(QLatin1String("calibration cancelled"))) {
        // The autopilot can cancel by itself; without a request from the page that is shown as a
        // failure.
        _stopCalibration(_waitingForCancel ? StopResult::Cancelled : StopResult::Failure);
    } else if (text.startsWith(QLatin1String("calibration failed"))) {
        _stopCalibration(StopResult::Failure);
    }
}

// Expects the version and the type, as in "2 mag". Another word count, or a version other than 2,
// switches to log only, before any button or side has been touched.
void SensorsComponentController::_calibrationStarted(const QString &arguments)
{
    const QStringList words = arguments.split(QLatin1Char(' '));
    bool ok = false;
    if (words.size() != 2 || words.at(0).toInt(&ok) != 2 || !ok) {
        _unknownFirmwareVersion = true;
        const QString unsupported = tr("Unsupported calibration firmware version, using log");
        _appendStatusLog(unsupported);
        qCDebug(SensorsComponentControllerLog) << unsupported;
        return;
    }
    _setButtonsEnabled(false);
    _setCancelEnabled(true);
    // Leaves no side in progress from an earlier run; the types that use the sides reset them
    // again below, while airspeed and level keep them as done.
    _markAllSidesDone();
    _setProgress(0);

    const QString type = words.at(1);
    if (type == QLatin1String("accel") || type == QLatin1String("mag") || type == QLatin1String("gyro")) {
        for (Side &side : _sides) {
            side = Side();
        }
        _setHelpText(tr("Place your vehicle into one of the Incomplete orientations shown below and hold it still"));
        if (type == QLatin1String("accel")) {
            _accelCalInProgress = true;
            for (Side &side : _sides) {
                side.visible = true;
            }
        } else if (type == QLatin1String("mag")) {
            _magCalInProgress = true;
            // 63 has all six side bits set, so every side is shown when the parameter does not
            // exist.
            int sides = 63;
            const QString magSides = QStringLiteral("CAL_MAG_SIDES");
            if (parameterManager() && parameterManager()->parameterExists(kParameterComponentId, magSides)) {
                sides = int(parameterManager()->getParameter(kParameterComponentId, magSides)->rawValue().toDouble());
            }
            // A value of 38 has bits 5, 2 and 1 set, which shows down, left and front and hides
            // the other three.
            for (int i = 0; i < kSideCount; ++i) {
                _sides[i].visible = (sides & (1 << kSideWords[i].magSideBit)) != 0;
            }
        } else {
            // The gyro needs a single position, so only the Down picture is shown.
            _gyroCalInProgress = true;
            _sides[0].visible = true;
        }
        // The rotate states need no signal here: _markAllSidesDone() has already cleared and
        // announced them.
        emit orientationCalSidesDoneChanged();
        emit orientationCalSidesVisibleChanged();
        emit orientationCalSidesInProgressChanged();
        _setShowOrientationCalArea(true);
    } else if (type == QLatin1String("airspeed")) {
        _airspeedCalInProgress = true;
    } else if (type == QLatin1String("level")) {
        _levelCalInProgress = true;
    }
}

// Ends a run whatever its result. The parameters are read again after a failure or a cancellation
// too, and the orientation pictures stay up only after a success, with every side marked done.
void SensorsComponentController::_stopCalibration(StopResult result)
{
    // Later texts no longer reach this controller until _startCalibration() connects again.
    if (_vehicle) {
        (void)disconnect(_vehicle, &Vehicle::textMessageReceived, this,
                         &SensorsComponentController::_handleUASTextMessage);
    }
    _setButtonsEnabled(true);
    _setCancelEnabled(false);

    if (result == StopResult::Success) {
        _markAllSidesDone();
        _setProgress(1);
        _setWaitingForCancel(false);
        _refreshParams();
        _setHelpText(tr("Calibration complete"));
        // After an airspeed or level calibration the page is not asked to reset its log.
        if (!_airspeedCalInProgress && !_levelCalInProgress) {
            emit resetStatusTextArea();
        }
        if (_magCalInProgress) {
            emit magCalComplete();
        }
    } else {
        _setProgress(0);
        _setWaitingForCancel(false);
        _refreshParams();
        if (result == StopResult::Cancelled) {
            emit resetStatusTextArea();
            _setShowOrientationCalArea(false);
        } else {
            _setShowOrientationCalArea(false);
            ZvtAppServices::instance()->showAppMessage(tr("Calibration failed. Calibration log will be displayed."));
        }
    }

    // Cleared last, because the success branch above still asks which calibration was running.
    _gyroCalInProgress = false;
    _magCalInProgress = false;
    _accelCalInProgress = false;
    _airspeedCalInProgress = false;
    _levelCalInProgress = false;
}

// Compares the whole first word, so "up" matches only "up"; an unknown word gives -1, which
// callers must test before indexing _sides.
int SensorsComponentController::_sideIndex(const QString &text) const
{
    const QString word = text.section(QLatin1Char(' '), 0, 0);
    for (int i = 0; i < kSideCount; ++i) {
        if (word == QLatin1String(kSideWords[i].word)) {
            return i;
        }
    }
    return -1;
}

void SensorsComponentController::_setButtonsEnabled(bool enabled)
{
    for (QQuickItem *button : {_compassButton, _gyroButton, _accelButton, _airspeedButton, _levelButton,
                               _setOrientationsButton}) {
        // A button that the page has not assigned is still null and is skipped.
        if (button) {
            button->setEnabled(enabled);
        }
    }
}

void SensorsComponentController::_refreshParams()
{
    ParameterManager *parameters = parameterManager();
    if (!parameters) {
        return;
    }
    // The compass ids and rotations are requested by name, ahead of the wider CAL_ request that
    // covers them as well.
    for (const char *name : {"CAL_MAG0_ID", "CAL_MAG1_ID", "CAL_MAG2_ID", "CAL_MAG0_ROT", "CAL_MAG1_ROT", "CAL_MAG2_ROT"}) {
        parameters->refreshParameter(kParameterComponentId, QString::fromLatin1(name));
    }
    parameters->refreshParametersPrefix(kParameterComponentId, QStringLiteral("CAL_"));
    parameters->refreshParametersPrefix(kParameterComponentId, QStringLiteral("SENS_"));
}
