#pragma once

#include <QtCore/QtGlobal>

// The tile range of a rectangle at one zoom level, with its tile count and estimated size in bytes.
struct ZvtTileSet
{
    int tileX0 = 0;
    int tileX1 = 0;
    int tileY0 = 0;
    int tileY1 = 0;
    quint64 tileCount = 0;
    quint64 tileSize = 0;

    bool operator==(const ZvtTileSet &other) const = default;
};
