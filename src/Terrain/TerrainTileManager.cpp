/*
 * Answers height queries from a cache of elevation tiles and downloads the tiles it lacks, one at
 * a time. A query is reduced to a list of coordinates and tried against the cache at once; if a
 * tile is missing, a download is started or the running one awaited, and the request is queued.
 * Each finished download updates the cache and retries the queue, which in turn starts the next
 * download that is needed. A failed download fails everything queued, and the tile's hash is
 * remembered so that it isn't requested again right away.
 */
#include "TerrainTileManager.h"

#include "FlightMapSettings.h"
#include "SettingsManager.h"
#include "TerrainTile.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QtMath>
#include <QtNetwork/QNetworkAccessManager>

#include <cmath>

ZVT_LOGGING_CATEGORY(TerrainTileManagerLog, "zvt.terrain.terraintilemanager")

namespace {

// Read anew for each lookup, so a changed setting applies to the next one, including retries of
// requests already queued. Without settings the Copernicus provider is used.
QString elevationProviderType()
{
    SettingsManager *manager = SettingsManager::instance();
    FlightMapSettings *settings = manager ? manager->flightMapSettings() : nullptr;
    return settings ? settings->elevationMapProvider()->rawValue().toString() : QStringLiteral("Copernicus");
}

} // namespace

namespace {

TerrainTileManager *s_instance = nullptr;

// Runs while the application object is still whole: the network manager's thread must end before the
// application goes, not among the static destructors after it (its last events then crashed the process).
void deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

} // namespace

TerrainTileManager *TerrainTileManager::instance()
{
    if (!s_instance) {
        s_instance = new TerrainTileManager();
        // Registered together with the creation, so an application that never asks for the manager
        // has nothing to clean up.
        qAddPostRoutine(deleteInstance);
    }
    return s_instance;
}

TerrainTileManager::TerrainTileManager()
    : _networkAccess(new QNetworkAccessManager(this))
{
}

// The cache owns its tiles through raw pointers, so they are deleted here. Requests still queued
// are dropped without an answer.
TerrainTileManager::~TerrainTileManager()
{
    qDeleteAll(_tileCache);
    _tileCache.clear();
    _requestQueue.clear();
}

void TerrainTileManager::addCoordinateQuery(TerrainQueryInterface *query, const QList<QGeoCoordinate> &coordinates)
{
    qCDebug(TerrainTileManagerLog) << "count" << coordinates.count();
    // An empty list produces no signal at all, neither success nor failure.
    if (coordinates.isEmpty()) {
        return;
    }
    _addRequest({query, TerrainQueryInterface::CoordinatesRequest, 0, 0, coordinates});
}

void TerrainTileManager::addPathQuery(TerrainQueryInterface *query, const QGeoCoordinate &startPoint,
                                      const QGeoCoordinate &endPoint)
{
    PendingRequest_t request{query, TerrainQueryInterface::PathRequest, 0, 0, {}};
    // The spacing is worked out once here and stored with the request, because the answer may be
    // sent much later from the queue.
    request.coordinates = pathQueryToCoords(startPoint, endPoint, request.distanceBetween,
                                            request.finalDistanceBetween);
    _addRequest(request);
}

// A lookup has three outcomes: complete, failed, or waiting for a tile, which is false without
// error and the only one that queues the request. In the other two the signal is emitted before
// this call returns, so receivers must be connected before they ask.
void TerrainTileManager::_addRequest(const PendingRequest_t &request)
{
    QList<double> altitudes;
    bool error = false;
    if (!getAltitudesForCoordinates(request.coordinates, altitudes, error)) {
        if (error) {
            _answer(request, true, {});
            return;
        }
        qCDebug(TerrainTileManagerLog) << "queue count" << _requestQueue.count();
        _requestQueue.append(request);
        return;
    }
    // A lookup can be complete and still carry an error, when a cached tile had no height for one
    // of the coordinates.
    if (error) {
        qCWarning(TerrainTileManagerLog) << "signalling failure due to internal error";
    } else {
        qCDebug(TerrainTileManagerLog) << "all altitudes taken from cached data";
    }
    _answer(request, error, altitudes);
}

void TerrainTileManager::_answer(const PendingRequest_t &request, bool error, const QList<double> &heights)
{
    TerrainQueryInterface *query = request.query;
    if (!query) {
        return;
    }
    // Receivers can rely on one height per coordinate when success is true. On an error the list
    // is emptied, so partial results or NaN entries don't reach them.
    const bool success = !error && (heights.count() == request.coordinates.count());
    const QList<double> answered = error ? QList<double>() : heights;
    if (request.kind == TerrainQueryInterface::PathRequest) {
        // A failed path request still reports its distances, since they don't depend on the tiles.
        emit query->pathHeightsReceived(success, request.distanceBetween, request.finalDistanceBetween, answered);
    } else {
        emit query->coordinateHeightsReceived(success, answered);
    }
}

// Stops at the first coordinate whose tile is not cached, so a request spanning several missing
// tiles is retried once per tile. On a false return altitudes may hold the heights found so far,
// so callers pass a fresh list each time.
bool TerrainTileManager::getAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates,
                                                    QList<double> &altitudes, bool &error)
{
    error = false;
    const QString providerType = elevationProviderType();
    TerrainTileSource *source = TerrainTileSource::instance();
    for (const QGeoCoordinate &coordinate : coordinates) {
        TerrainTileSource::TileKey key;
        if (!source->tileKey(providerType, coordinate, key)) {
            qCWarning(TerrainTileManagerLog) << "unknown elevation provider" << providerType;
            error = true;
            return false;
        }
        qCDebug(TerrainTileManagerLog) << "hash:coordinate" << key.hash << coordinate;
        const TerrainTile *tile = nullptr;
        {
            // The lock covers only the map access; the tile is used after it is released. This
            // works because a cached tile is not replaced by a later arrival.
            const QMutexLocker locker(&_tileCacheMutex);
            tile = _tileCache.value(key.hash, nullptr);
        }
        if (!tile || !tile->isValid()) {
            // Reported as an error and not as waiting, so the request fails at once instead of
            // sitting in the queue for a download that won't be started.
            if (_fetchFailures.waiting(key.hash)) {
                qCDebug(TerrainTileManagerLog) << "tile" << key.hash << "failed lately, not asked for again yet";
                error = true;
                return false;
            }
            // While another download runs, nothing is started and error stays false; the request
            // waits and asks again when that download ends.
            if (_state != Downloading) {
                QObject *reply = source->fetchTile(key, _networkAccess, this);
                if (reply) {
                    (void)connect(reply, SIGNAL(finished()), this, SLOT(_terrainDone()));
                    _state = Downloading;
                } else {
                    qCWarning(TerrainTileManagerLog) << "no elevation tile reply for" << key.hash;
                    error = true;
                }
            }
            return false;
        }
        const double elevation = tile->elevation(coordinate);
        // The loop goes on after a missing height, so the function returns true with error set.
        // That tells this case apart from a missing tile, which a download could still cure.
        if (qIsNaN(elevation)) {
            error = true;
            qCWarning(TerrainTileManagerLog) << "Internal Error: missing elevation in tile cache";
        } else {
            qCDebug(TerrainTileManagerLog) << "returning elevation from tile cache" << elevation;
        }
        altitudes.append(elevation);
    }
    return true;
}

QList<QGeoCoordinate> TerrainTileManager::pathQueryToCoords(const QGeoCoordinate &fromCoord,
                                                            const QGeoCoordinate &toCoord, double &distanceBetween,
                                                            double &finalDistanceBetween)
{
    QList<QGeoCoordinate> coordinates;
    // Samples lie at most about 30 m apart: a path of 100 m gives ceil(3.33) = 4 steps, so 5
    // coordinates about 25 m apart.
    const int steps = static_cast<int>(std::ceil(toCoord.distanceTo(fromCoord) / 30.0));
    // With no distance between the ends, both are still returned, so a path always has at least
    // two heights. This also keeps the division by steps below away from zero.
    if (steps <= 0) {
        coordinates << fromCoord << toCoord;
        distanceBetween = finalDistanceBetween = fromCoord.distanceTo(toCoord);
    } else {
        const double latStep = (toCoord.latitude() - fromCoord.latitude()) / steps;
        const double lonStep = (toCoord.longitude() - fromCoord.longitude()) / steps;
        for (int i = 0; i <= steps; ++i) {
            coordinates.append(QGeoCoordinate(fromCoord.latitude() + i * latStep, fromCoord.longitude() + i * lonStep));
        }
        // The end point is put in as given, because adding up fractional steps may miss it by a
        // rounding error. The last distance is therefore measured separately from the others.
        coordinates.last() = toCoord;
        distanceBetween = coordinates[0].distanceTo(coordinates[1]);
        finalDistanceBetween = coordinates[steps - 1].distanceTo(coordinates[steps]);
    }
    qCDebug(TerrainTileManagerLog) << "fromCoord:toCoord:distanceBetween:finalDisanceBetween:coordCount" << fromCoord
                                   << toCoord << distanceBetween << finalDistanceBetween << coordinates.count();
    return coordinates;
}

void TerrainTileManager::_terrainDone()
{
    // Must be reset before the queue is retried below, or the lookups would believe a download is
    // still running and start none.
    _state = Idle;
    TerrainTileSource::TileResult result;
    QObject *reply = sender();
    if (!reply || !TerrainTileSource::instance()->tileResult(reply, result)) {
        qCWarning(TerrainTileManagerLog) << "Elevation tile fetched but invalid reply data type.";
        return;
    }
    // Deletion is deferred because the reply is still emitting the signal that led here.
    reply->deleteLater();
    if (result.failed || result.bytes.isEmpty()) {
        const QString error = result.failed ? result.errorString : QStringLiteral("Empty response.");
        const int failures = _fetchFailures.fail(result.hash);
        // Only the first failure in a row is a warning, so a service that stays unreachable
        // doesn't flood the log.
        if (failures == 1) {
            qCWarning(TerrainTileManagerLog) << "Elevation tile fetching returned error:" << error;
        } else {
            qCDebug(TerrainTileManagerLog) << "Elevation tile" << result.hash << "failed again," << failures
                                           << "times in a row:" << error;
        }
        // Requests waiting for other tiles fail as well: the queue is only retried when a download
        // finishes, and none is running now.
        _failAllQueued();
        return;
    }
    _fetchFailures.succeed(result.hash);
    qCDebug(TerrainTileManagerLog) << "Received some bytes of terrain data:" << result.bytes.size();

    auto *tile = new TerrainTile(result.bytes);
    if (tile->isValid()) {
        (void)_invalidArrivals.remove(result.hash);
        // The lock ends with this block, before the queue pass below, whose lookups take the same
        // mutex.
        const QMutexLocker locker(&_tileCacheMutex);
        // The tile already cached wins, because a lookup may still be using its pointer outside
        // the lock.
        if (_tileCache.contains(result.hash)) {
            delete tile;
        } else {
            _tileCache.insert(result.hash, tile);
        }
    } else {
        delete tile;
        qCWarning(TerrainTileManagerLog) << "Received invalid tile";
        // Below the limit the code goes on to the queue pass, where a request still needing this
        // tile downloads it again. The limit keeps a tile that is broken at its source from being
        // fetched endlessly.
        if (++_invalidArrivals[result.hash] >= maxInvalidArrivals) {
            qCWarning(TerrainTileManagerLog) << "tile" << result.hash << "keeps arriving invalid, giving up";
            (void)_invalidArrivals.remove(result.hash);
            _failAllQueued();
            return;
        }
    }

    // Runs backwards so that removing an entry doesn't shift those still to be visited. The first
    // lookup that misses a tile starts the next download, so later requests are served first.
    for (qsizetype i = _requestQueue.count() - 1; i >= 0; --i) {
        // Receivers run inside _answer and may change the queue, so the index is checked again on
        // each round.
        if (i >= _requestQueue.count()) {
            continue;
        }
        QList<double> altitudes;
        bool error = false;
        // A copy, because the entry is removed before the request is answered.
        const PendingRequest_t request = _requestQueue[i];
        if (!getAltitudesForCoordinates(request.coordinates, altitudes, error) && !error) {
            continue;
        }
        // Removed before the signal goes out, so that a receiver which re-enters the manager can't
        // cause the same request to be answered twice.
        _requestQueue.removeAt(i);
        if (error) {
            qCWarning(TerrainTileManagerLog) << "signalling failure due to internal error";
        } else {
            qCDebug(TerrainTileManagerLog) << "All altitudes taken from cached data";
        }
        _answer(request, error, altitudes);
    }
}

void TerrainTileManager::_failAllQueued()
{
    // The queue is emptied before any signal is emitted. A receiver that asks again at once adds
    // to the new queue, and its request is neither failed by this loop nor able to disturb it.
    const QList<PendingRequest_t> failed = std::exchange(_requestQueue, {});
    for (const PendingRequest_t &request : failed) {
        _answer(request, true, {});
    }
}
