#pragma once

#include "ZvtMapTask.h"

class ZvtCachedTileSet;

// Lists the tile sets, the default set first and then by name; the receiver owns each set.
class ZvtFetchTileSetTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtFetchTileSetTask(QObject *parent = nullptr)
        : ZvtMapTask(taskFetchTileSets, parent)
    {
    }

signals:
    void tileSetFetched(ZvtCachedTileSet *tileSet);
};
