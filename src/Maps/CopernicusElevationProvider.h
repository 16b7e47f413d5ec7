#pragma once

#include "ElevationProvider.h"

#include <QtCore/QByteArray>

// Copernicus elevation data in fixed 0.01 by 0.01 degree cells, whatever the zoom; rows count north from the
// south pole. A tile is one carpet request of the elevation service.
class CopernicusElevationProvider : public ElevationProvider
{
public:
    CopernicusElevationProvider();

    int long2tileX(double lon, int zoom) const override;
    int lat2tileY(double lat, int zoom) const override;
    ZvtTileSet getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                            double bottomRightLat) const override;
    QString buildTileURL(int x, int y, int zoom) const override;
    /// The terrain tile of the service's carpet reply; empty when the reply is unusable.
    QByteArray serialize(const QByteArray &reply) const override;

    /// The elevation service's address; its direct queries use it too.
    static QString serviceBaseUrl();

    static constexpr double tileSizeDegrees = 0.01;
    static constexpr int averageTileSize = 2786;

private:
    const QString _urlTemplate;
};
