/*
 * Manages two lifetimes: the fetcher joins the engine's QObject children, while the cache stays
 * outside them and is deleted by hand.
 */
#include "ZvtGeoTiledMappingManagerEngine.h"

#include "ZvtGeoFileTileCache.h"
#include "ZvtGeoTileFetcher.h"

ZvtGeoTiledMappingManagerEngine::ZvtGeoTiledMappingManagerEngine(QObject *parent)
    : QObject(parent)
{
}

ZvtGeoTiledMappingManagerEngine::~ZvtGeoTiledMappingManagerEngine()
{
    // Maps and the fetcher are children and go first; the cache outlives them.
    while (!children().isEmpty()) {
        // A deleted child leaves the list, so the loop ends.
        delete children().constLast();
    }
    delete _tileCache;
}

void ZvtGeoTiledMappingManagerEngine::setTileFetcher(ZvtGeoTileFetcher *fetcher)
{
    if (fetcher) {
        fetcher->setParent(this);
    }
    _tileFetcher = fetcher;
}

void ZvtGeoTiledMappingManagerEngine::setTileCache(ZvtGeoFileTileCache *cache)
{
    // Setting the current cache again must not delete it.
    if (cache == _tileCache) {
        return;
    }
    delete _tileCache;
    _tileCache = cache;
    if (_tileCache) {
        _tileCache->setParent(nullptr);
    }
}
