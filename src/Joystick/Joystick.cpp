// Joystick: the poll loop, the axis step and the binding to a vehicle.
#include "Joystick.h"

#include "GimbalController.h"
#include "MavlinkActionManager.h"
#include "MavlinkActionsSettings.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(JoystickLog, "zvt.joystick.joystick")
ZVT_LOGGING_CATEGORY(JoystickValuesLog, "zvt.joystick.joystickvalues")

std::atomic<float> Joystick::_throttleAccumulator{0.0f};

// Negative counts become 0 before they size the vectors. Each hat adds four buttons, so 10 buttons
// and 2 hats give 18. Members are initialised in declaration order, so the counts must stay
// declared before the vectors.
Joystick::Joystick(const QString &name, int axisCount, int buttonCount, int hatCount, QObject *parent)
    : QThread(parent)
    , _name(name)
    , _axisCount(std::max(0, axisCount))
    , _buttonCount(std::max(0, buttonCount))
    , _hatCount(std::max(0, hatCount))
    , _totalButtonCount(_buttonCount + 4 * _hatCount)
    , _rawValues(size_t(_axisCount), 0)
    , _calibration(size_t(_axisCount))
    , _buttons(size_t(_totalButtonCount), ButtonState::Up)
    , _assignments(size_t(_totalButtonCount))
{
    ZvtThreadStartHook::watch(this);
    (void)connect(this, &QThread::finished, this, &Joystick::_pollLoopFinished, Qt::QueuedConnection);
    // -1 means no axis is assigned; it fails _validAxis(), and _processAxes() then reads the
    // function as 0.
    _functionAxes.fill(-1);
    _assignableActions = new QmlObjectListModel(this);
    Fact *actionsFile = nullptr;
    if (MavlinkActionsSettings *settings = SettingsManager::instance()->mavlinkActionsSettings()) {
        actionsFile = settings->joystickActionsFile();
    }
    _mavlinkActionManager = new MavlinkActionManager(actionsFile, this);

    Vehicle *active = MultiVehicleManager::instance()->activeVehicle();
    _rebuildActionList(active);
    _selectTxModeKey(active);
    _loadSettings();

    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this,
                  &Joystick::_activeVehicleChanged);
    (void)connect(MultiVehicleManager::instance()->vehicles(), &QmlObjectListModel::countChanged, this,
                  &Joystick::_vehicleCountChanged);
    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleRemoved, this, [this](Vehicle *vehicle) {
        // The poll thread must not reach a vehicle that is about to be deleted.
        QMutexLocker locker(&_lock);
        // _processAxes() holds the same lock for a whole sample, so this waits for a send in
        // progress before it drops the vehicle.
        if (_vehicle == vehicle) {
            _vehicle = nullptr;
        }
    });
    _registry().insert(this);
}

// The thread has to end before deletion begins: the loop calls device operations of the derived
// class, and that part of the object is already destroyed when this body runs.
Joystick::~Joystick()
{
    _registry().remove(this);
    if (isRunning()) {
        // Deleting a running thread aborts the process.
        qCWarning(JoystickLog) << "thread still running!";
        shutDownThread();
    }
}

QSet<Joystick *> &Joystick::_registry()
{
    static QSet<Joystick *> s_joysticks;
    return s_joysticks;
}

bool Joystick::_validButton(int button) const
{
    // Hat directions count as buttons here, numbered after the real ones.
    return button >= 0 && button < _totalButtonCount;
}

bool Joystick::_validAxis(int axis) const
{
    return axis >= 0 && axis < _axisCount;
}

// ---- Options

void Joystick::setCalibrated(bool calibrated)
{
    // An unchanged value returns before any signal, so a binding that writes the value back ends
    // here. Unlike the option setters below, this one does not save the settings.
    if (calibrated == _calibrated) {
        return;
    }
    {
        // The lock covers only the write. The signal goes out after its release, so receivers do
        // not hold up the poll thread.
        QMutexLocker locker(&_lock);
        _calibrated = calibrated;
    }
    emit calibratedChanged(calibrated);
}

void Joystick::setAccumulator(bool accumulator)
{
    if (accumulator == _accumulator) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _accumulator = accumulator;
    }
    _saveSettings();
    emit accumulatorChanged(accumulator);
}

void Joystick::setCircleCorrection(bool circleCorrection)
{
    if (circleCorrection == _circleCorrection) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _circleCorrection = circleCorrection;
    }
    _saveSettings();
    emit circleCorrectionChanged(circleCorrection);
}

void Joystick::setNegativeThrust(bool negativeThrust)
{
    if (negativeThrust == _negativeThrust) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _negativeThrust = negativeThrust;
    }
    _saveSettings();
    emit negativeThrustChanged(negativeThrust);
}

void Joystick::setExponential(float exponential)
{
    // The value is stored without a range check; _processAxes() bends the sticks only for values
    // below -0.01.
    if (exponential == _exponential) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _exponential = exponential;
    }
    _saveSettings();
    emit exponentialChanged(exponential);
}

void Joystick::setAxisFrequency(float hz)
{
    // NaN is caught first because clamp would pass it through. The lower limit also keeps the
    // period division in _processAxes() away from zero: 0 Hz becomes 0.25 Hz, a period of 4000 ms.
    hz = std::isnan(hz) ? kMinAxisFrequencyHz : std::clamp(hz, kMinAxisFrequencyHz, kMaxAxisFrequencyHz);
    // Compared after the clamp, so asking for 500 Hz while at 200 Hz changes nothing and saves
    // nothing.
    if (hz == _axisFrequencyHz) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _axisFrequencyHz = hz;
    }
    _saveSettings();
    emit axisFrequencyHzChanged();
}

void Joystick::setButtonFrequency(float hz)
{
    hz = std::isnan(hz) ? kMinButtonFrequencyHz : std::clamp(hz, kMinButtonFrequencyHz, kMaxButtonFrequencyHz);
    if (hz == _buttonFrequencyHz) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _buttonFrequencyHz = hz;
    }
    _saveSettings();
    emit buttonFrequencyHzChanged();
}

void Joystick::setThrottleMode(int mode)
{
    if (mode != CenterStick && mode != FullDown) {
        qCWarning(JoystickLog) << "Invalid throttle mode" << mode;
        return;
    }
    if (mode == _throttleMode) {
        return;
    }
    bool accumulatorOff = false;
    {
        QMutexLocker locker(&_lock);
        _throttleMode = mode;
        // Mode and accumulator change under one lock, so no sample combines the new FullDown mode
        // with an accumulator that was on before. The flag carries the news past the unlock, where
        // the signal is sent.
        if (mode == FullDown && _accumulator) {
            _accumulator = false;
            accumulatorOff = true;
        }
    }
    if (accumulatorOff) {
        _saveSettings();
        emit accumulatorChanged(false);
    }
    _saveSettings();
    emit throttleModeChanged(mode);
}

void Joystick::setDeadbandEnabled(bool enabled)
{
    if (enabled == _deadband) {
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _deadband = enabled;
    }
    _saveSettings();
}

// ---- Calibration

AxisCalibration Joystick::calibrationForAxis(int axis) const
{
    if (!_validAxis(axis)) {
        qCWarning(JoystickLog) << "Invalid axis index" << axis;
        // The caller gets the default calibration, centre 0 and ±32767, and cannot tell it from a
        // stored one.
        return AxisCalibration();
    }
    QMutexLocker locker(&_lock);
    return _calibration[size_t(axis)];
}

void Joystick::setAxisCalibration(int axis, const AxisCalibration &calibration)
{
    if (!_validAxis(axis)) {
        qCWarning(JoystickLog) << "Invalid axis index" << axis;
        return;
    }
    {
        QMutexLocker locker(&_lock);
        _calibration[size_t(axis)] = calibration;
        // Calibrating a single axis marks the whole joystick as calibrated, which lets
        // _processAxes() send control.
        _calibrated = true;
    }
    _saveSettings();
    emit calibratedChanged(true);
}

int Joystick::axisForFunction(int function) const
{
    if (function < 0 || function >= AxisFunctionCount) {
        qCWarning(JoystickLog) << "Invalid function" << function;
        // The same -1 is returned for a valid function that has no axis yet.
        return -1;
    }
    QMutexLocker locker(&_lock);
    return _functionAxes[size_t(function)];
}

void Joystick::setAxisForFunction(int function, int axis)
{
    // This also refuses -1, so an assignment can be replaced here but not cleared.
    if (!_validAxis(axis)) {
        qCWarning(JoystickLog) << "Invalid axis index" << axis;
        return;
    }
    if (function < 0 || function >= AxisFunctionCount) {
        qCWarning(JoystickLog) << "Invalid function" << function;
        return;
    }
    {
        QMutexLocker locker(&_lock);
        // Other functions are left as they are, so two functions may share one axis.
        _functionAxes[size_t(function)] = axis;
        _calibrated = true;
    }
    _saveSettings();
    emit calibratedChanged(true);
}

void Joystick::setCalibrationActive(bool active)
{
    {
        // Under the lock: once this returns, no sample that started before it is still being sent.
        QMutexLocker locker(&_lock);
        _calibrationActive = active;
    }
    if (active && !_pollLoopLive()) {
        // Set before the call because startPolling() clears it when the vehicle takes the
        // joystick. The loop then serves the vehicle and outlives the calibration.
        _pollingStartedForCalibration = true;
        startPolling(MultiVehicleManager::instance()->activeVehicle());
    } else if (_pollingStartedForCalibration) {
        stopPolling();
    }
}

// ---- Binding

bool Joystick::_vehicleTakesJoystick() const
{
    return _vehicle && _vehicle->joystickEnabled();
}

void Joystick::startPolling(Vehicle *vehicle)
{
    // Without a vehicle the present binding stays, and only the loop is started.
    if (vehicle) {
        if (_vehicle) {
            // The old vehicle is unhooked first; otherwise it would go on receiving this
            // joystick's signals, and binding the same vehicle again would double its connections.
            _disconnectVehicle(_vehicle);
        }
        {
            QMutexLocker locker(&_lock);
            _vehicle = vehicle;
            _vehicleFlightModes = vehicle->flightModes();
        }
        // A device with axes must be calibrated before it may steer. One without axes has nothing
        // to calibrate and passes.
        if (_axisCount > 0 && !_calibrated) {
            vehicle->setJoystickEnabled(false);
        }
        emit calibratedChanged(_calibrated);
        _rebuildActionList(vehicle);
        if (vehicle->joystickEnabled()) {
            _pollingStartedForCalibration = false;
            _connectVehicle(vehicle);
        }
    }
    // The loop runs even when the vehicle does not take the joystick: raw axis and button signals
    // are still sent, and calibration needs them.
    _startPollLoop();
}

bool Joystick::_pollLoopLive() const
{
    // A thread that is running but told to end counts as not live, so a new start goes on to wait
    // for it.
    return isRunning() && !_exitThread.load();
}

void Joystick::_startPollLoop()
{
    if (_pollLoopLive()) {
        return;
    }
    // A loop told to end may still be winding down: it ends within one cycle and the device close, and only then
    // can the thread start again. A close that hangs leaves the device out instead of holding the station.
    if (isRunning() && !wait(QDeadlineTimer(ZvtTimerScale::ms(kRestartWaitMs)))) {
        qCWarning(JoystickLog) << "Joystick" << _name << "did not close; polling starts when the close ends";
        ZvtAppServices::instance()->showAppMessage(
            tr("The joystick %1 does not answer; the station goes on without it.").arg(_name));
        // The finished signal is queued to this object's thread, so even if the old loop ends at
        // this moment, _pollLoopFinished() runs later and finds the flag set.
        _restartWhenClosed = true;
        return;
    }
    // Past this point the old thread has ended. Clearing the exit flag sooner would let the old
    // loop carry on, and clearing it after start() could end the new one at once.
    _restartWhenClosed = false;
    (void)_exitThread.exchange(false);
    start(QThread::InheritPriority);
}

void Joystick::_pollLoopFinished()
{
    // A start asked for while the old loop hung in its close, and not taken back since.
    if (_restartWhenClosed && !isRunning()) {
        _startPollLoop();
    }
}

void Joystick::stopPolling()
{
    // Takes back a pending restart, which _pollLoopFinished() would otherwise carry out after this
    // stop.
    _restartWhenClosed = false;
    if (!isRunning()) {
        QMutexLocker locker(&_lock);
        _vehicle = nullptr;
        return;
    }
    // Disconnecting needs the vehicle, so it comes before the pointer is cleared. The method then
    // only raises the exit flag and returns without waiting for the device to close.
    if (_vehicleTakesJoystick()) {
        _disconnectVehicle(_vehicle);
        QMutexLocker locker(&_lock);
        _vehicle = nullptr;
    }
    (void)_exitThread.exchange(true);
}

void Joystick::shutDownThread()
{
    // Cleared first because the queued finished signal may arrive after the wait and would start
    // the loop again. The wait has no time limit, unlike the one in _startPollLoop().
    _restartWhenClosed = false;
    (void)_exitThread.exchange(true);
    (void)wait();
}

void Joystick::_connectVehicle(Vehicle *vehicle)
{
    (void)connect(this, &Joystick::setArmed, vehicle, [vehicle](bool arm) { vehicle->setArmed(arm, true); });
    (void)connect(this, &Joystick::setVtolInFwdFlight, vehicle, &Vehicle::setVtolInFwdFlight);
    (void)connect(this, &Joystick::setFlightMode, vehicle, &Vehicle::setFlightMode);
    (void)connect(this, &Joystick::emergencyStop, vehicle, &Vehicle::emergencyStop);
    (void)connect(this, &Joystick::gripperAction, vehicle, &Vehicle::sendGripperAction);
    (void)connect(this, &Joystick::landingGearDeploy, vehicle, &Vehicle::landingGearDeploy);
    (void)connect(this, &Joystick::landingGearRetract, vehicle, &Vehicle::landingGearRetract);
    (void)connect(this, &Joystick::motorInterlock, vehicle, &Vehicle::motorInterlock);
    (void)connect(vehicle, &Vehicle::flightModesChanged, this, &Joystick::_flightModesChanged);
    // The cast gives null when the vehicle has no gimbal controller, and the gimbal signals then
    // stay unconnected.
    if (auto *gimbal = qobject_cast<GimbalController *>(vehicle->gimbalController())) {
        (void)connect(this, &Joystick::gimbalYawLock, gimbal, &GimbalController::gimbalYawLock);
        (void)connect(this, &Joystick::centerGimbal, gimbal, &GimbalController::centerGimbal);
        (void)connect(this, &Joystick::gimbalPitchStart, gimbal, &GimbalController::gimbalPitchStart);
        (void)connect(this, &Joystick::gimbalYawStart, gimbal, &GimbalController::gimbalYawStart);
        (void)connect(this, &Joystick::gimbalPitchStop, gimbal, &GimbalController::gimbalPitchStop);
        (void)connect(this, &Joystick::gimbalYawStop, gimbal, &GimbalController::gimbalYawStop);
    }
}

void Joystick::_disconnectVehicle(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // Every connection from this joystick to the vehicle (the lambda has the vehicle as context) and back.
    (void)disconnect(this, nullptr, vehicle, nullptr);
    (void)disconnect(vehicle, &Vehicle::flightModesChanged, this, &Joystick::_flightModesChanged);
    // The gimbal controller is a receiver of its own, so disconnecting the vehicle does not cover
    // it.
    if (QObject *gimbal = vehicle->gimbalController()) {
        (void)disconnect(this, nullptr, gimbal, nullptr);
    }
}

void Joystick::_vehicleCountChanged(int count)
{
    if (count == 0) {
        qCDebug(JoystickLog) << "Stopping joystick thread due to last active vehicle deletion";
        stopPolling();
    }
}

void Joystick::_flightModesChanged()
{
    {
        QMutexLocker locker(&_lock);
        // The vehicle pointer can be null by now; the mode list is then emptied.
        _vehicleFlightModes = _vehicle ? _vehicle->flightModes() : QStringList();
    }
    _rebuildActionList(_vehicle);
}

// ---- Poll loop

void Joystick::run()
{
    (void)_openDevice();
    // An elapsed timer has no defined reading until it is started, and _processAxes() reads this
    // one in its first cycle.
    _axisTimer.start();
    {
        QMutexLocker locker(&_lock);
        // Buttons without an assignment hold a null pointer. The others begin their repeat
        // interval at loop start.
        for (const auto &assignment : _assignments) {
            if (assignment) {
                assignment->repeatTimer.start();
            }
        }
    }
    while (!_exitThread.load()) {
        (void)_updateDevice();
        // Buttons go first, so the button mask sent with the axes holds this cycle's readings.
        _processButtons();
        if (_axisCount != 0) {
            _processAxes();
        }
        // Keeps the loop from spinning. Buttons are read each cycle, while the axes follow their
        // own timer.
        QThread::msleep(2);
    }
    // Runs on the poll thread, like the opening. The thread does not finish until the close
    // returns, which is why a restart may have to wait.
    _closeDevice();
}

void Joystick::_processButtons()
{
    // The states before this cycle's readings, for _processPresses() to compare with the new ones.
    // Buttons from index 256 on are still read and signalled but not remembered here.
    std::array<ButtonState, 256> before{};
    const int remembered = std::min(_totalButtonCount, 256);
    for (int i = 0; i < remembered; ++i) {
        before[size_t(i)] = _buttons[size_t(i)];
    }
    // Only changes are signalled. A button that is Down or Held and still pressed keeps its state,
    // and a release from either goes back to Up.
    const auto update = [this](int index, bool pressed) {
        ButtonState &state = _buttons[size_t(index)];
        if (pressed && state == ButtonState::Up) {
            state = ButtonState::Down;
            emit rawButtonPressedChanged(index, 1);
        } else if (!pressed && state != ButtonState::Up) {
            state = ButtonState::Up;
            emit rawButtonPressedChanged(index, 0);
        }
    };
    for (int i = 0; i < _buttonCount; ++i) {
        update(i, _readButton(i));
    }
    for (int hat = 0; hat < _hatCount; ++hat) {
        for (int direction = 0; direction < 4; ++direction) {
            // Four slots per hat follow the buttons: with 10 buttons, direction 2 of hat 1 is
            // index 10 + 4 + 2 = 16.
            update(_buttonCount + 4 * hat + direction, _readHat(hat, direction));
        }
    }
    _processPresses(before);
}

float Joystick::travelAxis(int value, const AxisCalibration &calibration)
{
    // Centre and dead band play no part here. With min -1000 and max 3000, a raw 0 gives 2 * 1000
    // / 4000 - 1 = -0.5, or 0.5 when reversed.
    const float length = float(calibration.max) - float(calibration.min);
    if (length <= 0.0f) {
        // No travel: the bottom.
        return -1.0f;
    }
    float x = 2.0f * (float(value) - float(calibration.min)) / length - 1.0f;
    if (calibration.reversed) {
        x = -x;
    }
    return std::clamp(x, -1.0f, 1.0f);
}

float Joystick::normalizeAxis(int value, const AxisCalibration &calibration, bool withDeadband)
{
    float n;
    float length;
    float sign;
    // Each side is scaled by its own length, so a stick whose centre is off the middle still
    // reaches both -1 and 1. The centre itself falls to the lower side with n = 0 and gives 0.
    if (value > calibration.center) {
        n = float(value - calibration.center);
        length = float(calibration.max - calibration.center);
        sign = 1.0f;
    } else {
        n = float(calibration.center - value);
        length = float(calibration.center - calibration.min);
        sign = -1.0f;
    }
    float x = 0.0f;
    if (withDeadband) {
        // A side no longer than its dead band has no travel: 0, never a division by zero.
        if (n > float(calibration.deadband) && length > float(calibration.deadband)) {
            // Taking the dead band off both terms makes the output grow from 0 at its edge instead
            // of jumping. With centre 100, max 1100 and dead band 200, a raw 700 gives (600 - 200)
            // / (1000 - 200) = 0.5.
            x = (n - float(calibration.deadband)) / (length - float(calibration.deadband));
        }
    } else if (length > 0.0f) {
        x = n / length;
    }
    x *= sign;
    if (calibration.reversed) {
        x = -x;
    }
    // Raw values beyond the calibrated ends would pass ±1.
    return std::clamp(x, -1.0f, 1.0f);
}

void Joystick::_processAxes()
{
    // Held until the sample is sent. setCalibrationActive() and the vehicle removal rely on this,
    // and directly connected receivers run inside it.
    QMutexLocker locker(&_lock);
    // 25 Hz gives 40 ms. The elapsed whole milliseconds must exceed the period, so the next sample
    // comes after 41 ms at the earliest.
    const qint64 period = qint64(1000.0f / _axisFrequencyHz);
    if (_axisTimer.elapsed() <= period) {
        return;
    }
    _axisTimer.start();
    for (int i = 0; i < _axisCount; ++i) {
        const int value = _readAxis(i);
        _rawValues[size_t(i)] = value;
        emit rawAxisValueChanged(i, value);
    }
    // Raw values have been reported by now, so calibration sees them while nothing goes to the
    // vehicle. The lines below use the vehicle pointer unchecked because of this test.
    if (!_vehicleTakesJoystick() || _calibrationActive || !_calibrated) {
        return;
    }
    const auto axisValue = [this](int function, bool withDeadband) {
        const int axis = _functionAxes[size_t(function)];
        if (!_validAxis(axis)) {
            return 0.0f;
        }
        return normalizeAxis(_rawValues[size_t(axis)], _calibration[size_t(axis)], withDeadband);
    };
    float roll = axisValue(Roll, _deadband);
    float pitch = axisValue(Pitch, _deadband);
    float yaw = axisValue(Yaw, _deadband);
    // Full down is zero throttle: the throttle's whole travel counts, wherever the stick rests.
    float throttle = 0.0f;
    if (_throttleMode != FullDown) {
        throttle = axisValue(Throttle, _deadband);
    } else if (const int axis = _functionAxes[Throttle]; _validAxis(axis)) {
        throttle = travelAxis(_rawValues[size_t(axis)], _calibration[size_t(axis)]);
    }
    // Gimbal pitch needs at least five axes and gimbal yaw at least six; otherwise they stay 0.
    const float gimbalPitch = _axisCount > 4 ? axisValue(GimbalPitch, _deadband) : 0.0f;
    const float gimbalYaw = _axisCount > 5 ? axisValue(GimbalYaw, _deadband) : 0.0f;

    if (_accumulator) {
        // The stick sets a rate here, not a position: each sample adds 4 % of its deflection, so
        // full stick takes 25 samples from 0 to 1, about a second at 25 Hz. The sum is static and
        // thus shared by all joysticks.
        const float accumulated = std::clamp(_throttleAccumulator.load() + throttle * 0.04f, -1.0f, 1.0f);
        _throttleAccumulator.store(accumulated);
        throttle = accumulated;
    }
    if (_circleCorrection) {
        for (float *value : {&roll, &pitch, &yaw, &throttle}) {
            // tan(asin(x)) equals x / sqrt(1 - x * x): 0.5 becomes about 0.577, and from about
            // 0.707 the output is 1. The first clamp, at a quarter of pi, keeps x away from 1,
            // where the tangent would run off.
            const float clamped = std::clamp(*value, -0.7853982f, 0.7853982f);
            *value = std::clamp(std::tan(std::asin(clamped)), -1.0f, 1.0f);
        }
    }
    // Softens the middle and keeps the ends: with e = -0.5, a stick at 0.5 gives 0.25 + 0.0625 =
    // 0.3125, while 1 stays 1. Throttle is left out.
    if (_exponential < -0.01f) {
        const float e = _exponential;
        for (float *value : {&roll, &pitch, &yaw}) {
            const float x = *value;
            *value = x * (1.0f + e) - x * x * x * e;
        }
    }
    // Here the centre is zero thrust, and the lower half counts only when the vehicle supports
    // negative thrust and the option is on. Otherwise the full travel maps to 0 to 1, so -1 gives
    // 0 and the centre 0.5.
    if (_throttleMode == CenterStick && _vehicle->supportsThrottleModeCenterZero()) {
        if (!(_vehicle->supportsNegativeThrust() && _negativeThrust)) {
            throttle = std::max(throttle, 0.0f);
        }
    } else {
        throttle = (throttle + 1.0f) * 0.5f;
    }
    qCDebug(JoystickValuesLog) << "name:roll:pitch:yaw:throttle:gimbalPitch:gimbalYaw" << _name << roll << -pitch << yaw
                               << throttle << gimbalPitch << gimbalYaw;
    // One bit for each of the first 16 buttons, hat directions included: buttons 0 and 3 pressed
    // give 1 + 8 = 9.
    int buttons = 0;
    for (int i = 0; i < std::min(_totalButtonCount, 16); ++i) {
        if (_buttons[size_t(i)] != ButtonState::Up) {
            buttons |= 1 << i;
        }
    }
    emit axisValues(roll, pitch, yaw, throttle);
    _vehicle->sendJoystickDataThreadSafe(roll, pitch, yaw, throttle, buttons);
}
