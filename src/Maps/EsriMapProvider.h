/*
 * Declares providers that share address building and token lookup and differ only in layer and map
 * style.
 */
#pragma once

#include "MapProvider.h"

// Esri tiles; the user's token travels as a request header, not in the URL.
class EsriMapProvider : public MapProvider
{
public:
    EsriMapProvider(const QString &providerType, const QString &layer, ZvtGeoMapType::MapStyle mapStyle);

    const QString &layer() const { return _layer; }

    // Overrides the empty default of MapProvider; the token is read from the settings on each call
    // and returned as UTF-8.
    QByteArray getToken() const override;
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _layer;
    const QString _urlTemplate;
};

class EsriWorldStreetMapProvider : public EsriMapProvider
{
public:
    EsriWorldStreetMapProvider();
};

class EsriWorldSatelliteMapProvider : public EsriMapProvider
{
public:
    EsriWorldSatelliteMapProvider();
};

class EsriTerrainMapProvider : public EsriMapProvider
{
public:
    EsriTerrainMapProvider();
};
