/*
 * Declares providers that are told apart by constructor arguments alone, with all URL building in
 * the base class. The overlay method is inherited by the whole family, but only the hybrid class
 * reports itself as hybrid.
 */
#pragma once

#include "MapProvider.h"

// Google tiles: the layer is a query item ("lyrs=s"); the labels layer "h" is every family member's overlay.
class GoogleMapProvider : public MapProvider
{
public:
    // primaryGcj02 describes the tile from buildTileURL and secondaryGcj02 the one from
    // getSecondaryTileURL; they are separate because the two can use different coordinates.
    GoogleMapProvider(const QString &providerType, const QString &layerKey, const QString &layerValue,
                      const QString &imageFormat, int averageSize, ZvtGeoMapType::MapStyle mapStyle, int primaryGcj02,
                      int secondaryGcj02);

    const QString &layerKey() const { return _layerKey; }
    const QString &layerValue() const { return _layerValue; }

    QUrl getSecondaryTileURL(int x, int y, int zoom) const override;
    QString buildTileURL(int x, int y, int zoom) const override;

private:
    // Takes the layer value as an argument so that base and overlay requests for a tile share the
    // same server and word length.
    QString _tileUrl(int x, int y, int zoom, const QString &layerValue) const;

    const QString _layerKey;
    const QString _layerValue;
    const QString _urlTemplate;
    // Holds the whole word; a request carries only a prefix of it.
    const QString _versionWord;
    const QString _scale;
};

class GoogleHybridMapProvider : public GoogleMapProvider
{
public:
    GoogleHybridMapProvider();
    bool isHybridProvider() const override { return true; }
};

class GoogleStreetMapProvider : public GoogleMapProvider
{
public:
    GoogleStreetMapProvider();
};

class GoogleSatelliteMapProvider : public GoogleMapProvider
{
public:
    GoogleSatelliteMapProvider();
};

class GoogleTerrainMapProvider : public GoogleMapProvider
{
public:
    GoogleTerrainMapProvider();
};

class GoogleLabelsMapProvider : public GoogleMapProvider
{
public:
    GoogleLabelsMapProvider();
};
