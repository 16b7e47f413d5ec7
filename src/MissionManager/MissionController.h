#pragma once

#include "AltitudeMode.h"

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class PlanMasterController;
class QmlObjectListModel;

// The running record the mission controller hands through the visual items in mission order.
struct MissionFlightStatus {
    double vehicleSpeed = 0;         ///< m/s
    double gimbalYaw = qQNaN();      ///< degrees, NaN when unknown
    double gimbalPitch = qQNaN();    ///< degrees, NaN when unknown
    int vtolMode = 0;
};

// The mission list of a plan. So far what the plan items and the terrain profile read: the visual items, the
// planned home position, the altitude mode for new items, the mission's length and AMSL altitude range.
class MissionController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("PlanMasterController.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *visualItems READ visualItems NOTIFY visualItemsChanged)
    Q_PROPERTY(QGeoCoordinate plannedHomePosition READ plannedHomePosition NOTIFY plannedHomePositionChanged)
    Q_PROPERTY(double missionTotalDistance READ missionTotalDistance NOTIFY missionTotalDistanceChanged)
    Q_PROPERTY(double minAMSLAltitude READ minAMSLAltitude WRITE setMinAMSLAltitude NOTIFY minAMSLAltitudeChanged)
    Q_PROPERTY(double maxAMSLAltitude READ maxAMSLAltitude WRITE setMaxAMSLAltitude NOTIFY maxAMSLAltitudeChanged)

public:
    explicit MissionController(PlanMasterController *masterController, QObject *parent = nullptr);

    PlanMasterController *masterController() const { return _masterController; }
    QmlObjectListModel *visualItems() const { return _visualItems; }
    /// Invalid when there is none.
    QGeoCoordinate plannedHomePosition() const { return _plannedHomePosition; }
    void setPlannedHomePosition(const QGeoCoordinate &coordinate);
    /// The plan-wide mode for new items: Relative when the stored mode is Mixed.
    int globalAltitudeModeDefault() const;
    void setGlobalAltitudeMode(int altitudeMode);
    double missionTotalDistance() const { return _missionTotalDistance; }
    double minAMSLAltitude() const { return _minAMSLAltitude; }
    double maxAMSLAltitude() const { return _maxAMSLAltitude; }
    /// Emit when the value changed or was NaN.
    void setMinAMSLAltitude(double minAMSLAltitude);
    void setMaxAMSLAltitude(double maxAMSLAltitude);

    /// Replaces the item list; the controller takes it over and deletes the old one later.
    void setVisualItems(QmlObjectListModel *visualItems);
    void setMissionTotalDistance(double missionTotalDistance);

signals:
    void visualItemsChanged();
    void plannedHomePositionChanged(const QGeoCoordinate &plannedHomePosition);
    void missionTotalDistanceChanged();
    void minAMSLAltitudeChanged(double minAMSLAltitude);
    void maxAMSLAltitudeChanged(double maxAMSLAltitude);
    /// The terrain profile is to be redrawn.
    void recalcTerrainProfile();

private:
    PlanMasterController *_masterController = nullptr;
    QmlObjectListModel *_visualItems = nullptr;
    QGeoCoordinate _plannedHomePosition;
    int _globalAltitudeMode = AltitudeMode::AltitudeModeRelative;
    double _missionTotalDistance = 0;
    double _minAMSLAltitude = qQNaN();
    double _maxAMSLAltitude = qQNaN();
};
