#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class Vehicle;

// A thinned track along a position stream: a new point only when the direction changes by more than 1.5
// degrees, otherwise the last point moves along.
class GpsTrajectoryPoints : public QObject
{
    Q_OBJECT

public:
    GpsTrajectoryPoints(Vehicle *vehicle, QObject *parent = nullptr);

    Q_INVOKABLE QVariantList list() const { return _points; }
    Q_INVOKABLE void coordinateChanged(const QGeoCoordinate &coordinate);
    Q_INVOKABLE void clear();

    void startRecording();
    void stopRecording();
    bool isRecording() const { return _running; }

signals:
    void pointAdded(const QGeoCoordinate &coordinate);
    void updateLastPoint(const QGeoCoordinate &coordinate);
    void pointsCleared();

private:
    QVariantList _points;
    QGeoCoordinate _lastPoint;
    double _lastAzimuth;
    bool _running = false;
};
