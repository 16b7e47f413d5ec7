/*
 * Declares a base class that owns the URL template and fills it, and two subclasses that add only
 * a type name and a layer.
 */
#pragma once

#include "MapProvider.h"

// Norwegian mapping authority tiles; both types fetch the same topographic tiles.
class StatkartMapProvider : public MapProvider
{
public:
    StatkartMapProvider(const QString &providerType, const QString &layer);

    const QString &layer() const { return _layer; }

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _layer;
    // Its places take zoom, y and x, in that order.
    const QString _urlTemplate;
};

class StatkartTopoMapProvider : public StatkartMapProvider
{
public:
    StatkartTopoMapProvider();
};

class StatkartBaseMapProvider : public StatkartMapProvider
{
public:
    StatkartBaseMapProvider();
};
