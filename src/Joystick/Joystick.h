#pragma once

#include "ZvtMAVLink.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class MavlinkActionManager;
class QmlObjectListModel;
class QSettings;
class Vehicle;

/// One axis's calibration.
struct AxisCalibration
{
    int min = -32767;
    int max = 32767;
    int center = 0;
    int deadband = 0;
    bool reversed = false;
};

/// One physical joystick or game controller. The object lives on the GUI thread; its poll loop runs on the
/// joystick's own thread, reading the device through the back end's device operations, and sends manual control
/// to the bound vehicle.
class Joystick : public QThread
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int axisCount READ axisCount CONSTANT)
    Q_PROPERTY(int totalButtonCount READ totalButtonCount CONSTANT)
    Q_PROPERTY(bool requiresCalibration READ requiresCalibration CONSTANT)
    Q_PROPERTY(bool calibrated READ calibrated WRITE setCalibrated NOTIFY calibratedChanged)
    Q_PROPERTY(bool accumulator READ accumulator WRITE setAccumulator NOTIFY accumulatorChanged)
    Q_PROPERTY(bool circleCorrection READ circleCorrection WRITE setCircleCorrection NOTIFY circleCorrectionChanged)
    Q_PROPERTY(bool negativeThrust READ negativeThrust WRITE setNegativeThrust NOTIFY negativeThrustChanged)
    Q_PROPERTY(float exponential READ exponential WRITE setExponential NOTIFY exponentialChanged)
    Q_PROPERTY(int throttleMode READ throttleMode WRITE setThrottleMode NOTIFY throttleModeChanged)
    Q_PROPERTY(float axisFrequencyHz READ axisFrequencyHz WRITE setAxisFrequency NOTIFY axisFrequencyHzChanged)
    Q_PROPERTY(float buttonFrequencyHz READ buttonFrequencyHz WRITE setButtonFrequency NOTIFY buttonFrequencyHzChanged)
    Q_PROPERTY(float minAxisFrequencyHz READ minAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float maxAxisFrequencyHz READ maxAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float minButtonFrequencyHz READ minButtonFrequencyHz CONSTANT)
    Q_PROPERTY(float maxButtonFrequencyHz READ maxButtonFrequencyHz CONSTANT)
    Q_PROPERTY(QmlObjectListModel *assignableActions READ assignableActions NOTIFY assignableActionsChanged)
    Q_PROPERTY(QStringList assignableActionTitles READ assignableActionTitles NOTIFY assignableActionsChanged)
    Q_PROPERTY(QStringList buttonActions READ buttonActions NOTIFY buttonActionsChanged)
    Q_PROPERTY(QString disabledActionName READ disabledActionName CONSTANT)

public:
    enum class ButtonState : uint8_t { Up = 0, Down = 1, Held = 2 };
    enum AxisFunction { Roll = 0, Pitch, Yaw, Throttle, GimbalPitch, GimbalYaw, AxisFunctionCount };
    enum ThrottleMode { CenterStick = 0, FullDown = 1 };

    static constexpr float kMinAxisFrequencyHz = 0.25f;
    static constexpr float kMaxAxisFrequencyHz = 200.0f;
    static constexpr float kMinButtonFrequencyHz = 0.25f;
    static constexpr float kMaxButtonFrequencyHz = 50.0f;
    /// How long a restart of the poll loop waits for the old loop to end.
    static constexpr int kRestartWaitMs = 1000;

    Joystick(const QString &name, int axisCount, int buttonCount, int hatCount, QObject *parent = nullptr);
    ~Joystick() override;

    QString name() const { return _name; }
    int axisCount() const { return _axisCount; }
    int buttonCount() const { return _buttonCount; }
    int hatCount() const { return _hatCount; }
    int totalButtonCount() const { return _totalButtonCount; }
    virtual bool requiresCalibration() const { return true; }

    bool calibrated() const { return _calibrated; }
    void setCalibrated(bool calibrated);
    bool accumulator() const { return _accumulator; }
    void setAccumulator(bool accumulator);
    bool circleCorrection() const { return _circleCorrection; }
    void setCircleCorrection(bool circleCorrection);
    bool negativeThrust() const { return _negativeThrust; }
    void setNegativeThrust(bool negativeThrust);
    float exponential() const { return _exponential; }
    void setExponential(float exponential);
    int throttleMode() const { return _throttleMode; }
    void setThrottleMode(int mode);
    float axisFrequencyHz() const { return _axisFrequencyHz; }
    void setAxisFrequency(float hz);
    float buttonFrequencyHz() const { return _buttonFrequencyHz; }
    void setButtonFrequency(float hz);
    bool deadbandEnabled() const { return _deadband; }
    void setDeadbandEnabled(bool enabled);
    float minAxisFrequencyHz() const { return kMinAxisFrequencyHz; }
    float maxAxisFrequencyHz() const { return kMaxAxisFrequencyHz; }
    float minButtonFrequencyHz() const { return kMinButtonFrequencyHz; }
    float maxButtonFrequencyHz() const { return kMaxButtonFrequencyHz; }

    QmlObjectListModel *assignableActions() const { return _assignableActions; }
    QStringList assignableActionTitles() const { return _actionTitles; }
    QStringList buttonActions() const;
    QString disabledActionName() const;

    Q_INVOKABLE void setButtonAction(int button, const QString &action);
    Q_INVOKABLE QString getButtonAction(int button) const;
    Q_INVOKABLE void setButtonRepeat(int button, bool repeat);
    Q_INVOKABLE bool getButtonRepeat(int button) const;

    /// Binds the joystick to a vehicle (or none) and starts the poll thread.
    void startPolling(Vehicle *vehicle);
    /// Unbinds and asks the poll thread to end.
    void stopPolling();
    /// Asks the poll thread to end and waits for it.
    void shutDownThread();
    bool calibrationActive() const { return _calibrationActive; }
    void setCalibrationActive(bool active);

    AxisCalibration calibrationForAxis(int axis) const;
    void setAxisCalibration(int axis, const AxisCalibration &calibration);
    int axisForFunction(int function) const;
    void setAxisForFunction(int function, int axis);

    /// The transmitter mode of every joystick (1 to 4).
    static int transmitterMode();
    void setTransmitterMode(int mode);

    /// A raw value's place in the axis's travel from min (-1) to max (1), turned round when the axis is reversed.
    static float travelAxis(int value, const AxisCalibration &calibration);
    /// The normalised value of a raw axis value, -1 to 1.
    static float normalizeAxis(int value, const AxisCalibration &calibration, bool withDeadband);
    /// The settings group of every joystick.
    static QString settingsGroup();

signals:
    void rawAxisValueChanged(int index, int value);
    void rawButtonPressedChanged(int index, int pressed);
    void axisValues(float roll, float pitch, float yaw, float throttle);
    void calibratedChanged(bool calibrated);
    void throttleModeChanged(int mode);
    void negativeThrustChanged(bool negativeThrust);
    void exponentialChanged(float exponential);
    void accumulatorChanged(bool accumulator);
    void circleCorrectionChanged(bool circleCorrection);
    void axisFrequencyHzChanged();
    void buttonFrequencyHzChanged();
    void assignableActionsChanged();
    void buttonActionsChanged();

    void startContinuousZoom(int direction);
    void stopContinuousZoom();
    void stepZoom(int direction);
    void stepCamera(int direction);
    void stepStream(int direction);
    void triggerCamera();
    void startVideoRecord();
    void stopVideoRecord();
    void toggleVideoRecord();
    void gimbalPitchStart(int direction);
    void gimbalYawStart(int direction);
    void gimbalPitchStop();
    void gimbalYawStop();
    void centerGimbal();
    void gimbalYawLock(bool lock);
    void setArmed(bool arm);
    void setVtolInFwdFlight(bool set);
    void setFlightMode(const QString &flightMode);
    void emergencyStop();
    void gripperAction(ZvtMAVLink::GRIPPER_OPTIONS action);
    void landingGearDeploy();
    void landingGearRetract();
    void motorInterlock(bool enable);
    void unknownAction(const QString &action);

public slots:
    void _activeVehicleChanged(Vehicle *vehicle);
    void _vehicleCountChanged(int count);
    void _flightModesChanged();

protected:
    void run() override;

    virtual bool _openDevice() = 0;
    virtual void _closeDevice() = 0;
    virtual bool _updateDevice() = 0;
    virtual bool _readButton(int button) = 0;
    virtual int _readAxis(int axis) = 0;
    virtual bool _readHat(int hat, int direction) = 0;

public:
    // Settings and actions (GUI thread).
    void _loadSettings();
    void _saveSettings();
    void _saveButtonSettings();
    void _applyGameControllerDefaults();
    void _rebuildActionList(Vehicle *vehicle);
    void _runButtonAction(const QString &action, bool buttonDown);

private:
    struct ButtonAssignment
    {
        QString action;
        QElapsedTimer repeatTimer;
        bool repeat = false;
    };
    using FunctionMap = std::array<int, AxisFunctionCount>;
    using SettingsWrites = QList<std::pair<QString, QVariant>>;

    void _processButtons();
    void _processAxes();
    void _processPresses(const std::array<ButtonState, 256> &before);
    bool _validButton(int button) const;
    bool _validAxis(int axis) const;
    bool _vehicleTakesJoystick() const;
    /// The poll thread runs and has not been told to end.
    bool _pollLoopLive() const;
    void _startPollLoop();
    void _pollLoopFinished();
    void _connectVehicle(Vehicle *vehicle);
    void _disconnectVehicle(Vehicle *vehicle);
    void _selectTxModeKey(Vehicle *vehicle);
    void _changeTransmitterMode(int mode);
    bool _canRepeat(const QString &action) const;
    std::unique_ptr<QSettings> _openGroup() const;
    /// The keys of a button's assignment (none when unassigned); called with the lock held.
    SettingsWrites _buttonSettingValues(int button) const;
    /// Writes and removes keys of the joystick's sub-group; called without the lock.
    void _writeButtonSettings(const SettingsWrites &values, const QStringList &removed) const;

    /// Every live joystick (GUI thread), so that a transmitter-mode change converts all their maps.
    static QSet<Joystick *> &_registry();
    static FunctionMap _remapFunctionAxes(const FunctionMap &map, int fromMode, int toMode);
    static int _transmitterModeValue;
    static std::atomic<float> _throttleAccumulator;

    const QString _name;
    const int _axisCount;
    const int _buttonCount;
    const int _hatCount;
    const int _totalButtonCount;

    // Guards what the GUI thread writes and the poll thread reads: options, calibration, function map,
    // assignments and the bound vehicle. Recursive so that a direct receiver on the poll thread may call in.
    mutable QRecursiveMutex _lock;
    std::vector<int> _rawValues;
    std::vector<AxisCalibration> _calibration;
    std::vector<ButtonState> _buttons;
    std::vector<std::unique_ptr<ButtonAssignment>> _assignments;
    FunctionMap _functionAxes{};

    bool _calibrated = false;
    std::atomic<bool> _calibrationActive{false};
    bool _pollingStartedForCalibration = false;
    /// A start of the poll loop waits for the old loop's close to end.
    bool _restartWhenClosed = false;
    bool _accumulator = false;
    bool _deadband = false;
    bool _circleCorrection = false;
    bool _negativeThrust = false;
    float _exponential = 0;
    float _axisFrequencyHz = 25;
    float _buttonFrequencyHz = 5;
    int _throttleMode = FullDown;

    QElapsedTimer _axisTimer;
    std::atomic<bool> _exitThread{false};
    QPointer<Vehicle> _vehicle;
    QStringList _vehicleFlightModes;
    bool _vehicleArmed = false;

    QmlObjectListModel *_assignableActions = nullptr;
    QStringList _actionTitles;
    MavlinkActionManager *_mavlinkActionManager = nullptr;
    QString _txModeKey;

    friend class JoystickTestAccess;
};
