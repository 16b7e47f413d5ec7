/*
 * Declares a family of providers that differ in their URL templates, image format and map style.
 * The base class does the filling, so a subclass only stores its template and forwards the tile
 * numbers.
 */
#pragma once

#include "MapProvider.h"

// AMap tiles, drawn in GCJ-02 coordinates; servers 1 to 4.
class AMapProvider : public MapProvider
{
public:
    AMapProvider(const QString &providerType, const QString &imageFormat, int averageSize, ZvtGeoMapType::MapStyle mapStyle);

protected:
    // The template must number its slots %1 server, %2 x, %3 y and %4 zoom.
    static QString tileUrl(const QString &urlTemplate, int x, int y, int zoom);
};

class AMapHybridMapProvider : public AMapProvider
{
public:
    AMapHybridMapProvider();
    bool isHybridProvider() const override { return true; }
    QUrl getSecondaryTileURL(int x, int y, int zoom) const override;
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
    // Uses the same slot order as _urlTemplate, because both go through tileUrl.
    const QString _overlayTemplate;
};

class AMapStreetMapProvider : public AMapProvider
{
public:
    AMapStreetMapProvider();
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};

class AMapSatelliteMapProvider : public AMapProvider
{
public:
    AMapSatelliteMapProvider();
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
