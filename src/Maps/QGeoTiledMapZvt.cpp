/*
 * Builds a tiled map on the given engine and reports a fixed set of capabilities, whatever its
 * state.
 */
#include "QGeoTiledMapZvt.h"

#include "QGeoTiledMappingManagerEngineZvt.h"

QGeoTiledMapZvt::QGeoTiledMapZvt(QGeoTiledMappingManagerEngineZvt *engine, QObject *parent)
    : ZvtGeoTiledMap(engine, parent)
{
}

ZvtGeoTiledMap::Capabilities QGeoTiledMapZvt::capabilities() const
{
    return SupportsVisibleRegion | SupportsAnchoringCoordinate | SupportsVisibleArea;
}
