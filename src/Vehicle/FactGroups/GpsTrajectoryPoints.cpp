#include "GpsTrajectoryPoints.h"

#include <QtCore/QtNumeric>

#include <cmath>

namespace {

constexpr double kMinDistanceMeters = 2.0;
constexpr double kMaxAzimuthChangeDegrees = 1.5;

} // namespace

GpsTrajectoryPoints::GpsTrajectoryPoints(Vehicle * /*vehicle*/, QObject *parent)
    : QObject(parent)
    , _lastAzimuth(qQNaN())
{
}

void GpsTrajectoryPoints::coordinateChanged(const QGeoCoordinate &coordinate)
{
    if (!_running || !coordinate.isValid()) {
        return;
    }
    if (coordinate.latitude() == 0.0 && coordinate.longitude() == 0.0) {
        return;
    }
    if (_lastPoint.isValid()) {
        if (!(_lastPoint.distanceTo(coordinate) > kMinDistanceMeters)) {
            return;
        }
        const double azimuth = _lastPoint.azimuthTo(coordinate);
        if (!qIsNaN(_lastAzimuth) && std::fabs(_lastAzimuth - azimuth) <= kMaxAzimuthChangeDegrees) {
            _lastPoint = coordinate;
            _points.last() = QVariant::fromValue(coordinate);
            emit updateLastPoint(coordinate);
            return;
        }
        _lastAzimuth = azimuth;
    }
    _lastPoint = coordinate;
    _points.append(QVariant::fromValue(coordinate));
    emit pointAdded(coordinate);
}

void GpsTrajectoryPoints::clear()
{
    _points.clear();
    _lastPoint = QGeoCoordinate();
    _lastAzimuth = qQNaN();
    emit pointsCleared();
}

void GpsTrajectoryPoints::startRecording()
{
    clear();
    _running = true;
}

void GpsTrajectoryPoints::stopRecording()
{
    _running = false;
}
