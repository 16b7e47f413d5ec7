#pragma once

#include "MapProvider.h"

// Tiles from the user's own URL with {x}, {y} and {z} or {zoom} in it.
class CustomURLMapProvider : public MapProvider
{
public:
    CustomURLMapProvider();

    QString buildTileURL(int x, int y, int zoom) const override;
};
