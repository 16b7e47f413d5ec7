#pragma once

#include "AltitudeMode.h"

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// The running record the mission controller hands through the visual items in mission order.
struct MissionFlightStatus {
    double vehicleSpeed = 0;         ///< m/s
    double gimbalYaw = qQNaN();      ///< degrees, NaN when unknown
    double gimbalPitch = qQNaN();    ///< degrees, NaN when unknown
    int vtolMode = 0;
};

// The mission list of a plan. So far only what the plan items read: the planned home position and the altitude
// mode for new items.
class MissionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate plannedHomePosition READ plannedHomePosition NOTIFY plannedHomePositionChanged)

public:
    explicit MissionController(QObject *parent = nullptr);

    /// Invalid when there is none.
    QGeoCoordinate plannedHomePosition() const { return _plannedHomePosition; }
    void setPlannedHomePosition(const QGeoCoordinate &coordinate);
    /// The plan-wide mode for new items: Relative when the stored mode is Mixed.
    int globalAltitudeModeDefault() const;
    void setGlobalAltitudeMode(int altitudeMode);

signals:
    void plannedHomePositionChanged(const QGeoCoordinate &plannedHomePosition);

private:
    QGeoCoordinate _plannedHomePosition;
    int _globalAltitudeMode = AltitudeMode::AltitudeModeRelative;
};
