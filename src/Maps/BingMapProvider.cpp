/*
 * Turns tile numbers into addresses that name a tile by one quadkey string instead of x, y and
 * zoom. The subclasses only choose the map type code, image format, average size and style; the
 * URL is built here from those values, the language and a fixed version.
 */
#include "BingMapProvider.h"

BingMapProvider::BingMapProvider(const QString &providerType, const QString &mapTypeCode, const QString &imageFormat,
                                 int averageSize, ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.bing.com/maps/"), imageFormat, averageSize, mapStyle, 0, 0)
    , _mapTypeCode(mapTypeCode)
    , _urlTemplate(QStringLiteral("http://ecn.t%1.tiles.virtualearth.net/tiles/%2%3.%4?g=%5&mkt=%6"))
    , _version(QStringLiteral("2981"))
{
}

QString BingMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // Servers count from 0 here, so the remainder is used as it is.
    const qint64 server = positiveMod(static_cast<qint64>(x) + 2 * static_cast<qint64>(y), 4);
    return fillTemplate(_urlTemplate, {QString::number(server), _mapTypeCode, tileXYToQuadKey(x, y, zoom), imageFormat(),
                                       _version, language()});
}

QString BingMapProvider::tileXYToQuadKey(int x, int y, int zoom)
{
    QString quadKey;
    // Bits are tested on unsigned copies, so a negative tile number is read as its 32-bit pattern.
    const quint32 ux = static_cast<quint32>(x);
    const quint32 uy = static_cast<quint32>(y);
    for (int i = zoom; i > 0; --i) {
        char digit = '0';
        // Shifting a 32-bit value by 32 or more is undefined; levels above 32 get the digit 0
        // instead, which keeps the key as long as the zoom.
        if (i <= 32) {
            const quint32 mask = 1u << (i - 1);
            if (ux & mask) {
                // The x bit adds 1 and the y bit adds 2. For x = 3 (011), y = 5 (101) at zoom 3
                // the digits are 2, 1, 3, so the key is "213".
                digit += 1;
            }
            if (uy & mask) {
                digit += 2;
            }
        }
        quadKey.append(QLatin1Char(digit));
    }
    return quadKey;
}

BingHybridMapProvider::BingHybridMapProvider()
    : BingMapProvider(QStringLiteral("Bing Hybrid"), QStringLiteral("h"), QStringLiteral("jpg"), 19597,
                      ZvtGeoMapType::HybridMap)
{
}

BingRoadMapProvider::BingRoadMapProvider()
    : BingMapProvider(QStringLiteral("Bing Road"), QStringLiteral("r"), QStringLiteral("png"), 1297, ZvtGeoMapType::StreetMap)
{
}

BingSatelliteMapProvider::BingSatelliteMapProvider()
    : BingMapProvider(QStringLiteral("Bing Satellite"), QStringLiteral("a"), QStringLiteral("jpg"), 19597,
                      ZvtGeoMapType::SatelliteMapDay)
{
}
