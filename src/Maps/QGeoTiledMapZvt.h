#pragma once

#include "ZvtGeoTiledMap.h"

class QGeoTiledMappingManagerEngineZvt;

// A map of the station's mapping engine.
class QGeoTiledMapZvt : public ZvtGeoTiledMap
{
    Q_OBJECT

public:
    explicit QGeoTiledMapZvt(QGeoTiledMappingManagerEngineZvt *engine, QObject *parent = nullptr);

    Capabilities capabilities() const override;
};
