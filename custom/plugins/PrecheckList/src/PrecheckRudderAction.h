#pragma once

#include "PrecheckVehicleBaseAction.h"

// The control-surface test of fixed-wing and VTOL vehicles: "Manual" while the operator moves the sticks, then
// "FBW A" while the operator swings the aircraft; passes on the step after that. Other autopilots than
// ArduPilot pass at once.
class PrecheckRudderAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT
    Q_PROPERTY(QString currentTips READ currentTips WRITE setCurrentTips NOTIFY currentTipsChanged)

public:
    /// Mode change attempts, polls per attempt and the time between two polls.
    static constexpr int modeAttempts = 4;
    static constexpr int modePolls = 10;
    static constexpr int modePollMs = 100;

    Q_INVOKABLE explicit PrecheckRudderAction(QObject *parent = nullptr);

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvRudderTest.qml")); }
    QString name() const override { return tr("Rudder Test"); }
    QString manualText() const override { return tr("Click to check the control rudder status"); }

    QString currentTips() const { return _currentTips; }
    void setCurrentTips(const QString &tips);
    int step() const { return _step; }

    Q_INVOKABLE bool start();
    Q_INVOKABLE bool next();

signals:
    void currentTipsChanged();

private:
    bool _planeVehicle() const;
    /// Asks for the mode and waits (processing events, not user input) until the vehicle reports it; false after
    /// the last attempt, or when the vehicle or this action went meanwhile. After false this may be gone.
    bool _switchMode(const QString &mode);

    int _step = 0;
    QString _currentTips;
};
