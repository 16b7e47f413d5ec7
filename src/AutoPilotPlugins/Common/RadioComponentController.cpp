/*
 * Walks the user through calibrating a radio transmitter and writes the result to the vehicle's RC
 * parameters. Channel samples arrive in _rcChannelsChanged, are kept as raw values and go to the
 * current step's input handler, while the Next button runs the step's other handler; either may
 * move on through _stepForward. The handlers fill two tables that must agree: the channels' range,
 * trim and reversal, and the channel assigned to each stick. The last step validates and stores
 * them. _endCalibration returns to idle, where _currentStep is -1, and reloads the tables from the
 * parameters if there is a vehicle.
 */
#include "RadioComponentController.h"

#include "Fact.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <QtCore/QSettings>
#include <QtQuick/QQuickItem>

#include <array>
#include <memory>

ZVT_LOGGING_CATEGORY(RadioComponentControllerLog, "zvt.autopilotplugins.common.radiocomponentcontroller")
ZVT_LOGGING_CATEGORY(RadioComponentControllerVerboseLog, "zvt.autopilotplugins.common.radiocomponentcontroller:verbose")

namespace {

// Pulse widths in microseconds. The centre also stands in for a channel that has sent no sample
// and for a stick without a channel.
constexpr int kRcCalPWMCenterPoint = 1500;
// A captured range is accepted only with a minimum of at most 1300 and a maximum of at least 1700;
// 1350 to 1900, for example, is replaced by the defaults below.
constexpr int kRcCalPWMValidMinValue = 1300;
constexpr int kRcCalPWMValidMaxValue = 1700;
constexpr int kRcCalPWMDefaultMinValue = 1000;
constexpr int kRcCalPWMDefaultMaxValue = 2000;
constexpr int kRcCalRoughCenterDelta = 50;
constexpr int kRcCalMoveDelta = 300;
constexpr int kRcCalSettleDelta = 20;
// A stick counts as held when its samples stay within kRcCalSettleDelta of a reference for longer
// than this.
constexpr int kStickDetectSettleMSecs = 500;
// The range given to a channel that has no RCn_MIN parameter; a rejected capture gets 1000 to 2000
// instead.
constexpr int kStoredMin = 1100;
constexpr int kStoredMax = 1900;

const char kSettingsGroup[] = "RadioCalibration";
const char kTransmitterModeKey[] = "TransmitterMode";

const char kImageRoot[] = "qrc:/qml/Zavolta/AutoPilotPlugins/Common/calibration/";
const char kMode3ImageRoot[] = "qrc:/Plugins/RadioSettings/img/";

// Guards the value read from the settings: text that is not a number converts to 0 and so gives
// mode 2.
int validMode(int mode)
{
    return mode >= 1 && mode <= 3 ? mode : 2;
}

} // namespace

using C = RadioComponentController;

// The first step's instructions: PX4, ArduPilot, and a rover of either.
static const char kPX4HomeText[] =
    QT_TRANSLATE_NOOP("RadioComponentController",
                      "Lower the Throttle stick all the way down as shown in diagram.\n\nIt is recommended to disconnect "
                      "all motors for additional safety, however, the system is designed to not arm during the "
                      "calibration.\n\nClick Next to continue");
static const char kAPMHomeText[] =
    QT_TRANSLATE_NOOP("RadioComponentController",
                      "Lower the Throttle stick all the way down as shown in diagram.\nReset all transmitter trims to "
                      "center.\n\nPlease ensure all motor power is disconnected AND all props are removed from the "
                      "vehicle.\n\nClick Next to continue");
static const char kRoverHomeText[] =
    QT_TRANSLATE_NOOP("RadioComponentController",
                      "Center the Throttle stick as shown in diagram.\nReset all transmitter trims to center.\n\nPlease "
                      "ensure all motor power is disconnected from the vehicle.\n\nClick Next to continue");

#define STEP_TEXT(text) QT_TRANSLATE_NOOP("RadioComponentController", text)

// Each row names its stick, text and picture, then a handler for samples and one for Next.
// rcCalFunctionMax means no particular stick, a null sample handler ignores input, and a null Next
// handler keeps the button disabled so that only stick movement ends the step. Row order matters:
// a stick's _inputStickDetect row must come before its _inputStickMin row, which relies on the
// channel found by the first. The limit of 12 in _getStateMachineEntry must match the array size.
const C::Step *RadioComponentController::_steps(bool px4)
{
    const auto table = [](const char *homeText) {
        return std::array<Step, 12>{{
            {rcCalFunctionMax, homeText, "radioHome.png", &C::_enableNextOnInput, &C::_saveAllTrims},
            {rcCalFunctionThrottle, STEP_TEXT("Move the Throttle stick all the way up and hold it there..."),
             "radioThrottleUp.png", &C::_inputStickDetect, nullptr},
            {rcCalFunctionThrottle, STEP_TEXT("Move the Throttle stick all the way down and leave it there..."),
             "radioThrottleDown.png", &C::_inputStickMin, nullptr},
            {rcCalFunctionYaw, STEP_TEXT("Move the Yaw stick all the way to the right and hold it there..."),
             "radioYawRight.png", &C::_inputStickDetect, nullptr},
            {rcCalFunctionYaw, STEP_TEXT("Move the Yaw stick all the way to the left and hold it there..."),
             "radioYawLeft.png", &C::_inputStickMin, nullptr},
            {rcCalFunctionRoll, STEP_TEXT("Move the Roll stick all the way to the right and hold it there..."),
             "radioRollRight.png", &C::_inputStickDetect, nullptr},
            {rcCalFunctionRoll, STEP_TEXT("Move the Roll stick all the way to the left and hold it there..."),
             "radioRollLeft.png", &C::_inputStickMin, nullptr},
            {rcCalFunctionPitch, STEP_TEXT("Move the Pitch stick all the way up and hold it there..."),
             "radioPitchUp.png", &C::_inputStickDetect, nullptr},
            {rcCalFunctionPitch, STEP_TEXT("Move the Pitch stick all the way down and hold it there..."),
             "radioPitchDown.png", &C::_inputStickMin, nullptr},
            {rcCalFunctionPitch, STEP_TEXT("Allow the Pitch stick to move back to center..."), "radioHome.png",
             &C::_inputCenterWait, nullptr},
            {rcCalFunctionMax,
             STEP_TEXT("Move all the transmitter switches and/or dials back and forth to their extreme positions."),
             "radioSwitchMinMax.png", &C::_inputSwitchExtremes, &C::_stepForward},
            {rcCalFunctionMax,
             STEP_TEXT("All settings have been captured. Click Next to write the new parameters to your board."),
             "radioThrottleDown.png", nullptr, &C::_storeCalibration},
        }};
    };
    // The two tables differ only in the first step's text.
    static const std::array<Step, 12> s_px4 = table(kPX4HomeText);
    // Both tables are static, so they are built once and the returned pointer stays valid.
    static const std::array<Step, 12> s_apm = table(kAPMHomeText);
    return px4 ? s_px4.data() : s_apm.data();
}

RadioComponentController::RadioComponentController(QObject *parent)
    : FactPanelController(parent)
    , _vehicle(qobject_cast<Vehicle *>(vehicle()))
{
    _monotonic.start();
    _settleClock = [this] { return _monotonic.elapsed(); };
    // Reversal has two forms: RCn_REVERSED holds a boolean, RCn_REV holds -1 or 1. Channel 1
    // decides for all channels, and both loading and storing follow this choice.
    if (_exists(QStringLiteral("RC1_REVERSED"))) {
        _revParamFormat = QStringLiteral("RC%1_REVERSED");
        _revParamIsBool = true;
    } else {
        _revParamFormat = QStringLiteral("RC%1_REV");
        _revParamIsBool = false;
    }
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::rcChannelsChanged, this, &RadioComponentController::_rcChannelsChanged);
    } else {
        qCWarning(RadioComponentControllerLog) << "Internal error";
    }
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(kSettingsGroup));
    _transmitterMode = validMode(settings->value(QLatin1String(kTransmitterModeKey), 2).toInt());
    _rcValueSave.fill(kRcCalPWMCenterPoint);
    _rcRawValue.fill(kRcCalPWMCenterPoint);
    _resetChannelTable();
}

RadioComponentController::~RadioComponentController()
{
    // The mode is saved only here, so a change made on the page reaches the settings when the
    // controller is destroyed.
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(kSettingsGroup));
    settings->setValue(QLatin1String(kTransmitterModeKey), _transmitterMode);
}

void RadioComponentController::setStatusText(QQuickItem *item)
{
    if (item != _statusText) {
        _statusText = item;
        emit statusTextChanged();
    }
}

void RadioComponentController::setCancelButton(QQuickItem *item)
{
    if (item != _cancelButton) {
        _cancelButton = item;
        emit cancelButtonChanged();
    }
}

void RadioComponentController::setNextButton(QQuickItem *item)
{
    if (item != _nextButton) {
        _nextButton = item;
        emit nextButtonChanged();
    }
}

void RadioComponentController::setSkipButton(QQuickItem *item)
{
    if (item != _skipButton) {
        _skipButton = item;
        emit skipButtonChanged();
    }
}

void RadioComponentController::setImageHelp(const QString &imageHelp)
{
    if (imageHelp != _imageHelp) {
        _imageHelp = imageHelp;
        emit imageHelpChanged(_imageHelp);
    }
}

// A mode outside 1 to 3 is ignored and the current one stays. During a run the step's picture is
// set again at once, because its folder depends on the mode.
void RadioComponentController::setTransmitterMode(int mode)
{
    if (mode < 1 || mode > 3) {
        return;
    }
    _transmitterMode = mode;
    if (_currentStep != -1) {
        _setHelpImage(QLatin1String(_getStateMachineEntry(_currentStep)->image));
    }
}

bool RadioComponentController::_px4Vehicle() const
{
    return _vehicle && _vehicle->px4Firmware();
}

bool RadioComponentController::_exists(const QString &name) const
{
    return parameterExists(-1, name);
}

// Gives null for a parameter the vehicle does not have, so callers can skip it.
Fact *RadioComponentController::_fact(const QString &name)
{
    return _exists(name) ? getParameterFact(-1, name) : nullptr;
}

// The function value indexes the arrays, so their order must match the enum's. rcCalFunctionMax
// would read past the end and must not be passed.
QString RadioComponentController::_mappingParameter(RcAttitudeFunction function) const
{
    static const char *const s_px4[] = {"RC_MAP_ROLL", "RC_MAP_PITCH", "RC_MAP_YAW", "RC_MAP_THROTTLE"};
    static const char *const s_apm[] = {"RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_YAW", "RCMAP_THROTTLE"};
    return QLatin1String(_px4Vehicle() ? s_px4[function] : s_apm[function]);
}

// kChannelCapacity is one past the last channel index and means that no channel is assigned, so it
// has to be tested before the mapping is used as an index.
int RadioComponentController::_functionValue(RcAttitudeFunction function) const
{
    const int channel = _rgFunctionChannelMapping[function];
    return channel == kChannelCapacity ? kRcCalPWMCenterPoint : _rcRawValue[channel];
}

bool RadioComponentController::_functionReversed(RcAttitudeFunction function) const
{
    const int channel = _rgFunctionChannelMapping[function];
    return channel != kChannelCapacity && _rgChannelInfo[channel].reversed;
}

// Does not return null: a bad step logs a warning and yields the first row.
const RadioComponentController::Step *RadioComponentController::_getStateMachineEntry(int step) const
{
    if (step < 0 || step >= 12) {
        qCWarning(RadioComponentControllerLog) << "Bad step value" << step;
        step = 0;
    }
    return &_steps(_px4Vehicle())[step];
}

void RadioComponentController::_rcChannelsChanged(int channelCount, int *pwmValues)
{
    // Channels beyond the table's capacity are dropped, although _chanCount keeps the full
    // reported count; _saveAllTrims therefore limits it again.
    const int count = qMin(channelCount, int(kChannelCapacity));
    for (int channel = 0; channel < count; ++channel) {
        const int value = pwmValues[channel];
        // -1 means no value for this channel in this message; its last raw value stays in place.
        if (value == -1) {
            continue;
        }
        _rcRawValue[channel] = value;
        qCDebug(RadioComponentControllerVerboseLog) << "Raw value" << channel << value;
        emit channelRCValueChanged(channel, value);
        switch (_rgChannelInfo[channel].function) {
        case rcCalFunctionRoll:
            emit rollChannelRCValueChanged(value);
            break;
        case rcCalFunctionPitch:
            emit pitchChannelRCValueChanged(value);
            break;
        case rcCalFunctionYaw:
            emit yawChannelRCValueChanged(value);
            break;
        case rcCalFunctionThrottle:
            emit throttleChannelRCValueChanged(value);
            break;
        case rcCalFunctionMax:
            break;
        }
        // The count is updated only while idle, so a run keeps the number of channels it started
        // with. During a run the step is looked up again for each channel, because a handler may
        // have moved on; the remaining channels of the same message then go to the new step.
        if (_currentStep == -1) {
            if (_chanCount != channelCount) {
                _chanCount = channelCount;
                emit channelCountChanged(_chanCount);
            }
        } else if (const Step *step = _getStateMachineEntry(_currentStep)) {
            if (step->input) {
                (this->*step->input)(step->function, channel, value);
            }
        } else {
            qCWarning(RadioComponentControllerLog) << "Internal error: nullptr _getStateMachineEntry return";
        }
    }
}

void RadioComponentController::nextButtonClicked()
{
    if (_currentStep == -1) {
        // With too few channels the run is refused before anything is reset or sent to the
        // vehicle, and the page stays idle.
        if (_chanCount < _chanMinimum) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Detected %1 radio channels. To operate PX4, you need at least %2 channels.")
                    .arg(_chanCount)
                    .arg(_chanMinimum));
            return;
        }
        // Old assignments must be cleared before the first step, since _inputStickDetect ignores
        // channels that already have a function.
        _resetChannelTable();
        if (_vehicle) {
            _vehicle->startCalibration(ZvtMAVLink::CalibrationRadio);
        }
        _setItemText(_nextButton, tr("Next"));
        _setItemEnabled(_cancelButton, true);
        _currentStep = 0;
        _enterCurrentStep();
        return;
    }
    const Step *step = _getStateMachineEntry(_currentStep);
    if (step && step->next) {
        (this->*step->next)();
    } else {
        qCWarning(RadioComponentControllerLog) << "Internal error: nullptr _getStateMachineEntry return";
    }
}

void RadioComponentController::skipButtonClicked()
{
    if (_currentStep == -1) {
        qCWarning(RadioComponentControllerLog) << "Internal error: _currentStep == -1";
        return;
    }
    // No step can be skipped.
    qCWarning(RadioComponentControllerLog) << "Internal error: nullptr _getStateMachineEntry return";
}

// Captured values are not written; with a vehicle, the tables go back to what the parameters hold.
void RadioComponentController::cancelButtonClicked()
{
    _endCalibration();
}

// Puts the page into its idle state. With a vehicle this also calls stopCalibration, even if no
// run was active.
void RadioComponentController::start()
{
    _endCalibration();
    _loadChannelTableFromParameters();
}

void RadioComponentController::spektrumBindMode(int mode)
{
    if (_vehicle) {
        _vehicle->startRxPair(0, mode);
    }
}

void RadioComponentController::crsfBindMode()
{
    if (_vehicle) {
        _vehicle->startRxPair(1, 0);
    }
}

void RadioComponentController::copyTrims()
{
    if (_vehicle) {
        _vehicle->startCalibration(ZvtMAVLink::CalibrationCopyTrims);
    }
}

void RadioComponentController::_enterCurrentStep()
{
    const Step *step = _getStateMachineEntry(_currentStep);
    QString instructions = tr(step->instructions);
    QString image = QLatin1String(step->image);
    // The tables are chosen by firmware alone, so a rover's text and picture for the first step
    // are swapped in here.
    if (_currentStep == 0 && _vehicle && _vehicle->rover()) {
        instructions = tr(kRoverHomeText);
        image = QStringLiteral("radioCenter.png");
    }
    if (_statusText) {
        _statusText->setProperty("text", instructions);
    }
    _setHelpImage(image);
    // Each step begins without a candidate channel and with a new baseline. Movement is measured
    // from where the sticks are now, not from the centre: a throttle resting at 1100 is noticed
    // above 1400.
    _stickDetectChannel = kChannelCapacity;
    _stickDetectSettleStarted = false;
    _rcCalSaveCurrentValues();
    _setItemEnabled(_nextButton, step->next != nullptr);
    _setItemEnabled(_skipButton, false);
}

void RadioComponentController::_stepForward()
{
    ++_currentStep;
    _enterCurrentStep();
}

// Tells whether a stick has been held still. A sample more than 20 from the reference becomes the
// new reference and stops the timing, the next one within range starts it, and a later one
// succeeds after more than 500 ms. With a reference of 1900, 1915 lets the time run on and 1921
// starts over. The time is checked only when a sample arrives.
bool RadioComponentController::_stickSettleComplete(int value)
{
    // Small changes do not move the reference, so a slow drift also restarts the wait once it adds
    // up to more than 20.
    if (qAbs(_stickDetectValue - value) > kRcCalSettleDelta) {
        _stickDetectValue = value;
        _stickDetectSettleStarted = false;
        return false;
    }
    if (!_stickDetectSettleStarted) {
        _stickDetectSettleStarted = true;
        _stickDetectSettleStart = _settleClock();
        return false;
    }
    return _settleClock() - _stickDetectSettleStart > kStickDetectSettleMSecs;
}

void RadioComponentController::_enableNextOnInput(RcAttitudeFunction, int, int)
{
    _setItemEnabled(_nextButton, true);
}

void RadioComponentController::_inputStickDetect(RcAttitudeFunction function, int channel, int value)
{
    // Channels already given to a stick are left out, so one channel cannot be captured for two
    // functions.
    if (_rgChannelInfo[channel].function != rcCalFunctionMax) {
        return;
    }
    // The first channel to move more than 300 from its baseline becomes the candidate, and the
    // others are ignored until the step ends. The settle reference is still an older value here;
    // _stickSettleComplete replaces it if the next sample is more than 20 away.
    if (_stickDetectChannel == kChannelCapacity) {
        if (qAbs(_rcValueSave[channel] - value) > kRcCalMoveDelta) {
            _stickDetectChannel = channel;
        }
        return;
    }
    if (channel != _stickDetectChannel || !_stickSettleComplete(value)) {
        return;
    }
    ChannelInfo &info = _rgChannelInfo[channel];
    _rgFunctionChannelMapping[function] = channel;
    info.function = function;
    // These steps ask for up or right, so a falling value means a reversed channel. Going from
    // 1500 to 1900 sets rcMax to 1900; going from 1500 to 1100 sets reversed and puts 1100 in
    // rcMin. _inputStickMin supplies the other end.
    info.reversed = value < _rcValueSave[channel];
    if (info.reversed) {
        info.rcMin = value;
    } else {
        info.rcMax = value;
    }
    // The signals read both tables, so the channel and its reversal must be stored first.
    _emitAttitudeMappingSignals();
    _stepForward();
}

void RadioComponentController::_inputStickMin(RcAttitudeFunction function, int channel, int value)
{
    // Only the channel found by the stick's previous step counts here; movement of other sticks is
    // ignored.
    if (_rgFunctionChannelMapping[function] != channel) {
        return;
    }
    ChannelInfo &info = _rgChannelInfo[channel];
    if (_stickDetectChannel == kChannelCapacity) {
        // Down or left is a high pulse on a reversed channel and a low one otherwise. The limits
        // are strict, so exactly 1800 or 1200 does not yet start the settle check.
        if ((info.reversed && value > 1800) || (!info.reversed && value < 1200)) {
            _stickDetectChannel = channel;
            _stickDetectValue = value;
        }
        return;
    }
    if (!_stickSettleComplete(value)) {
        return;
    }
    if (info.reversed) {
        info.rcMax = value;
    } else {
        info.rcMin = value;
    }
    // The throttle's trim is its low end and replaces the value from _saveAllTrims; the other
    // sticks keep their position from the first step.
    if (function == rcCalFunctionThrottle) {
        info.rcTrim = value;
    }
    _stepForward();
}

// Waits until the stick is within 1451 to 1549 and then held still. Nothing is captured; the step
// only holds back the switch step until the stick has returned.
void RadioComponentController::_inputCenterWait(RcAttitudeFunction function, int channel, int value)
{
    if (_rgFunctionChannelMapping[function] != channel) {
        return;
    }
    if (_stickDetectChannel == kChannelCapacity) {
        if (qAbs(kRcCalPWMCenterPoint - value) < kRcCalRoughCenterDelta) {
            _stickDetectChannel = channel;
            _stickDetectValue = value;
        }
        return;
    }
    if (_stickSettleComplete(value)) {
        _stepForward();
    }
}

// Widens the range of channels without a stick function, with no settle time, until Next is
// clicked. Values from 1200 to 1800 are ignored, so a channel left near the centre keeps its
// range. Stick channels are skipped because earlier steps set their ends.
void RadioComponentController::_inputSwitchExtremes(RcAttitudeFunction, int channel, int value)
{
    ChannelInfo &info = _rgChannelInfo[channel];
    if (info.function != rcCalFunctionMax || qAbs(value - kRcCalPWMCenterPoint) <= kRcCalMoveDelta) {
        return;
    }
    if (value >= kRcCalPWMCenterPoint) {
        info.rcMax = qMax(info.rcMax, value);
    } else {
        info.rcMin = qMin(info.rcMin, value);
    }
}

// Takes the raw values at the moment Next is clicked as trims, so the sticks must already be in
// the position the first step asks for.
void RadioComponentController::_saveAllTrims()
{
    for (int channel = 0; channel < qMin(_chanCount, int(kChannelCapacity)); ++channel) {
        _rgChannelInfo[channel].rcTrim = _rcRawValue[channel];
    }
    _stepForward();
}

void RadioComponentController::_validateCalibration()
{
    for (int channel = 0; channel < kChannelCapacity; ++channel) {
        ChannelInfo &info = _rgChannelInfo[channel];
        if (channel < _chanCount) {
            // A channel that was not moved far enough both ways gets the default range and a
            // centred trim instead of its partial capture. Its reversal flag is kept.
            if (info.rcMin > kRcCalPWMValidMinValue || info.rcMax < kRcCalPWMValidMaxValue) {
                qCDebug(RadioComponentControllerLog) << "_validateCalibration resetting channel" << channel;
                info.rcMin = kRcCalPWMDefaultMinValue;
                info.rcMax = kRcCalPWMDefaultMaxValue;
                info.rcTrim = kRcCalPWMCenterPoint;
            } else if (info.function != rcCalFunctionMax) {
                // The trim comes from an earlier step than at least one of the ends, so it can lie
                // outside them. The check above ensures that rcMin is below rcMax, as qBound
                // requires.
                info.rcTrim = qBound(info.rcMin, info.rcTrim, info.rcMax);
            } else {
                // A switch or dial has no rest position to use, so its trim is the middle of its
                // range: 1000 and 1900 give 1450.
                info.rcTrim = info.rcMin + (info.rcMax - info.rcMin) / 2;
            }
        } else {
            // Channels the radio did not report get neutral values and no reversal, so that the
            // store step writes defaults for them.
            qCDebug(RadioComponentControllerLog) << "_validateCalibration resetting unavailable channel" << channel;
            info.rcMin = kRcCalPWMDefaultMinValue;
            info.rcMax = kRcCalPWMDefaultMaxValue;
            info.rcTrim = kRcCalPWMCenterPoint;
            info.reversed = false;
        }
    }
}

void RadioComponentController::_storeCalibration()
{
    if (!_vehicle) {
        return;
    }
    const bool px4 = _px4Vehicle();
    const int throttleChannel = _rgFunctionChannelMapping[rcCalFunctionThrottle];
    const bool throttleReversed = throttleChannel != kChannelCapacity && _rgChannelInfo[throttleChannel].reversed;
    // A reversed throttle is refused on ArduPilot helicopters and multirotors: the page is
    // signalled and no parameter is written.
    if (!px4 && (_vehicle->vehicleType() == MAV_TYPE_HELICOPTER || _vehicle->multiRotor()) && throttleReversed) {
        emit throttleReversedCalFailure();
    } else {
        _validateCalibration();
        // On ArduPilot vehicles other than multirotors the reversal parameters keep their values,
        // even if the capture found a reversed channel.
        const bool writeReversal = px4 || _vehicle->multiRotor();
        for (int channel = 0; channel < kChannelCapacity; ++channel) {
            const int n = channel + 1;
            // RCn_MIN decides whether the vehicle has channel n at all. Parameters count channels
            // from 1, the table from 0.
            if (!_exists(QStringLiteral("RC%1_MIN").arg(n))) {
                continue;
            }
            const ChannelInfo &info = _rgChannelInfo[channel];
            const QList<QPair<QString, int>> values{{QStringLiteral("RC%1_TRIM").arg(n), info.rcTrim},
                                                    {QStringLiteral("RC%1_MIN").arg(n), info.rcMin},
                                                    {QStringLiteral("RC%1_MAX").arg(n), info.rcMax}};
            for (const auto &[name, value] : values) {
                if (Fact *fact = _fact(name)) {
                    fact->setRawValue(double(value));
                }
            }
            if (!writeReversal) {
                continue;
            }
            bool reversed = info.reversed;
            // ArduPilot's pitch stick runs the other way round.
            if (!px4 && info.function == rcCalFunctionPitch) {
                reversed = !reversed;
            }
            if (Fact *fact = _fact(_revParamFormat.arg(n))) {
                if (_revParamIsBool) {
                    fact->setRawValue(reversed);
                } else {
                    fact->setRawValue(reversed ? -1.0 : 1.0);
                }
            }
        }
        bool mappingWritten = false;
        for (int function = rcCalFunctionRoll; function < rcCalFunctionMax; ++function) {
            const int mapping = _rgFunctionChannelMapping[function];
            // Index 2 is stored as channel 3, and 0 stands for a stick without a channel.
            const int target = mapping == kChannelCapacity ? 0 : mapping + 1;
            Fact *fact = _fact(_mappingParameter(RcAttitudeFunction(function)));
            // Only a differing value is written, because on ArduPilot a write here leads to the
            // restart notice below.
            if (fact && fact->rawValue().toInt() != target) {
                fact->setRawValue(target);
                mappingWritten = true;
            }
        }
        if (px4) {
            if (Fact *fact = _fact(QStringLiteral("RC_CHAN_CNT"))) {
                fact->setRawValue(_chanCount);
            }
        } else if (mappingWritten) {
            // A new stick mapping takes effect only after the autopilot restarts.
            emit functionMappingChangedAPMReboot();
        }
    }
    // Reached after a refusal too, so the run ends either way and the tables again show what the
    // parameters hold.
    _endCalibration();
    _loadChannelTableFromParameters();
}

void RadioComponentController::_resetChannelTable()
{
    for (ChannelInfo &info : _rgChannelInfo) {
        info = ChannelInfo{};
    }
    _rgFunctionChannelMapping.fill(kChannelCapacity);
    _emitAttitudeMappingSignals();
}

void RadioComponentController::_loadChannelTableFromParameters()
{
    // Functions are cleared first because the last loop sets only the assigned channels; an old
    // assignment would otherwise remain beside the new one.
    for (ChannelInfo &info : _rgChannelInfo) {
        info.function = rcCalFunctionMax;
    }
    _rgFunctionChannelMapping.fill(kChannelCapacity);
    for (int channel = 0; channel < kChannelCapacity; ++channel) {
        const int n = channel + 1;
        ChannelInfo &info = _rgChannelInfo[channel];
        if (!_exists(QStringLiteral("RC%1_MIN").arg(n))) {
            info.rcTrim = kRcCalPWMCenterPoint;
            info.rcMin = kStoredMin;
            info.rcMax = kStoredMax;
            info.reversed = false;
            continue;
        }
        // If the trim or maximum parameter is missing, the table keeps its earlier value.
        if (Fact *fact = _fact(QStringLiteral("RC%1_TRIM").arg(n))) {
            info.rcTrim = fact->rawValue().toInt();
        }
        // Needs no null test, since this parameter was found to exist above.
        info.rcMin = _fact(QStringLiteral("RC%1_MIN").arg(n))->rawValue().toInt();
        if (Fact *fact = _fact(QStringLiteral("RC%1_MAX").arg(n))) {
            info.rcMax = fact->rawValue().toInt();
        }
        if (Fact *fact = _fact(_revParamFormat.arg(n))) {
            if (_revParamIsBool) {
                info.reversed = fact->rawValue().toBool();
            } else {
                bool ok = false;
                const double value = fact->rawValue().toDouble(&ok);
                // Only exactly -1 means reversed; 0, 1 or a value that is not a number reads as
                // normal.
                info.reversed = ok && value == -1.0;
            }
        }
    }
    for (int function = rcCalFunctionRoll; function < rcCalFunctionMax; ++function) {
        if (Fact *fact = _fact(_mappingParameter(RcAttitudeFunction(function)))) {
            const int value = fact->rawValue().toInt();
            // A value of 3 becomes index 2, while 0 or a number beyond the capacity leaves the
            // stick unassigned. If two sticks name the same channel, both mappings keep it, but
            // the channel's own function is the later one in enum order.
            if (value >= 1 && value <= kChannelCapacity) {
                _rgFunctionChannelMapping[function] = value - 1;
                _rgChannelInfo[value - 1].function = RcAttitudeFunction(function);
            }
        }
    }
    _emitAttitudeMappingSignals();
}

void RadioComponentController::_endCalibration()
{
    // Set before anything else, so that the code below and later samples see the idle state and no
    // step handler runs.
    _currentStep = -1;
    if (_vehicle) {
        _vehicle->stopCalibration(_px4Vehicle());
        _loadChannelTableFromParameters();
    } else {
        _resetChannelTable();
    }
    if (_statusText) {
        _statusText->setProperty("text", QString());
    }
    _setItemText(_nextButton, tr("Calibrate"));
    _setItemEnabled(_nextButton, true);
    _setItemEnabled(_cancelButton, false);
    _setItemEnabled(_skipButton, false);
    _setHelpImage(QStringLiteral("radioCenter.png"));
}

void RadioComponentController::_rcCalSaveCurrentValues()
{
    _rcValueSave = _rcRawValue;
}

// Modes 1 and 2 have subfolders under a common root, such as mode2/radioHome.png, while mode 3
// uses a folder of its own. The file names are the same in each, so the step tables need not know
// the mode.
void RadioComponentController::_setHelpImage(const QString &imageFile)
{
    QString root;
    switch (_transmitterMode) {
    case 1:
    case 2:
        root = QLatin1String(kImageRoot) + QStringLiteral("mode%1/").arg(_transmitterMode);
        break;
    case 3:
        root = QLatin1String(kMode3ImageRoot);
        break;
    default:
        qCWarning(RadioComponentControllerLog) << "Internal error: Bad _transmitterMode value";
        return;
    }
    setImageHelp(root + imageFile);
}

// Sends the current values whether or not they changed, so callers must finish updating both
// tables first.
void RadioComponentController::_emitAttitudeMappingSignals()
{
    emit rollChannelMappedChanged(rollChannelMapped());
    emit pitchChannelMappedChanged(pitchChannelMapped());
    emit yawChannelMappedChanged(yawChannelMapped());
    emit throttleChannelMappedChanged(throttleChannelMapped());
    emit rollChannelReversedChanged(_functionReversed(rcCalFunctionRoll));
    emit pitchChannelReversedChanged(_functionReversed(rcCalFunctionPitch));
    emit yawChannelReversedChanged(_functionReversed(rcCalFunctionYaw));
    emit throttleChannelReversedChanged(_functionReversed(rcCalFunctionThrottle));
}

// Does nothing while the page has not set the item, so steps can run without it.
void RadioComponentController::_setItemText(QQuickItem *item, const QString &text)
{
    if (item) {
        item->setProperty("text", text);
    }
}

void RadioComponentController::_setItemEnabled(QQuickItem *item, bool enabled)
{
    if (item) {
        item->setEnabled(enabled);
    }
}
