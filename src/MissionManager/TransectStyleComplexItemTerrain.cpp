// Terrain following of the transect patterns: the terrain profile under the transects shaped into a flight path
// with AMSL altitudes, rate limits and a tolerance, and the heights under loaded terrain-frame items.
#include "TransectStyleComplexItem.h"

#include "AltitudeMode.h"
#include "MissionItem.h"

#include <QtCore/QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(TransectStyleComplexItemLog)

using namespace AltitudeMode;

namespace {

// The factory lives in a function-local static, so it is built on first use and shared by all
// items of the process. It starts out as an empty function, which the query methods test for
// before they call it.
TransectStyleComplexItem::PolyPathQueryFactory &polyPathQueryFactory()
{
    static TransectStyleComplexItem::PolyPathQueryFactory factory;
    return factory;
}

TransectStyleComplexItem::CoordinateQueryFactory &coordinateQueryFactory()
{
    static TransectStyleComplexItem::CoordinateQueryFactory factory;
    return factory;
}

/// Appends the interior samples of a leg's profile between from and to, each at the distance to surface above it.
void appendTerrainPoints(QList<TransectCoord> &path, const QGeoCoordinate &from, const QGeoCoordinate &to,
                         const TransectStyleComplexItem::LegHeights &heights, double distanceToSurface)
{
    // A profile of n samples splits the leg into n - 1 equal steps, and its first and last samples
    // belong to the leg's ends, which the caller adds. With 5 samples over 100 m, m runs from 1 to
    // 3 and gives points at 25, 50 and 75 m; with 2 samples nothing is appended. Only the
    // horizontal positions of from and to are used, so their altitudes need not be set.
    const qsizetype count = heights.count();
    const double distance = from.distanceTo(to);
    const double azimuth = from.azimuthTo(to);
    for (qsizetype m = 1; m + 1 < count; m++) {
        TransectCoord point;
        point.coord = from.atDistanceAndAzimuth(distance * double(m) / double(count - 1), azimuth);
        point.coord.setAltitude(distanceToSurface + heights[m]);
        point.kind = KindTerrainAdded;
        path.append(point);
    }
}

} // namespace

// Replaces both factories for all items at once. Queries already running keep their callbacks; the
// new factories serve the requests made afterwards.
void TransectStyleComplexItem::setTerrainQueryFactories(const PolyPathQueryFactory &polyPathFactory,
                                                        const CoordinateQueryFactory &coordinateFactory)
{
    polyPathQueryFactory() = polyPathFactory;
    coordinateQueryFactory() = coordinateFactory;
}

// Makes replies still under way harmless in two ways: the raised serials no longer equal the
// numbers captured by the callbacks, and the disconnects cut signal connections from the query to
// this item. The query objects are not deleted here.
void TransectStyleComplexItem::_abandonTerrainQueries()
{
    _polyPathQuerySerial++;
    _coordinateQuerySerial++;
    if (_currentTerrainPolyPathQuery) {
        (void)disconnect(_currentTerrainPolyPathQuery, nullptr, this, nullptr);
    }
    if (_currentTerrainAtCoordinateQuery) {
        (void)disconnect(_currentTerrainAtCoordinateQuery, nullptr, this, nullptr);
    }
    _currentTerrainPolyPathQuery = nullptr;
    _currentTerrainAtCoordinateQuery = nullptr;
}

// Drops the pending queries, then asks for the terrain under all transects as one continuous path.
// The points are joined in flight order, so the reply also holds the legs that lead from one
// transect to the next, and _buildFlightPathFromProfiles has to count the legs in the same order.
void TransectStyleComplexItem::_reallyQueryTransectsPathHeightInfo()
{
    qCDebug(TransectStyleComplexItemLog) << "_reallyQueryTransectsPathHeightInfo";
    _abandonTerrainQueries();

    QList<QGeoCoordinate> polyPath;
    for (const QList<TransectCoord> &transect : std::as_const(_transects)) {
        for (const TransectCoord &point : transect) {
            polyPath.append(point.coord);
        }
    }
    const PolyPathQueryFactory &factory = polyPathQueryFactory();
    // One point makes no leg to ask about. The old queries have been abandoned by now, so
    // returning here leaves no request pending.
    if (polyPath.count() < 2 || !factory) {
        return;
    }
    // The callback carries the number of its own request, and a reply counts only while that
    // number is the current one.
    const int serial = ++_polyPathQuerySerial;
    QObject *query = factory(polyPath, this, [this, serial](bool success, const QList<LegHeights> &legHeights) {
        if (serial == _polyPathQuerySerial) {
            _polyPathTerrainData(success, legHeights);
        }
    });
    // The factory may call back before it returns. _polyPathTerrainData has then raised the
    // serial, and storing the pointer would mark a finished query as pending.
    if (serial == _polyPathQuerySerial) {
        _currentTerrainPolyPathQuery = query;
    }
}

// n points over all transects need n - 1 profiles: transects of 2 and 3 points make 5 points and 4
// legs, one of them the connection between the two. Surplus profiles are accepted, but each
// profile, surplus or not, must hold at least the two end heights. Without points the limit is -1,
// which works because qsizetype is signed.
bool TransectStyleComplexItem::_pathHeightInfoMatchesTransects(const QList<LegHeights> &rgPathHeightInfo) const
{
    qsizetype pointCount = 0;
    for (const QList<TransectCoord> &transect : _transects) {
        pointCount += transect.count();
    }
    if (rgPathHeightInfo.count() < pointCount - 1) {
        return false;
    }
    for (const LegHeights &heights : rgPathHeightInfo) {
        if (heights.count() < 2) {
            return false;
        }
    }
    return true;
}

void TransectStyleComplexItem::_polyPathTerrainData(bool success, const QList<LegHeights> &rgPathHeightInfo)
{
    qCDebug(TransectStyleComplexItemLog) << "_polyPathTerrainData" << success;
    // Raising the serial closes the request: a repeated callback is ignored, and
    // _reallyQueryTransectsPathHeightInfo can tell that the reply came during the factory call.
    _polyPathQuerySerial++;
    _currentTerrainPolyPathQuery = nullptr;

    // A reply that lacks a leg, or the two ends of one, cannot shape the flight path.
    if (success && !_pathHeightInfoMatchesTransects(rgPathHeightInfo)) {
        qCWarning(TransectStyleComplexItemLog) << "_polyPathTerrainData: terrain reply with" << rgPathHeightInfo.count()
                                               << "profiles does not cover every leg of the transects";
        success = false;
    }

    // Capturing the reply by reference is fine because _applyTerrainReply runs the function before
    // it returns; it must not be kept for later.
    _applyTerrainReply(success, [this, &rgPathHeightInfo]() { _rgPathHeightInfo = rgPathHeightInfo; });
}

// Common end of both kinds of terrain reply; storeReply puts the heights where the matching
// builder reads them. The old path profile is dropped and announced first, so a failed reply
// leaves none behind. After a successful one the signal is sent again, once the flight path has
// been rebuilt.
void TransectStyleComplexItem::_applyTerrainReply(bool success, const std::function<void()> &storeReply)
{
    _rgPathHeightInfo.clear();
    emit readyForSaveStateChanged();
    if (success) {
        storeReply();
        _adjustForAvailableTerrainData();
        emit readyForSaveStateChanged();
    }
}

// Rebuilds the flight path for the current distance mode from the stored heights and then
// announces the altitudes that depend on it. The relative and absolute modes take no heights from
// the terrain and return before any signal.
void TransectStyleComplexItem::_adjustForAvailableTerrainData()
{
    switch (_cameraCalc.distanceMode()) {
    case AltitudeModeRelative:
    case AltitudeModeAbsolute:
        return;
    case AltitudeModeCalcAboveTerrain: {
        // The order matters: the rate limits need all terrain points, the tolerance then thins out
        // the limited path, and the lowest and highest altitudes are taken last because both steps
        // can change them. NaN stands for no altitude yet, so the first point sets both values.
        _buildFlightPathCoordInfoFromPathHeightInfo();
        _adjustForMaxRates();
        _adjustForTolerance();
        _minAMSLAltitude = qQNaN();
        _maxAMSLAltitude = qQNaN();
        for (const TransectCoord &point : std::as_const(_rgFlightPathCoordInfo)) {
            const double altitude = point.coord.altitude();
            _minAMSLAltitude = qIsNaN(_minAMSLAltitude) ? altitude : qMin(_minAMSLAltitude, altitude);
            _maxAMSLAltitude = qIsNaN(_maxAMSLAltitude) ? altitude : qMax(_maxAMSLAltitude, altitude);
        }
        // Terrain points may have been added or dropped, so the number of points in the path can
        // differ from before.
        emit lastSequenceNumberChanged(lastSequenceNumber());
        break;
    }
    case AltitudeModeTerrainFrame:
        // Loaded items bring their own coordinates, whose heights come from the coordinate query;
        // otherwise the path is built from the transects and their profiles.
        if (_loadedMissionItems.isEmpty()) {
            _buildFlightPathCoordInfoFromPathHeightInfoForTerrainFrame();
        } else {
            _buildFlightPathCoordInfoFromMissionItems();
        }
        break;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _adjustForAvailableTerrainData - invalid _cameraCalc.distanceMode()"
            << _distanceModeName();
        return;
    }

    _amslEntryAltChanged();
    _amslExitAltChanged();
    emit _updateFlightPathSegmentsSignal();
    emit minAMSLAltitudeChanged(minAMSLAltitude());
    emit maxAMSLAltitudeChanged(maxAMSLAltitude());
}

void TransectStyleComplexItem::_buildFlightPathCoordInfoFromPathHeightInfo()
{
    _buildFlightPathFromProfiles(true);
}

void TransectStyleComplexItem::_buildFlightPathCoordInfoFromPathHeightInfoForTerrainFrame()
{
    _buildFlightPathFromProfiles(false);
}

// Turns the stored profiles into path points at the distance to surface above the terrain. With a
// distance of 50 and heights 100, 110 and 105, a leg becomes points at 150, 160 and 155 AMSL;
// without terrain points only 150 and 155 remain. Both checks come before the old path is cleared.
void TransectStyleComplexItem::_buildFlightPathFromProfiles(bool withTerrainPoints)
{
    const char *const function = withTerrainPoints ? "_buildFlightPathCoordInfoFromPathHeightInfo"
                                                   : "_buildFlightPathCoordInfoFromPathHeightInfoForTerrainFrame";
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    if (_rgPathHeightInfo.isEmpty()) {
        qCWarning(TransectStyleComplexItemLog).noquote()
            << QStringLiteral("TransectStyleComplexItem::%1 terrain height needed but _rgPathHeightInfo.count() == 0")
                   .arg(QLatin1String(function));
        return;
    }
    if (!_pathHeightInfoMatchesTransects(_rgPathHeightInfo)) {
        qCWarning(TransectStyleComplexItemLog).noquote()
            << QStringLiteral("Internal Error: %1 - the profile does not match the transects").arg(QLatin1String(function));
        return;
    }

    const double distanceToSurface = _distanceToSurface();
    // Index of the next profile. It must advance once for each leg, in the order the query joined
    // the points: for transects of 2 and 3 points, profile 0 is the first transect, 1 the
    // connection, 2 and 3 the second transect.
    qsizetype p = 0;
    _rgFlightPathCoordInfo.clear();
    // Transects without points add no leg to the queried path.
    QList<QList<TransectCoord>> transects;
    for (const QList<TransectCoord> &transect : std::as_const(_transects)) {
        if (!transect.isEmpty()) {
            transects.append(transect);
        }
    }
    for (qsizetype t = 0; t < transects.count(); t++) {
        const QList<TransectCoord> &transect = transects[t];
        for (qsizetype j = 0; j + 1 < transect.count(); j++) {
            // These are copies, so setting the altitude leaves _transects as it was.
            TransectCoord from = transect[j];
            TransectCoord to = transect[j + 1];
            const LegHeights &heights = _rgPathHeightInfo[p++];
            from.coord.setAltitude(distanceToSurface + heights.first());
            to.coord.setAltitude(distanceToSurface + heights.last());
            // The start of a later leg is the end of the leg before it and is already in the path.
            if (j == 0) {
                _rgFlightPathCoordInfo.append(from);
            }
            if (withTerrainPoints) {
                appendTerrainPoints(_rgFlightPathCoordInfo, from.coord, to.coord, heights, distanceToSurface);
            }
            _rgFlightPathCoordInfo.append(to);
        }
        // The leg to the next transect: its ends are the transects' own.
        if (t + 1 < transects.count()) {
            if (withTerrainPoints) {
                appendTerrainPoints(_rgFlightPathCoordInfo, transect.last().coord, transects[t + 1].first().coord,
                                    _rgPathHeightInfo[p], distanceToSurface);
            }
            // The connecting leg has a profile even when its terrain points are not wanted;
            // without this step all later legs would read the wrong heights.
            p++;
        }
    }
}

// Limits climb and descent by raising points, never by lowering them, so the path keeps at least
// its distance to the terrain. On a climb the start of the leg is raised, on a descent its end. At
// 5 m/s a 50 m leg takes 10 s; climbing from 100 to 140 is 4 m/s, and a limit of 2 m/s raises the
// start to 140 - 10 * 2 = 120.
void TransectStyleComplexItem::_adjustForMaxRates()
{
    const double maxClimbRate = _terrainAdjustMaxClimbRateFact->rawValue().toDouble();
    const double maxDescentRate = _terrainAdjustMaxDescentRateFact->rawValue().toDouble();
    const double flightSpeed = _vehicleSpeed;

    if (qIsNaN(flightSpeed)) {
        qWarning() << "TransectStyleComplexItem::_adjustForMaxRates called with flightSpeed = NaN";
        return;
    }
    // A limit of zero or less switches that direction off. The negated comparison treats NaN the
    // same way.
    if (!(maxClimbRate > 0) && !(maxDescentRate > 0)) {
        return;
    }
    if (_rgFlightPathCoordInfo.count() < 2) {
        return;
    }

    // Raising one point can steepen the leg before it: repeat until a pass changes nothing. Altitudes only rise
    // towards the highest point, so this ends; the cap guards against rounding.
    const qsizetype maxPasses = 10 * _rgFlightPathCoordInfo.count() + 10;
    // Returns the vertical speed over leg i, positive for a climb, and hands back the flight time
    // for the correction. QGeoCoordinate::distanceTo ignores altitude, so raising a point does not
    // change the time.
    const auto legRate = [this, flightSpeed](qsizetype i, double *seconds) {
        const QGeoCoordinate &from = _rgFlightPathCoordInfo[i].coord;
        const QGeoCoordinate &to = _rgFlightPathCoordInfo[i + 1].coord;
        *seconds = from.distanceTo(to) / flightSpeed;
        return (to.altitude() - from.altitude()) / *seconds;
    };

    // A correction here steepens the previous leg, which this pass has already visited, so it
    // travels back one leg per pass. With 20 m of climb allowed per leg, 100, 100, 160 becomes
    // 100, 140, 160, then 120, 140, 160, and the third pass changes nothing.
    if (maxClimbRate > 0) {
        bool changed = true;
        for (qsizetype pass = 0; changed && pass < maxPasses; pass++) {
            changed = false;
            for (qsizetype i = 0; i + 1 < _rgFlightPathCoordInfo.count(); i++) {
                double seconds = 0;
                const double rate = legRate(i, &seconds);
                // The margin of 0.1 m/s keeps a leg just set to the limit from being corrected
                // again because of rounding.
                if (rate > 0 && rate - maxClimbRate > 0.1) {
                    QGeoCoordinate &from = _rgFlightPathCoordInfo[i].coord;
                    from.setAltitude(_rgFlightPathCoordInfo[i + 1].coord.altitude() - seconds * maxClimbRate);
                    changed = true;
                }
            }
        }
    }
    // Here the raised point starts the next leg, so one forward pass carries the correction along:
    // with 20 m allowed per leg, 160, 100, 100 becomes 160, 140, 120.
    if (maxDescentRate > 0) {
        bool changed = true;
        for (qsizetype pass = 0; changed && pass < maxPasses; pass++) {
            changed = false;
            for (qsizetype i = 0; i + 1 < _rgFlightPathCoordInfo.count(); i++) {
                double seconds = 0;
                const double rate = legRate(i, &seconds);
                if (rate < 0 && rate + maxDescentRate < -0.1) {
                    QGeoCoordinate &to = _rgFlightPathCoordInfo[i + 1].coord;
                    to.setAltitude(_rgFlightPathCoordInfo[i].coord.altitude() - seconds * maxDescentRate);
                    changed = true;
                }
            }
        }
    }
}

// Drops terrain points that differ too little from the last point kept. With a tolerance of 10 and
// a start at 150, terrain points at 155, 162 and 165 leave only 162. Comparing with the last kept
// point, not the direct neighbour, lets a slow slope add up until it counts. Points of other kinds
// stay whatever their altitude.
void TransectStyleComplexItem::_adjustForTolerance()
{
    if (_rgFlightPathCoordInfo.isEmpty()) {
        return;
    }
    const double tolerance = _terrainAdjustToleranceFact->rawValue().toDouble();
    QList<TransectCoord> adjusted;
    adjusted.append(_rgFlightPathCoordInfo.first());
    double lastAltitude = _rgFlightPathCoordInfo.first().coord.altitude();
    for (qsizetype i = 1; i < _rgFlightPathCoordInfo.count(); i++) {
        const TransectCoord &point = _rgFlightPathCoordInfo[i];
        if (point.kind == KindTerrainAdded && !(std::fabs(point.coord.altitude() - lastAltitude) > tolerance)) {
            continue;
        }
        adjusted.append(point);
        lastAltitude = point.coord.altitude();
    }
    _rgFlightPathCoordInfo = adjusted;
}

// Asks for the terrain height under each loaded item in the terrain frame. The coordinates are
// kept because the reply is matched to them by position, and their altitudes are still heights
// above terrain.
void TransectStyleComplexItem::_queryMissionItemCoordHeights()
{
    qCDebug(TransectStyleComplexItemLog) << "_queryMissionItemCoordHeights";
    _rgFlyThroughMissionItemCoords.clear();
    if (_currentTerrainAtCoordinateQuery) {
        qCWarning(TransectStyleComplexItemLog) << "Internal error: _queryMissionItemCoordHeights called multiple times";
        (void)disconnect(_currentTerrainAtCoordinateQuery, nullptr, this, nullptr);
        _currentTerrainAtCoordinateQuery = nullptr;
    }
    // Raised even if no new request follows, so that a reply to an earlier one cannot be paired
    // with the new coordinate list.
    _coordinateQuerySerial++;

    for (const MissionItem *item : _loadedCoordinateItems()) {
        if (item->frame() == MAV_FRAME_GLOBAL_TERRAIN_ALT) {
            _rgFlyThroughMissionItemCoords.append(item->coordinate());
        }
    }
    const CoordinateQueryFactory &factory = coordinateQueryFactory();
    if (_rgFlyThroughMissionItemCoords.isEmpty() || !factory) {
        return;
    }
    const int serial = _coordinateQuerySerial;
    QObject *query = factory(_rgFlyThroughMissionItemCoords, this,
                             [this, serial](bool success, const QList<double> &heights) {
                                 if (serial == _coordinateQuerySerial) {
                                     _missionItemCoordTerrainData(success, heights);
                                 }
                             });
    // As with the path query, a reply given during the factory call has already raised the serial,
    // and the finished query is not stored.
    if (serial == _coordinateQuerySerial) {
        _currentTerrainAtCoordinateQuery = query;
    }
}

void TransectStyleComplexItem::_missionItemCoordTerrainData(bool success, QList<double> heights)
{
    qCDebug(TransectStyleComplexItemLog) << "_polyPathTerrainData" << success;
    _coordinateQuerySerial++;
    _currentTerrainAtCoordinateQuery = nullptr;
    _applyTerrainReply(success, [this, &heights]() { _rgFlyThroughMissionItemCoordsTerrainHeights = heights; });
}

void TransectStyleComplexItem::_buildFlightPathCoordInfoFromMissionItems()
{
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();
    if (_rgFlyThroughMissionItemCoordsTerrainHeights.isEmpty()) {
        qCWarning(TransectStyleComplexItemLog) << "_buildFlightPathCoordInfoFromMissionItems - terrain height needed "
                                                  "but _rgFlyThroughMissionItemCoordsTerrainHeights.count() == 0";
        return;
    }
    // Heights and coordinates are paired by index, so lists of different length cannot be used.
    if (_rgFlyThroughMissionItemCoordsTerrainHeights.count() != _rgFlyThroughMissionItemCoords.count()) {
        qCWarning(TransectStyleComplexItemLog)
            << "_buildFlightPathCoordInfoFromMissionItems - _rgFlyThroughMissionItemCoordsTerrainHeights.count() != "
               "_rgFlyThroughMissionItemCoords.count()";
        return;
    }
    if (_rgFlyThroughMissionItemCoords.count() < 2) {
        qCWarning(TransectStyleComplexItemLog)
            << "_buildFlightPathCoordInfoFromMissionItems - rgFlyThroughMissionItemCoords.count() < 2";
        return;
    }
    // Every fly-through coordinate, the last one included, at its height above terrain plus the terrain height.
    _rgFlightPathCoordInfo.clear();
    for (qsizetype i = 0; i < _rgFlyThroughMissionItemCoords.count(); i++) {
        TransectCoord point;
        point.coord = _rgFlyThroughMissionItemCoords[i];
        // The item's altitude is above terrain: 40 over ground at 210 becomes 250 AMSL.
        point.coord.setAltitude(point.coord.altitude() + _rgFlyThroughMissionItemCoordsTerrainHeights[i]);
        point.kind = KindInterior;
        _rgFlightPathCoordInfo.append(point);
    }
}
