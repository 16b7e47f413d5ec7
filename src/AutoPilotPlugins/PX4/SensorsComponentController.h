#pragma once

#include "FactPanelController.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

class Vehicle;

#define ZVT_SIDE_PROPERTIES(Side)                                                                                    \
    Q_PROPERTY(bool orientationCal##Side##SideDone READ orientationCal##Side##SideDone NOTIFY orientationCalSidesDoneChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideVisible READ orientationCal##Side##SideVisible NOTIFY orientationCalSidesVisibleChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideInProgress READ orientationCal##Side##SideInProgress NOTIFY orientationCalSidesInProgressChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideRotate READ orientationCal##Side##SideRotate NOTIFY orientationCalSidesRotateChanged)

#define ZVT_SIDE_READERS(Side, index)                                                                                \
    bool orientationCal##Side##SideDone() const { return _sides[index].done; }                                       \
    bool orientationCal##Side##SideVisible() const { return _sides[index].visible; }                                 \
    bool orientationCal##Side##SideInProgress() const { return _sides[index].inProgress; }                           \
    bool orientationCal##Side##SideRotate() const { return _sides[index].rotate; }

// The PX4 sensors page's controller: starts the autopilot's onboard calibrations and follows them through the
// autopilot's "[cal] " status texts, driving the page's log, progress bar, buttons and orientation pictures.
class SensorsComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *statusLog MEMBER _statusLog)
    Q_PROPERTY(QQuickItem *progressBar MEMBER _progressBar)
    Q_PROPERTY(QQuickItem *compassButton MEMBER _compassButton)
    Q_PROPERTY(QQuickItem *gyroButton MEMBER _gyroButton)
    Q_PROPERTY(QQuickItem *accelButton MEMBER _accelButton)
    Q_PROPERTY(QQuickItem *airspeedButton MEMBER _airspeedButton)
    Q_PROPERTY(QQuickItem *levelButton MEMBER _levelButton)
    Q_PROPERTY(QQuickItem *cancelButton MEMBER _cancelButton)
    Q_PROPERTY(QQuickItem *setOrientationsButton MEMBER _setOrientationsButton)
    Q_PROPERTY(QQuickItem *orientationCalAreaHelpText MEMBER _orientationCalAreaHelpText)
    Q_PROPERTY(bool showOrientationCalArea MEMBER _showOrientationCalArea NOTIFY showOrientationCalAreaChanged)
    Q_PROPERTY(bool waitingForCancel MEMBER _waitingForCancel NOTIFY waitingForCancelChanged)
    ZVT_SIDE_PROPERTIES(Down)
    ZVT_SIDE_PROPERTIES(UpsideDown)
    ZVT_SIDE_PROPERTIES(Left)
    ZVT_SIDE_PROPERTIES(Right)
    ZVT_SIDE_PROPERTIES(NoseDown)
    ZVT_SIDE_PROPERTIES(TailDown)

public:
    explicit SensorsComponentController(QObject *parent = nullptr);
    ~SensorsComponentController() override;

    Q_INVOKABLE void calibrateCompass();
    Q_INVOKABLE void calibrateGyro();
    Q_INVOKABLE void calibrateAccel();
    Q_INVOKABLE void calibrateLevel();
    Q_INVOKABLE void calibrateAirspeed();
    Q_INVOKABLE void cancelCalibration();
    Q_INVOKABLE bool usingUDPLink() const;
    Q_INVOKABLE void resetFactoryParameters();

    ZVT_SIDE_READERS(Down, 0)
    ZVT_SIDE_READERS(UpsideDown, 1)
    ZVT_SIDE_READERS(Left, 2)
    ZVT_SIDE_READERS(Right, 3)
    ZVT_SIDE_READERS(NoseDown, 4)
    ZVT_SIDE_READERS(TailDown, 5)

    bool showOrientationCalArea() const { return _showOrientationCalArea; }
    bool waitingForCancel() const { return _waitingForCancel; }

signals:
    void showOrientationCalAreaChanged();
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void waitingForCancelChanged();
    void resetStatusTextArea();
    void magCalComplete();

public slots:
    void _handleUASTextMessage(int uasId, int compId, int severity, const QString &text);
    void _handleParametersReset(bool success);

private:
    enum class StopResult { Success, Failure, Cancelled };
    struct Side
    {
        bool done = false;
        bool visible = false;
        bool inProgress = false;
        bool rotate = false;
    };

    void _startCalibration(int calibrationType);
    void _stopCalibration(StopResult result);
    void _handleCalibrationText(const QString &text);
    void _calibrationStarted(const QString &arguments);
    void _appendStatusLog(const QString &text);
    void _setProgress(double value);
    void _setHelpText(const QString &text);
    void _setButtonsEnabled(bool enabled);
    void _setShowOrientationCalArea(bool show);
    void _setWaitingForCancel(bool waiting);
    void _refreshParams();
    int _sideIndex(const QString &text) const;

    Vehicle *_vehicle = nullptr;
    QQuickItem *_statusLog = nullptr;
    QQuickItem *_progressBar = nullptr;
    QQuickItem *_compassButton = nullptr;
    QQuickItem *_gyroButton = nullptr;
    QQuickItem *_accelButton = nullptr;
    QQuickItem *_airspeedButton = nullptr;
    QQuickItem *_levelButton = nullptr;
    QQuickItem *_cancelButton = nullptr;
    QQuickItem *_setOrientationsButton = nullptr;
    QQuickItem *_orientationCalAreaHelpText = nullptr;
    bool _showOrientationCalArea = false;
    bool _waitingForCancel = false;
    Side _sides[6];
    bool _gyroCalInProgress = false;
    bool _magCalInProgress = false;
    bool _accelCalInProgress = false;
    bool _airspeedCalInProgress = false;
    bool _levelCalInProgress = false;
    bool _unknownFirmwareVersion = false;
    QTimer _refreshTimer;
};
