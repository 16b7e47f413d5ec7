// Joystick: what it keeps in the settings store, and the transmitter modes.
#include "Joystick.h"

#include "FirmwarePlugin.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(JoystickSettingsLog, "zvt.joystick.joystick")

int Joystick::_transmitterModeValue = 2;

namespace {

// The position of each function in transmitter modes 1 to 4.
constexpr int kModePositions[4][Joystick::AxisFunctionCount] = {
    {2, 1, 0, 3, 4, 5},
    {2, 3, 0, 1, 4, 5},
    {0, 1, 2, 3, 4, 5},
    {0, 3, 2, 1, 4, 5},
};

// Indexed by function number as it stands in mode 2, the form in which the map is stored. Renaming
// a key loses the mapping already stored under it.
const char *const kFunctionKeys[Joystick::AxisFunctionCount] = {
    "RollAxis", "PitchAxis", "YawAxis", "ThrottleAxis", "GimbalPitchAxis", "GimbalYawAxis",
};

// Guards the table lookup in _remapFunctionAxes(), which uses mode - 1 as the row: 0 or 5 would
// read outside the table.
bool validMode(int mode)
{
    return mode >= 1 && mode <= 4;
}

// An int setting; ok is false when a stored value does not convert.
int readInt(const QSettings &settings, const QString &key, int defaultValue, bool *ok)
{
    // ok is cleared on failure and never set to true, so a caller starts it as true and can pass
    // one flag to many reads. It must not be null here, unlike in readBool(). A missing key gives
    // the default and leaves ok alone.
    bool converted = true;
    const int value = settings.value(key, defaultValue).toInt(&converted);
    if (!converted) {
        qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: not a number:" << key << settings.value(key);
        *ok = false;
        return defaultValue;
    }
    return value;
}

// A bool setting; a stored value that is no truth value gives the default, with a warning, and clears ok.
bool readBool(const QSettings &settings, const QString &key, bool defaultValue, bool *ok = nullptr)
{
    const QVariant value = settings.value(key, defaultValue);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // A store in text form gives strings back, so these are accepted too: TRUE with spaces around
    // it gives true, the number 0 gives false, and the word yes gives the default.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: not a truth value:" << key << value;
    if (ok) {
        *ok = false;
    }
    return defaultValue;
}

} // namespace

QString Joystick::settingsGroup()
{
    return QStringLiteral("Joysticks");
}

int Joystick::transmitterMode()
{
    return _transmitterModeValue;
}

// The caller owns the object and starts in the group shared by all joysticks; the settings of one
// joystick need a further beginGroup(_name).
std::unique_ptr<QSettings> Joystick::_openGroup() const
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(settingsGroup());
    return settings;
}

// Each mode's row is a permutation of 0 to 5, so every entry of the result is written once and
// converting back restores the map. From mode 2 to mode 1, function 1 gives result[1] = map[3] and
// function 3 gives result[3] = map[1], while the rest stay: {2, 3, 0, 1, 4, 5} becomes {2, 1, 0,
// 3, 4, 5}. Both modes must lie in 1 to 4.
Joystick::FunctionMap Joystick::_remapFunctionAxes(const FunctionMap &map, int fromMode, int toMode)
{
    FunctionMap result = map;
    for (int function = 0; function < AxisFunctionCount; ++function) {
        result[size_t(kModePositions[toMode - 1][function])] = map[size_t(kModePositions[fromMode - 1][function])];
    }
    return result;
}

// Picks the key under which the transmitter mode is stored, one for each kind of vehicle. The
// tests run in order and the first match wins. Without a vehicle, or with one of another kind, the
// key stays empty and _saveSettings() stores no mode.
void Joystick::_selectTxModeKey(Vehicle *vehicle)
{
    _txModeKey.clear();
    if (!vehicle) {
        return;
    }
    if (vehicle->fixedWing()) {
        _txModeKey = QStringLiteral("TXMode_FixedWing");
    } else if (vehicle->multiRotor()) {
        _txModeKey = QStringLiteral("TXMode_MultiRotor");
    } else if (vehicle->rover()) {
        _txModeKey = QStringLiteral("TXMode_Rover");
    } else if (vehicle->vtol()) {
        _txModeKey = QStringLiteral("TXMode_VTOL");
    } else if (vehicle->sub()) {
        _txModeKey = QStringLiteral("TXMode_Submarine");
    } else {
        qCWarning(JoystickSettingsLog) << "No valid joystick TXmode settings key for selected vehicle";
    }
}

void Joystick::_changeTransmitterMode(int mode)
{
    // Every joystick's map follows the process-wide mode.
    const int previous = _transmitterModeValue;
    // The maps are converted from the mode they are in now, so the shared value changes only after
    // the loop. The new mode must have passed validMode(). The locks are taken one at a time, and
    // neither caller holds one.
    for (Joystick *joystick : std::as_const(_registry())) {
        QMutexLocker locker(&joystick->_lock);
        joystick->_functionAxes = _remapFunctionAxes(joystick->_functionAxes, previous, mode);
    }
    _transmitterModeValue = mode;
}

// Only this joystick is saved although all maps change. That is enough, because the stored maps
// are in mode 2 form, which a change of mode does not alter.
void Joystick::setTransmitterMode(int mode)
{
    if (!validMode(mode)) {
        qCWarning(JoystickSettingsLog) << "Invalid mode:" << mode;
        return;
    }
    _changeTransmitterMode(mode);
    _saveSettings();
}

// Takes the mode stored for the vehicle's kind, or else the firmware's default, and applies it to
// all joysticks. A null vehicle or an unusable mode leaves the current mode as it was.
void Joystick::_activeVehicleChanged(Vehicle *vehicle)
{
    _selectTxModeKey(vehicle);
    if (!vehicle) {
        return;
    }
    const int defaultMode = vehicle->firmwarePlugin()->defaultJoystickMode();
    bool ok = true;
    const auto settings = _openGroup();
    const int mode = _txModeKey.isEmpty() ? defaultMode : readInt(*settings, _txModeKey, defaultMode, &ok);
    if (!ok || !validMode(mode)) {
        qCWarning(JoystickSettingsLog) << "Invalid mode:" << settings->value(_txModeKey);
        return;
    }
    _changeTransmitterMode(mode);
    _saveSettings();
}

// Reads what is kept for this joystick. An unusable value gives way to a default or is skipped,
// and the cases that spoil the calibration clear good, which is acted on at the end. The mode
// comes first because the function map is converted to it further down.
void Joystick::_loadSettings()
{
    const auto settings = _openGroup();
    Vehicle *active = MultiVehicleManager::instance()->activeVehicle();
    // Without a key or an active vehicle, the mode already in force is kept.
    if (!_txModeKey.isEmpty() && active) {
        bool ok = true;
        const int mode = readInt(*settings, _txModeKey, active->firmwarePlugin()->defaultJoystickMode(), &ok);
        if (ok && validMode(mode)) {
            _transmitterModeValue = mode;
        }
    }

    QMutexLocker locker(&_lock);
    settings->beginGroup(_name);
    bool good = true;
    // Unlike a number that does not convert, a flag read here does not clear good: it takes its
    // default and the calibration stands.
    const auto readFlag = [&settings](const char *key, bool defaultValue) {
        return readBool(*settings, QLatin1String(key), defaultValue);
    };
    const auto readFloat = [&settings, &good](const char *key, float defaultValue) {
        bool converted = true;
        const float value = settings->value(QLatin1String(key), defaultValue).toFloat(&converted);
        if (!converted) {
            qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: not a number:" << key;
            good = false;
            return defaultValue;
        }
        return value;
    };
    _calibrated = readBool(*settings, QStringLiteral("Calibrated4"), false, &good);
    _exponential = readFloat("Exponential", 0.0f);
    _accumulator = readFlag("Accumulator", false);
    _deadband = readFlag("Deadband", false);
    _axisFrequencyHz = readFloat("AxisFrequency", 25.0f);
    _buttonFrequencyHz = readFloat("ButtonFrequency", 5.0f);
    _circleCorrection = readFlag("Circle_Correction", false);
    _negativeThrust = readFlag("NegativeThrust", false);
    // Taken as stored, but a rate the loop cannot divide by falls back to the default.
    if (!(_axisFrequencyHz >= kMinAxisFrequencyHz && _axisFrequencyHz <= kMaxAxisFrequencyHz)) {
        qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: axis frequency out of range" << _axisFrequencyHz;
        _axisFrequencyHz = 25.0f;
    }
    // The negated range test also catches NaN, for which both comparisons are false. A replaced
    // rate does not clear good.
    if (!(_buttonFrequencyHz >= kMinButtonFrequencyHz && _buttonFrequencyHz <= kMaxButtonFrequencyHz)) {
        qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: button frequency out of range"
                                       << _buttonFrequencyHz;
        _buttonFrequencyHz = 5.0f;
    }
    bool throttleOk = true;
    const int throttleMode = readInt(*settings, QStringLiteral("ThrottleMode"), FullDown, &throttleOk);
    // On a bad value _throttleMode keeps what it had. readInt() has already warned about text, so
    // the warning here is just for a number that is neither of the two modes.
    if (!throttleOk || (throttleMode != CenterStick && throttleMode != FullDown)) {
        if (throttleOk) {
            qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: invalid ThrottleMode" << throttleMode;
        }
        good = false;
    } else {
        _throttleMode = throttleMode;
    }
    qCDebug(JoystickSettingsLog) << "Joystick::_loadSettings calibrated:txmode:throttlemode:exponential:deadband:badsettings"
                                 << _calibrated << _transmitterModeValue << _throttleMode << _exponential << _deadband
                                 << !good;

    for (int axis = 0; axis < _axisCount; ++axis) {
        AxisCalibration &calibration = _calibration[size_t(axis)];
        // With nothing stored, an axis spans the full signed 16-bit range, -32768 to 32767, with
        // its centre at 0 and no dead band.
        calibration.center = readInt(*settings, QStringLiteral("Axis%1Trim").arg(axis), 0, &good);
        calibration.min = readInt(*settings, QStringLiteral("Axis%1Min").arg(axis), -32768, &good);
        calibration.max = readInt(*settings, QStringLiteral("Axis%1Max").arg(axis), 32767, &good);
        calibration.deadband = readInt(*settings, QStringLiteral("Axis%1Deadbnd").arg(axis), 0, &good);
        calibration.reversed = readBool(*settings, QStringLiteral("Axis%1Rev").arg(axis), false);
        qCDebug(JoystickSettingsLog) << "Joystick::_loadSettings axis:min:max:trim:reversed:deadband:badsettings" << axis
                                     << calibration.min << calibration.max << calibration.center << calibration.reversed
                                     << calibration.deadband << !good;
    }

    int assigned = 0;
    for (int function = 0; function < AxisFunctionCount; ++function) {
        bool ok = true;
        // -1 means that the function has no axis. An axis the device lacks, such as 6 on a device
        // with axes 0 to 5, is refused, and the function keeps its earlier entry.
        const int axis = readInt(*settings, QLatin1String(kFunctionKeys[function]), -1, &ok);
        if (!ok || axis >= _axisCount) {
            qCWarning(JoystickSettingsLog) << "Joystick::_loadSettings: invalid axis for" << kFunctionKeys[function]
                                           << settings->value(QLatin1String(kFunctionKeys[function]));
            good = false;
        } else {
            _functionAxes[size_t(function)] = axis;
        }
        if (ok && axis >= 0) {
            ++assigned;
        }
        qCDebug(JoystickSettingsLog) << "Joystick::_loadSettings function:axis:badsettings" << function << axis << !good;
    }
    // With fewer than four functions on an axis, the joystick does not count as calibrated.
    if (assigned < 4) {
        good = false;
    }
    // Turns the stored mode 2 form into the mode in force; _saveSettings() does the reverse.
    // Without this step the sticks would be swapped in the other modes.
    _functionAxes = _remapFunctionAxes(_functionAxes, 2, _transmitterModeValue);

    for (int button = 0; button < _totalButtonCount; ++button) {
        const QString action = settings->value(QStringLiteral("ButtonActionName%1").arg(button)).toString();
        // The disabled action counts as no assignment, so no object is created for it.
        if (action.isEmpty() || action == disabledActionName()) {
            continue;
        }
        auto assignment = std::make_unique<ButtonAssignment>();
        assignment->action = action;
        // An action that cannot repeat never repeats, whatever is stored.
        assignment->repeat =
            readBool(*settings, QStringLiteral("ButtonActionRepeat%1").arg(button), false) && _canRepeat(action);
        assignment->repeatTimer.start();
        qCDebug(JoystickSettingsLog) << "Joystick::_loadSettings button:action" << button << action
                                     << assignment->repeat;
        _assignments[size_t(button)] = std::move(assignment);
    }

    // Also written back, so that the next load finds the joystick uncalibrated even if nothing is
    // saved in between.
    if (!good) {
        _calibrated = false;
        settings->setValue(QStringLiteral("Calibrated4"), false);
    }
}

void Joystick::_saveSettings()
{
    // Copied under the lock and written outside it: the poll loop never waits for the settings file.
    SettingsWrites values;
    {
        QMutexLocker locker(&_lock);
        values = {
            {QStringLiteral("Calibrated4"), _calibrated},      {QStringLiteral("Exponential"), _exponential},
            {QStringLiteral("Accumulator"), _accumulator},     {QStringLiteral("Deadband"), _deadband},
            {QStringLiteral("AxisFrequency"), _axisFrequencyHz}, {QStringLiteral("ButtonFrequency"), _buttonFrequencyHz},
            {QStringLiteral("ThrottleMode"), _throttleMode},   {QStringLiteral("NegativeThrust"), _negativeThrust},
            {QStringLiteral("Circle_Correction"), _circleCorrection},
        };
        qCDebug(JoystickSettingsLog) << "Joystick::_saveSettings calibrated:throttlemode:deadband:txmode" << _calibrated
                                     << _throttleMode << _deadband << _circleCorrection << _transmitterModeValue;
        for (int axis = 0; axis < _axisCount; ++axis) {
            const AxisCalibration &calibration = _calibration[size_t(axis)];
            values.append({QStringLiteral("Axis%1Trim").arg(axis), calibration.center});
            values.append({QStringLiteral("Axis%1Min").arg(axis), calibration.min});
            values.append({QStringLiteral("Axis%1Max").arg(axis), calibration.max});
            values.append({QStringLiteral("Axis%1Rev").arg(axis), calibration.reversed});
            values.append({QStringLiteral("Axis%1Deadbnd").arg(axis), calibration.deadband});
            qCDebug(JoystickSettingsLog) << "Joystick::_saveSettings name:axis:min:max:trim:reversed:deadband" << _name
                                         << axis << calibration.min << calibration.max << calibration.center
                                         << calibration.reversed << calibration.deadband;
        }
        const FunctionMap mode2 = _remapFunctionAxes(_functionAxes, _transmitterModeValue, 2);
        for (int function = 0; function < AxisFunctionCount; ++function) {
            values.append({QLatin1String(kFunctionKeys[function]), mode2[size_t(function)]});
            qCDebug(JoystickSettingsLog) << "Joystick::_saveSettings name:function:axis" << _name << function
                                         << mode2[size_t(function)];
        }
    }
    {
        const auto settings = _openGroup();
        // Written in the shared group, before the joystick's own is opened: the mode belongs to
        // the kind of vehicle, not to one joystick.
        if (!_txModeKey.isEmpty()) {
            settings->setValue(_txModeKey, _transmitterModeValue);
        }
        settings->beginGroup(_name);
        for (const auto &[key, value] : std::as_const(values)) {
            settings->setValue(key, value);
        }
    }
    _saveButtonSettings();
}

// Takes no lock itself; _saveButtonSettings() holds _lock around the call. An unassigned button
// gives an empty list, which adds nothing when appended.
Joystick::SettingsWrites Joystick::_buttonSettingValues(int button) const
{
    const auto &assignment = _assignments[size_t(button)];
    if (!assignment) {
        return {};
    }
    return {{QStringLiteral("ButtonActionName%1").arg(button), assignment->action},
            {QStringLiteral("ButtonActionRepeat%1").arg(button), assignment->repeat}};
}

// Works on copied values, so the caller need not hold _lock. Removals come last, so a key in both
// lists ends up removed.
void Joystick::_writeButtonSettings(const SettingsWrites &values, const QStringList &removed) const
{
    const auto settings = _openGroup();
    settings->beginGroup(_name);
    for (const auto &[key, value] : values) {
        settings->setValue(key, value);
    }
    for (const QString &key : removed) {
        settings->remove(key);
    }
}

void Joystick::_saveButtonSettings()
{
    SettingsWrites values;
    {
        QMutexLocker locker(&_lock);
        for (int button = 0; button < _totalButtonCount; ++button) {
            if (const auto &assignment = _assignments[size_t(button)]) {
                values.append(_buttonSettingValues(button));
                qCDebug(JoystickSettingsLog) << "Joystick::_saveButtonSettings button:action:repeat" << button
                                             << assignment->action << assignment->repeat;
            }
        }
    }
    // No keys are passed for removal, so what is stored for buttons without an assignment stays as
    // it is.
    _writeButtonSettings(values, {});
}

// Gives a game controller a working setup without calibration. discover() calls it right after
// creating the object. If the store already says calibrated, only _calibrated is set and the
// defaults are not applied.
void Joystick::_applyGameControllerDefaults()
{
    {
        const auto settings = _openGroup();
        settings->beginGroup(_name);
        QMutexLocker locker(&_lock);
        _calibrated = readBool(*settings, QStringLiteral("Calibrated4"), false);
        if (_calibrated) {
            return;
        }
        for (int axis = 0; axis < _axisCount; ++axis) {
            _calibration[size_t(axis)] = AxisCalibration();
            // Axes 1 and 3 are the vertical stick axes of an SDL game controller, whose values
            // grow downwards; reversing them makes up positive.
            _calibration[size_t(axis)].reversed = (axis == 1 || axis == 3);
        }
        // Only axes that exist are assigned.
        const FunctionMap defaults = {2, 3, 0, 1, 4, 5};
        for (int function = 0; function < AxisFunctionCount; ++function) {
            // With four axes, functions 4 and 5 get -1; with two, functions 0 and 1 get -1 as
            // well.
            _functionAxes[size_t(function)] = defaults[size_t(function)] < _axisCount ? defaults[size_t(function)] : -1;
        }
        _exponential = 0;
        _accumulator = false;
        _deadband = false;
        _axisFrequencyHz = 25;
        _buttonFrequencyHz = 5;
        _throttleMode = FullDown;
        _calibrated = true;
        _circleCorrection = false;
    }
    // Stays outside the block above, because _saveSettings() takes _lock itself.
    _saveSettings();
}
