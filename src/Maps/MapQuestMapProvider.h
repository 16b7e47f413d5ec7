/*
 * Declares the MapQuest base class, which builds the URLs, and two subclasses that just pick a
 * layer.
 */
#pragma once

#include "MapProvider.h"

// MapQuest tiles on numbered servers.
class MapQuestMapProvider : public MapProvider
{
public:
    MapQuestMapProvider(const QString &providerType, const QString &layer, ZvtGeoMapType::MapStyle mapStyle);

    const QString &layer() const { return _layer; }

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    // Path part of the URL, "map" or "sat" for the subclasses here.
    const QString _layer;
    // Holds %1 to %6: server, layer, zoom, x, y, image format.
    const QString _urlTemplate;
};

class MapQuestMapMapProvider : public MapQuestMapProvider
{
public:
    MapQuestMapMapProvider();
};

class MapQuestSatMapProvider : public MapQuestMapProvider
{
public:
    MapQuestSatMapProvider();
};
