#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>

class Vehicle;

// A position source for test runs: starts near Zurich and walks north-east, 0.5 m and 0.1 m up per second; it
// jumps to the home position of each vehicle that arrives.
class SimulatedPosition : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    explicit SimulatedPosition(QObject *parent = nullptr);

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 1000; }
    Error error() const override { return NoError; }

public slots:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 5000) override;

    /// One timer step.
    void _updatePosition();
    /// Follows a new vehicle's home position.
    void _vehicleAdded(Vehicle *vehicle);
    /// Takes the first valid home position of the vehicle followed.
    void _vehicleHomePositionChanged(const QGeoCoordinate &home);

private:
    QTimer _updateTimer;
    QGeoPositionInfo _lastPosition;
    QMetaObject::Connection _homeConnection;
};
