#pragma once

#include "MapProvider.h"

// Tencent tiles, drawn in GCJ-02 coordinates and counted from the south (row r = 2^zoom - 1 - y).
class TencentMapProvider : public MapProvider
{
public:
    TencentMapProvider(const QString &providerType, const QString &imageFormat, int averageSize,
                       ZvtGeoMapType::MapStyle mapStyle);

protected:
    /// Satellite tiles, zoom 0 to 23.
    static QString satelliteTileUrl(const QString &urlTemplate, int x, int y, int zoom);
    /// Vector tiles (street map and label overlay), zoom 3 to 23.
    static QString vectorTileUrl(const QString &urlTemplate, int x, int y, int zoom);
    static QString satelliteTemplate();
};

class TencentHybridMapProvider : public TencentMapProvider
{
public:
    TencentHybridMapProvider();
    bool isHybridProvider() const override { return true; }
    QUrl getSecondaryTileURL(int x, int y, int zoom) const override;
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
    const QString _overlayTemplate;
};

class TencentStreetMapProvider : public TencentMapProvider
{
public:
    TencentStreetMapProvider();
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};

class TencentSatelliteMapProvider : public TencentMapProvider
{
public:
    TencentSatelliteMapProvider();
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
