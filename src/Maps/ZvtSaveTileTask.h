#pragma once

#include "ZvtCacheTile.h"
#include "ZvtMapTask.h"

// Stores one tile; a tile whose hash is already stored is left as it is, silently. Owns its tile.
class ZvtSaveTileTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtSaveTileTask(ZvtCacheTile *tile, QObject *parent = nullptr)
        : ZvtMapTask(taskCacheTile, parent)
        , _tile(tile)
    {
    }
    ~ZvtSaveTileTask() override { delete _tile; }

    const ZvtCacheTile *tile() const { return _tile; }

private:
    ZvtCacheTile *_tile = nullptr;
};
