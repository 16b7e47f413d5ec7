/*
 * Works as a step machine fed from two sides: receiver samples arrive through
 * _rcChannelsChanged(), and button presses from QML through the invokable click methods. A Step
 * row pairs the text and picture of a step with member pointers for its sample handler and its
 * button action, so a step is data looked up by number. Two tables hold what has been learned: one
 * gives the channel of a function, the other the function, direction, range and trim of a channel,
 * so a change of mapping concerns both. The stick detection fields carry a movement from one
 * sample to the next while it settles.
 */
#pragma once

#include "FactPanelController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <array>
#include <functional>

class QQuickItem;
class Vehicle;

// The radio calibration wizard of the RC page: learns from stick movements which channel carries roll, pitch,
// yaw and throttle and whether each is reversed, captures every channel's range and trim, and writes the result
// into the vehicle's parameters. Also starts receiver binding and trim copying.
class RadioComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(int minChannelCount READ minChannelCount CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelCountChanged)
    Q_PROPERTY(QQuickItem *statusText READ statusText WRITE setStatusText NOTIFY statusTextChanged)
    Q_PROPERTY(QQuickItem *cancelButton READ cancelButton WRITE setCancelButton NOTIFY cancelButtonChanged)
    Q_PROPERTY(QQuickItem *nextButton READ nextButton WRITE setNextButton NOTIFY nextButtonChanged)
    Q_PROPERTY(QQuickItem *skipButton READ skipButton WRITE setSkipButton NOTIFY skipButtonChanged)
    Q_PROPERTY(bool rollChannelMapped READ rollChannelMapped NOTIFY rollChannelMappedChanged)
    Q_PROPERTY(bool pitchChannelMapped READ pitchChannelMapped NOTIFY pitchChannelMappedChanged)
    Q_PROPERTY(bool yawChannelMapped READ yawChannelMapped NOTIFY yawChannelMappedChanged)
    Q_PROPERTY(bool throttleChannelMapped READ throttleChannelMapped NOTIFY throttleChannelMappedChanged)
    Q_PROPERTY(int rollChannelRCValue READ rollChannelRCValue NOTIFY rollChannelRCValueChanged)
    Q_PROPERTY(int pitchChannelRCValue READ pitchChannelRCValue NOTIFY pitchChannelRCValueChanged)
    Q_PROPERTY(int yawChannelRCValue READ yawChannelRCValue NOTIFY yawChannelRCValueChanged)
    Q_PROPERTY(int throttleChannelRCValue READ throttleChannelRCValue NOTIFY throttleChannelRCValueChanged)
    Q_PROPERTY(int rollChannelReversed READ rollChannelReversed NOTIFY rollChannelReversedChanged)
    Q_PROPERTY(int pitchChannelReversed READ pitchChannelReversed NOTIFY pitchChannelReversedChanged)
    Q_PROPERTY(int yawChannelReversed READ yawChannelReversed NOTIFY yawChannelReversedChanged)
    Q_PROPERTY(int throttleChannelReversed READ throttleChannelReversed NOTIFY throttleChannelReversedChanged)
    Q_PROPERTY(int transmitterMode READ transmitterMode WRITE setTransmitterMode NOTIFY transmitterModeChanged)
    Q_PROPERTY(QString imageHelp READ imageHelp WRITE setImageHelp NOTIFY imageHelpChanged)

public:
    // Q_ENUM makes these names available to QML, but spektrumBindMode() takes a plain int, so the
    // compiler does not hold callers to these three values.
    enum BindModes { DSM2 = 0, DSMX7 = 1, DSMX8 = 2 };
    Q_ENUM(BindModes)

    enum RcAttitudeFunction { rcCalFunctionRoll = 0, rcCalFunctionPitch, rcCalFunctionYaw, rcCalFunctionThrottle,
                              // Being last, it equals the number of real functions, 4, and sizes
                              // the mapping array with it. In ChannelInfo it stands for no
                              // function at all, so a new function has to be inserted before it.
                              rcCalFunctionMax };

    // Sizes the per-channel arrays, whose valid indexes are therefore 0 to 17. The value 18
    // doubles as the mark for "no channel", so a mapping has to be checked before it is used as an
    // index.
    static constexpr int kChannelCapacity = 18;

    /// The clock of the settle wait, in milliseconds; a monotonic clock unless a test sets its own.
    using SettleClock = std::function<qint64()>;

    explicit RadioComponentController(QObject *parent = nullptr);
    ~RadioComponentController() override;

    // Change the clock only between settle waits: a start time taken from one clock cannot be
    // compared with a reading of another.
    void setSettleClock(const SettleClock &clock) { _settleClock = clock; }

    int minChannelCount() const { return _chanMinimum; }
    int channelCount() const { return _chanCount; }
    QQuickItem *statusText() const { return _statusText; }
    QQuickItem *cancelButton() const { return _cancelButton; }
    QQuickItem *nextButton() const { return _nextButton; }
    QQuickItem *skipButton() const { return _skipButton; }
    void setStatusText(QQuickItem *item);
    void setCancelButton(QQuickItem *item);
    void setNextButton(QQuickItem *item);
    void setSkipButton(QQuickItem *item);

    bool rollChannelMapped() const { return _mapped(rcCalFunctionRoll); }
    bool pitchChannelMapped() const { return _mapped(rcCalFunctionPitch); }
    bool yawChannelMapped() const { return _mapped(rcCalFunctionYaw); }
    bool throttleChannelMapped() const { return _mapped(rcCalFunctionThrottle); }
    int rollChannelRCValue() const { return _functionValue(rcCalFunctionRoll); }
    int pitchChannelRCValue() const { return _functionValue(rcCalFunctionPitch); }
    int yawChannelRCValue() const { return _functionValue(rcCalFunctionYaw); }
    int throttleChannelRCValue() const { return _functionValue(rcCalFunctionThrottle); }
    // The four reversed properties are int, so QML reads 1 or 0 here, while the matching change
    // signals carry a bool.
    int rollChannelReversed() const { return _functionReversed(rcCalFunctionRoll) ? 1 : 0; }
    int pitchChannelReversed() const { return _functionReversed(rcCalFunctionPitch) ? 1 : 0; }
    int yawChannelReversed() const { return _functionReversed(rcCalFunctionYaw) ? 1 : 0; }
    int throttleChannelReversed() const { return _functionReversed(rcCalFunctionThrottle) ? 1 : 0; }

    int transmitterMode() const { return _transmitterMode; }
    void setTransmitterMode(int mode);
    QString imageHelp() const { return _imageHelp; }
    void setImageHelp(const QString &imageHelp);

    /// The wizard step, -1 while idle.
    int currentStep() const { return _currentStep; }

    Q_INVOKABLE void spektrumBindMode(int mode);
    Q_INVOKABLE void crsfBindMode();
    Q_INVOKABLE void cancelButtonClicked();
    Q_INVOKABLE void skipButtonClicked();
    Q_INVOKABLE void nextButtonClicked();
    Q_INVOKABLE void start();
    Q_INVOKABLE void copyTrims();

signals:
    void channelCountChanged(int channelCount);
    void channelRCValueChanged(int channel, int rcValue);
    void rollChannelMappedChanged(bool mapped);
    void pitchChannelMappedChanged(bool mapped);
    void yawChannelMappedChanged(bool mapped);
    void throttleChannelMappedChanged(bool mapped);
    void rollChannelRCValueChanged(int rcValue);
    void pitchChannelRCValueChanged(int rcValue);
    void yawChannelRCValueChanged(int rcValue);
    void throttleChannelRCValueChanged(int rcValue);
    void rollChannelReversedChanged(bool reversed);
    void pitchChannelReversedChanged(bool reversed);
    void yawChannelReversedChanged(bool reversed);
    void throttleChannelReversedChanged(bool reversed);
    void transmitterModeChanged(int mode);
    void imageHelpChanged(const QString &source);
    void statusTextChanged();
    void cancelButtonChanged();
    void nextButtonChanged();
    void skipButtonChanged();
    void functionMappingChangedAPMReboot();
    void throttleReversedCalFailure();

public slots:
    // The pointer brings no length of its own: channelCount is the only bound for reading
    // pwmValues, and kChannelCapacity the bound for storing into the tables.
    void _rcChannelsChanged(int channelCount, int *pwmValues);

private:
    using InputFn = void (RadioComponentController::*)(RcAttitudeFunction function, int channel, int value);
    using ButtonFn = void (RadioComponentController::*)();

    // One row of the step table. The two strings are plain pointers that the row does not own, so
    // they have to outlive the table, as string literals do.
    struct Step
    {
        RcAttitudeFunction function;
        const char *instructions;
        const char *image;
        // Has the signature shared by _enableNextOnInput(), _inputStickDetect(), _inputStickMin(),
        // _inputCenterWait() and _inputSwitchExtremes(), so any of these can serve a step, and the
        // row's function tells the handler which stick is meant.
        InputFn input;
        // Takes a member without parameters, such as _stepForward(), _saveAllTrims() or
        // _storeCalibration().
        ButtonFn next;
    };

    struct ChannelInfo
    {
        // The default says that no function claims this channel; it is the counterpart of
        // kChannelCapacity in the function table.
        RcAttitudeFunction function = rcCalFunctionMax;
        bool reversed = false;
        // Minimum, maximum and trim start at the same value, so a fresh entry describes a range of
        // zero width until real values replace it.
        int rcMin = 1500;
        int rcMax = 1500;
        int rcTrim = 1500;
    };

    // Static, so which table is returned can depend on the flag but not on the state of a
    // controller.
    static const Step *_steps(bool px4);
    const Step *_getStateMachineEntry(int step) const;
    void _enterCurrentStep();
    void _stepForward();
    bool _stickSettleComplete(int value);
    void _enableNextOnInput(RcAttitudeFunction function, int channel, int value);
    void _inputStickDetect(RcAttitudeFunction function, int channel, int value);
    void _inputStickMin(RcAttitudeFunction function, int channel, int value);
    void _inputCenterWait(RcAttitudeFunction function, int channel, int value);
    void _inputSwitchExtremes(RcAttitudeFunction function, int channel, int value);
    void _saveAllTrims();
    void _storeCalibration();
    void _validateCalibration();
    void _resetChannelTable();
    void _loadChannelTableFromParameters();
    void _endCalibration();
    void _rcCalSaveCurrentValues();
    void _setHelpImage(const QString &imageFile);
    void _emitAttitudeMappingSignals();
    void _setItemText(QQuickItem *item, const QString &text);
    void _setItemEnabled(QQuickItem *item, bool enabled);

    bool _px4Vehicle() const;
    QString _mappingParameter(RcAttitudeFunction function) const;
    // A mapping of 2 means the function sits on channel index 2 and gives true; a mapping of 18
    // gives false.
    bool _mapped(RcAttitudeFunction function) const { return _rgFunctionChannelMapping[function] != kChannelCapacity; }
    int _functionValue(RcAttitudeFunction function) const;
    bool _functionReversed(RcAttitudeFunction function) const;
    Fact *_fact(const QString &name);
    bool _exists(const QString &name) const;

    static constexpr int _chanMinimum = 5;

    Vehicle *_vehicle = nullptr;
    int _currentStep = -1;
    int _transmitterMode = 2;
    int _chanCount = 0;
    // The braces fill this with 0, which _mapped() reads as channel index 0 and not as unmapped,
    // so the table needs kChannelCapacity written into it before its entries mean anything.
    std::array<int, rcCalFunctionMax> _rgFunctionChannelMapping{};
    std::array<ChannelInfo, kChannelCapacity> _rgChannelInfo{};
    std::array<int, kChannelCapacity> _rcValueSave{};
    std::array<int, kChannelCapacity> _rcRawValue{};
    QString _revParamFormat;
    bool _revParamIsBool = false;
    // Starts as "no channel"; a value from 0 to 17 names the channel whose movement is being
    // followed.
    int _stickDetectChannel = kChannelCapacity;
    int _stickDetectValue = 0;
    bool _stickDetectSettleStarted = false;
    // Milliseconds on the settle clock. It has a meaning only while _stickDetectSettleStarted is
    // true, because 0 can be a genuine clock reading and cannot serve as a "not started" mark.
    qint64 _stickDetectSettleStart = 0;
    QElapsedTimer _monotonic;
    SettleClock _settleClock;
    QQuickItem *_statusText = nullptr;
    QQuickItem *_cancelButton = nullptr;
    QQuickItem *_nextButton = nullptr;
    QQuickItem *_skipButton = nullptr;
    QString _imageHelp;
};
