/*
 * Builds the tile URLs of Tencent's street, satellite and hybrid maps. The base class's static
 * helpers check the range, count the row from the south and choose a server, while the concrete
 * providers supply the templates. A tile outside the range yields an empty string instead of a
 * URL.
 */
#include "TencentMapProvider.h"

namespace {

constexpr int kMaxZoom = 23;
constexpr int kMinVectorZoom = 3;

// True for a tile that exists at this zoom: at zoom 3 there are 8 columns and rows, so x and y run
// from 0 to 7. The zoom is tested first because shifting by a negative count is undefined.
bool tileInRange(int x, int y, int zoom, int minZoom)
{
    if ((zoom < minZoom) || (zoom > kMaxZoom)) {
        return false;
    }
    const qint64 n = qint64(1) << zoom;
    return (x >= 0) && (x < n) && (y >= 0) && (y < n);
}

} // namespace

TencentMapProvider::TencentMapProvider(const QString &providerType, const QString &imageFormat, int averageSize,
                                       ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://map.qq.com/"), imageFormat, averageSize, mapStyle, 1, 1)
{
}

QString TencentMapProvider::satelliteTemplate()
{
    return QStringLiteral("https://p%1.map.gtimg.com/sateTiles/%2/%3/%4/%5_%6.jpg");
}

QString TencentMapProvider::satelliteTileUrl(const QString &urlTemplate, int x, int y, int zoom)
{
    if (!tileInRange(x, y, zoom, 0)) {
        return QString();
    }
    // Turns the row around: at zoom 3, y = 2 becomes 8 - 1 - 2 = 5.
    const int r = static_cast<int>((qint64(1) << zoom) - 1 - y);
    // Spreads tiles over servers 0 to 3, with the same tile going to the same server each time.
    // For x = 5 and r = 5 this is 15 % 4 = 3. The range check above keeps both terms from being
    // negative, so the remainder is too.
    const qint64 server = (static_cast<qint64>(x) + 2 * static_cast<qint64>(r)) % 4;
    // The satellite path groups tiles in folders of 16 by 16: x = 37 and r = 20 give 2/1/37_20.
    return fillTemplate(urlTemplate, {QString::number(server), QString::number(zoom), QString::number(x / 16),
                                              QString::number(r / 16), QString::number(x), QString::number(r)});
}

// Differs from the satellite URL in its lowest zoom and in having no folders. Below zoom 3 a
// hybrid map thus has a satellite tile but an empty overlay URL.
QString TencentMapProvider::vectorTileUrl(const QString &urlTemplate, int x, int y, int zoom)
{
    if (!tileInRange(x, y, zoom, kMinVectorZoom)) {
        return QString();
    }
    const int r = static_cast<int>((qint64(1) << zoom) - 1 - y);
    const qint64 server = (static_cast<qint64>(x) + 2 * static_cast<qint64>(r)) % 4;
    return fillTemplate(urlTemplate, {QString::number(server), QString::number(zoom), QString::number(x), QString::number(r)});
}

TencentHybridMapProvider::TencentHybridMapProvider()
    : TencentMapProvider(QStringLiteral("Tencent Hybrid"), QStringLiteral("jpg"), 17000, ZvtGeoMapType::HybridMap)
    , _urlTemplate(satelliteTemplate())
    , _overlayTemplate(
          QStringLiteral("https://rt%1.map.gtimg.com/tile?z=%2&x=%3&y=%4&type=vector&styleid=2&scene=0&version=347"))
{
}

QUrl TencentHybridMapProvider::getSecondaryTileURL(int x, int y, int zoom) const
{
    return QUrl(vectorTileUrl(_overlayTemplate, x, y, zoom), QUrl::TolerantMode);
}

QString TencentHybridMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return satelliteTileUrl(_urlTemplate, x, y, zoom);
}

TencentStreetMapProvider::TencentStreetMapProvider()
    : TencentMapProvider(QStringLiteral("Tencent Street Map"), QStringLiteral("jpg"), 5200, ZvtGeoMapType::StreetMap)
    , _urlTemplate(QStringLiteral("https://rt%1.map.gtimg.com/realtimerender?z=%2&x=%3&y=%4&type=vector&style=0"))
{
}

QString TencentStreetMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return vectorTileUrl(_urlTemplate, x, y, zoom);
}

TencentSatelliteMapProvider::TencentSatelliteMapProvider()
    : TencentMapProvider(QStringLiteral("Tencent Satellite"), QStringLiteral("jpg"), 17000, ZvtGeoMapType::SatelliteMapDay)
    , _urlTemplate(satelliteTemplate())
{
}

QString TencentSatelliteMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return satelliteTileUrl(_urlTemplate, x, y, zoom);
}
