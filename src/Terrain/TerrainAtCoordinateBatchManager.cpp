/*
 * Collects height queries in a queue, sends them as one combined request and cuts the answer back
 * into one slice per query. addQuery queues and starts the timer; its timeout runs _sendNextBatch,
 * which moves entries from the queue to the sent list and asks the offline query;
 * _coordinateHeights then answers from the sent list. Slices are found by position alone, so the
 * sent list must keep the order in which the coordinates were joined.
 */
#include "TerrainAtCoordinateBatchManager.h"

#include "TerrainAtCoordinateQuery.h"
#include "TerrainOfflineQuery.h"
#include "ZvtLoggingCategory.h"

#include <memory>

// TerrainPolyPathQuery.cpp declares this category too and logs to it, so the name has to stay
// defined here.
ZVT_LOGGING_CATEGORY(TerrainQueryLog, "zvt.terrain.terrainquery")
ZVT_LOGGING_CATEGORY(TerrainQueryVerboseLog, "zvt.terrain.terrainquery.verbose")

TerrainAtCoordinateBatchManager *TerrainAtCoordinateBatchManager::instance()
{
    // Built on the first call, whose thread then owns the timer; the private constructor rules out
    // std::make_unique.
    static const std::unique_ptr<TerrainAtCoordinateBatchManager> s_instance(new TerrainAtCoordinateBatchManager());
    return s_instance.get();
}

TerrainAtCoordinateBatchManager::TerrainAtCoordinateBatchManager()
    : _offlineQuery(new TerrainOfflineQuery(this))
{
    _batchTimer.setSingleShot(true);
    _batchTimer.setInterval(batchTimeoutMsecs);
    (void)connect(&_batchTimer, &QTimer::timeout, this, &TerrainAtCoordinateBatchManager::_sendNextBatch);
    (void)connect(_offlineQuery, &TerrainOfflineQuery::coordinateHeightsReceived, this,
                  &TerrainAtCoordinateBatchManager::_coordinateHeights);
}

TerrainAtCoordinateBatchManager::~TerrainAtCoordinateBatchManager() = default;

void TerrainAtCoordinateBatchManager::addQuery(TerrainAtCoordinateQuery *query,
                                               const QList<QGeoCoordinate> &coordinates)
{
    // An empty list gets no answer. The offline query ignores an empty request, so a batch without
    // coordinates would leave _state at Downloading for good.
    if (coordinates.isEmpty()) {
        return;
    }
    qCDebug(TerrainQueryVerboseLog) << "addQuery: TerrainAtCoordinateQuery:coordinates.count" << query
                                    << coordinates.count();
    _requestQueue.append({query, coordinates});
    // A running timer is left alone: the period counts from the first query, and later ones do not
    // prolong it.
    if (!_batchTimer.isActive()) {
        _batchTimer.start();
    }
}

QString TerrainAtCoordinateBatchManager::_stateToString(State state) const
{
    switch (state) {
    case Idle:
        return QStringLiteral("Idle");
    case Downloading:
        return QStringLiteral("Downloading");
    }
    return QStringLiteral("State unknown");
}

void TerrainAtCoordinateBatchManager::_sendNextBatch()
{
    qCDebug(TerrainQueryLog) << "_sendNextBatch _state:_requestQueue.count:_sentRequests.count"
                             << _stateToString(_state) << _requestQueue.count() << _sentRequests.count();
    if (_state == Downloading) {
        qCDebug(TerrainQueryLog) << "waiting for current batch, restarting timer";
        _batchTimer.start();
        return;
    }
    if (_requestQueue.isEmpty()) {
        return;
    }
    _sentRequests.clear();
    QList<QGeoCoordinate> coordinates;
    // Entries are taken whole and the size is checked after each. With 30, 15, 10 and 5
    // coordinates queued, the total runs 30, 45, 55; the batch closes at 55 and the last entry
    // waits.
    while (!_requestQueue.isEmpty()) {
        const BatchQueueEntry_t entry = _requestQueue.takeFirst();
        _sentRequests.append({entry.query, entry.coordinates.count()});
        coordinates.append(entry.coordinates);
        if (coordinates.count() > maxBatchCoordinates) {
            break;
        }
    }
    qCDebug(TerrainQueryLog) << "requesting next batch _state:_requestQueue.count:_sentRequests.count"
                             << _stateToString(_state) << _requestQueue.count() << _sentRequests.count();
    // Set before the request, so that an answer arriving inside the call can put it back to Idle
    // without being overwritten.
    _state = Downloading;
    _offlineQuery->requestCoordinateHeights(coordinates);
}

void TerrainAtCoordinateBatchManager::_answer(TerrainAtCoordinateQuery *query, bool success,
                                              const QList<double> &heights)
{
    emit query->terrainDataReceived(success, heights);
    if (query->autoDelete()) {
        query->deleteLater();
    }
}

void TerrainAtCoordinateBatchManager::_coordinateHeights(bool success, QList<double> heights)
{
    _state = Idle;
    qCDebug(TerrainQueryLog) << "_coordinateHeights signalled success:count" << success << heights.count();
    // Receivers may add queries while they are answered: work on the sent list as it stands.
    const QList<BatchSentEntry_t> sent = std::exchange(_sentRequests, {});
    if (!success) {
        // One flag covers the whole batch, so each query still alive in it fails together.
        for (const BatchSentEntry_t &entry : sent) {
            if (entry.query) {
                _answer(entry.query, false, {});
            }
        }
    } else {
        qsizetype index = 0;
        for (const BatchSentEntry_t &entry : sent) {
            if (entry.query) {
                qCDebug(TerrainQueryVerboseLog) << "_coordinateHeights returned TerrainCoordinateQuery:count"
                                                << entry.query.data() << entry.coordinateCount;
                _answer(entry.query, true, heights.mid(index, entry.coordinateCount));
            }
            // Advances for a destroyed query too, since its coordinates were sent. With counts 3
            // and 2, the second query gets heights 3 and 4 even when the first is gone.
            index += entry.coordinateCount;
        }
    }
    // What is still queued goes out in the next period, also after a failed batch.
    if (!_requestQueue.isEmpty() && !_batchTimer.isActive()) {
        _batchTimer.start();
    }
}
