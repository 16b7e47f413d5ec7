#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class Vehicle;

// The vehicle's flight trail while it is armed: its positions, thinned so that a straight leg keeps moving
// its last point instead of adding new ones. Every accepted step adds its length to the flown distance.
class TrajectoryPoints : public QObject
{
    Q_OBJECT

public:
    explicit TrajectoryPoints(Vehicle *vehicle, QObject *parent = nullptr);

    /// A copy of the trail, oldest point first.
    Q_INVOKABLE QVariantList list() const { return _points; }

    /// Empties the trail (the map follows pointsCleared) and records the vehicle's positions from now on.
    void startTracking();
    /// Stops recording; the trail stays until the next start.
    void stopTracking();

public slots:
    void clear();

signals:
    void pointAdded(const QGeoCoordinate &coordinate);
    void updateLastPoint(const QGeoCoordinate &coordinate);
    void pointsCleared();

private slots:
    void _vehicleCoordinateChanged(const QGeoCoordinate &coordinate);

private:
    Vehicle *_vehicle = nullptr;
    QVariantList _points;
    QGeoCoordinate _lastPoint;
    double _lastAzimuth;
};
