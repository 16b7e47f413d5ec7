/*
 * Raises the ends of flight path legs that collide with terrain, aiming for altOffset above the
 * highest point. A run starts in correct, which walks the visual items at once or, when there are
 * no flight path segments yet, waits for the mission controller to recalculate them. Legs whose
 * terrain heights are missing are corrected when the heights arrive, and the outcomes are tallied
 * in a Counter. The counter's done signal ends the run with optional smoothing, the timer ends it
 * with a message, and destruction of the plan ends it silently. The running flag keeps a second
 * run from starting meanwhile.
 */
#include "MissionAltitudeCorrector.h"

#include "Counter.h"
#include "Fact.h"
#include "FlightPathSegment.h"
#include "LandingComplexItem.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "VisualMissionItem.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>
#include <limits>
#include <memory>

ZVT_LOGGING_CATEGORY(MissionAltitudeCorrectorLog, "gcs.plugins.missionaltitudecorrector")

namespace {

// Equal by relative comparison, as Qt's fuzzy compare.
bool sameDistance(double a, double b)
{
    // The tolerance scales with the smaller value: 50 and 50.00000000001 count as equal. Against
    // zero just an exact zero matches, so a change from or to 0 is always taken over.
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

// A leg of the flight path ends at an item with a coordinate of its own on the path.
bool endsLeg(const VisualMissionItem *item)
{
    return item->specifiesCoordinate() && !item->isStandaloneCoordinate();
}

} // namespace

MissionAltitudeCorrector::MissionAltitudeCorrector(QObject *parent)
    : QObject(parent)
{
}

MissionAltitudeCorrector::~MissionAltitudeCorrector()
{
    _dropConnections();
}

void MissionAltitudeCorrector::setAltOffset(double altOffset)
{
    // Not a number (an emptied field) would end up in every raised altitude.
    if (!std::isfinite(altOffset)) {
        qCWarning(MissionAltitudeCorrectorLog) << "altOffset refused:" << altOffset;
        return;
    }
    if (!sameDistance(_altOffset, altOffset)) {
        _altOffset = altOffset;
        emit altOffsetChanged();
    }
}

void MissionAltitudeCorrector::setRunning(bool running)
{
    if (_running != running) {
        _running = running;
        emit runningChanged();
    }
}

void MissionAltitudeCorrector::setTimeout(int timeout)
{
    if (_timeout != timeout) {
        _timeout = timeout;
        emit timeoutChanged();
    }
}

void MissionAltitudeCorrector::setSmoothed(bool smoothed)
{
    if (_smoothed != smoothed) {
        _smoothed = smoothed;
        emit smoothedChanged();
    }
}

void MissionAltitudeCorrector::setSmoothMinDiff(double smoothMinDiff)
{
    if (!std::isfinite(smoothMinDiff)) {
        qCWarning(MissionAltitudeCorrectorLog) << "smoothMinDiff refused:" << smoothMinDiff;
        return;
    }
    if (!sameDistance(_smoothMinDiff, smoothMinDiff)) {
        _smoothMinDiff = smoothMinDiff;
        emit smoothMinDiffChanged();
    }
}

// True means that a run has started, not that altitudes were changed; the end shows when running
// turns false. False means a run is already going or there is no plan or mission controller.
bool MissionAltitudeCorrector::correct(PlanMasterController *pmc)
{
    if (_running || !pmc || !pmc->missionController()) {
        return false;
    }
    setRunning(true);
    // Timer and counter are children of the plan, so they are destroyed with it if it goes away in
    // the middle of a run.
    auto *timer = new QTimer(pmc);
    timer->setSingleShot(true);
    timer->setInterval(ZvtTimerScale::ms(_timeout));
    auto *counter = new Counter(pmc);
    _timer = timer;
    _counter = counter;
    connect(timer, &QTimer::timeout, this, [this, pmc, counter]() { onTimeout(pmc, counter); });
    connect(counter, &Counter::done, this, [this, pmc, timer]() { onCorrectDone(pmc, timer); });
    // A plan that goes away ends its correction.
    _planConnection = connect(pmc, &QObject::destroyed, this, [this]() {
        _dropConnections();
        setRunning(false);
    });
    timer->start();

    MissionController *mission = pmc->missionController();
    if (mission->simpleFlightPathSegments()->count() > 0) {
        _correctPath(pmc, counter);
    } else {
        // The queued connection runs the handler from the event loop after the emitting code has
        // returned, not in the middle of the recalculation.
        _waypointPathConnection = connect(
            mission, &MissionController::_recalcFlightPathSegmentsSignal, this,
            [this, pmc, counter]() { onWaypointPathChanged(pmc, counter); }, Qt::QueuedConnection);
    }
    return true;
}

void MissionAltitudeCorrector::onWaypointPathChanged(PlanMasterController *pmc, Counter *counter)
{
    MissionController *mission = pmc ? pmc->missionController() : nullptr;
    // During a sync the signal is passed over; the connection stays, so a later recalculation can
    // still start the correction.
    if (mission && counter && !mission->syncInProgress()) {
        _correctPath(pmc, counter);
    }
}

void MissionAltitudeCorrector::_correctPath(PlanMasterController *pmc, Counter *counter)
{
    QmlObjectListModel *items = pmc->missionController()->visualItems();
    // Each object in the list stands for one outcome, including those that start no leg, so every
    // branch of the loop has to add one success or failure, now or when heights arrive. A branch
    // that adds none would leave the tally short and the run waiting for its timeout.
    counter->addTotal(uint(items->count()));
    VisualMissionItem *previous = nullptr;
    const QList<QObject *> objects = items->objectList();
    for (QObject *object : objects) {
        auto *item = qobject_cast<VisualMissionItem *>(object);
        if (!item) {
            counter->addFailed(1);
            continue;
        }
        // The path starts at the first item that has a segment; items before it count as failed.
        if (!previous) {
            if (item->simpleFlightPathSegment()) {
                counter->addSucceeded(1);
                previous = item;
            } else {
                counter->addFailed(1);
            }
            continue;
        }
        if (!endsLeg(item)) {
            // A command between the legs, or a stand-alone coordinate.
            counter->addFailed(1);
            continue;
        }
        // The leg from the previous item ends here, also at the last item, which starts no leg itself.
        FlightPathSegment *segment = previous->simpleFlightPathSegment();
        if (!segment) {
            // No leg leads here (after a landing): the path starts again.
            counter->addSucceeded(1);
            previous = item;
            continue;
        }
        // The walk goes on without waiting, so later legs may be corrected before this one. The
        // weak pointers cover items or segments removed from the plan before the heights arrive.
        if (segment->amslTerrainHeights().isEmpty()) {
            // Counted, once, when the segment's heights arrive.
            const QPointer<FlightPathSegment> leg(segment);
            const QPointer<VisualMissionItem> from(previous);
            const QPointer<VisualMissionItem> to(item);
            const QPointer<Counter> count(counter);
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(
                segment, &FlightPathSegment::amslTerrainHeightsChanged, this,
                [this, leg, from, to, count, connection]() {
                    // The handler disconnects itself so that a second change of the heights does
                    // not count the leg twice. It reaches its own handle through the shared
                    // pointer, because the handle is known only after connect returns.
                    disconnect(*connection);
                    if (leg && from && to && count) {
                        _legHeightsArrived(leg, from, to, count);
                    }
                },
                Qt::QueuedConnection);
            _segmentConnections.append(*connection);
        } else if (segment->terrainCollision() && !correctLeg(previous, item, segment)) {
            counter->addFailed(1);
        } else {
            counter->addSucceeded(1);
        }
        previous = item;
    }
}

void MissionAltitudeCorrector::onAmslTerrainHeightsChanged(VisualMissionItem *prevItem, VisualMissionItem *item,
                                                           Counter *counter)
{
    auto *segment = qobject_cast<FlightPathSegment *>(sender());
    if (!segment && prevItem) {
        // Without a segment as sender, as in a direct call, the leg is taken from the item it
        // starts at.
        segment = prevItem->simpleFlightPathSegment();
    }
    if (segment && prevItem && item && counter) {
        _legHeightsArrived(segment, prevItem, item, counter);
    }
}

void MissionAltitudeCorrector::_legHeightsArrived(const FlightPathSegment *segment, VisualMissionItem *prevItem,
                                                  VisualMissionItem *item, Counter *counter)
{
    if (!segment->terrainCollision() || correctLeg(prevItem, item, segment)) {
        counter->addSucceeded(1);
    } else {
        counter->addFailed(1);
    }
}

bool MissionAltitudeCorrector::terrainExtremes(const FlightPathSegment *segment, TerrainExtremes &extremes)
{
    const FlightPathSegment::SegmentType type = segment->segmentType();
    if (type == FlightPathSegment::SegmentTypeTerrainFrame) {
        return false;
    }
    // Terrain at or below sea level can be the highest point too.
    extremes = TerrainExtremes{std::numeric_limits<double>::lowest(), 0, std::numeric_limits<double>::max(), 0};
    const QVariantList heights = segment->amslTerrainHeights();
    const qsizetype count = heights.size();
    double distance = 0;
    for (qsizetype i = 0; i < count; i++) {
        // Near the ground end of a takeoff or landing leg the path is meant to be low, so samples
        // within endIgnoreDistance of that end do not count as obstacles.
        const bool ignored = (type == FlightPathSegment::SegmentTypeTakeoff && distance < endIgnoreDistance)
                             || (type == FlightPathSegment::SegmentTypeLand
                                 && distance > segment->totalDistance() - endIgnoreDistance);
        if (!ignored) {
            const double height = heights.at(i).toDouble();
            if (height > extremes.highest) {
                extremes.highest = height;
                extremes.highestDistance = distance;
            }
            extremes.lowest = std::min(extremes.lowest, height);
            if (i == count - 1) {
                extremes.last = height;
            }
        }
        // The last gap may be shorter than the others. With a spacing of 30, a final gap of 5 and
        // five samples, the distances are 0, 30, 60, 90 and 95.
        distance += i == count - 2 ? segment->finalDistanceBetween() : segment->distanceBetween();
    }
    return true;
}

bool MissionAltitudeCorrector::correctLeg(VisualMissionItem *previous, VisualMissionItem *item,
                                          const FlightPathSegment *segment) const
{
    TerrainExtremes terrain;
    if (!terrainExtremes(segment, terrain)) {
        return false;
    }
    const double a1 = segment->coord1AMSLAlt();
    const double a2 = segment->coord2AMSLAlt();
    const double total = segment->totalDistance();
    // d1 and d2 would lift each end to the highest point plus altOffset; a negative value means
    // that end is already higher.
    const double d1 = terrain.highest - a1 + _altOffset;
    const double d2 = terrain.highest - a2 + _altOffset;
    qCDebug(MissionAltitudeCorrectorLog) << "leg" << a1 << a2 << "highest" << terrain.highest << "at"
                                         << terrain.highestDistance << "raise" << d1 << d2;
    // A peak at the very start gives no slope to compute, and the division below would be by zero.
    if (terrain.highestDistance == 0) {
        raise(item, d2);
        return true;
    }
    // The climb per metre that clears the highest point when starting at a1.
    const double k = d1 / terrain.highestDistance;
    // The end must clear the terrain below it and also lie on the climb line through the peak.
    // With a1 100, a2 150, length 1000, a peak of 150 at 800 and offset 20, k is 70 / 800 = 0.0875
    // and c is 87.5 - 50 = 37.5, if the last sample asks for less.
    const double c = std::max(std::max(terrain.last - a2 + _altOffset, 0.0), k * total + a1 - a2);
    // In that example 70 + 50 exceeds 37.5, so just the end rises, to 187.5, and the path passes
    // the peak at 170. With both ends at 100, a peak of 120 halfway and offset 30, c is 100
    // against 50, so both ends rise to 150.
    if (std::abs(d1) + std::abs(d1 - d2) > c && k > 0) {
        raise(item, c);
    } else {
        raise(previous, d1);
        raise(item, d2);
    }
    return true;
}

void MissionAltitudeCorrector::onCorrectDone(PlanMasterController *pmc, QTimer *timer)
{
    // Smoothing runs even when some items were counted as failed, and before running turns false,
    // so listeners see the final altitudes.
    if (_smoothed && pmc) {
        smooth(pmc);
    }
    if (timer && timer->isActive()) {
        timer->stop();
        timer->deleteLater();
    }
    if (_counter) {
        // This slot runs inside the counter's own done signal, so the counter must outlive the
        // call and is deleted later.
        _counter->deleteLater();
    }
    // Connections go before running is cleared: a listener that starts a new run from
    // runningChanged would otherwise lose its fresh connections here.
    _dropConnections();
    setRunning(false);
}

// Legs raised before the timeout keep their new altitudes, and no smoothing is done.
void MissionAltitudeCorrector::onTimeout(PlanMasterController * /*pmc*/, Counter *counter)
{
    if (_timer) {
        _timer->stop();
        _timer->deleteLater();
    }
    if (counter) {
        counter->deleteLater();
    }
    _dropConnections();
    setRunning(false);
    ZvtVehicleHooks::instance()->showCriticalVehicleMessage(
        tr("Altitude Correction Timeout, Terrain data may not have been successfully retrieved yet."));
}

void MissionAltitudeCorrector::smooth(PlanMasterController *pmc) const
{
    MissionController *mission = pmc ? pmc->missionController() : nullptr;
    if (!mission) {
        return;
    }
    VisualMissionItem *older = nullptr;
    VisualMissionItem *middle = nullptr;
    const QList<QObject *> objects = mission->visualItems()->objectList();
    for (QObject *object : objects) {
        auto *item = qobject_cast<VisualMissionItem *>(object);
        if (!item || !endsLeg(item)) {
            continue;
        }
        Fact *q = older ? altitudeFact(older) : nullptr;
        Fact *p = middle ? altitudeFact(middle) : nullptr;
        Fact *c = altitudeFact(item);
        if (q && p && c) {
            const double aQ = q->rawValue().toDouble();
            const double aP = p->rawValue().toDouble();
            const double aC = c->rawValue().toDouble();
            // Only a middle item lower than the one before it is a candidate. With altitudes 100,
            // 80 and 120 at equal spacing, the line passes at 110, so g is 30 and the middle rises
            // to 110 if smoothMinDiff is at most 30.
            if (aP - aQ < 0) {
                const double e = position(older).distanceTo(position(middle));
                const double f = position(middle).distanceTo(position(item));
                if (e + f > 0) {
                    // How far the middle item lies below the straight line between its neighbours.
                    const double g = e / (e + f) * (aC - aQ) + aQ - aP;
                    if (g >= _smoothMinDiff) {
                        raise(middle, g);
                    }
                }
            }
        }
        // The window moves on with altitudes read afresh, so a raised middle item counts with its
        // new altitude in the next step. An item without an altitude fact still takes a place, so
        // nothing is smoothed across it.
        older = middle;
        middle = item;
    }
}

Fact *MissionAltitudeCorrector::altitudeFact(VisualMissionItem *item)
{
    if (auto *simple = qobject_cast<SimpleMissionItem *>(item)) {
        return simple->altitude();
    }
    if (auto *landing = qobject_cast<LandingComplexItem *>(item)) {
        return landing->finalApproachAltitude();
    }
    return nullptr;
}

// Handles the same item types as altitudeFact; smooth relies on this, since it asks for positions
// after checking just the facts.
QGeoCoordinate MissionAltitudeCorrector::position(VisualMissionItem *item)
{
    if (auto *simple = qobject_cast<SimpleMissionItem *>(item)) {
        return simple->coordinate();
    }
    if (auto *landing = qobject_cast<LandingComplexItem *>(item)) {
        return landing->finalApproachCoordinate();
    }
    return QGeoCoordinate();
}

void MissionAltitudeCorrector::raise(VisualMissionItem *item, double delta)
{
    Fact *fact = item ? altitudeFact(item) : nullptr;
    // The negated comparison also rejects NaN. Altitudes are never lowered, so a later leg or the
    // smoothing cannot take away clearance gained earlier, and callers may pass negative
    // differences for ends that are high enough.
    if (!(delta >= 0) || !std::isfinite(delta) || !fact) {
        return;
    }
    fact->setRawValue(fact->rawValue().toDouble() + delta);
}

// Ends the waits on the mission controller, the segments and the plan, so late terrain data does
// not alter altitudes after the run is over.
void MissionAltitudeCorrector::_dropConnections()
{
    if (_waypointPathConnection) {
        disconnect(_waypointPathConnection);
    }
    for (const QMetaObject::Connection &connection : std::as_const(_segmentConnections)) {
        disconnect(connection);
    }
    _segmentConnections.clear();
    if (_planConnection) {
        disconnect(_planConnection);
    }
}
