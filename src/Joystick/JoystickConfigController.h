/*
 * Presents a table-driven calibration sequence to QML: the properties report status text, axis
 * mapping and progress, and the invokable calls take the operator's input. _currentStep is an
 * index into kSteps, and -1 there means that no calibration runs. Axis values arrive through the
 * _axisValueChanged slot, and each step names the kind of input it expects. What is learned lives
 * in two linked tables, _axes by axis number and _functionAxes by function number, with
 * kNoFunction and -1 as their empty marks.
 */
#pragma once

#include "FactPanelController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <array>
#include <vector>

class Joystick;

// Drives the joystick calibration page: walks the operator through the stick movements on the active joystick,
// learns which axis carries each function, its direction, extremes, rest position and dead band, and writes it.
class JoystickConfigController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool rollAxisMapped READ rollAxisMapped NOTIFY rollAxisMappedChanged)
    Q_PROPERTY(bool pitchAxisMapped READ pitchAxisMapped NOTIFY pitchAxisMappedChanged)
    Q_PROPERTY(bool yawAxisMapped READ yawAxisMapped NOTIFY yawAxisMappedChanged)
    Q_PROPERTY(bool throttleAxisMapped READ throttleAxisMapped NOTIFY throttleAxisMappedChanged)
    Q_PROPERTY(int rollAxisReversed READ rollAxisReversed NOTIFY rollAxisReversedChanged)
    Q_PROPERTY(int pitchAxisReversed READ pitchAxisReversed NOTIFY pitchAxisReversedChanged)
    Q_PROPERTY(int yawAxisReversed READ yawAxisReversed NOTIFY yawAxisReversedChanged)
    Q_PROPERTY(int throttleAxisReversed READ throttleAxisReversed NOTIFY throttleAxisReversedChanged)
    Q_PROPERTY(bool deadbandToggle READ deadbandToggle WRITE setDeadbandToggle NOTIFY deadbandToggled)
    Q_PROPERTY(int transmitterMode READ transmitterMode WRITE setTransmitterMode NOTIFY transmitterModeChanged)
    Q_PROPERTY(bool calibrating READ calibrating NOTIFY calibratingChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY nextEnabledChanged)
    Q_PROPERTY(bool skipEnabled READ skipEnabled NOTIFY skipEnabledChanged)
    Q_PROPERTY(QList<qreal> stickPositions READ stickPositions NOTIFY stickPositionsChanged)

public:
    explicit JoystickConfigController(QObject *parent = nullptr);
    ~JoystickConfigController() override;

    QString statusText() const { return _statusText; }
    // Functions 0 to 3 are roll, pitch, yaw and throttle, and one counts as mapped once its entry
    // in _functionAxes is not -1. With {2, 3, 0, -1, -1, -1} the first three report true and
    // throttle false.
    bool rollAxisMapped() const { return _functionAxes[0] != -1; }
    bool pitchAxisMapped() const { return _functionAxes[1] != -1; }
    bool yawAxisMapped() const { return _functionAxes[2] != -1; }
    bool throttleAxisMapped() const { return _functionAxes[3] != -1; }
    int rollAxisReversed() const { return _functionReversed(0); }
    int pitchAxisReversed() const { return _functionReversed(1); }
    int yawAxisReversed() const { return _functionReversed(2); }
    int throttleAxisReversed() const { return _functionReversed(3); }
    bool deadbandToggle() const;
    void setDeadbandToggle(bool enabled);
    int transmitterMode() const { return _transmitterMode; }
    void setTransmitterMode(int mode);
    // Derived from _currentStep, so code that moves the step to or from -1 also has to emit
    // calibratingChanged, or QML keeps the old value.
    bool calibrating() const { return _currentStep != -1; }
    bool nextEnabled() const;
    bool skipEnabled() const { return false; }
    QList<qreal> stickPositions() const { return _stickPositions; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void cancelButtonClicked();
    Q_INVOKABLE void nextButtonClicked();
    Q_INVOKABLE void skipButtonClicked();
    Q_INVOKABLE void setDeadbandValue(int axis, int value);

signals:
    void statusTextChanged();
    void rollAxisMappedChanged(bool mapped);
    void pitchAxisMappedChanged(bool mapped);
    void yawAxisMappedChanged(bool mapped);
    void throttleAxisMappedChanged(bool mapped);
    void rollAxisReversedChanged(bool reversed);
    void pitchAxisReversedChanged(bool reversed);
    void yawAxisReversedChanged(bool reversed);
    void throttleAxisReversedChanged(bool reversed);
    void deadbandToggled(bool enabled);
    void transmitterModeChanged(int mode);
    void calibratingChanged();
    void nextEnabledChanged();
    void skipEnabledChanged();
    void stickPositionsChanged();
    void axisValueChanged(int axis, int value);
    void axisDeadbandChanged(int axis, int value);

public slots:
    void _activeJoystickChanged(Joystick *joystick);
    void _axisValueChanged(int axis, int value);
    void _axisDeadbandChanged(int axis, int value);

private:
    // One past the last index of _functionAxes, which holds functions 0 to 5. It marks an axis
    // without a function and must not be used as an index.
    static constexpr int kNoFunction = 6;
    enum class Input { None, Deadband, StickDetect, StickMin, CenterWait };
    // PictureCount has to stay last: it is no picture but the size of _pictures, so a new value
    // goes before it.
    enum Picture { Centered, ThrottleUp, ThrottleDown, YawLeft, YawRight, RollLeft, RollRight, PitchUp, PitchDown,
                   PictureCount };
    // One row of the calibration sequence. Step does not own text, so the characters have to
    // outlive the table, as a string literal does.
    struct Step
    {
        int function;
        const char *text;
        Picture picture;
        Input input;
        bool nextSavesTrims;
        bool nextFinishes;
    };
    struct AxisRecord
    {
        // The reverse link of _functionAxes: if function 2 is on axis 0, _functionAxes[2] is 0 and
        // _axes[0].function is 2. Change both together.
        int function = kNoFunction;
        bool reversed = false;
        int min = 0;
        int max = 0;
        int center = 0;
        int deadband = 0;
    };

    // The array has no size in this declaration, so kStepCount is the bound to test against; valid
    // steps run from 0 to kStepCount - 1.
    static const Step kSteps[];
    static const int kStepCount;

    int _functionReversed(int function) const;
    void _setStickPictures();
    void _clearCalibration();
    void _loadFromJoystick();
    void _signalMapping();
    void _enterStep(int step);
    void _nextStep();
    void _endCalibration();
    void _saveAllTrims();
    void _finishCalibration();
    void _inputDeadband(int axis, int value);
    void _inputStickDetect(int function, int axis, int value);
    void _inputStickMin(int function, int axis, int value);
    void _inputCenterWait(int function, int axis, int value);
    bool _stickSettleComplete(int axis, int value);
    bool _validAxis(int axis, const char *handler) const;
    void _startDetection(int axis, int value);

    // QPointer turns null by itself when the joystick is deleted, which JoystickManager does after
    // a device is unplugged, so test it before use.
    QPointer<Joystick> _joystick;
    int _transmitterMode = 2;
    int _currentStep = -1;
    int _axisCount = 0;
    std::vector<AxisRecord> _axes;
    std::array<int, 6> _functionAxes{{-1, -1, -1, -1, -1, -1}};
    std::vector<int> _savedValues;
    std::vector<int> _rawValues;
    int _detectAxis = -1;
    int _detectInitialValue = 0;
    int _detectValue = 0;
    bool _settleStarted = false;
    QElapsedTimer _settleTimer;
    QString _statusText;
    QList<qreal> _stickPositions;
    std::array<QList<qreal>, PictureCount> _pictures;
};
