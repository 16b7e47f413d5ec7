/*
 * Turns position updates into a thinned trail. The first position opens it; later ones count only
 * when more than 2 m from the last accepted one. An accepted step within 1.5 degrees of the
 * reference course moves the last point, any other adds a point and becomes the reference.
 */
#include "TrajectoryPoints.h"

#include "Fact.h"
#include "Vehicle.h"

#include <QtCore/QtNumeric>

#include <cmath>

namespace {

constexpr double kMinStepMeters = 2.0;
constexpr double kMaxCourseChangeDegrees = 1.5;

} // namespace

TrajectoryPoints::TrajectoryPoints(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _lastAzimuth(qQNaN())
{
}

void TrajectoryPoints::_vehicleCoordinateChanged(const QGeoCoordinate &coordinate)
{
    if (!_lastPoint.isValid()) {
        _lastPoint = coordinate;
        _points.append(QVariant::fromValue(coordinate));
        emit pointAdded(coordinate);
        return;
    }

    const double distance = _lastPoint.distanceTo(coordinate);
    // Negated so that a NaN distance is dropped as well.
    if (!(distance > kMinStepMeters)) {
        return;
    }
    Fact *flightDistance = _vehicle->flightDistance();
    flightDistance->setRawValue(flightDistance->rawValue().toDouble() + distance);

    // A leg is measured against the direction of its first step, without wrapping at north.
    const double azimuth = _lastPoint.azimuthTo(coordinate);
    _lastPoint = coordinate;
    // With a reference of 90, a course of 91.4 moves the last point and 92 adds one.
    if (!qIsNaN(_lastAzimuth) && std::fabs(azimuth - _lastAzimuth) <= kMaxCourseChangeDegrees) {
        _points.last() = QVariant::fromValue(coordinate);
        emit updateLastPoint(coordinate);
        return;
    }
    _lastAzimuth = azimuth;
    _points.append(QVariant::fromValue(coordinate));
    emit pointAdded(coordinate);
}

void TrajectoryPoints::clear()
{
    _points.clear();
    _lastPoint = QGeoCoordinate();
    _lastAzimuth = qQNaN();
    emit pointsCleared();
}

void TrajectoryPoints::startTracking()
{
    // Also forgets _lastPoint, so the gap since the previous trail is not counted as flown.
    clear();
    (void)connect(_vehicle, &Vehicle::coordinateChanged, this, &TrajectoryPoints::_vehicleCoordinateChanged,
                  Qt::UniqueConnection);
}

void TrajectoryPoints::stopTracking()
{
    (void)disconnect(_vehicle, &Vehicle::coordinateChanged, this, &TrajectoryPoints::_vehicleCoordinateChanged);
}
