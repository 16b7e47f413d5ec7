/*
 * Builds OpenStreetMap tile URLs by filling one fixed template; no token or setting is involved.
 */
#include "OpenStreetMapProvider.h"

OpenStreetMapProvider::OpenStreetMapProvider()
    : MapProvider(QStringLiteral("Street Map"), QStringLiteral("https://www.openstreetmap.org"), QStringLiteral("png"), 13652,
                  ZvtGeoMapType::StreetMap, 0, 0)
    , _urlTemplate(QStringLiteral("http://tile.openstreetmap.org/%1/%2/%3.png"))
{
}

QString OpenStreetMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The order matters: zoom fills %1, ahead of x and y.
    return fillTemplate(_urlTemplate, {QString::number(zoom), QString::number(x), QString::number(y)});
}
