/*
 * Represents one leg of a planned path and works out whether the ground rises above it. A changed
 * coordinate restarts a short timer, and when that runs out the heights along the leg are
 * requested through a replaceable factory. The answer is stored and compared, sample by sample,
 * with the planned altitude at the same distance. A changed altitude needs no new heights and just
 * repeats the comparison. Requests are numbered so that an outdated answer is dropped, and the
 * separate change signals are gathered into segmentChanged.
 */
#include "FlightPathSegment.h"

#include "Zvt.h"
#include "ZvtLoggingCategory.h"

#include <cmath>

ZVT_LOGGING_CATEGORY(FlightPathSegmentLog, "FlightPathSegmentLog")

namespace {

// Each coordinate change restarts the wait, so changes at 0, 100 and 150 ms lead to a single query
// at 350 ms.
constexpr int kTerrainQueryDelayMs = 200;
constexpr double kTakeoffLandIgnoreMeters = 10;

// One factory serves all segments. As a local static it is built on first use, so it can be set at
// any point of startup; until then it is empty and no query is sent.
FlightPathSegment::TerrainPathQueryFactory &terrainPathQueryFactory()
{
    static FlightPathSegment::TerrainPathQueryFactory factory;
    return factory;
}

// Exactly 0, 0 stands for a position that was not given, which a SegmentTypeLandMC leg fills in
// from its first coordinate.
bool atOrigin(const QGeoCoordinate &coordinate)
{
    return coordinate.latitude() == 0 && coordinate.longitude() == 0;
}

} // namespace

void FlightPathSegment::setTerrainPathQueryFactory(const TerrainPathQueryFactory &factory)
{
    terrainPathQueryFactory() = factory;
}

FlightPathSegment::FlightPathSegment(SegmentType segmentType, const QGeoCoordinate &coord1, double coord1AMSLAlt,
                                     const QGeoCoordinate &coord2, double coord2AMSLAlt, bool queryTerrainData,
                                     QObject *parent)
    : QObject(parent)
    , _coord1(coord1)
    , _coord2(coord2)
    , _coord1AMSLAlt(coord1AMSLAlt)
    , _coord2AMSLAlt(coord2AMSLAlt)
    , _queryTerrainData(queryTerrainData)
    , _segmentType(segmentType)
{
    // For this type the end altitude passed in has no effect: a start at 120 and an end at 80
    // become 120 at both ends.
    if (_segmentType == SegmentTypeLandMC) {
        if (_coord2.isValid() && atOrigin(_coord2)) {
            _coord2.setLatitude(_coord1.latitude());
            _coord2.setLongitude(_coord1.longitude());
        }
        _coord2AMSLAlt = _coord1AMSLAlt;
    }

    _connectSegmentChanged();
    _delayedTerrainPathQueryTimer.setSingleShot(true);
    _delayedTerrainPathQueryTimer.setInterval(kTerrainQueryDelayMs);
    (void)connect(&_delayedTerrainPathQueryTimer, &QTimer::timeout, this, &FlightPathSegment::_sendTerrainPathQuery);

    _updateTotalDistance();
    qCDebug(FlightPathSegmentLog) << this << "new" << _coord1 << _coord2 << _coord1AMSLAlt << _coord2AMSLAlt
                                  << _totalDistance;
    // The first query skips the timer. The total distance must be known by now, because an answer
    // given inside this call leads straight to the collision test, which uses it.
    _sendTerrainPathQuery();
}

// Invalid coordinates and NaN altitudes mean the leg is not placed yet, so its length is 0 and no
// heights are requested.
FlightPathSegment::FlightPathSegment(SegmentType segmentType, QObject *parent)
    : FlightPathSegment(segmentType, QGeoCoordinate(), qQNaN(), QGeoCoordinate(), qQNaN(), false, parent)
{
}

void FlightPathSegment::_connectSegmentChanged()
{
    // A braced list needs elements of one type, so the signals are grouped by their arguments:
    // none here, a number in the second loop, and the rest singly.
    for (auto signal : {&FlightPathSegment::coord1AMSLAltChanged, &FlightPathSegment::coord2AMSLAltChanged,
                        &FlightPathSegment::amslTerrainHeightsChanged, &FlightPathSegment::rtlAMSLAltChanged}) {
        (void)connect(this, signal, this, &FlightPathSegment::segmentChanged);
    }
    (void)connect(this, &FlightPathSegment::coordinate1Changed, this, &FlightPathSegment::segmentChanged);
    (void)connect(this, &FlightPathSegment::coordinate2Changed, this, &FlightPathSegment::segmentChanged);
    for (auto signal : {&FlightPathSegment::distanceBetweenChanged, &FlightPathSegment::finalDistanceBetweenChanged,
                        &FlightPathSegment::totalDistanceChanged}) {
        (void)connect(this, signal, this, &FlightPathSegment::segmentChanged);
    }
    (void)connect(this, &FlightPathSegment::terrainCollisionChanged, this, &FlightPathSegment::segmentChanged);
    (void)connect(this, &FlightPathSegment::specialVisualChanged, this, &FlightPathSegment::segmentChanged);
}

void FlightPathSegment::setAltitudes(double coord1AMSLAlt, double coord2AMSLAlt)
{
    // Each setter emits its own signal and reruns the collision test, the first of them still
    // against the old end altitude.
    setCoord1AMSLAlt(coord1AMSLAlt);
    setCoord2AMSLAlt(coord2AMSLAlt);
}

void FlightPathSegment::setTerrainCollision(bool terrainCollision)
{
    // A value set here lasts until the next collision test, which puts its own result in its
    // place.
    if (terrainCollision != _terrainCollision) {
        _terrainCollision = terrainCollision;
        emit terrainCollisionChanged(_terrainCollision);
    }
}

void FlightPathSegment::setCoordinate1(const QGeoCoordinate &coordinate)
{
    if (_coord1 == coordinate) {
        return;
    }
    _coord1 = coordinate;
    if (_segmentType == SegmentTypeLandMC && atOrigin(_coord2)) {
        _coord2.setLatitude(_coord1.latitude());
        _coord2.setLongitude(_coord1.longitude());
    }
    emit coordinate1Changed(_coord1);
    // Only the query waits. The length is updated at once, while the old heights stay until the
    // timer runs out.
    _delayedTerrainPathQueryTimer.start();
    _updateTotalDistance();
}

void FlightPathSegment::setCoordinate2(const QGeoCoordinate &coordinate)
{
    if (_coord2 == coordinate) {
        return;
    }
    _coord2 = coordinate;
    if (_segmentType == SegmentTypeLandMC && atOrigin(_coord2)) {
        _coord2.setLatitude(_coord1.latitude());
        _coord2.setLongitude(_coord1.longitude());
    }
    emit coordinate2Changed(_coord2);
    _delayedTerrainPathQueryTimer.start();
    _updateTotalDistance();
}

void FlightPathSegment::setCoord1AMSLAlt(double alt)
{
    if (Zvt::fuzzyCompare(alt, _coord1AMSLAlt)) {
        return;
    }
    _coord1AMSLAlt = alt;
    if (_segmentType == SegmentTypeLandMC) {
        _coord2AMSLAlt = alt;
    }
    emit coord1AMSLAltChanged();
    _updateTerrainCollision();
}

void FlightPathSegment::setCoord2AMSLAlt(double alt)
{
    if (Zvt::fuzzyCompare(alt, _coord2AMSLAlt)) {
        return;
    }
    // A SegmentTypeLandMC leg ignores the given altitude, so that both ends stay equal.
    _coord2AMSLAlt = _segmentType == SegmentTypeLandMC ? _coord1AMSLAlt : alt;
    emit coord2AMSLAltChanged();
    _updateTerrainCollision();
}

void FlightPathSegment::setRTLAMSLAlt(double alt)
{
    if (Zvt::fuzzyCompare(alt, _rtlAMSLAlt)) {
        return;
    }
    _rtlAMSLAlt = alt;
    emit rtlAMSLAltChanged();
    _updateTerrainCollision();
}

void FlightPathSegment::setSpecialVisual(bool specialVisual)
{
    if (specialVisual != _specialVisual) {
        _specialVisual = specialVisual;
        emit specialVisualChanged(specialVisual);
    }
}

void FlightPathSegment::_sendTerrainPathQuery()
{
    if (!_queryTerrainData || !_coord1.isValid() || !_coord2.isValid()) {
        return;
    }
    qCDebug(FlightPathSegmentLog) << this << "_sendTerrainPathQuery";
    if (_currentTerrainPathQuery) {
        // It deletes itself; its answer is no longer wanted.
        (void)disconnect(_currentTerrainPathQuery, nullptr, this, nullptr);
        _currentTerrainPathQuery = nullptr;
    }
    // The old samples belong to the previous coordinates, so they are dropped before the new
    // request. The collision flag keeps its last value until the next test.
    _amslTerrainHeights.clear();
    _distanceBetween = 0;
    _finalDistanceBetween = 0;
    emit distanceBetweenChanged(0);
    emit finalDistanceBetweenChanged(0);
    emit amslTerrainHeightsChanged();

    const TerrainPathQueryFactory &factory = terrainPathQueryFactory();
    if (!factory) {
        return;
    }
    // If request 1 is still open when request 2 is sent, the answer carrying 1 no longer matches
    // the current number and is ignored.
    const quint64 generation = ++_queryGeneration;
    QObject *query = factory(_coord1, _coord2, this,
                             [this, generation](bool success, double distanceBetween, double finalDistanceBetween,
                                                const QList<double> &heights) {
                                 if (generation == _queryGeneration) {
                                     _terrainDataReceived(success, distanceBetween, finalDistanceBetween, heights);
                                 }
                             });
    // An answer given inside the call has already moved the generation on.
    if (generation == _queryGeneration) {
        _currentTerrainPathQuery = query;
    }
}

void FlightPathSegment::_terrainDataReceived(bool success, double distanceBetween, double finalDistanceBetween,
                                             const QList<double> &heights)
{
    qCDebug(FlightPathSegmentLog) << this << "_terrainDataReceived" << success << heights.count();
    // Closes the request, so a second answer from the same query is ignored too.
    ++_queryGeneration;
    // After a failure the heights are still empty from when the query was sent, and the test below
    // then reports no collision.
    if (success) {
        if (!Zvt::fuzzyCompare(distanceBetween, _distanceBetween)) {
            _distanceBetween = distanceBetween;
            emit distanceBetweenChanged(_distanceBetween);
        }
        if (!Zvt::fuzzyCompare(finalDistanceBetween, _finalDistanceBetween)) {
            _finalDistanceBetween = finalDistanceBetween;
            emit finalDistanceBetweenChanged(_finalDistanceBetween);
        }
        _amslTerrainHeights.clear();
        for (const double height : heights) {
            _amslTerrainHeights.append(height);
        }
        // Announced after both spacings are set, so a listener that reads them here gets values
        // that fit the new samples.
        emit amslTerrainHeightsChanged();
    }
    if (_currentTerrainPathQuery) {
        // Deletion is deferred because this may be running inside a callback made by the query
        // itself.
        _currentTerrainPathQuery->deleteLater();
        _currentTerrainPathQuery = nullptr;
    }
    _updateTerrainCollision();
}

void FlightPathSegment::_updateTotalDistance()
{
    // QGeoCoordinate leaves altitude out of the distance, so a vertical leg has length 0, which
    // _plannedAltitude handles separately.
    const double distance = _coord1.isValid() && _coord2.isValid() ? _coord1.distanceTo(_coord2) : 0;
    if (!Zvt::fuzzyCompare(distance, _totalDistance)) {
        _totalDistance = distance;
        emit totalDistanceChanged(_totalDistance);
    }
}

double FlightPathSegment::_plannedAltitude(double x) const
{
    // The return leg is taken as level at the higher of the two altitudes: a start at 80 with a
    // return altitude of 100 gives 100, a start at 120 stays at 120. NaN means no return altitude
    // is set.
    if (_segmentType == SegmentTypeRTL) {
        return std::isnan(_rtlAMSLAlt) ? _coord1AMSLAlt : std::max(_coord1AMSLAlt, _rtlAMSLAlt);
    }
    if (_totalDistance == 0) {
        // A leg without length (straight up or down) flies no lower than its lower end.
        return std::fmin(_coord1AMSLAlt, _coord2AMSLAlt);
    }
    // Straight-line interpolation: from 100 to 160 over 300 m, the altitude at x = 100 is 120.
    return _coord1AMSLAlt + x * (_coord2AMSLAlt - _coord1AMSLAlt) / _totalDistance;
}

void FlightPathSegment::_updateTerrainCollision()
{
    const qsizetype count = _amslTerrainHeights.count();
    bool collision = false;
    // Legs of type SegmentTypeTerrainFrame are never tested, and without samples there is no
    // collision.
    if (_segmentType != SegmentTypeTerrainFrame && count > 0) {
        double x = 0;
        for (qsizetype i = 0; i < count; i++) {
            // The aircraft is meant to be near the ground here. On a 200 m landing leg, samples
            // beyond 190 m are skipped and one at exactly 190 m is still checked.
            const bool ignored = (_segmentType == SegmentTypeTakeoff && x < kTakeoffLandIgnoreMeters)
                || (_segmentType == SegmentTypeLand && x > _totalDistance - kTakeoffLandIgnoreMeters);
            // Ground exactly at the planned altitude does not count, nor does any ground while
            // that altitude is NaN.
            if (!ignored && _amslTerrainHeights[i].toDouble() > _plannedAltitude(x)) {
                collision = true;
                break;
            }
            // The last gap has its own length. Five samples with a spacing of 30 and a final gap
            // of 12 lie at 0, 30, 60, 90 and 102.
            x += (i == count - 2) ? _finalDistanceBetween : _distanceBetween;
        }
    }
    qCDebug(FlightPathSegmentLog) << this << "_updateTerrainCollision new:old" << collision << _terrainCollision;
    if (collision != _terrainCollision) {
        _terrainCollision = collision;
        emit terrainCollisionChanged(_terrainCollision);
    }
}
