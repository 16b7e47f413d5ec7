/*
 * Builds the tile URLs of the VWorld service and yields an empty string for a tile outside the
 * covered band. The base class holds the coverage test and the URL template; the two concrete
 * classes only pass in their type string, layer, image format and map style.
 */
#include "VWorldMapProvider.h"

#include "MapProviderSettings.h"

#include <cmath>

VWorldMapProvider::VWorldMapProvider(const QString &providerType, const QString &layer, const QString &imageFormat,
                                     ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("www.vworld.kr"), imageFormat, 13652, mapStyle, 0, 0)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("http://api.vworld.kr/req/wmts/1.0.0/%1/%2/%3/%4/%5.%6"))
{
}

bool VWorldMapProvider::tileInCoverage(int x, int y, int zoom)
{
    if ((zoom < 5) || (zoom > 19)) {
        return false;
    }
    // The band is given as columns 53 to 55 and rows 22 to 26 at zoom 6, doubled per zoom step,
    // with e widening the upper ends. At zoom 8, d is 4 and e is 3, giving columns 212 to 223 and
    // rows 88 to 107.
    const double d = std::ldexp(1.0, zoom - 6);
    const int e = 2 * zoom - 13;
    const int minX = static_cast<int>(53 * d);
    const int maxX = static_cast<int>(55 * d + e);
    const int minY = static_cast<int>(22 * d);
    const int maxY = static_cast<int>(26 * d + e);
    return (x >= minX) && (x <= maxX) && (y >= minY) && (y <= maxY);
}

QString VWorldMapProvider::buildTileURL(int x, int y, int zoom) const
{
    if (!tileInCoverage(x, y, zoom)) {
        return QString();
    }
    // The row goes before the column here, so y precedes x.
    return fillTemplate(_urlTemplate, {urlValue(MapProviderSettings::value(MapProviderSettings::VWorldToken)), _layer,
                                       QString::number(zoom), QString::number(y), QString::number(x), imageFormat()});
}

VWorldStreetMapProvider::VWorldStreetMapProvider()
    : VWorldMapProvider(QStringLiteral("VWorld Street Map"), QStringLiteral("Base"), QStringLiteral("png"),
                        ZvtGeoMapType::StreetMap)
{
}

VWorldSatMapProvider::VWorldSatMapProvider()
    : VWorldMapProvider(QStringLiteral("VWorld Satellite Map"), QStringLiteral("Satellite"), QStringLiteral("jpeg"),
                        ZvtGeoMapType::SatelliteMapDay)
{
}
