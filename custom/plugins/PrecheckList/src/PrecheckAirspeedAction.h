/*
 * Holds the state of a two-stage check that QML drives through clearAirspeed() and airspeedTest().
 * Both calls return nothing, so the outcome is read from the status property and its change
 * signal. MAVLink messages, airspeed values, the reset timeout and vehicle changes come in through
 * private slots that share the status, the timer and the two connections.
 */
#pragma once

#include "MAVLinkLib.h"
#include "PrecheckVehicleBaseAction.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

// The airspeed indicator check: zeroes the sensor through the pre-flight calibration command, then passes once
// the measured airspeed reaches the pass value while the operator blows into the sensor.
class PrecheckAirspeedAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(double airspeedPassValue READ airspeedPassValue WRITE setAirspeedPassValue NOTIFY airspeedPassValueChanged)

public:
    // Values 1 to 3 belong to the zeroing stage and 4 to 6 to the test stage, each in the order
    // running, failed, done.
    enum Status {
        NoneStatus = 0,
        AirspeedClearingStatus = 1,
        AirspeedClearErrorStatus = 2,
        AirspeedClearedStatus = 3,
        AirspeedTestingStatus = 4,
        AirspeedTestErrorStatus = 5,
        AirspeedTestDoneStatus = 6,
    };
    Q_ENUM(Status)

    static constexpr int resetTimeoutMs = 5000;
    static constexpr double defaultPassValue = 20.0;

    Q_INVOKABLE explicit PrecheckAirspeedAction(QObject *parent = nullptr);

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvAirspeedMeterTest.qml")); }
    QString name() const override { return tr("Airspeed Indicator check"); }
    QString manualText() const override { return tr("Click Start to perform the airspeed indicator check"); }

    Status status() const { return _status; }
    double airspeedPassValue() const { return _airspeedPassValue; }
    void setAirspeedPassValue(double value);

    Q_INVOKABLE void clearAirspeed();
    Q_INVOKABLE void airspeedTest();

signals:
    void statusChanged();
    void airspeedPassValueChanged();

private slots:
    void _onMavlinkMessageReceived(const mavlink_message_t &message);
    void _onResetTimeout();
    void _onAirspeedChanged(const QVariant &value);
    void _onVehicleChanged();

private:
    void _setStatus(Status status);

    Status _status = NoneStatus;
    bool _ackSubscribed = false;
    // Keeping the handles lets one connection be dropped without touching the others.
    QMetaObject::Connection _ackConnection;
    QMetaObject::Connection _airspeedConnection;
    // Held by value, so it dies with the action and cannot fire afterwards.
    QTimer _resetTimer;
    double _airspeedPassValue = defaultPassValue;
};
