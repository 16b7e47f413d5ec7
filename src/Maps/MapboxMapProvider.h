/*
 * Declares the Mapbox base class, which holds a style id and builds the URLs, and one small
 * subclass for each style offered. The subclasses add no state or overrides; their constructors
 * hand fixed values to the base.
 */
#pragma once

#include "MapProvider.h"

// Mapbox styles; every request carries the user's token, and there is no tile without one.
class MapboxMapProvider : public MapProvider
{
public:
    // averageSize is the expected size of one tile, used for size estimates. Passing customStyleId
    // as styleId selects the user's own style.
    MapboxMapProvider(const QString &providerType, const QString &styleId, int averageSize, ZvtGeoMapType::MapStyle mapStyle);

    const QString &styleId() const { return _styleId; }

    QString buildTileURL(int x, int y, int zoom) const override;

    /// The style id that selects the user's own account and style.
    static constexpr const char *customStyleId = "mapbox.custom";

private:
    // Fixed for the provider's life; token, account and custom style are looked up per URL
    // instead.
    const QString _styleId;
};

class MapboxHybridMapProvider : public MapboxMapProvider
{
public:
    MapboxHybridMapProvider();
};

class MapboxStreetMapProvider : public MapboxMapProvider
{
public:
    MapboxStreetMapProvider();
};

class MapboxLightMapProvider : public MapboxMapProvider
{
public:
    MapboxLightMapProvider();
};

class MapboxDarkMapProvider : public MapboxMapProvider
{
public:
    MapboxDarkMapProvider();
};

class MapboxSatelliteMapProvider : public MapboxMapProvider
{
public:
    MapboxSatelliteMapProvider();
};

class MapboxStreetsBasicMapProvider : public MapboxMapProvider
{
public:
    MapboxStreetsBasicMapProvider();
};

class MapboxOutdoorsMapProvider : public MapboxMapProvider
{
public:
    MapboxOutdoorsMapProvider();
};

class MapboxBrightMapProvider : public MapboxMapProvider
{
public:
    MapboxBrightMapProvider();
};

class MapboxCustomMapProvider : public MapboxMapProvider
{
public:
    MapboxCustomMapProvider();
};
