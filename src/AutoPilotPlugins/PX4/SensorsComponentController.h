/*
 * Adds the onboard calibration sequence to the shared page state of the base class. The page
 * assigns its buttons through the properties and calls the invokable methods, which send a command
 * and return; results arrive later through the two slots. A new calibration type needs its own
 * start method, a flag and a branch in _calibrationStarted().
 */
#pragma once

#include "SensorsCalibrationController.h"

#include <QtCore/QTimer>

// The PX4 sensors page's controller: starts the autopilot's onboard calibrations and follows them through the
// autopilot's "[cal] " status texts, driving the page's log, progress bar, buttons and orientation pictures.
class SensorsComponentController : public SensorsCalibrationController
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *compassButton MEMBER _compassButton)
    Q_PROPERTY(QQuickItem *gyroButton MEMBER _gyroButton)
    Q_PROPERTY(QQuickItem *accelButton MEMBER _accelButton)
    Q_PROPERTY(QQuickItem *airspeedButton MEMBER _airspeedButton)
    Q_PROPERTY(QQuickItem *levelButton MEMBER _levelButton)
    Q_PROPERTY(QQuickItem *setOrientationsButton MEMBER _setOrientationsButton)

public:
    explicit SensorsComponentController(QObject *parent = nullptr);
    ~SensorsComponentController() override;

    Q_INVOKABLE void calibrateCompass();
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void calibrateAccel();
    Q_INVOKABLE void calibrateLevel();
    Q_INVOKABLE void calibrateAirspeed();
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE void resetFactoryParameters();

signals:
    void magCalComplete();

public slots:
    // Connected only while a calibration runs, whereas the reset slot below stays connected from
    // construction.
    void _handleUASTextMessage(int uasId, int compId, int severity, const QString &text);
    void _handleParametersReset(bool success);

private:
    // Cancelled is used only when the page itself asked for the stop.
    enum class StopResult { Success, Failure, Cancelled };

    void _startCalibration(int calibrationType);
    void _stopCalibration(StopResult result);
    void _handleCalibrationText(const QString &text);
    void _calibrationStarted(const QString &arguments);
    void _setButtonsEnabled(bool enabled);
    void _refreshParams();
    int _sideIndex(const QString &text) const;

    QQuickItem *_compassButton = nullptr;
    QQuickItem *_gyroButton = nullptr;
    QQuickItem *_accelButton = nullptr;
    QQuickItem *_airspeedButton = nullptr;
    QQuickItem *_levelButton = nullptr;
    QQuickItem *_setOrientationsButton = nullptr;
    // At most one of these five flags is set by a start text, and _stopCalibration() clears them
    // all.
    bool _gyroCalInProgress = false;
    bool _magCalInProgress = false;
    bool _accelCalInProgress = false;
    bool _airspeedCalInProgress = false;
    bool _levelCalInProgress = false;
    // Set by a start text of an unsupported version and kept until the next start.
    bool _unknownFirmwareVersion = false;
    // Delays the refresh that follows a successful parameter reset.
    QTimer _refreshTimer;
};
