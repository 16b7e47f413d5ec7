/*
 * Produces positions from a timer: each timeout moves _lastPosition and emits it, and a vehicle's
 * home position overwrites it between timeouts. An overwrite emits nothing itself, so listeners
 * see its effect with the next timeout, while lastKnownPosition returns it at once.
 */
#include "SimulatedPosition.h"

#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDateTime>

ZVT_LOGGING_CATEGORY(SimulatedPositionLog, "zvt.positionmanager.simulatedposition")

SimulatedPosition::SimulatedPosition(QObject *parent)
    : QGeoPositionInfoSource(parent)
{
    _lastPosition.setTimestamp(QDateTime::currentDateTimeUtc());
    _lastPosition.setCoordinate(QGeoCoordinate(47.397742, 8.5455941, 488));
    // The same direction as the azimuth in _updatePosition; change them together.
    _lastPosition.setAttribute(QGeoPositionInfo::Direction, 45);
    _lastPosition.setAttribute(QGeoPositionInfo::GroundSpeed, 0.5);
    _lastPosition.setAttribute(QGeoPositionInfo::VerticalSpeed, 0.1);

    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded, this,
                  &SimulatedPosition::_vehicleAdded);
    (void)connect(&_updateTimer, &QTimer::timeout, this, &SimulatedPosition::_updatePosition);
}

QGeoPositionInfo SimulatedPosition::lastKnownPosition(bool /*fromSatellitePositioningMethodsOnly*/) const
{
    return _lastPosition;
}

void SimulatedPosition::startUpdates()
{
    // A requested 200 ms becomes 1000 ms, a requested 3000 ms stays.
    _updateTimer.start(qMax(updateInterval(), minimumUpdateInterval()));
}

void SimulatedPosition::stopUpdates()
{
    _updateTimer.stop();
}

void SimulatedPosition::requestUpdate(int /*timeout*/)
{
    // A single fix is refused at once, whatever the timeout; the running timer is not affected.
    emit errorOccurred(UpdateTimeoutError);
}

void SimulatedPosition::_updatePosition()
{
    // The slot can be called before the timer was ever started; the fallback keeps an interval of
    // 0 out of the division.
    const int interval = _updateTimer.interval() > 0 ? _updateTimer.interval() : minimumUpdateInterval();
    const double ticksPerSecond = 1000.0 / interval;
    const QGeoCoordinate moved = _lastPosition.coordinate().atDistanceAndAzimuth(0.5 * ticksPerSecond, 45,
                                                                                 0.1 * ticksPerSecond);
    _lastPosition.setCoordinate(moved);
    emit positionUpdated(_lastPosition);
}

void SimulatedPosition::_vehicleAdded(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    if (vehicle->homePosition().isValid()) {
        _lastPosition.setCoordinate(vehicle->homePosition());
        return;
    }
    // The newcomer takes over the wait for a home position. Overwriting the handle without
    // disconnecting would leave the old connection live.
    QObject::disconnect(_homeConnection);
    _homeConnection = connect(vehicle, &Vehicle::homePositionChanged, this,
                              &SimulatedPosition::_vehicleHomePositionChanged);
}

void SimulatedPosition::_vehicleHomePositionChanged(const QGeoCoordinate &home)
{
    // Still connected, so the wait goes on until a valid home arrives.
    if (!home.isValid()) {
        return;
    }
    qCDebug(SimulatedPositionLog) << "Following home" << home;
    _lastPosition.setCoordinate(home);
    // One valid home is enough: once disconnected, later changes of that home no longer pull the
    // position back.
    if (_homeConnection) {
        QObject::disconnect(_homeConnection);
        _homeConnection = {};
    }
}
