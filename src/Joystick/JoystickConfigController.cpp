/*
 * Runs the stick calibration as a walk through the kSteps table. nextButtonClicked begins it,
 * _enterStep prepares each step, and raw values from the joystick arrive in _axisValueChanged,
 * which passes them to the handler the current step names. Findings gather in _axes, by axis, and
 * _functionAxes, by function; they reach the Joystick only when _finishCalibration writes them.
 * Cancelling goes through _endCalibration, which loads the joystick's stored values over them.
 * _currentStep is -1 while no calibration runs.
 */
#include "JoystickConfigController.h"

#include "Joystick.h"
#include "JoystickManager.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <algorithm>
#include <cstdlib>

ZVT_LOGGING_CATEGORY(JoystickConfigControllerLog, "JoystickConfigControllerLog")

namespace {

// Raw axis units. The file treats -32768 to 32767 as the full range, so this is half the way from
// zero to an end: small knocks on other sticks do not count as movement.
constexpr int kMoveThreshold = 16384;
// Largest distance in raw units from the reference value at which a stick still counts as held
// still.
constexpr int kSettleJitter = 600;
// Passed through ZvtTimerScale before use, so the real wait can differ from this number.
constexpr int kSettleMs = 500;
constexpr int kCenterThreshold = 500;
// Throttle, yaw, roll and pitch each need an axis of their own, as _inputStickDetect refuses one
// that already has a function.
constexpr int kMinAxes = 4;

} // namespace

// The order carries meaning. A StickDetect row must come before the StickMin row of the same
// function, which looks up the axis the first one found. The two flags at the end say what Next
// does: the first row saves the trims, the last one finishes, and the rows between move on by
// stick input alone.
const JoystickConfigController::Step JoystickConfigController::kSteps[] = {
    {kNoFunction, "Allow all sticks to center as shown in diagram.\nClick Next to continue", Centered, Input::Deadband,
     true, false},
    {Joystick::Throttle, "Move the Throttle stick all the way up and hold it there...", ThrottleUp, Input::StickDetect,
     false, false},
    {Joystick::Throttle, "Move the Throttle stick all the way down and hold it there...", ThrottleDown,
     Input::StickMin, false, false},
    {Joystick::Yaw, "Move the Yaw stick all the way to the right and hold it there...", YawRight, Input::StickDetect,
     false, false},
    {Joystick::Yaw, "Move the Yaw stick all the way to the left and hold it there...", YawLeft, Input::StickMin, false,
     false},
    {Joystick::Roll, "Move the Roll stick all the way to the right and hold it there...", RollRight,
     Input::StickDetect, false, false},
    {Joystick::Roll, "Move the Roll stick all the way to the left and hold it there...", RollLeft, Input::StickMin,
     false, false},
    {Joystick::Pitch, "Move the Pitch stick all the way up and hold it there...", PitchUp, Input::StickDetect, false,
     false},
    {Joystick::Pitch, "Move the Pitch stick all the way down and hold it there...", PitchDown, Input::StickMin, false,
     false},
    {Joystick::Pitch, "Allow the Pitch stick to move back to center...", Centered, Input::CenterWait, false, false},
    {kNoFunction, "All settings have been captured.\nClick Next to enable the joystick.", Centered, Input::None, false,
     true},
};
const int JoystickConfigController::kStepCount = int(std::size(JoystickConfigController::kSteps));

JoystickConfigController::JoystickConfigController(QObject *parent)
    : FactPanelController(parent)
{
    _pictures[Centered] = {0.25, 0.5, 0.75, 0.5};
    (void)connect(JoystickManager::instance(), &JoystickManager::activeJoystickChanged, this,
                  &JoystickConfigController::_activeJoystickChanged);
    // Called by hand because the signal reports only later changes. With a joystick present it
    // also loads the transmitter mode, which _setStickPictures needs next.
    _activeJoystickChanged(JoystickManager::instance()->activeJoystick());
    _setStickPictures();
    _clearCalibration();
    _stickPositions = _pictures[Centered];
}

// Keeps the joystick from staying in calibration mode when the controller goes away in the middle
// of a run.
JoystickConfigController::~JoystickConfigController()
{
    if (_joystick) {
        _joystick->setCalibrationActive(false);
    }
}

// Gives 1 or 0. A function without an axis is stored as -1 and counts as not reversed.
int JoystickConfigController::_functionReversed(int function) const
{
    const int axis = _functionAxes[size_t(function)];
    return (axis >= 0 && axis < _axisCount && _axes[size_t(axis)].reversed) ? 1 : 0;
}

bool JoystickConfigController::deadbandToggle() const
{
    return _joystick && _joystick->deadbandEnabled();
}

void JoystickConfigController::setDeadbandToggle(bool enabled)
{
    if (_joystick) {
        _joystick->setDeadbandEnabled(enabled);
    }
    _signalMapping();
    emit deadbandToggled(enabled);
}

bool JoystickConfigController::nextEnabled() const
{
    // calibrating() has to be tested first: outside a run _currentStep is -1 and must not index
    // the table.
    return calibrating() && (kSteps[_currentStep].nextSavesTrims || kSteps[_currentStep].nextFinishes);
}

// Positions are fractions of the diagram, with smaller Y meaning up. Each picture is the centred
// one with a single coordinate moved. In mode 2 the throttle is coordinate 1, so ThrottleUp
// becomes {0.25, 0.3084, 0.75, 0.5}. A mode outside 1 to 4 sets only the centred picture.
void JoystickConfigController::_setStickPictures()
{
    const qreal up = 0.3084, down = 0.6916;
    const qreal leftStickLeft = 0.1542, leftStickRight = 0.3458, rightStickLeft = 0.6542, rightStickRight = 0.8423;
    // Coordinates: 0 left X, 1 left Y, 2 right X, 3 right Y.
    int throttleY, yawX, rollX, pitchY;
    // Throttle and pitch always sit on opposite sticks, and so do yaw and roll; the mode picks
    // which side each takes.
    switch (_transmitterMode) {
    case 1: throttleY = 3; yawX = 0; rollX = 2; pitchY = 1; break;
    case 2: throttleY = 1; yawX = 0; rollX = 2; pitchY = 3; break;
    case 3: throttleY = 3; yawX = 2; rollX = 0; pitchY = 1; break;
    case 4: throttleY = 1; yawX = 2; rollX = 0; pitchY = 3; break;
    default: _pictures[Centered] = {0.25, 0.5, 0.75, 0.5}; return;
    }
    const QList<qreal> centered{0.25, 0.5, 0.75, 0.5};
    const auto moved = [&centered](int coordinate, qreal value) {
        QList<qreal> set = centered;
        set[coordinate] = value;
        return set;
    };
    // Coordinate 0 belongs to the left stick; the only other X passed in is 2, the right one. In
    // mode 3 yaw is coordinate 2, so YawLeft puts it at 0.6542.
    const auto left = [=](int x) { return x == 0 ? leftStickLeft : rightStickLeft; };
    const auto right = [=](int x) { return x == 0 ? leftStickRight : rightStickRight; };
    _pictures[Centered] = centered;
    _pictures[ThrottleUp] = moved(throttleY, up);
    _pictures[ThrottleDown] = moved(throttleY, down);
    _pictures[YawLeft] = moved(yawX, left(yawX));
    _pictures[YawRight] = moved(yawX, right(yawX));
    _pictures[RollLeft] = moved(rollX, left(rollX));
    _pictures[RollRight] = moved(rollX, right(rollX));
    _pictures[PitchUp] = moved(pitchY, up);
    _pictures[PitchDown] = moved(pitchY, down);
}

void JoystickConfigController::_activeJoystickChanged(Joystick *joystick)
{
    // Read before the block below sets _joystick to null, or the switch from one joystick to
    // another could not be told from a first one.
    const bool hadJoystick = !_joystick.isNull();
    if (_joystick) {
        (void)disconnect(_joystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged);
        // Has to run while _axisCount still holds the old count, because it resets and signals
        // axis by axis.
        _clearCalibration();
        _axes.clear();
        _savedValues.clear();
        _rawValues.clear();
        _axisCount = 0;
        _joystick = nullptr;
    }
    if (!joystick) {
        if (calibrating()) {
            _currentStep = -1;
            _statusText.clear();
            emit statusTextChanged();
            emit calibratingChanged();
        }
        return;
    }
    _joystick = joystick;
    if (hadJoystick) {
        // Ends a run begun on the previous joystick. _axisCount is 0 at this point, so the reload
        // inside touches no axis; the full load follows once the arrays have their new size.
        _endCalibration();
    }
    _joystick->setCalibrationActive(false);
    _axisCount = _joystick->axisCount();
    // The three arrays must have _axisCount entries each, since the handlers check an index
    // against that count and not against the array. Raw values start at 0 and keep it until the
    // axis reports.
    _axes.assign(size_t(_axisCount), AxisRecord());
    _savedValues.assign(size_t(_axisCount), 0);
    _rawValues.assign(size_t(_axisCount), 0);
    _loadFromJoystick();
    (void)connect(_joystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged);
}

// Empties only the working records here. What the joystick has stored stays as it is, which is
// what lets a cancelled run be undone by loading again.
void JoystickConfigController::_clearCalibration()
{
    for (int axis = 0; axis < _axisCount; ++axis) {
        _axes[size_t(axis)] = AxisRecord();
        emit axisDeadbandChanged(axis, 0);
    }
    _functionAxes.fill(-1);
    _signalMapping();
}

// Replaces the working records with the joystick's stored calibration, dropping measurements that
// were not written. Without a joystick only the transmitter mode is refreshed.
void JoystickConfigController::_loadFromJoystick()
{
    if (!_joystick) {
        _transmitterMode = Joystick::transmitterMode();
        return;
    }
    for (int axis = 0; axis < _axisCount; ++axis) {
        const AxisCalibration calibration = _joystick->calibrationForAxis(axis);
        AxisRecord &record = _axes[size_t(axis)];
        record.function = kNoFunction;
        record.min = calibration.min;
        record.max = calibration.max;
        record.center = calibration.center;
        record.deadband = calibration.deadband;
        record.reversed = calibration.reversed;
        emit axisDeadbandChanged(axis, record.deadband);
        qCDebug(JoystickConfigControllerLog) << "Read settings name:axis:min:max:trim:reversed" << _joystick->name()
                                             << axis << record.min << record.max << record.center << record.reversed;
    }
    // The mapping is kept in both directions, _functionAxes from function to axis and the record's
    // function from axis to function, and the two must agree. A stored axis beyond the current
    // count is left out, so its function stays at -1.
    _functionAxes.fill(-1);
    for (int function = 0; function < 6; ++function) {
        const int axis = _joystick->axisForFunction(function);
        if (axis >= 0 && axis < _axisCount) {
            _functionAxes[size_t(function)] = axis;
            _axes[size_t(axis)].function = function;
        }
    }
    _transmitterMode = Joystick::transmitterMode();
    _signalMapping();
}

// Signals the complete mapping without comparing it to earlier values, so callers need not work
// out what changed.
void JoystickConfigController::_signalMapping()
{
    emit rollAxisMappedChanged(rollAxisMapped());
    emit pitchAxisMappedChanged(pitchAxisMapped());
    emit yawAxisMappedChanged(yawAxisMapped());
    emit throttleAxisMappedChanged(throttleAxisMapped());
    emit rollAxisReversedChanged(rollAxisReversed());
    emit pitchAxisReversedChanged(pitchAxisReversed());
    emit yawAxisReversedChanged(yawAxisReversed());
    emit throttleAxisReversedChanged(throttleAxisReversed());
    emit transmitterModeChanged(_transmitterMode);
}

// Only brings the controller to its idle state with the stored values loaded; the first Next click
// begins the calibration.
void JoystickConfigController::start()
{
    _endCalibration();
}

// Measurements taken so far are lost, since the reload in _endCalibration overwrites them.
void JoystickConfigController::cancelButtonClicked()
{
    _endCalibration();
}

void JoystickConfigController::skipButtonClicked()
{
    // No step has a Skip action.
}

// One button with three jobs: begin when idle, save the trims in the first step, finish in the
// last. In the steps between, a click does nothing.
void JoystickConfigController::nextButtonClicked()
{
    if (!calibrating()) {
        // _axisCount is set to 0 when a joystick leaves, so this test also keeps the code below
        // from using a null _joystick.
        if (_axisCount < kMinAxes) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Detected %1 joystick axes. To operate PX4, you need at least %2 axes.").arg(_axisCount).arg(kMinAxes),
                QString());
            return;
        }
        _joystick->setCalibrationActive(true);
        // Must come before the first step: _inputStickDetect ignores axes that have a function, so
        // with the loaded mapping still in place the mapped sticks would never be detected.
        _clearCalibration();
        _enterStep(0);
        emit calibratingChanged();
        return;
    }
    const Step &step = kSteps[_currentStep];
    if (step.nextSavesTrims) {
        _saveAllTrims();
    } else if (step.nextFinishes) {
        _finishCalibration();
    }
}

void JoystickConfigController::_enterStep(int step)
{
    _currentStep = step;
    _statusText = QString::fromUtf8(kSteps[step].text);
    emit statusTextChanged();
    // Forgets the axis and the settle wait of the previous step, so that each step has to see its
    // own movement.
    _detectAxis = -1;
    _settleStarted = false;
    qCDebug(JoystickConfigControllerLog) << "_calSaveCurrentValues";
    // The snapshot is what _inputStickDetect measures movement and direction against. It is taken
    // here, when a stick from the previous step may still be held over.
    _savedValues = _rawValues;
    _stickPositions = _pictures[kSteps[step].picture];
    emit stickPositionsChanged();
    emit nextEnabledChanged();
    emit skipEnabledChanged();
}

void JoystickConfigController::_nextStep()
{
    // No bounds check is needed: the last row takes no stick input and its Next finishes instead
    // of moving on.
    _enterStep(_currentStep + 1);
}

void JoystickConfigController::_axisValueChanged(int axis, int value)
{
    if (axis < 0 || axis >= _axisCount) {
        return;
    }
    // Kept up to date outside a run as well, so the first snapshot and the trims start from real
    // positions.
    _rawValues[size_t(axis)] = value;
    emit axisValueChanged(axis, value);
    if (!calibrating()) {
        return;
    }
    const Step &step = kSteps[_currentStep];
    switch (step.input) {
    case Input::Deadband: _inputDeadband(axis, value); break;
    case Input::StickDetect: _inputStickDetect(step.function, axis, value); break;
    case Input::StickMin: _inputStickMin(step.function, axis, value); break;
    case Input::CenterWait: _inputCenterWait(step.function, axis, value); break;
    case Input::None: break;
    }
}

void JoystickConfigController::_axisDeadbandChanged(int axis, int value)
{
    if (axis < 0 || axis >= _axisCount) {
        return;
    }
    // The deadband is a size, so the sign is dropped and it is capped: -40000 becomes 32767.
    value = std::min(std::abs(value), 32767);
    _axes[size_t(axis)].deadband = value;
    emit axisDeadbandChanged(axis, value);
    qCDebug(JoystickConfigControllerLog) << "Axis:" << axis << "Deadband:" << value;
}

bool JoystickConfigController::_validAxis(int axis, const char *handler) const
{
    Q_UNUSED(handler)
    if (axis < 0 || axis >= _axisCount) {
        qCWarning(JoystickConfigControllerLog) << "Invalid axis axis:_axisCount" << axis << _axisCount;
        return false;
    }
    return true;
}

// _detectValue is the reference for the settle test and may move later. _settleStarted needs no
// reset, as _enterStep cleared it and it is only set once an axis has been picked.
void JoystickConfigController::_startDetection(int axis, int value)
{
    _detectAxis = axis;
    _detectInitialValue = value;
    _detectValue = value;
}

// While the sticks rest, the noise around zero widens the deadband, with a tenth added as margin.
// It only grows: a reading of -1000 gives 1100, and a later 900 would give 990 and is ignored.
void JoystickConfigController::_inputDeadband(int axis, int value)
{
    const float x = float(std::abs(value)) * 1.1f;
    if (x > float(_axes[size_t(axis)].deadband) && _joystick && _joystick->deadbandEnabled()) {
        _axisDeadbandChanged(axis, int(x));
    }
}

// Finds which axis belongs to the function. The first free axis that moves far enough becomes the
// candidate; once it is held still, the mapping, its direction and one end of its travel are
// recorded.
void JoystickConfigController::_inputStickDetect(int function, int axis, int value)
{
    qCDebug(JoystickConfigControllerLog) << "_inputStickDetect function:axis:value" << function << axis << value;
    if (!_validAxis(axis, "_inputStickDetect") || _axes[size_t(axis)].function != kNoFunction) {
        return;
    }
    if (_detectAxis == -1) {
        // Measured from the snapshot and not from zero, so an axis that rests at one end is not
        // taken for a moved one. From 200 to 17000 is 16800, enough to pass 16384.
        if (std::abs(_savedValues[size_t(axis)] - value) <= kMoveThreshold) {
            return;
        }
        qCDebug(JoystickConfigControllerLog) << "_inputStickDetect starting settle wait, function:axis:value"
                                             << function << axis << value;
        _startDetection(axis, value);
        return;
    }
    // Once there is a candidate, other axes are ignored for the rest of the step.
    if (axis != _detectAxis || !_stickSettleComplete(axis, value)) {
        return;
    }
    AxisRecord &record = _axes[size_t(axis)];
    _functionAxes[size_t(function)] = axis;
    record.function = function;
    // These steps ask for up or right, where an axis that is not reversed rises. Going from 0 down
    // to -32000 marks the axis reversed and stores -32000 as its minimum; _inputStickMin then
    // fills in the maximum.
    record.reversed = value < _savedValues[size_t(axis)];
    if (record.reversed) {
        record.min = value;
    } else {
        record.max = value;
    }
    qCDebug(JoystickConfigControllerLog) << "_inputStickDetect saving values, function:axis:value:reversed:_axisValueSave"
                                         << function << axis << value << record.reversed << _savedValues[size_t(axis)];
    _signalMapping();
    _nextStep();
}

// Records the other end of travel for the axis already mapped to the function. The check below
// lets only that axis through, so the settle test needs no axis comparison.
void JoystickConfigController::_inputStickMin(int function, int axis, int value)
{
    qCDebug(JoystickConfigControllerLog) << "_inputStickMin function:axis:value" << function << axis << value;
    if (!_validAxis(axis, "_inputStickMin") || _functionAxes[size_t(function)] != axis) {
        return;
    }
    AxisRecord &record = _axes[size_t(axis)];
    if (_detectAxis == -1) {
        // Compared with zero and not with the snapshot, because the stick enters this step still
        // held at its first end. It has to cross the middle: a reversed axis must rise above
        // 16384, another must fall below -16384.
        if ((!record.reversed && value < -kMoveThreshold) || (record.reversed && value > kMoveThreshold)) {
            _startDetection(axis, value);
            qCDebug(JoystickConfigControllerLog) << "_inputStickMin detected movement _stickDetectAxis:_stickDetectInitialValue"
                                                 << _detectAxis << _detectInitialValue;
        }
        return;
    }
    if (!_stickSettleComplete(axis, value)) {
        return;
    }
    if (record.reversed) {
        record.max = value;
    } else {
        record.min = value;
    }
    qCDebug(JoystickConfigControllerLog) << "_inputStickMin saving values, function:axis:value:reversed" << function
                                         << axis << value << record.reversed;
    _nextStep();
}

// Stores nothing, as the centres were saved in the first step; it only holds the sequence until
// the pitch stick has come back to rest.
void JoystickConfigController::_inputCenterWait(int function, int axis, int value)
{
    qCDebug(JoystickConfigControllerLog) << "_inputCenterWait function:axis:value" << function << axis << value;
    if (!_validAxis(axis, "_inputCenterWait") || _functionAxes[size_t(function)] != axis) {
        return;
    }
    if (_detectAxis == -1) {
        int threshold = kCenterThreshold;
        if (_joystick && _joystick->deadbandEnabled()) {
            // A stick may rest anywhere within its deadband, so a wide one raises the limit: with
            // 2200 measured, a reading of 1500 is accepted, which the plain 500 would refuse.
            threshold = std::max(kCenterThreshold, _axes[size_t(axis)].deadband);
        }
        if (std::abs(value) < threshold) {
            _startDetection(axis, value);
            qCDebug(JoystickConfigControllerLog) << "_inputStickMin detected possible center _stickDetectAxis:_stickDetectInitialValue"
                                                 << _detectAxis << _detectInitialValue;
        }
        return;
    }
    if (_stickSettleComplete(axis, value)) {
        _nextStep();
    }
}

// Reports whether the stick has been held still long enough. It is evaluated only when a value
// arrives, so at least two more readings must follow the one that picked the axis: one starts the
// timer and a later one finds it run out.
bool JoystickConfigController::_stickSettleComplete(int axis, int value)
{
    if (!_validAxis(axis, "_stickSettleComplete")) {
        return false;
    }
    // The reference moves only on a jump, so slow drift adds up against it. With a reference of
    // 30000, a reading of 30200 counts as still, while 31000 becomes the new reference and the
    // wait begins again.
    if (std::abs(value - _detectValue) > kSettleJitter) {
        qCDebug(JoystickConfigControllerLog) << "_stickSettleComplete still moving, axis:_stickDetectValue:value" << axis
                                             << _detectValue << value;
        _detectValue = value;
        _settleStarted = false;
        return false;
    }
    if (!_settleStarted) {
        qCDebug(JoystickConfigControllerLog) << "_stickSettleComplete starting settle timer, axis:_stickDetectValue:value"
                                             << axis << _detectValue << value;
        _settleStarted = true;
        _settleTimer.start();
        return false;
    }
    if (_settleTimer.elapsed() > ZvtTimerScale::ms(kSettleMs)) {
        qCDebug(JoystickConfigControllerLog) << "_stickSettleComplete detection complete, axis:_stickDetectValue:value"
                                             << axis << _detectValue << value;
        return true;
    }
    return false;
}

// Takes the current position of each axis as its centre, which holds only while the sticks are
// released, as the first step asks.
void JoystickConfigController::_saveAllTrims()
{
    for (int axis = 0; axis < _axisCount; ++axis) {
        qCDebug(JoystickConfigControllerLog) << "_saveAllTrims trim" << _rawValues[size_t(axis)];
        _axes[size_t(axis)].center = _rawValues[size_t(axis)];
    }
    _nextStep();
}

// Puts the records in order, writes them to the joystick and then enables the joystick on the
// active vehicle. Without a vehicle the calibration is still written.
void JoystickConfigController::_finishCalibration()
{
    for (int axis = 0; axis < _axisCount; ++axis) {
        AxisRecord &record = _axes[size_t(axis)];
        if (record.min < -32768 || record.max > 32767) {
            qCDebug(JoystickConfigControllerLog) << "_validateCalibration resetting axis" << axis;
            record.min = -32768;
            record.max = 32767;
            record.center = -1;
        }
        if (record.function == kNoFunction) {
            // An axis without a function gets the middle of its range, since its resting position
            // says little. For -32768 to 32767 that is -32768 + 32767 = -1, the same centre the
            // reset above uses.
            record.center = record.min + (record.max - record.min) / 2;
        } else {
            // The centre was read before the ends were measured, so it can lie outside them; with
            // a minimum of 100, a centre of 0 becomes 100.
            record.center = std::clamp(record.center, record.min, record.max);
        }
    }
    for (int axis = 0; axis < _axisCount; ++axis) {
        const AxisRecord &record = _axes[size_t(axis)];
        AxisCalibration calibration;
        calibration.min = record.min;
        calibration.max = record.max;
        calibration.center = record.center;
        calibration.deadband = record.deadband;
        calibration.reversed = record.reversed;
        _joystick->setAxisCalibration(axis, calibration);
    }
    for (int function = 0; function < 6; ++function) {
        // Functions that no step asks for are still at -1 after _clearCalibration. Skipping them
        // leaves the joystick's own mapping for them untouched.
        if (_functionAxes[size_t(function)] != -1) {
            _joystick->setAxisForFunction(function, _functionAxes[size_t(function)]);
        }
    }
    // Only after the writes above: it loads the records back from the joystick and would otherwise
    // replace the new measurements with the old values.
    _endCalibration();
    if (Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle()) {
        vehicle->setJoystickEnabled(true);
        vehicle->saveJoystickSettings();
    }
}

// The common way out for cancel, finish and a joystick change. It saves nothing itself, so
// whatever is to be kept must already be in the joystick.
void JoystickConfigController::_endCalibration()
{
    _currentStep = -1;
    if (_joystick) {
        _joystick->setCalibrationActive(false);
    }
    _loadFromJoystick();
    _statusText.clear();
    emit statusTextChanged();
    emit calibratingChanged();
    _stickPositions = _pictures[Centered];
    emit stickPositionsChanged();
}

void JoystickConfigController::setTransmitterMode(int mode)
{
    // Refused during a run, because the pictures and the steps the user is following would change
    // under them.
    if (mode < 1 || mode > 4 || calibrating()) {
        return;
    }
    _transmitterMode = mode;
    _setStickPictures();
    if (_joystick) {
        // Must precede the reload below, which reads the mode back from Joystick and would bring
        // back the old one.
        _joystick->setTransmitterMode(mode);
    }
    _loadFromJoystick();
}

// Applies at once, without a calibration run; an axis out of range or a missing joystick is
// ignored.
void JoystickConfigController::setDeadbandValue(int axis, int value)
{
    if (!_joystick || axis < 0 || axis >= _axisCount) {
        return;
    }
    _axisDeadbandChanged(axis, value);
    // Starts from the joystick's stored calibration and not from _axes, so half-measured ends of a
    // running calibration are not written along with the deadband.
    AxisCalibration calibration = _joystick->calibrationForAxis(axis);
    calibration.deadband = value;
    _joystick->setAxisCalibration(axis, calibration);
}
