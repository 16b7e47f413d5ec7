/*
 * Builds base and overlay addresses from one ten-slot template. Both public URL methods go through
 * _tileUrl and differ only in the layer value: the provider's own for the base tile, "h" for the
 * overlay. The remaining parts are derived from the tile numbers or fixed at construction. The
 * subclasses supply layer, format, size, style and the two GCJ-02 flags.
 */
#include "GoogleMapProvider.h"

namespace {

// Functions, not file-scope objects: the providers are built during static initialisation.
QString site()
{
    return QStringLiteral("https://www.google.com");
}

} // namespace

GoogleMapProvider::GoogleMapProvider(const QString &providerType, const QString &layerKey, const QString &layerValue,
                                     const QString &imageFormat, int averageSize, ZvtGeoMapType::MapStyle mapStyle,
                                     int primaryGcj02, int secondaryGcj02)
    : MapProvider(providerType, site() + QStringLiteral("/maps/preview"), imageFormat, averageSize, mapStyle, primaryGcj02,
                  secondaryGcj02)
    , _layerKey(layerKey)
    , _layerValue(layerValue)
    , _urlTemplate(QStringLiteral("http://mt%1.google.com/vt/%2=%3&hl=%4&x=%5%6&y=%7&z=%8&s=%9&scale=%10"))
    , _versionWord(QStringLiteral("Galileo"))
    , _scale(QStringLiteral("1"))
{
}

QUrl GoogleMapProvider::getSecondaryTileURL(int x, int y, int zoom) const
{
    // The layer key stays the provider's own; only the value is swapped.
    return QUrl(_tileUrl(x, y, zoom, QStringLiteral("h")), QUrl::TolerantMode);
}

QString GoogleMapProvider::buildTileURL(int x, int y, int zoom) const
{
    return _tileUrl(x, y, zoom, _layerValue);
}

QString GoogleMapProvider::_tileUrl(int x, int y, int zoom, const QString &layerValue) const
{
    const qint64 server = positiveMod(static_cast<qint64>(x) + 2 * static_cast<qint64>(y), 4);
    // Rows 10000 to 99999 get an extra empty "s" item between x and y, as in "x=5&s=&y=12000";
    // other rows get nothing there.
    const QString sec1 = ((y >= 10000) && (y < 100000)) ? QStringLiteral("&s=") : QString();
    // The length runs from 0 to 7: x = 1, y = 2 gives 5, so "Galil" is sent, and a remainder of 0
    // sends an empty item.
    const qint64 wordLength = positiveMod(3 * static_cast<qint64>(x) + y, 8);
    // The list order must match the slot numbers %1 to %10; adding or moving a value means
    // renumbering the template.
    return fillTemplate(_urlTemplate,
                        {QString::number(server), _layerKey, layerValue, language(), QString::number(x), sec1,
                         QString::number(y), QString::number(zoom), _versionWord.left(wordLength), _scale});
}

// Base and overlay differ in coordinates: the base tile is not GCJ-02, the labels tile is.
GoogleHybridMapProvider::GoogleHybridMapProvider()
    : GoogleMapProvider(QStringLiteral("Google Hybrid"), QStringLiteral("lyrs"), QStringLiteral("s"), QStringLiteral("png"),
                        56887, ZvtGeoMapType::HybridMap, 0, 1)
{
}

GoogleStreetMapProvider::GoogleStreetMapProvider()
    : GoogleMapProvider(QStringLiteral("Google Street Map"), QStringLiteral("lyrs"), QStringLiteral("m"),
                        QStringLiteral("png"), 4913, ZvtGeoMapType::StreetMap, 1, 0)
{
}

GoogleSatelliteMapProvider::GoogleSatelliteMapProvider()
    : GoogleMapProvider(QStringLiteral("Google Satellite"), QStringLiteral("lyrs"), QStringLiteral("s"),
                        QStringLiteral("jpg"), 56887, ZvtGeoMapType::SatelliteMapDay, 0, 0)
{
}

// The layer key is "v" here, so the query item reads "v=t,r" instead of a "lyrs" item.
GoogleTerrainMapProvider::GoogleTerrainMapProvider()
    : GoogleMapProvider(QStringLiteral("Google Terrain"), QStringLiteral("v"), QStringLiteral("t,r"), QStringLiteral("png"),
                        19391, ZvtGeoMapType::TerrainMap, 1, 0)
{
}

GoogleLabelsMapProvider::GoogleLabelsMapProvider()
    : GoogleMapProvider(QStringLiteral("Google Labels"), QStringLiteral("lyrs"), QStringLiteral("h"), QStringLiteral("png"),
                        13652, ZvtGeoMapType::CustomMap, 1, 0)
{
}
