/*
 * Forwards height requests to the shared tile manager, passing itself along as the one asking.
 */
#include "TerrainOfflineQuery.h"

#include "TerrainTileManager.h"

TerrainOfflineQuery::TerrainOfflineQuery(QObject *parent)
    : TerrainQueryInterface(parent)
{
}

TerrainOfflineQuery::~TerrainOfflineQuery() = default;

void TerrainOfflineQuery::requestCoordinateHeights(const QList<QGeoCoordinate> &coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    _requestKind = CoordinatesRequest;
    TerrainTileManager::instance()->addCoordinateQuery(this, coordinates);
}

void TerrainOfflineQuery::requestPathHeights(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord)
{
    // Set before the call, because a path whose tiles are in memory is answered before it returns.
    _requestKind = PathRequest;
    TerrainTileManager::instance()->addPathQuery(this, fromCoord, toCoord);
}
