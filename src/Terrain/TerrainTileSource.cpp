/*
 * Supplies the fallback answers that a subclass overrides: no key, no reply object and no result,
 * with the output arguments left just as the caller passed them.
 */
#include "TerrainTileSource.h"

TerrainTileSource::~TerrainTileSource() = default;

bool TerrainTileSource::tileKey(const QString & /*providerType*/, const QGeoCoordinate & /*coordinate*/,
                                TileKey & /*key*/)
{
    return false;
}

QObject *TerrainTileSource::fetchTile(const TileKey & /*key*/, QNetworkAccessManager * /*networkAccess*/,
                                      QObject * /*parent*/)
{
    return nullptr;
}

bool TerrainTileSource::tileResult(QObject * /*reply*/, TileResult & /*result*/)
{
    return false;
}
