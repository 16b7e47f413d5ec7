/*
 * Turns each obstacle scan into two parallel lists, points and relative ranges, and switches
 * collision prevention through a vehicle parameter. handleObstacleDistance() replaces the stored
 * scan as a whole and signals once at its end, so readers woken by the signal see one consistent
 * scan. start() and stop() both go through _setCollisionDistance(), and enabled() reads the same
 * parameter back.
 */
#include "VehicleObjectAvoidance.h"

#include "Fact.h"
#include "FactGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QtMath>

#include <cmath>

ZVT_LOGGING_CATEGORY(VehicleObjectAvoidanceLog, "zvt.vehicle.vehicleobjectavoidance")

namespace {

const QString kCollisionDistanceParam = QStringLiteral("CP_DIST");

} // namespace

VehicleObjectAvoidance::VehicleObjectAvoidance(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

bool VehicleObjectAvoidance::enabled()
{
    ParameterManager *parameters = _vehicle->parameterManager();
    const int component = _vehicle->defaultComponentId();
    // The existence test has to stay in front, as the result of getParameter() is dereferenced at
    // once. A value of 0 still counts as on, while the -1 written by stop() and a missing
    // parameter count as off.
    return parameters && parameters->parameterExists(component, kCollisionDistanceParam) &&
           parameters->getParameter(component, kCollisionDistanceParam)->rawValue().toInt() >= 0;
}

void VehicleObjectAvoidance::start(int minDistance)
{
    _setCollisionDistance(minDistance);
}

void VehicleObjectAvoidance::stop()
{
    _setCollisionDistance(-1);
}

void VehicleObjectAvoidance::_setCollisionDistance(int value)
{
    ParameterManager *parameters = _vehicle->parameterManager();
    const int component = _vehicle->defaultComponentId();
    if (!parameters || !parameters->parameterExists(component, kCollisionDistanceParam)) {
        qCDebug(VehicleObjectAvoidanceLog) << "No" << kCollisionDistanceParam << "on the vehicle";
        return;
    }
    parameters->getParameter(component, kCollisionDistanceParam)->setRawValue(value);
    emit objectAvoidanceChanged();
}

QPointF VehicleObjectAvoidance::grid(int i) const
{
    return (i >= 0 && i < _objGrid.size()) ? _objGrid.at(i) : QPointF(0, 0);
}

qreal VehicleObjectAvoidance::distance(int i) const
{
    return (i >= 0 && i < _objDistance.size()) ? _objDistance.at(i) : 0;
}

double VehicleObjectAvoidance::_setpointYaw() const
{
    // The attitude setpoint group, when the vehicle has one.
    FactGroup *setpoint = _vehicle->getFactGroup(QStringLiteral("setpoint"));
    if (!setpoint || !setpoint->factExists(QStringLiteral("yaw"))) {
        return 0;
    }
    const double yaw = setpoint->getFact(QStringLiteral("yaw"))->rawValue().toDouble();
    // A NaN here would spread into every angle and point of the scan, so it counts as 0, like a
    // missing group.
    return std::isfinite(yaw) ? yaw : 0;
}

void VehicleObjectAvoidance::handleObstacleDistance(const mavlink_obstacle_distance_t &obstacleDistance)
{
    // The float increment wins when it is finite and above 0: with increment_f 0 and increment 5,
    // the result is 5.
    _increment = (std::isfinite(obstacleDistance.increment_f) && obstacleDistance.increment_f > 0)
                     ? obstacleDistance.increment_f
                     : obstacleDistance.increment;
    _minDistance = obstacleDistance.min_distance;
    _maxDistance = obstacleDistance.max_distance;
    // A broken offset would put every obstacle at no position at all: it counts as none.
    _angleOffset = std::isfinite(obstacleDistance.angle_offset) ? obstacleDistance.angle_offset : 0;

    _distances.resize(sectorCount);
    for (int i = 0; i < sectorCount; ++i) {
        _distances[i] = obstacleDistance.distances[i];
    }

    // Both lists are emptied and filled together, so index i means the same obstacle in each. It
    // is not the sector number, since skipped sectors leave no gap.
    _objGrid.clear();
    _objDistance.clear();
    const double yaw = _setpointYaw();
    for (int i = 0; i < sectorCount; ++i) {
        const int d = _distances.at(i);
        // This also protects the division below: with a maximum of 0, every reading is skipped.
        if (d >= _maxDistance || d == noDataDistance) {
            continue;
        }
        double angle = i * _increment - (yaw + _angleOffset);
        if (angle < 0) {
            angle += 360;
        }
        angle = qDegreesToRadians(angle);
        // A reading of 250 with a maximum of 1000 gives 0.25, which at angle 0 becomes the point
        // (0.25, 0).
        const double r = double(d) / _maxDistance;
        _objGrid.append(QPointF(std::cos(angle) * r, std::sin(angle) * r));
        _objDistance.append(r);
    }
    emit objectAvoidanceChanged();
}
