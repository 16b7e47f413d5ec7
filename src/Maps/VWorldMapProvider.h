#pragma once

#include "MapProvider.h"

// VWorld tiles, covering Korea only: zoom 5 to 19 within a band of columns and rows that grows with the zoom.
class VWorldMapProvider : public MapProvider
{
public:
    VWorldMapProvider(const QString &providerType, const QString &layer, const QString &imageFormat,
                      ZvtGeoMapType::MapStyle mapStyle);

    const QString &layer() const { return _layer; }

    QString buildTileURL(int x, int y, int zoom) const override;

    /// True when the service has the tile.
    static bool tileInCoverage(int x, int y, int zoom);

private:
    const QString _layer;
    const QString _urlTemplate;
};

class VWorldStreetMapProvider : public VWorldMapProvider
{
public:
    VWorldStreetMapProvider();
};

class VWorldSatMapProvider : public VWorldMapProvider
{
public:
    VWorldSatMapProvider();
};
