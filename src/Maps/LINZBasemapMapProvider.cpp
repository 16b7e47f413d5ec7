/*
 * Addresses aerial tiles by zoom, x and y and appends the API key from the settings.
 */
#include "LINZBasemapMapProvider.h"

#include "MapProviderSettings.h"

LINZBasemapMapProvider::LINZBasemapMapProvider()
    : MapProvider(QStringLiteral("LINZ Basemap"), QStringLiteral("https://basemaps.linz.govt.nz/v1/tiles/aerial"),
                  QStringLiteral("png"), 13652, ZvtGeoMapType::SatelliteMapDay, 0, 0)
    , _urlTemplate(QStringLiteral("https://basemaps.linz.govt.nz/v1/tiles/aerial/EPSG:3857/%1/%2/%3.%4?api="))
{
}

QString LINZBasemapMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The key is percent-encoded so that a character such as "&" cannot end the query item early.
    return fillTemplate(_urlTemplate, {QString::number(zoom), QString::number(x), QString::number(y), imageFormat()})
           + urlValue(MapProviderSettings::value(MapProviderSettings::LinzToken));
}
