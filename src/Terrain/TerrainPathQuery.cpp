/*
 * Wraps one offline path request and packs its answer into a single PathHeightInfo_t for the
 * receiver.
 */
#include "TerrainPathQuery.h"

#include "TerrainOfflineQuery.h"
#include "TerrainTileManager.h"

TerrainPathQuery::TerrainPathQuery(bool autoDelete, QObject *parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
    , _offlineQuery(new TerrainOfflineQuery(this))
{
    // A pending self-deleting query with no owner goes at the latest with the tile manager that holds its request.
    if (autoDelete && !parent) {
        setParent(TerrainTileManager::instance());
    }
    // Registration lets both types travel through queued connections and be looked up by name at
    // run time.
    qRegisterMetaType<PathHeightInfo_t>();
    qRegisterMetaType<QList<PathHeightInfo_t>>();
    (void)connect(_offlineQuery, &TerrainOfflineQuery::pathHeightsReceived, this, &TerrainPathQuery::_pathHeights);
}

TerrainPathQuery::~TerrainPathQuery() = default;

void TerrainPathQuery::requestData(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord)
{
    _offlineQuery->requestPathHeights(fromCoord, toCoord);
}

void TerrainPathQuery::_pathHeights(bool success, double distanceBetween, double finalDistanceBetween,
                                    QList<double> heights)
{
    const PathHeightInfo_t info{distanceBetween, finalDistanceBetween, heights};
    emit terrainDataReceived(success, info);
    if (_autoDelete) {
        // The call comes from a signal of _offlineQuery, a child of this object, so deleting at
        // once would destroy the emitter in mid-signal.
        deleteLater();
    }
}
