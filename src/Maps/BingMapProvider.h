#pragma once

#include "MapProvider.h"

// Bing tiles, addressed by quadkey; the service answers missing tiles with a known "no tile" image.
class BingMapProvider : public MapProvider
{
public:
    BingMapProvider(const QString &providerType, const QString &mapTypeCode, const QString &imageFormat, int averageSize,
                    ZvtGeoMapType::MapStyle mapStyle);

    const QString &mapTypeCode() const { return _mapTypeCode; }

    bool isBingProvider() const override { return true; }
    QString buildTileURL(int x, int y, int zoom) const override;

    /// The quadkey of a tile: one digit per zoom level, most significant level first; empty at zoom 0.
    static QString tileXYToQuadKey(int x, int y, int zoom);

private:
    const QString _mapTypeCode;
    const QString _urlTemplate;
    const QString _version;
};

class BingHybridMapProvider : public BingMapProvider
{
public:
    BingHybridMapProvider();
};

class BingRoadMapProvider : public BingMapProvider
{
public:
    BingRoadMapProvider();
};

class BingSatelliteMapProvider : public BingMapProvider
{
public:
    BingSatelliteMapProvider();
};
