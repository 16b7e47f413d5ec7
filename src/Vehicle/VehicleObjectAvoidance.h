#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>

class Vehicle;

// The vehicle's latest OBSTACLE_DISTANCE scan (up to 72 sectors) as unit-scaled obstacle points for a
// proximity display, and its collision prevention switched through the parameter "CP_DIST".
class VehicleObjectAvoidance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(QList<int> distances READ distances NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(qreal increment READ increment NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int minDistance READ minDistance NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int maxDistance READ maxDistance NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(qreal angleOffset READ angleOffset NOTIFY objectAvoidanceChanged)
    Q_PROPERTY(int gridSize READ gridSize NOTIFY objectAvoidanceChanged)

public:
    explicit VehicleObjectAvoidance(Vehicle *vehicle, QObject *parent = nullptr);

    static constexpr int sectorCount = 72;
    static constexpr uint16_t noDataDistance = UINT16_MAX;

    bool available() const { return !_distances.isEmpty(); }
    bool enabled();
    QList<int> distances() const { return _distances; }
    qreal increment() const { return _increment; }
    int minDistance() const { return _minDistance; }
    int maxDistance() const { return _maxDistance; }
    qreal angleOffset() const { return _angleOffset; }
    int gridSize() const { return int(_objGrid.size()); }

    /// Sets "CP_DIST" to minDistance when the vehicle has it.
    Q_INVOKABLE void start(int minDistance);
    /// Sets "CP_DIST" to -1 when the vehicle has it.
    Q_INVOKABLE void stop();
    /// The i-th obstacle point, (0, 0) outside the grid.
    Q_INVOKABLE QPointF grid(int i) const;
    /// The i-th obstacle's range relative to the maximum distance, 0 outside the grid.
    Q_INVOKABLE qreal distance(int i) const;

    /// Takes one decoded OBSTACLE_DISTANCE scan.
    void handleObstacleDistance(const mavlink_obstacle_distance_t &obstacleDistance);

signals:
    void objectAvoidanceChanged();

private:
    void _setCollisionDistance(int value);
    double _setpointYaw() const;

    Vehicle *_vehicle = nullptr;
    QList<int> _distances;
    QList<QPointF> _objGrid;
    QList<qreal> _objDistance;
    qreal _increment = 0;
    int _minDistance = 0;
    int _maxDistance = 0;
    qreal _angleOffset = 0;
};
