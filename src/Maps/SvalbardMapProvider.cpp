/*
 * Gives the provider its fixed name and png format, and fills one constant template with the
 * tile's position.
 */
#include "SvalbardMapProvider.h"

SvalbardMapProvider::SvalbardMapProvider()
    : MapProvider(QStringLiteral("Svalbard Topo"), QStringLiteral("https://geodata.npolar.no/"), QStringLiteral("png"),
                  13652, ZvtGeoMapType::StreetMap)
    , _urlTemplate(QStringLiteral("https://geodata.npolar.no/arcgis/rest/services/Basisdata/NP_Basiskart_Svalbard_WMTS_3857/"
                                  "MapServer/WMTS/tile/1.0.0/Basisdata_NP_Basiskart_Svalbard_WMTS_3857/default/default028mm/"
                                  "%1/%2/%3"))
{
}

QString SvalbardMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // Row before column, as the service's path has it: zoom 8, x 140, y 30 ends in 8/30/140.
    return fillTemplate(_urlTemplate, {QString::number(zoom), QString::number(y), QString::number(x)});
}
