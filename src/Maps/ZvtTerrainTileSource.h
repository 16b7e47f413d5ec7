#pragma once

#include "TerrainTileSource.h"

// The terrain tile manager's elevation tiles through the map tile road: the elevation provider's tile at
// zoom 1 as a tile reply, which delivers it already as terrain tile bytes, from the cache or the service.
class ZvtTerrainTileSource : public TerrainTileSource
{
public:
    /// Registers the one instance with the terrain tile manager.
    static void registerInstance();

    bool tileKey(const QString &providerType, const QGeoCoordinate &coordinate, TileKey &key) override;
    QObject *fetchTile(const TileKey &key, QNetworkAccessManager *networkAccess, QObject *parent) override;
    bool tileResult(QObject *reply, TileResult &result) override;
};
