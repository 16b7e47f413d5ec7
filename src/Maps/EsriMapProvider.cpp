/*
 * Fills one shared URL pattern with the layer name each subclass supplies. The access token is
 * fetched separately through getToken, so buildTileURL never touches it.
 */
#include "EsriMapProvider.h"

#include "MapProviderSettings.h"

// The image format is left empty, so getImageFormat returns an empty string for image data it does
// not recognise.
EsriMapProvider::EsriMapProvider(const QString &providerType, const QString &layer, ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QString(), QString(), 13652, mapStyle, 0, 0)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("http://services.arcgisonline.com/ArcGIS/rest/services/%1/MapServer/tile/%2/%3/%4"))
{
}

QByteArray EsriMapProvider::getToken() const
{
    return MapProviderSettings::value(MapProviderSettings::EsriToken).toUtf8();
}

QString EsriMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The row comes before the column in this path: zoom 4, x = 7, y = 5 ends in 4/5/7.
    return fillTemplate(_urlTemplate, {_layer, QString::number(zoom), QString::number(y), QString::number(x)});
}

EsriWorldStreetMapProvider::EsriWorldStreetMapProvider()
    : EsriMapProvider(QStringLiteral("Esri World Street"), QStringLiteral("World_Street_Map"), ZvtGeoMapType::StreetMap)
{
}

EsriWorldSatelliteMapProvider::EsriWorldSatelliteMapProvider()
    : EsriMapProvider(QStringLiteral("Esri World Satellite"), QStringLiteral("World_Imagery"),
                      ZvtGeoMapType::SatelliteMapDay)
{
}

EsriTerrainMapProvider::EsriTerrainMapProvider()
    : EsriMapProvider(QStringLiteral("Esri Terrain"), QStringLiteral("World_Terrain_Base"), ZvtGeoMapType::TerrainMap)
{
}
