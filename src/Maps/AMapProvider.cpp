/*
 * Builds tile addresses for a map service whose servers are numbered 1 to 4. The concrete classes
 * hold templates with the slots server, x, y and zoom in that order and hand them to the shared
 * tileUrl, which derives the server from the tile numbers. The hybrid and satellite classes use
 * the same picture template; the hybrid class adds a second one, used for its overlay tile.
 */
#include "AMapProvider.h"

namespace {

QString satelliteTemplate()
{
    return QStringLiteral("https://webst0%1.is.autonavi.com/appmaptile?style=6&x=%2&y=%3&z=%4");
}

} // namespace

// The two trailing ones mark both primary and secondary tiles as GCJ-02.
AMapProvider::AMapProvider(const QString &providerType, const QString &imageFormat, int averageSize,
                           ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.amap.com/"), imageFormat, averageSize, mapStyle, 1, 1)
{
}

QString AMapProvider::tileUrl(const QString &urlTemplate, int x, int y, int zoom)
{
    // Widening to 64 bits comes first so that x + 2y cannot overflow int. Tile x = 5, y = 3 gives
    // 11, remainder 3, plus 1: server 4.
    const qint64 server = positiveMod(static_cast<qint64>(x) + 2 * static_cast<qint64>(y), 4) + 1;
    return fillTemplate(urlTemplate, {QString::number(server), QString::number(x), QString::number(y), QString::number(zoom)});
}

AMapHybridMapProvider::AMapHybridMapProvider()
    : AMapProvider(QStringLiteral("AMap Hybrid"), QStringLiteral("jpg"), 30000, ZvtGeoMapType::HybridMap)
    , _urlTemplate(satelliteTemplate())
    , _overlayTemplate(QStringLiteral("https://webst0%1.is.autonavi.com/appmaptile?lang=zh_cn&size=1&style=8&x=%2&y=%3&z=%4"))
{
}

QUrl AMapHybridMapProvider::getSecondaryTileURL(int x, int y, int zoom) const
{
    return QUrl(tileUrl(_overlayTemplate, x, y, zoom), QUrl::TolerantMode);
}

QString AMapHybridMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return tileUrl(_urlTemplate, x, y, zoom);
}

AMapStreetMapProvider::AMapStreetMapProvider()
    : AMapProvider(QStringLiteral("AMap Street Map"), QStringLiteral("png"), 4096, ZvtGeoMapType::StreetMap)
    , _urlTemplate(QStringLiteral("https://wprd0%1.is.autonavi.com/appmaptile?lang=zh_cn&size=1&scale=1&style=8&x=%2&y=%3&z=%4"))
{
}

QString AMapStreetMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return tileUrl(_urlTemplate, x, y, zoom);
}

AMapSatelliteMapProvider::AMapSatelliteMapProvider()
    : AMapProvider(QStringLiteral("AMap Satellite"), QStringLiteral("jpg"), 30000, ZvtGeoMapType::SatelliteMapDay)
    , _urlTemplate(satelliteTemplate())
{
}

QString AMapSatelliteMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return tileUrl(_urlTemplate, x, y, zoom);
}
