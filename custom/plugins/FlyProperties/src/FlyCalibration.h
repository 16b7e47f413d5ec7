#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class Vehicle;

// The in-flight zeroing of one vehicle's airspeed sensor: sends the pre-flight calibration request and shows its
// outcome (or its time-out) in the banner. Disabled while a request runs.
class FlyCalibration : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(Vehicle *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)

public:
    static constexpr int timeoutMs = 10000;

    explicit FlyCalibration(QObject *parent = nullptr);
    FlyCalibration(Vehicle *vehicle, QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    Vehicle *vehicle() const { return _vehicle; }
    void setVehicle(Vehicle *vehicle);

    Q_INVOKABLE void startAirspeed();

signals:
    void enabledChanged();
    void vehicleChanged();

public slots:
    void onMavlinkMessageReceived(const mavlink_message_t &message);
    void onTimeout();

private:
    void _setEnabled(bool enabled);
    void _finish(const QString &outcome);

    bool _enabled = true;
    QPointer<Vehicle> _vehicle;
    QMetaObject::Connection _messages;
    QTimer _timer;
};
