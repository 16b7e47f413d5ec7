/*
 * Addresses tiles on a grid whose rows run opposite to this program's, flipping y on the way.
 */
#include "EniroMapProvider.h"

EniroMapProvider::EniroMapProvider()
    : MapProvider(QStringLiteral("Eniro Topo"), QStringLiteral("https://www.eniro.se/"), QStringLiteral("png"), 13652,
                  ZvtGeoMapType::StreetMap)
    , _urlTemplate(QStringLiteral("http://map.eniro.com/geowebcache/service/tms1.0.0/map/%1/%2/%3.%4"))
{
}

QString EniroMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The zoom check keeps the shift within 64 bits. At zoom 3 there are 8 rows, so y = 2 becomes
    // row 5.
    const qint64 n = ((zoom >= 0) && (zoom < 63)) ? (qint64(1) << zoom) : 0;
    const qint64 row = n - 1 - y;
    return fillTemplate(_urlTemplate, {QString::number(zoom), QString::number(x), QString::number(row), imageFormat()});
}
