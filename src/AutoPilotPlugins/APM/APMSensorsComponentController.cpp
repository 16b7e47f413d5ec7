/*
 * Runs the sensor calibrations and turns the vehicle's answers into log lines, side states and
 * progress. A start method connects the vehicle's signals and sends a command; the answers come
 * back through _mavlinkMessageReceived(), _mavCommandResult() and _handleTextMessage(). _calType
 * says which run is active, and the MAVLink handlers ignore messages that do not belong to it.
 * _finishCalibration() closes a run: it drops the message connections, gives the buttons back,
 * refreshes the parameters and clears _calType. COMPASS_CAL_FIT is changed for the length of an
 * onboard compass run and must be put back afterwards.
 */
#include "APMSensorsComponentController.h"

#include "APMAutoPilotPlugin.h"
#include "APMSensorsComponent.h"
#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtQuick/QQuickItem>

ZVT_LOGGING_CATEGORY(APMSensorsComponentControllerLog, "zvt.autopilotplugins.apm.apmsensorscomponentcontroller")
ZVT_LOGGING_CATEGORY(APMSensorsComponentControllerVerboseLog,
                     "zvt.autopilotplugins.apm.apmsensorscomponentcontroller:verbose")

namespace {

constexpr int kApmCalDefaultComponentId = -1;
// These two arrive in param1 in place of a side number. param1 is a float, and 16777216 is 2 to
// the power of 24, up to which a float holds every whole number exactly, so the two results stay
// distinct after the conversion to int.
constexpr int kAccelCalSucceeded = 16777215;
constexpr int kAccelCalFailed = 16777216;
constexpr uint8_t kMagCalSuccess = 4;

// The values index _sides and appear in kAccelPositions, so reordering them changes which side a
// request refers to.
enum Side { Down, UpsideDown, Left, Right, NoseDown, TailDown };

// A vehicle position request: the side it asks for, the side it leaves, the progress bar.
struct AccelPosition
{
    int param1;
    Side side;
    int previous;
    double progress;
};

// Each request also completes the side before it: request 3 asks for Right and marks Left as done.
// The first has no predecessor, so its -1 skips that step and its progress of -1.0 is not used.
constexpr AccelPosition kAccelPositions[] = {
    {1, Down, -1, -1.0},          {2, Left, Down, 0.17},     {3, Right, Left, 0.34},
    {4, NoseDown, Right, 0.51},   {5, TailDown, NoseDown, 0.68}, {6, UpsideDown, TailDown, 0.85},
};

const char *const kCompassDeviceIds[] = {"COMPASS_DEV_ID", "COMPASS_DEV_ID2", "COMPASS_DEV_ID3"};
const char *const kCompassUse[] = {"COMPASS_USE", "COMPASS_USE2", "COMPASS_USE3"};

} // namespace

APMSensorsComponentController::APMSensorsComponentController(QObject *parent)
    : SensorsCalibrationController(parent)
{
    // The cast gives null for a missing vehicle or another kind of autopilot plug-in.
    // _sensorsComponent then stays unset, and both setup-needed methods answer true.
    auto *autopilot = _vehicle ? qobject_cast<APMAutoPilotPlugin *>(_vehicle->autopilotPlugin()) : nullptr;
    if (autopilot) {
        for (const QVariant &entry : autopilot->vehicleComponents()) {
            if (auto *sensors = qobject_cast<APMSensorsComponent *>(entry.value<QObject *>())) {
                _sensorsComponent = sensors;
                break;
            }
        }
    }
    if (_sensorsComponent) {
        (void)connect(_sensorsComponent, &VehicleComponent::setupCompleteChanged, this,
                      &APMSensorsComponentController::setupNeededChanged);
    } else {
        qCWarning(APMSensorsComponentControllerLog) << "Sensors component is missing";
    }
}

APMSensorsComponentController::~APMSensorsComponentController()
{
    // Destroying the controller in the middle of a compass run must not leave the temporary
    // COMPASS_CAL_FIT on the vehicle. With nothing pending this does nothing.
    _restoreCompassCalFitness();
}

bool APMSensorsComponentController::compassSetupNeeded() const
{
    // Without the page nothing can be said to be calibrated.
    return !_sensorsComponent || _sensorsComponent->compassSetupNeeded();
}

bool APMSensorsComponentController::accelSetupNeeded() const
{
    return !_sensorsComponent || _sensorsComponent->accelSetupNeeded();
}

// Returns null when there is no parameter manager or the vehicle lacks the parameter, so callers
// must test the result before using it.
Fact *APMSensorsComponentController::_fact(const QString &name) const
{
    ParameterManager *parameters = parameterManager();
    return parameters && parameters->parameterExists(kApmCalDefaultComponentId, name)
               ? parameters->getParameter(kApmCalDefaultComponentId, name)
               : nullptr;
}

void APMSensorsComponentController::_setItemProperty(QQuickItem *item, const char *name, const QVariant &value)
{
    if (!item) {
        qCWarning(APMSensorsComponentControllerLog) << "Internal error";
        return;
    }
    (void)item->setProperty(name, value);
}

void APMSensorsComponentController::_setCommunicationLostEnabled(bool enabled)
{
    if (_vehicle) {
        _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(enabled);
    }
}

// Common start of the runs that report through the text log. It reads _calType to set the buttons:
// Next is enabled for the accelerometer and motor interference types, Cancel for the compass type.
// A type assigned after this call has no effect on them.
void APMSensorsComponentController::_beginLoggedCalibration()
{
    _setShowOrientationCalArea(false);
    if (_vehicle) {
        (void)disconnect(_textConnection);
        // The previous connection is dropped first; otherwise a second start would log each
        // vehicle text twice.
        _textConnection = connect(_vehicle, &Vehicle::textMessageReceived, this,
                                  &APMSensorsComponentController::_handleTextMessage);
    }
    emit setAllCalButtonsEnabled(false);
    if (_calType == ZvtMAVLink::CalibrationAccel || _calType == ZvtMAVLink::CalibrationAPMCompassMot) {
        _setItemProperty(_nextButton, "enabled", true);
    }
    _setCancelEnabled(_calType == ZvtMAVLink::CalibrationMag);
    if (_vehicle) {
        (void)disconnect(_messageConnection);
        _messageConnection = connect(_vehicle, &Vehicle::mavlinkMessageReceived, this,
                                     &APMSensorsComponentController::_mavlinkMessageReceived);
    }
}

// The order matters: the type is set before _beginLoggedCalibration() reads it, and the signals
// are connected before the command goes out, so that a quick answer is not missed. With
// commLostOff, communication-lost detection stays off until _finishCalibration() turns it on
// again.
void APMSensorsComponentController::_startLogCalibration(ZvtMAVLink::CalibrationType type, const QStringList &lines,
                                                         bool commLostOff)
{
    _calType = type;
    if (commLostOff) {
        _setCommunicationLostEnabled(false);
    }
    _beginLoggedCalibration();
    for (const QString &line : lines) {
        _appendStatusLog(line);
    }
    if (_vehicle) {
        _vehicle->startCalibration(type);
    }
}

void APMSensorsComponentController::calibrateGyro()
{
    _startLogCalibration(ZvtMAVLink::CalibrationGyro, {tr("Requesting gyro calibration...")});
}

void APMSensorsComponentController::levelHorizon()
{
    _startLogCalibration(ZvtMAVLink::CalibrationLevel, {tr("Hold the vehicle in its level flight position.")});
}

void APMSensorsComponentController::calibratePressure()
{
    _startLogCalibration(ZvtMAVLink::CalibrationAPMPressureAirspeed, {tr("Requesting pressure calibration...")});
}

void APMSensorsComponentController::calibrateMotorInterference()
{
    // No message handler ends this type of run. It stays open until nextClicked() finishes it,
    // which is why the last instruction asks for the Next button.
    _startLogCalibration(ZvtMAVLink::CalibrationAPMCompassMot,
                         {tr("Raise the throttle slowly to between 50% ~ 75% (the props will spin!) for 5 ~ 10 seconds."),
                          tr("Quickly bring the throttle back down to zero"),
                          tr("Press the Next button to complete the calibration")});
}

void APMSensorsComponentController::calibrateAccel(bool doSimpleAccelCal)
{
    _calType = ZvtMAVLink::CalibrationAccel;
    if (doSimpleAccelCal) {
        // _calType is still CalibrationAccel during this call, which enables Next. It then changes
        // to the simple type, so that _onCalibrationCommandAck() accepts the answer and
        // _onAccelCalPosition() ignores side requests.
        _beginLoggedCalibration();
        _calType = ZvtMAVLink::CalibrationAPMAccelSimple;
        if (_vehicle) {
            _vehicle->startCalibration(_calType);
        }
        return;
    }
    _setCommunicationLostEnabled(false);
    emit setAllCalButtonsEnabled(false);
    // Next stays disabled until the vehicle asks for the first side; _onAccelCalPosition() enables
    // it then.
    _setItemProperty(_nextButton, "enabled", false);
    _markAllSidesDone();
    _setProgress(0);
    if (_vehicle) {
        (void)disconnect(_messageConnection);
        _messageConnection = connect(_vehicle, &Vehicle::mavlinkMessageReceived, this,
                                     &APMSensorsComponentController::_mavlinkMessageReceived);
    }
    _setCancelEnabled(false);
    _setHelpText(tr("Hold still in the current orientation and press Next when ready"));
    for (Side &side : _sides) {
        side.done = false;
        side.visible = true;
        side.inProgress = false;
    }
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesVisibleChanged();
    emit orientationCalSidesInProgressChanged();
    _setShowOrientationCalArea(true);
    // The command goes out last, when the connection is in place and the sides are reset, so the
    // first position request finds a fresh state.
    if (_vehicle) {
        _vehicle->startCalibration(ZvtMAVLink::CalibrationAccel);
    }
}

// Sends only the first of two commands. Any compass run on the vehicle is cancelled first, and
// _mavCommandResult() sends the actual start once that cancel is accepted. Until the answer comes,
// _compassStartPending turns away further starts, including calibrateCompassNorth().
void APMSensorsComponentController::calibrateCompass()
{
    if (!_vehicle) {
        return;
    }
    if (_compassStartPending) {
        // One start at a time: its answer is awaited.
        return;
    }
    // Gives up on a fixed-yaw result that is still awaited; if it arrives later,
    // _mavCommandResult() does not act on it.
    _fastCompassPending = false;
    _setCompassStartPending(true);
    _connectCommandResult();
    _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_DO_CANCEL_MAG_CAL, false);
}

// Needs no rotation: the vehicle must point north, since the yaw sent is 0, and the position gives
// the expected field there. One command does the work, and its result alone ends the run in
// _mavCommandResult().
void APMSensorsComponentController::calibrateCompassNorth(float lat, float lon, int mask)
{
    if (!_vehicle) {
        return;
    }
    if (_compassStartPending) {
        return;
    }
    _beginLoggedCalibration();
    _fastCompassPending = true;
    _connectCommandResult();
    _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_FIXED_MAG_CAL_YAW, true, 0, float(mask), lat, lon);
}

void APMSensorsComponentController::_mavCommandResult(int vehicleId, int /*targetComponent*/, int command,
                                                      int ackResult, int /*failureCode*/)
{
    if (!_vehicle || vehicleId != _vehicle->id()) {
        return;
    }
    // The pending flag separates the cancel sent by calibrateCompass() from the one sent by
    // cancelCalibration(), whose result must not start a new run.
    if (command == MAV_CMD_DO_CANCEL_MAG_CAL && _compassStartPending) {
        (void)disconnect(_commandResultConnection);
        _setCompassStartPending(false);
        // Nothing of the run has been set up yet, so a refused cancel needs no clean-up; with the
        // pending flag cleared, the user can try again.
        if (ackResult != MAV_RESULT_ACCEPTED) {
            return;
        }
        _calType = ZvtMAVLink::CalibrationMag;
        for (int i = 0; i < 3; ++i) {
            _rgCompassCalProgress[i] = 0;
            _rgCompassCalComplete[i] = false;
        }
        _beginLoggedCalibration();
        int mask = 0;
        for (int i = 0; i < 3; ++i) {
            const Fact *deviceId = _fact(QLatin1String(kCompassDeviceIds[i]));
            const Fact *use = _fact(QLatin1String(kCompassUse[i]));
            // Bit i of the mask stands for compass i + 1: with the first and third in use it is 1
            // + 4 = 5.
            if (deviceId && use && deviceId->rawValue().toInt() >= 1 && use->rawValue().toBool()) {
                mask |= 1 << i;
                qCDebug(APMSensorsComponentControllerLog) << "Performing onboard compass cal for compass" << i + 1;
            } else {
                // A compass left out of the run sends no report, so it is entered as finished and
                // successful with fitness 0. Without this, _onMagCalReport() would wait for it
                // forever.
                _rgCompassCalComplete[i] = true;
                _compassCalSucceeded[i] = true;
                _compassCalFitness[i] = 0;
            }
        }
        // A higher COMPASS_CAL_FIT accepts a poorer fit. The old value is saved before the write
        // and restored by _restoreCompassCalFitness(); the new one has to be sent before the start
        // command below.
        if (Fact *fit = _fact(QStringLiteral("COMPASS_CAL_FIT"))) {
            _previousCompassCalFitness = fit->rawValue().toFloat();
            _restoreCompassCalFitnessPending = true;
            fit->setRawValue(100);
        }
        _appendStatusLog(tr("Rotate the vehicle randomly around all axes until the progress bar fills all the way to "
                            "the right ."));
        // After the mask come 0 for no retry on failure and 1 for saving the result automatically.
        _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_DO_START_MAG_CAL, true, float(mask), 0, 1);
    } else if (command == MAV_CMD_FIXED_MAG_CAL_YAW && _fastCompassPending) {
        // One result ends one fast calibration.
        (void)disconnect(_commandResultConnection);
        _fastCompassPending = false;
        if (ackResult == MAV_RESULT_ACCEPTED) {
            _appendStatusLog(tr("Successfully completed"));
            _finishCalibration(Succeeded);
        } else {
            _appendStatusLog(tr("Failed"));
            _finishCalibration(Failed);
        }
    } else if (command == MAV_CMD_DO_START_MAG_CAL && ackResult != MAV_RESULT_ACCEPTED) {
        _restoreCompassCalFitness();
    }
}

void APMSensorsComponentController::_connectCommandResult()
{
    // One connection at a time: a handle of a connection made before is never lost.
    (void)disconnect(_commandResultConnection);
    _commandResultConnection = connect(_vehicle, &Vehicle::mavCommandResult, this,
                                       &APMSensorsComponentController::_mavCommandResult);
}

void APMSensorsComponentController::_setCompassStartPending(bool pending)
{
    if (pending != _compassStartPending) {
        _compassStartPending = pending;
        emit compassStartPendingChanged();
    }
}

// Next is sent to the vehicle as a COMMAND_ACK with command 0 and result 1, not as a command of
// its own. In a full accelerometer run the vehicle answers with its next position request; a motor
// interference run is finished right here.
void APMSensorsComponentController::nextClicked()
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    if (!link) {
        return;
    }
    mavlink_message_t message;
    // MAVLink counts sequence numbers per channel, so the message is packed for the channel of the
    // same link that sends it.
    mavlink_msg_command_ack_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), uint8_t(MAVLinkProtocol::getComponentId()),
                                      link->mavlinkChannel(), &message, 0, 1, 0, 0, 0, 0);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    if (_calType == ZvtMAVLink::CalibrationAPMCompassMot) {
        _finishCalibration(OrientationsDone);
    }
}

void APMSensorsComponentController::cancelCalibration()
{
    _setCancelEnabled(false);
    if (!_vehicle) {
        return;
    }
    // A compass run is closed at once, without waiting for the vehicle's answer. For the other
    // types only the waiting state is set, and the run stays open until _finishCalibration() is
    // reached.
    if (_calType == ZvtMAVLink::CalibrationMag) {
        _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_DO_CANCEL_MAG_CAL, true);
        _finishCalibration(Cancelled);
    } else {
        _setWaitingForCancel(true);
        _vehicle->stopCalibration(true);
    }
}

// Expects _calType to still hold the type of the run, as it decides whether the compass fitness is
// restored and is passed on with calibrationComplete. The outcome decides what stays on the page:
// Succeeded and Failed keep the log, while OrientationsDone and Cancelled ask for it to be reset.
void APMSensorsComponentController::_finishCalibration(CalibrationStopOutcome outcome)
{
    (void)disconnect(_messageConnection);
    _setCommunicationLostEnabled(true);
    (void)disconnect(_textConnection);
    emit setAllCalButtonsEnabled(true);
    _setItemProperty(_nextButton, "enabled", false);
    _setCancelEnabled(false);
    if (_calType == ZvtMAVLink::CalibrationMag) {
        _restoreCompassCalFitness();
    }
    const int type = _calType;
    // Used by the full accelerometer and motor interference runs. The other outcomes set the
    // progress back to 0 and do not touch COMPASS_LEARN.
    if (outcome == OrientationsDone) {
        _markAllSidesDone();
        _setProgress(1.0);
        if (Fact *learn = _fact(QStringLiteral("COMPASS_LEARN"))) {
            learn->setRawValue(0);
        }
        _setWaitingForCancel(false);
        _refreshCalibrationParameters();
        _setHelpText(tr("Calibration complete"));
        emit resetStatusTextArea();
        emit calibrationComplete(type);
    } else {
        _setProgress(0.0);
        _setWaitingForCancel(false);
        _refreshCalibrationParameters();
        if (outcome == Succeeded) {
            emit calibrationComplete(type);
        } else if (outcome == Cancelled) {
            emit resetStatusTextArea();
            _setShowOrientationCalArea(false);
        } else {
            _setShowOrientationCalArea(false);
            ZvtAppServices::instance()->showAppMessage(tr("Calibration failed. Calibration log will be displayed."));
        }
    }
    // Cleared last, since the steps above depend on it. From here on the message handlers reject
    // late answers by their type check.
    _calType = ZvtMAVLink::CalibrationNone;
}

void APMSensorsComponentController::_refreshCalibrationParameters()
{
    ParameterManager *parameters = parameterManager();
    if (!parameters) {
        return;
    }
    // The calibration changes these values on the vehicle, so the copies held here are out of
    // date. The six offsets are requested by name ahead of the two whole groups.
    for (const char *name : {"COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z", "INS_ACCOFFS_X", "INS_ACCOFFS_Y",
                             "INS_ACCOFFS_Z"}) {
        parameters->refreshParameter(kApmCalDefaultComponentId, QLatin1String(name));
    }
    parameters->refreshParametersPrefix(kApmCalDefaultComponentId, QStringLiteral("COMPASS_"));
    parameters->refreshParametersPrefix(kApmCalDefaultComponentId, QStringLiteral("INS_"));
}

void APMSensorsComponentController::_restoreCompassCalFitness()
{
    if (!_restoreCompassCalFitnessPending) {
        return;
    }
    // Clearing the flag makes repeated calls harmless: after _finishCalibration() has restored the
    // value, the destructor does not write it again.
    _restoreCompassCalFitnessPending = false;
    if (Fact *fit = _fact(QStringLiteral("COMPASS_CAL_FIT"))) {
        fit->setRawValue(_previousCompassCalFitness);
    }
}

void APMSensorsComponentController::_handleTextMessage(int sysid, int /*componentid*/, int severity,
                                                       const QString &text, const QString & /*description*/)
{
    if (!_vehicle || sysid != _vehicle->id()) {
        return;
    }
    const QString lower = text.toLower();
    // Status texts unrelated to the calibration are kept out of the log. The comparison uses the
    // lower-case copy, so "PreArm: ..." is caught by "prearm:"; "arm" also catches texts that
    // begin with "Arming".
    for (const char *prefix : {"prearm:", "ekf", "arm", "initialising"}) {
        if (lower.startsWith(QLatin1String(prefix))) {
            return;
        }
    }
    _appendStatusLog(text);
    qCDebug(APMSensorsComponentControllerLog) << text << severity;
}

void APMSensorsComponentController::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    // Only the vehicle's own autopilot answers a calibration.
    if (!_vehicle || message.sysid != _vehicle->id() || message.compid != _vehicle->defaultComponentId()) {
        return;
    }
    // Each handler checks _calType itself, so a message that arrives outside its kind of run has
    // no effect.
    switch (message.msgid) {
    case MAVLINK_MSG_ID_COMMAND_LONG:
        _onAccelCalPosition(message);
        break;
    case MAVLINK_MSG_ID_COMMAND_ACK:
        _onCalibrationCommandAck(message);
        break;
    case MAVLINK_MSG_ID_MAG_CAL_PROGRESS:
        _onMagCalProgress(message);
        break;
    case MAVLINK_MSG_ID_MAG_CAL_REPORT:
        _onMagCalReport(message);
        break;
    default:
        break;
    }
}

void APMSensorsComponentController::_onAccelCalPosition(const mavlink_message_t &message)
{
    if (_calType != ZvtMAVLink::CalibrationAccel) {
        return;
    }
    mavlink_command_long_t command;
    mavlink_msg_command_long_decode(&message, &command);
    if (command.command != MAV_CMD_ACCELCAL_VEHICLE_POS) {
        return;
    }
    const int position = int(command.param1);
    if (position == kAccelCalSucceeded) {
        _finishCalibration(OrientationsDone);
        return;
    }
    if (position == kAccelCalFailed) {
        _finishCalibration(Failed);
        return;
    }
    for (const AccelPosition &entry : kAccelPositions) {
        if (entry.param1 != position) {
            continue;
        }
        // A repeated request for the side already in progress changes nothing and raises no
        // signals.
        if (_sides[entry.side].inProgress) {
            return;
        }
        // Request 2 marks Down as done, puts Left in progress and sets the bar to 0.17.
        if (entry.previous >= 0) {
            _sides[entry.previous].done = true;
            _sides[entry.previous].inProgress = false;
        }
        _sides[entry.side].inProgress = true;
        if (entry.previous < 0) {
            _setItemProperty(_nextButton, "enabled", true);
        } else {
            _setProgress(entry.progress);
        }
        emit orientationCalSidesDoneChanged();
        emit orientationCalSidesInProgressChanged();
        emit orientationCalSidesRotateChanged();
        return;
    }
    qCDebug(APMSensorsComponentControllerLog) << "Unknown vehicle position" << position;
}

void APMSensorsComponentController::_onCalibrationCommandAck(const mavlink_message_t &message)
{
    // Only these four types end with the answer to the calibration command. The full accelerometer
    // run is excluded because it goes on through position requests after that answer, and motor
    // interference because it ends with Next.
    if (_calType != ZvtMAVLink::CalibrationGyro && _calType != ZvtMAVLink::CalibrationLevel &&
        _calType != ZvtMAVLink::CalibrationAPMPressureAirspeed && _calType != ZvtMAVLink::CalibrationAPMAccelSimple) {
        return;
    }
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&message, &ack);
    if (ack.command != MAV_CMD_PREFLIGHT_CALIBRATION) {
        return;
    }
    if (ack.result == MAV_RESULT_ACCEPTED) {
        _appendStatusLog(tr("Successfully completed"));
        _finishCalibration(Succeeded);
    } else if (ack.result == MAV_RESULT_IN_PROGRESS) {
        // This answer is not final: the run stays open and a later one finishes it.
        _appendStatusLog(tr("In progress"));
    } else {
        _appendStatusLog(tr("Failed"));
        _finishCalibration(Failed);
    }
}

void APMSensorsComponentController::_onMagCalProgress(const mavlink_message_t &message)
{
    if (_calType != ZvtMAVLink::CalibrationMag) {
        return;
    }
    mavlink_mag_cal_progress_t progress;
    mavlink_msg_mag_cal_progress_decode(&message, &progress);
    qCDebug(APMSensorsComponentControllerVerboseLog)
        << "id:mask:pct" << progress.compass_id << progress.cal_mask << progress.completion_pct;
    // Each compass contributes its share of the whole bar. With mask 5 two compasses take part, so
    // 60 percent on one of them counts as 30. The division drops the remainder: three compasses at
    // 100 give 33 each, and the bar ends at 0.99. An id above 2 would fall outside the array, and
    // an empty mask would divide by zero, so both are skipped.
    if (progress.compass_id < 3) {
        int count = 0;
        for (int bit = 0; bit < 3; ++bit) {
            count += (progress.cal_mask >> bit) & 1;
        }
        if (count != 0) {
            _rgCompassCalProgress[progress.compass_id] = uint8_t(progress.completion_pct / count);
        }
    }
    const int total = _rgCompassCalProgress[0] + _rgCompassCalProgress[1] + _rgCompassCalProgress[2];
    _setProgress(double(total) / 100.0);
}

void APMSensorsComponentController::_onMagCalReport(const mavlink_message_t &message)
{
    if (_calType != ZvtMAVLink::CalibrationMag) {
        return;
    }
    mavlink_mag_cal_report_t report;
    mavlink_msg_mag_cal_report_decode(&message, &report);
    qCDebug(APMSensorsComponentControllerVerboseLog)
        << "id:mask:status:fitness" << report.compass_id << report.cal_mask << report.cal_status << report.fitness;
    bool newReport = false;
    // Only the first report of each compass counts; a repeated one neither logs again nor
    // overwrites the stored result.
    if (report.compass_id < 3 && !_rgCompassCalComplete[report.compass_id]) {
        const int id = report.compass_id;
        _appendStatusLog(report.cal_status == kMagCalSuccess ? tr("Compass %1 calibration complete").arg(id)
                                                             : tr("Compass %1 calibration below quality threshold").arg(id));
        // Complete means reported, not successful. A failed compass is marked too, so that the run
        // can still come to an end.
        _rgCompassCalComplete[id] = true;
        _compassCalSucceeded[id] = report.cal_status == kMagCalSuccess;
        _compassCalFitness[id] = report.fitness;
        newReport = true;
    }
    // With two compasses in use, the first report leads to "Continue rotating..." and the second
    // to this block, because the unused one was marked complete at the start.
    if (_rgCompassCalComplete[0] && _rgCompassCalComplete[1] && _rgCompassCalComplete[2]) {
        for (int i = 0; i < 3; ++i) {
            qCDebug(APMSensorsComponentControllerLog)
                << QStringLiteral("Onboard compass call report #%1: succeed:fitness %2:%3")
                       .arg(i)
                       .arg(int(_compassCalSucceeded[i]))
                       .arg(double(_compassCalFitness[i]));
        }
        // The results go out before _finishCalibration(), so the page has them when
        // calibrationComplete arrives. An unused compass shows as successful with fitness 0.
        emit compass1CalFitnessChanged(_compassCalFitness[0]);
        emit compass2CalFitnessChanged(_compassCalFitness[1]);
        emit compass3CalFitnessChanged(_compassCalFitness[2]);
        emit compass1CalSucceededChanged(_compassCalSucceeded[0]);
        emit compass2CalSucceededChanged(_compassCalSucceeded[1]);
        emit compass3CalSucceededChanged(_compassCalSucceeded[2]);
        // One compass below the threshold fails the whole run, even when the others succeeded.
        if (_compassCalSucceeded[0] && _compassCalSucceeded[1] && _compassCalSucceeded[2]) {
            _appendStatusLog(tr("All compasses calibrated successfully"));
            _appendStatusLog(tr("YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT"));
            _finishCalibration(Succeeded);
        } else {
            _appendStatusLog(tr("Compass calibration failed"));
            _appendStatusLog(tr("YOU MUST REBOOT YOUR VEHICLE NOW AND RETRY COMPASS CALIBRATION PRIOR TO FLIGHT"));
            _finishCalibration(Failed);
        }
    } else if (newReport) {
        _appendStatusLog(tr("Continue rotating..."));
    }
}
