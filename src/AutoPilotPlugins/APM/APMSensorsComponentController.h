#pragma once

#include "FactPanelController.h"
#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

class APMSensorsComponent;
class Vehicle;

// The controller of the ArduPilot sensors page: runs the accelerometer, compass, gyro, level, pressure and
// compass-motor calibrations, drives the page's log, progress bar, buttons and orientation pictures, and
// refreshes the calibration parameters when a calibration ends.
class APMSensorsComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *statusLog MEMBER _statusLog)
    Q_PROPERTY(QQuickItem *progressBar MEMBER _progressBar)
    Q_PROPERTY(QQuickItem *nextButton MEMBER _nextButton)
    Q_PROPERTY(QQuickItem *cancelButton MEMBER _cancelButton)
    Q_PROPERTY(QQuickItem *orientationCalAreaHelpText MEMBER _orientationCalAreaHelpText)
    Q_PROPERTY(bool compassSetupNeeded READ compassSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool accelSetupNeeded READ accelSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool showOrientationCalArea MEMBER _showOrientationCalArea NOTIFY showOrientationCalAreaChanged)
    Q_PROPERTY(bool orientationCalDownSideDone READ orientationCalDownSideDone WRITE setOrientationCalDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalDownSideVisible READ orientationCalDownSideVisible WRITE setOrientationCalDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalDownSideInProgress READ orientationCalDownSideInProgress WRITE setOrientationCalDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalDownSideRotate READ orientationCalDownSideRotate WRITE setOrientationCalDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideDone READ orientationCalUpsideDownSideDone WRITE setOrientationCalUpsideDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideVisible READ orientationCalUpsideDownSideVisible WRITE setOrientationCalUpsideDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideInProgress READ orientationCalUpsideDownSideInProgress WRITE setOrientationCalUpsideDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideRotate READ orientationCalUpsideDownSideRotate WRITE setOrientationCalUpsideDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalLeftSideDone READ orientationCalLeftSideDone WRITE setOrientationCalLeftSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalLeftSideVisible READ orientationCalLeftSideVisible WRITE setOrientationCalLeftSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalLeftSideInProgress READ orientationCalLeftSideInProgress WRITE setOrientationCalLeftSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalLeftSideRotate READ orientationCalLeftSideRotate WRITE setOrientationCalLeftSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalRightSideDone READ orientationCalRightSideDone WRITE setOrientationCalRightSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalRightSideVisible READ orientationCalRightSideVisible WRITE setOrientationCalRightSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalRightSideInProgress READ orientationCalRightSideInProgress WRITE setOrientationCalRightSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalRightSideRotate READ orientationCalRightSideRotate WRITE setOrientationCalRightSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideDone READ orientationCalNoseDownSideDone WRITE setOrientationCalNoseDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideVisible READ orientationCalNoseDownSideVisible WRITE setOrientationCalNoseDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideInProgress READ orientationCalNoseDownSideInProgress WRITE setOrientationCalNoseDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideRotate READ orientationCalNoseDownSideRotate WRITE setOrientationCalNoseDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalTailDownSideDone READ orientationCalTailDownSideDone WRITE setOrientationCalTailDownSideDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalTailDownSideVisible READ orientationCalTailDownSideVisible WRITE setOrientationCalTailDownSideVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalTailDownSideInProgress READ orientationCalTailDownSideInProgress WRITE setOrientationCalTailDownSideInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalTailDownSideRotate READ orientationCalTailDownSideRotate WRITE setOrientationCalTailDownSideRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool waitingForCancel MEMBER _waitingForCancel NOTIFY waitingForCancelChanged)
    Q_PROPERTY(bool compass1CalSucceeded READ compass1CalSucceeded NOTIFY compass1CalSucceededChanged)
    Q_PROPERTY(bool compass2CalSucceeded READ compass2CalSucceeded NOTIFY compass2CalSucceededChanged)
    Q_PROPERTY(bool compass3CalSucceeded READ compass3CalSucceeded NOTIFY compass3CalSucceededChanged)
    Q_PROPERTY(double compass1CalFitness READ compass1CalFitness NOTIFY compass1CalFitnessChanged)
    Q_PROPERTY(double compass2CalFitness READ compass2CalFitness NOTIFY compass2CalFitnessChanged)
    Q_PROPERTY(double compass3CalFitness READ compass3CalFitness NOTIFY compass3CalFitnessChanged)

public:
    enum CalibrationStopOutcome { OrientationsDone = 0, Succeeded = 1, Failed = 2, Cancelled = 3 };
    Q_ENUM(CalibrationStopOutcome)

    explicit APMSensorsComponentController(QObject *parent = nullptr);
    ~APMSensorsComponentController() override;

    Q_INVOKABLE void calibrateAccel(bool doSimpleAccelCal);
    Q_INVOKABLE void calibrateCompass();
    Q_INVOKABLE void calibrateCompassNorth(float lat, float lon, int mask);
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void levelHorizon();
    Q_INVOKABLE void calibratePressure();
    Q_INVOKABLE void calibrateMotorInterference();
    Q_INVOKABLE void nextClicked();
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE bool usingUDPLink() const;

    bool compassSetupNeeded() const;
    bool accelSetupNeeded() const;
    bool compass1CalSucceeded() const { return _compassCalSucceeded[0]; }
    bool compass2CalSucceeded() const { return _compassCalSucceeded[1]; }
    bool compass3CalSucceeded() const { return _compassCalSucceeded[2]; }
    double compass1CalFitness() const { return _compassCalFitness[0]; }
    double compass2CalFitness() const { return _compassCalFitness[1]; }
    double compass3CalFitness() const { return _compassCalFitness[2]; }
    bool orientationCalDownSideDone() const { return _done[0]; }
    void setOrientationCalDownSideDone(bool value) { _setSide(_done, 0, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalDownSideVisible() const { return _visible[0]; }
    void setOrientationCalDownSideVisible(bool value) { _setSide(_visible, 0, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalDownSideInProgress() const { return _inProgress[0]; }
    void setOrientationCalDownSideInProgress(bool value) { _setSide(_inProgress, 0, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalDownSideRotate() const { return _rotate[0]; }
    void setOrientationCalDownSideRotate(bool value) { _setSide(_rotate, 0, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    bool orientationCalUpsideDownSideDone() const { return _done[1]; }
    void setOrientationCalUpsideDownSideDone(bool value) { _setSide(_done, 1, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalUpsideDownSideVisible() const { return _visible[1]; }
    void setOrientationCalUpsideDownSideVisible(bool value) { _setSide(_visible, 1, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalUpsideDownSideInProgress() const { return _inProgress[1]; }
    void setOrientationCalUpsideDownSideInProgress(bool value) { _setSide(_inProgress, 1, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalUpsideDownSideRotate() const { return _rotate[1]; }
    void setOrientationCalUpsideDownSideRotate(bool value) { _setSide(_rotate, 1, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    bool orientationCalLeftSideDone() const { return _done[2]; }
    void setOrientationCalLeftSideDone(bool value) { _setSide(_done, 2, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalLeftSideVisible() const { return _visible[2]; }
    void setOrientationCalLeftSideVisible(bool value) { _setSide(_visible, 2, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalLeftSideInProgress() const { return _inProgress[2]; }
    void setOrientationCalLeftSideInProgress(bool value) { _setSide(_inProgress, 2, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalLeftSideRotate() const { return _rotate[2]; }
    void setOrientationCalLeftSideRotate(bool value) { _setSide(_rotate, 2, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    bool orientationCalRightSideDone() const { return _done[3]; }
    void setOrientationCalRightSideDone(bool value) { _setSide(_done, 3, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalRightSideVisible() const { return _visible[3]; }
    void setOrientationCalRightSideVisible(bool value) { _setSide(_visible, 3, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalRightSideInProgress() const { return _inProgress[3]; }
    void setOrientationCalRightSideInProgress(bool value) { _setSide(_inProgress, 3, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalRightSideRotate() const { return _rotate[3]; }
    void setOrientationCalRightSideRotate(bool value) { _setSide(_rotate, 3, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    bool orientationCalNoseDownSideDone() const { return _done[4]; }
    void setOrientationCalNoseDownSideDone(bool value) { _setSide(_done, 4, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalNoseDownSideVisible() const { return _visible[4]; }
    void setOrientationCalNoseDownSideVisible(bool value) { _setSide(_visible, 4, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalNoseDownSideInProgress() const { return _inProgress[4]; }
    void setOrientationCalNoseDownSideInProgress(bool value) { _setSide(_inProgress, 4, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalNoseDownSideRotate() const { return _rotate[4]; }
    void setOrientationCalNoseDownSideRotate(bool value) { _setSide(_rotate, 4, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    bool orientationCalTailDownSideDone() const { return _done[5]; }
    void setOrientationCalTailDownSideDone(bool value) { _setSide(_done, 5, value, &APMSensorsComponentController::orientationCalSidesDoneChanged); }
    bool orientationCalTailDownSideVisible() const { return _visible[5]; }
    void setOrientationCalTailDownSideVisible(bool value) { _setSide(_visible, 5, value, &APMSensorsComponentController::orientationCalSidesVisibleChanged); }
    bool orientationCalTailDownSideInProgress() const { return _inProgress[5]; }
    void setOrientationCalTailDownSideInProgress(bool value) { _setSide(_inProgress, 5, value, &APMSensorsComponentController::orientationCalSidesInProgressChanged); }
    bool orientationCalTailDownSideRotate() const { return _rotate[5]; }
    void setOrientationCalTailDownSideRotate(bool value) { _setSide(_rotate, 5, value, &APMSensorsComponentController::orientationCalSidesRotateChanged); }
    /// The calibration running, a ZvtMAVLink::CalibrationType value.
    int calibrationType() const { return _calType; }

signals:
    void setupNeededChanged();
    void showOrientationCalAreaChanged();
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void waitingForCancelChanged();
    void compass1CalSucceededChanged(bool succeeded);
    void compass2CalSucceededChanged(bool succeeded);
    void compass3CalSucceededChanged(bool succeeded);
    void compass1CalFitnessChanged(double fitness);
    void compass2CalFitnessChanged(double fitness);
    void compass3CalFitnessChanged(double fitness);
    void showGyroCalAreaChanged();
    void resetStatusTextArea();
    void calibrationComplete(int calType);
    void setAllCalButtonsEnabled(bool enabled);

private slots:
    void _handleTextMessage(int sysid, int componentid, int severity, const QString &text, const QString &description);
    void _mavlinkMessageReceived(const mavlink_message_t &message);
    void _mavCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);

private:
    void _startLogCalibration(ZvtMAVLink::CalibrationType type, const QStringList &lines, bool commLostOff = true);
    void _appendStatusLog(const QString &text);
    void _beginLoggedCalibration();
    void _finishCalibration(CalibrationStopOutcome outcome);
    void _refreshCalibrationParameters();
    void _restoreCompassCalFitness();
    void _onAccelCalPosition(const mavlink_message_t &message);
    void _onCalibrationCommandAck(const mavlink_message_t &message);
    void _onMagCalProgress(const mavlink_message_t &message);
    void _onMagCalReport(const mavlink_message_t &message);
    void _setItemProperty(QQuickItem *item, const char *name, const QVariant &value);
    void _setCommunicationLostEnabled(bool enabled);
    void _setAllSides(bool *flags, bool value);
    void _setSide(bool *flags, int index, bool value, void (APMSensorsComponentController::*changed)());
    void _emitSideSignals();
    Fact *_fact(const QString &name) const;

    QPointer<Vehicle> _vehicle;
    QPointer<APMSensorsComponent> _sensorsComponent;
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    QPointer<QQuickItem> _nextButton;
    QPointer<QQuickItem> _cancelButton;
    QPointer<QQuickItem> _orientationCalAreaHelpText;

    int _calType = ZvtMAVLink::CalibrationNone;
    bool _showOrientationCalArea = false;
    bool _waitingForCancel = false;

    // Per side in the order Down, UpsideDown, Left, Right, NoseDown, TailDown.
    bool _done[6] = {};
    bool _visible[6] = {};
    bool _inProgress[6] = {};
    bool _rotate[6] = {};

    uint8_t _rgCompassCalProgress[3] = {};
    bool _rgCompassCalComplete[3] = {};
    bool _compassCalSucceeded[3] = {};
    float _compassCalFitness[3] = {};
    bool _restoreCompassCalFitnessPending = false;
    float _previousCompassCalFitness = 0.0F;

    QMetaObject::Connection _textConnection;
    QMetaObject::Connection _messageConnection;
    QMetaObject::Connection _commandResultConnection;
    /// The fast compass calibration's command is the one awaited.
    bool _fastCompassPending = false;
};
