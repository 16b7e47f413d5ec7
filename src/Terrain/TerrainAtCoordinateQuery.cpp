/*
 * Passes a caller's coordinates to the shared batch manager, which emits this object's signal when
 * the batch is answered; the static lookup bypasses the batch and asks the tile manager directly.
 */
#include "TerrainAtCoordinateQuery.h"

#include "TerrainAtCoordinateBatchManager.h"
#include "TerrainTileManager.h"

TerrainAtCoordinateQuery::TerrainAtCoordinateQuery(bool autoDelete, QObject *parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
{
    // A pending self-deleting query with no owner goes at the latest with the batch manager.
    if (autoDelete && !parent) {
        setParent(TerrainAtCoordinateBatchManager::instance());
    }
}

TerrainAtCoordinateQuery::~TerrainAtCoordinateQuery() = default;

void TerrainAtCoordinateQuery::requestData(const QList<QGeoCoordinate> &coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    // The manager holds the query through a QPointer, so it may be destroyed before the answer.
    TerrainAtCoordinateBatchManager::instance()->addQuery(this, coordinates);
}

bool TerrainAtCoordinateQuery::getAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates,
                                                          QList<double> &altitudes, bool &error)
{
    return TerrainTileManager::instance()->getAltitudesForCoordinates(coordinates, altitudes, error);
}
