/*
 * Builds tile URLs from one template shared by both Statkart types, which differ only in type name
 * and stored layer.
 */
#include "StatkartMapProvider.h"

StatkartMapProvider::StatkartMapProvider(const QString &providerType, const QString &layer)
    : MapProvider(providerType, QStringLiteral("https://norgeskart.no/"), QStringLiteral("png"), 13652,
                  ZvtGeoMapType::StreetMap)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("https://cache.kartverket.no/v1/wmts/1.0.0/topo/default/webmercator/%1/%2/%3"))
{
}

QString StatkartMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The path wants zoom, row, column, so y goes before x: zoom 5, x 16, y 9 ends in 5/9/16.
    return fillTemplate(_urlTemplate, {QString::number(zoom), QString::number(y), QString::number(x)});
}

StatkartTopoMapProvider::StatkartTopoMapProvider()
    : StatkartMapProvider(QStringLiteral("Statkart Topo"), QStringLiteral("topo4"))
{
}

StatkartBaseMapProvider::StatkartBaseMapProvider()
    : StatkartMapProvider(QStringLiteral("Statkart Basemap"), QStringLiteral("norgeskart_bakgrunn"))
{
}
