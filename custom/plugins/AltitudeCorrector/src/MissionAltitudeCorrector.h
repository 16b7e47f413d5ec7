#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class Counter;
class Fact;
class FlightPathSegment;
class PlanMasterController;
class QGeoCoordinate;
class VisualMissionItem;

// Raises a plan's waypoint altitudes where a leg of the flight path runs into terrain, keeping altOffset above
// the highest terrain point of the leg, from the terrain heights the plan's flight-path segments hold (waiting
// for the ones still missing, up to timeout), and then optionally lifts waypoints that lie in a valley between
// higher neighbours. Works on the plan only, through the items' altitude facts.
class MissionAltitudeCorrector : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("PlanMasterController.h")
    Q_MOC_INCLUDE("VisualMissionItem.h")
    Q_MOC_INCLUDE("Counter.h")
    Q_PROPERTY(double altOffset READ altOffset WRITE setAltOffset NOTIFY altOffsetChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(bool smoothed READ smoothed WRITE setSmoothed NOTIFY smoothedChanged)
    Q_PROPERTY(double smoothMinDiff READ smoothMinDiff WRITE setSmoothMinDiff NOTIFY smoothMinDiffChanged)

public:
    explicit MissionAltitudeCorrector(QObject *parent = nullptr);
    ~MissionAltitudeCorrector() override;

    double altOffset() const { return _altOffset; }
    void setAltOffset(double altOffset);
    bool running() const { return _running; }
    void setRunning(bool running);
    int timeout() const { return _timeout; }
    void setTimeout(int timeout);
    bool smoothed() const { return _smoothed; }
    void setSmoothed(bool smoothed);
    double smoothMinDiff() const { return _smoothMinDiff; }
    void setSmoothMinDiff(double smoothMinDiff);

    /// False while a correction runs or without a plan; otherwise starts one and returns true.
    Q_INVOKABLE bool correct(PlanMasterController *pmc);

    /// The highest and lowest counted terrain height of a segment, the distance of the highest and the last
    /// counted height; false for a terrain-frame segment.
    struct TerrainExtremes
    {
        double highest = 0;
        double highestDistance = 0;
        double lowest = 0;
        double last = 0;
    };
    static bool terrainExtremes(const FlightPathSegment *segment, TerrainExtremes &extremes);
    /// Raises the leg's items so that it clears the highest terrain point by altOffset; false (nothing changed)
    /// for a leg it cannot correct.
    bool correctLeg(VisualMissionItem *previous, VisualMissionItem *item, const FlightPathSegment *segment) const;
    /// Lifts the items that lie at least smoothMinDiff below the line between their neighbours.
    void smooth(PlanMasterController *pmc) const;

    static Fact *altitudeFact(VisualMissionItem *item);
    static QGeoCoordinate position(VisualMissionItem *item);
    /// Adds delta to the item's altitude; nothing for a negative delta or an item without an altitude fact.
    static void raise(VisualMissionItem *item, double delta);

    static constexpr double defaultAltOffset = 30.0;
    static constexpr int defaultTimeoutMs = 20000;
    static constexpr double defaultSmoothMinDiff = 20.0;
    /// Terrain this close to a take-off's start or a landing's end is not counted.
    static constexpr double endIgnoreDistance = 10.0;

public slots:
    void onWaypointPathChanged(PlanMasterController *pmc, Counter *counter);
    void onAmslTerrainHeightsChanged(VisualMissionItem *prevItem, VisualMissionItem *item, Counter *counter);
    void onCorrectDone(PlanMasterController *pmc, QTimer *timer);
    void onTimeout(PlanMasterController *pmc, Counter *counter);

signals:
    void altOffsetChanged();
    void runningChanged();
    void timeoutChanged();
    void smoothedChanged();
    void smoothMinDiffChanged();

private:
    void _correctPath(PlanMasterController *pmc, Counter *counter);
    void _legHeightsArrived(const FlightPathSegment *segment, VisualMissionItem *prevItem, VisualMissionItem *item,
                            Counter *counter);
    void _dropConnections();

    double _altOffset = defaultAltOffset;
    bool _running = false;
    int _timeout = defaultTimeoutMs;
    bool _smoothed = true;
    double _smoothMinDiff = defaultSmoothMinDiff;
    // The running correction's timer and counter (children of its plan).
    QPointer<QTimer> _timer;
    QPointer<Counter> _counter;
    QMetaObject::Connection _waypointPathConnection;
    QMetaObject::Connection _planConnection;
    QList<QMetaObject::Connection> _segmentConnections;
};
