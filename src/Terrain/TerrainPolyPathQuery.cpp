/*
 * Walks a polyline one leg at a time with a single reusable path query. Each answer is stored and
 * triggers the request for the next leg, so the results stand in leg order and one request at most
 * is open per walk; _finish sends the one answer.
 */
#include "TerrainPolyPathQuery.h"

#include "TerrainOfflineQuery.h"
#include "TerrainTileManager.h"

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(TerrainQueryLog)

TerrainPolyPathQuery::TerrainPolyPathQuery(bool autoDelete, QObject *parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
    , _pathQuery(new TerrainPathQuery(false, this))
{
    // A pending self-deleting query with no owner goes at the latest with the tile manager that holds its requests.
    if (autoDelete && !parent) {
        setParent(TerrainTileManager::instance());
    }
    (void)connect(_pathQuery, &TerrainPathQuery::terrainDataReceived, this,
                  &TerrainPolyPathQuery::_terrainDataReceived);
}

TerrainPolyPathQuery::~TerrainPolyPathQuery() = default;

void TerrainPolyPathQuery::requestData(const QList<QGeoCoordinate> &polyPath)
{
    qCDebug(TerrainQueryLog) << "TerrainPolyPathQuery::requestData count" << polyPath.count();
    _pathCoordinates = polyPath;
    // Reset before the first request, whose answer may arrive inside the call and advance it.
    _curIndex = 0;
    if (polyPath.count() < 2) {
        _rgPathHeightInfo.clear();
        _finish(false);
        return;
    }
    _pathQuery->offlineQuery()->requestPathHeights(_pathCoordinates[0], _pathCoordinates[1]);
}

void TerrainPolyPathQuery::_terrainDataReceived(bool success, const TerrainPathQuery::PathHeightInfo_t &pathHeightInfo)
{
    qCDebug(TerrainQueryLog) << "TerrainPolyPathQuery::_terrainDataReceived success:_curIndex" << success << _curIndex;
    if (!success) {
        // Legs already gathered are dropped, so a failure carries an empty list.
        _rgPathHeightInfo.clear();
        _finish(false);
        return;
    }
    _rgPathHeightInfo.append(pathHeightInfo);
    // n points make n - 1 legs. With 4 points the index becomes 1 and 2, each requesting another
    // leg, then 3, which is not below 3 and ends the walk.
    if (++_curIndex < _pathCoordinates.count() - 1) {
        // The answer may come inside this call and run this slot again, even to the end, so
        // nothing but the return may follow.
        _pathQuery->offlineQuery()->requestPathHeights(_pathCoordinates[_curIndex], _pathCoordinates[_curIndex + 1]);
        return;
    }
    qCDebug(TerrainQueryLog) << "TerrainPolyPathQuery::_terrainDataReceived complete";
    _finish(true);
}

void TerrainPolyPathQuery::_finish(bool success)
{
    emit terrainDataReceived(success, _rgPathHeightInfo);
    if (_autoDelete) {
        deleteLater();
    }
}
