#pragma once

#include "TerrainQueryInterface.h"

// Answers coordinate and path requests from the elevation tiles of the terrain tile manager.
class TerrainOfflineQuery : public TerrainQueryInterface
{
    Q_OBJECT

public:
    explicit TerrainOfflineQuery(QObject *parent = nullptr);
    ~TerrainOfflineQuery() override;

    void requestCoordinateHeights(const QList<QGeoCoordinate> &coordinates) override;
    void requestPathHeights(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord) override;
};
