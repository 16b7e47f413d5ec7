/*
 * Copies the given sets into records, in list order.
 */
#include "ZvtExportTileTask.h"

#include "ZvtCachedTileSet.h"

ZvtExportTileTask::ZvtExportTileTask(const QList<ZvtCachedTileSet *> &sets, const QString &path, QObject *parent)
    : ZvtMapTask(taskExport, parent)
    , _path(path)
{
    for (const ZvtCachedTileSet *set : sets) {
        // Filled by position: the order must match SetRecord's fields, since swapped latitudes and
        // longitudes would still compile.
        _sets.append({set->id(), set->name(), set->mapTypeStr(), set->type(), set->topleftLat(), set->topleftLon(),
                      set->bottomRightLat(), set->bottomRightLon(), set->minZoom(), set->maxZoom(), set->totalTileCount(),
                      set->uniqueTileCount(), set->defaultSet()});
    }
}
