/*
 * Serves elevation tiles through the map's own tile replies. tileKey turns a coordinate into a
 * key, fetchTile starts a reply for that key, and tileResult reads the finished reply. The key and
 * the result each get a hash that UrlFactory makes from provider type, x, y and zoom.
 */
#include "ZvtTerrainTileSource.h"

#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapReplyZvt.h"
#include "UrlFactory.h"

#include <QtPositioning/QGeoCoordinate>

void ZvtTerrainTileSource::registerInstance()
{
    // Made on the first call and kept until the program ends, so the registered pointer stays
    // valid.
    static ZvtTerrainTileSource s_source;
    setInstance(&s_source);
}

bool ZvtTerrainTileSource::tileKey(const QString &providerType, const QGeoCoordinate &coordinate, TileKey &key)
{
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(providerType);
    // The key is written only for an elevation provider; when the answer is false it is left as it
    // was.
    if (!provider || !provider->isElevationProvider()) {
        return false;
    }
    key.mapId = provider->mapId();
    // The zoom is the same for every coordinate, so two points in one tile give equal keys.
    key.zoom = 1;
    key.x = provider->long2tileX(coordinate.longitude(), key.zoom);
    key.y = provider->lat2tileY(coordinate.latitude(), key.zoom);
    key.hash = UrlFactory::getTileHash(provider->providerType(), key.x, key.y, key.zoom);
    return true;
}

QObject *ZvtTerrainTileSource::fetchTile(const TileKey &key, QNetworkAccessManager *networkAccess, QObject *parent)
{
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), key.mapId, key.zoom, key.x, key.y);
    const QNetworkRequest request = QGeoTileFetcherZvt::buildTileRequestFor(key.mapId, key.x, key.y, key.zoom);
    // Without an address there is nothing to request, and the caller gets no reply object.
    if (request.url().isEmpty()) {
        return nullptr;
    }
    return new QGeoTiledMapReplyZvt(networkAccess, request, spec, parent);
}

bool ZvtTerrainTileSource::tileResult(QObject *reply, TileResult &result)
{
    const auto *tileReply = qobject_cast<QGeoTiledMapReplyZvt *>(reply);
    if (!tileReply) {
        return false;
    }
    const ZvtGeoTileSpec spec = tileReply->tileSpec();
    result.failed = tileReply->error() != ZvtGeoTiledMapReply::NoError;
    result.errorString = tileReply->errorString();
    // A failed reply gives no bytes, but the hash is set either way, so the caller can tell which
    // tile failed.
    result.bytes = result.failed ? QByteArray() : tileReply->mapImageData();
    result.hash = UrlFactory::getTileHash(UrlFactory::getProviderTypeFromQtMapId(spec.mapId()), spec.x(), spec.y(),
                                          spec.zoom());
    return true;
}
