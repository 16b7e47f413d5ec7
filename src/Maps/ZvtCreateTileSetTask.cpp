/*
 * Deletes an unsaved tile set with its task, which needs the complete ZvtCachedTileSet type
 * included here.
 */
#include "ZvtCreateTileSetTask.h"

#include "ZvtCachedTileSet.h"

ZvtCreateTileSetTask::ZvtCreateTileSetTask(ZvtCachedTileSet *tileSet, QObject *parent)
    : ZvtMapTask(taskCreateTileSet, parent)
    , _tileSet(tileSet)
{
}

ZvtCreateTileSetTask::~ZvtCreateTileSetTask()
{
    if (!_saved) {
        delete _tileSet;
    }
}
