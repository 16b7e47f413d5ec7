/*
 * Page code drives this controller through invokable methods that return nothing, so results come
 * back as signals and change-notified properties. Vehicle input enters at three private slots, for
 * status texts, MAVLink messages and command results; the accelerometer, acknowledgement and
 * compass handlers take the same packed message type. _calType names the calibration that is
 * running, while three-element arrays keep progress, completion, success and fitness per compass.
 * The connection handles and pending flags carry state from one vehicle answer to the next.
 */
#pragma once

#include "MAVLinkLib.h"
#include "SensorsCalibrationController.h"
#include "ZvtMAVLink.h"

// Only pointers to this class appear here, so a source file that uses its members has to include
// its header.
class APMSensorsComponent;
class Vehicle;

// The controller of the ArduPilot sensors page: runs the accelerometer, compass, gyro, level, pressure and
// compass-motor calibrations, drives the page's log, progress bar, buttons and orientation pictures, and
// refreshes the calibration parameters when a calibration ends.
class APMSensorsComponentController : public SensorsCalibrationController
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *nextButton MEMBER _nextButton)
    Q_PROPERTY(bool compassSetupNeeded READ compassSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool accelSetupNeeded READ accelSetupNeeded NOTIFY setupNeededChanged)
    /// An onboard compass calibration's preparatory cancel waits for its answer.
    Q_PROPERTY(bool compassStartPending READ compassStartPending NOTIFY compassStartPendingChanged)
    Q_PROPERTY(bool compass1CalSucceeded READ compass1CalSucceeded NOTIFY compass1CalSucceededChanged)
    Q_PROPERTY(bool compass2CalSucceeded READ compass2CalSucceeded NOTIFY compass2CalSucceededChanged)
    Q_PROPERTY(bool compass3CalSucceeded READ compass3CalSucceeded NOTIFY compass3CalSucceededChanged)
    Q_PROPERTY(double compass1CalFitness READ compass1CalFitness NOTIFY compass1CalFitnessChanged)
    Q_PROPERTY(double compass2CalFitness READ compass2CalFitness NOTIFY compass2CalFitnessChanged)
    Q_PROPERTY(double compass3CalFitness READ compass3CalFitness NOTIFY compass3CalFitnessChanged)

public:
    // Q_ENUM makes these names usable from QML once the type is registered there. The numbers are
    // written out, so adding an outcome in the middle does not shift the others.
    enum CalibrationStopOutcome { OrientationsDone = 0, Succeeded = 1, Failed = 2, Cancelled = 3 };
    Q_ENUM(CalibrationStopOutcome)

    explicit APMSensorsComponentController(QObject *parent = nullptr);
    ~APMSensorsComponentController() override;

    // Q_INVOKABLE makes these methods callable from QML by name and argument list. A renamed
    // method or changed parameter breaks the page at run time, not at build time.
    Q_INVOKABLE void calibrateAccel(bool doSimpleAccelCal);
    Q_INVOKABLE void calibrateCompass();
    // The coordinates are single precision: a value near 120 is held in steps of about 0.0000076.
    Q_INVOKABLE void calibrateCompassNorth(float lat, float lon, int mask);
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void levelHorizon();
    Q_INVOKABLE void calibratePressure();
    Q_INVOKABLE void calibrateMotorInterference();
    Q_INVOKABLE void nextClicked();
    Q_INVOKABLE void cancelCalibration();

    bool compassSetupNeeded() const;
    bool accelSetupNeeded() const;
    bool compassStartPending() const { return _compassStartPending; }
    // The property names count compasses from 1 and the arrays from 0, so compass 1 is element 0
    // and compass 3 is element 2.
    bool compass1CalSucceeded() const { return _compassCalSucceeded[0]; }
    bool compass2CalSucceeded() const { return _compassCalSucceeded[1]; }
    bool compass3CalSucceeded() const { return _compassCalSucceeded[2]; }
    // Fitness is stored as float and widened to double for QML, so a stored 0.1 does not compare
    // equal to the literal 0.1 there.
    double compass1CalFitness() const { return _compassCalFitness[0]; }
    double compass2CalFitness() const { return _compassCalFitness[1]; }
    double compass3CalFitness() const { return _compassCalFitness[2]; }
    /// The calibration running, a ZvtMAVLink::CalibrationType value.
    int calibrationType() const { return _calType; }

signals:
    void compassStartPendingChanged();
    // Shared by compassSetupNeeded and accelSetupNeeded: one emission makes QML read both again.
    void setupNeededChanged();
    void compass1CalSucceededChanged(bool succeeded);
    void compass2CalSucceededChanged(bool succeeded);
    void compass3CalSucceededChanged(bool succeeded);
    void compass1CalFitnessChanged(double fitness);
    void compass2CalFitnessChanged(double fitness);
    void compass3CalFitnessChanged(double fitness);
    void showGyroCalAreaChanged();
    void calibrationComplete(int calType);
    void setAllCalButtonsEnabled(bool enabled);

private slots:
    void _handleTextMessage(int sysid, int componentid, int severity, const QString &text, const QString &description);
    // The argument is the whole packed message, so the message id has to be examined before a
    // payload is decoded.
    void _mavlinkMessageReceived(const mavlink_message_t &message);
    void _mavCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);

private:
    void _startLogCalibration(ZvtMAVLink::CalibrationType type, const QStringList &lines, bool commLostOff = true);
    void _beginLoggedCalibration();
    void _finishCalibration(CalibrationStopOutcome outcome);
    void _refreshCalibrationParameters();
    void _restoreCompassCalFitness();
    void _onAccelCalPosition(const mavlink_message_t &message);
    void _onCalibrationCommandAck(const mavlink_message_t &message);
    void _onMagCalProgress(const mavlink_message_t &message);
    void _onMagCalReport(const mavlink_message_t &message);
    // The property is chosen by a name at run time, so the compiler cannot catch a misspelt one.
    void _setItemProperty(QQuickItem *item, const char *name, const QVariant &value);
    void _setCommunicationLostEnabled(bool enabled);
    Fact *_fact(const QString &name) const;
    void _connectCommandResult();
    void _setCompassStartPending(bool pending);

    // QPointer turns null when the object it watches is destroyed, so both pointers need a null
    // test before use. The QML page sets the button through the nextButton property and may be
    // gone before this controller.
    QPointer<APMSensorsComponent> _sensorsComponent;
    QPointer<QQuickItem> _nextButton;

    int _calType = ZvtMAVLink::CalibrationNone;

    // These four arrays run in parallel, one element per compass, and start at zero or false.
    // Valid indexes are 0 to 2.
    uint8_t _rgCompassCalProgress[3] = {};
    bool _rgCompassCalComplete[3] = {};
    bool _compassCalSucceeded[3] = {};
    float _compassCalFitness[3] = {};
    bool _restoreCompassCalFitnessPending = false;
    // One saved value, not one per compass.
    float _previousCompassCalFitness = 0.0F;

    // Kept handles allow each connection to be dropped separately, without touching the others to
    // the same sender. A default-constructed handle tests false, which means not connected.
    QMetaObject::Connection _textConnection;
    QMetaObject::Connection _messageConnection;
    QMetaObject::Connection _commandResultConnection;
    /// The fast compass calibration's command is the one awaited.
    bool _fastCompassPending = false;
    bool _compassStartPending = false;
};
