/*
 * Maps positions to cells of a fixed degree grid and asks the elevation service for one cell by
 * its south-west and north-east corners. Column 0 starts at longitude -180 and row 0 at latitude
 * -90. The reply bytes go through serialize, which leaves the conversion to the terrain tile
 * class.
 */
#include "CopernicusElevationProvider.h"

#include "TerrainTileCopernicus.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

QString shortest(double value)
{
    // Gives the fewest digits that read back as the same double, so no precision is lost in the
    // URL.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

CopernicusElevationProvider::CopernicusElevationProvider()
    : ElevationProvider(QStringLiteral("Copernicus"), serviceBaseUrl(), QStringLiteral("bin"), averageTileSize,
                        ZvtGeoMapType::TerrainMap, 0, 0)
    , _urlTemplate(serviceBaseUrl() + QStringLiteral("/api/v1/carpet?points=%1,%2,%3,%4"))
{
}

QString CopernicusElevationProvider::serviceBaseUrl()
{
    return TerrainTileCopernicus::serviceBaseUrl();
}

// Longitude 0.005 gives 180.005 / 0.01, about 18000.5, hence column 18000.
int CopernicusElevationProvider::long2tileX(double lon, int zoom) const
{
    Q_UNUSED(zoom)
    return tileNumber(std::floor((lon + 180.0) / tileSizeDegrees));
}

int CopernicusElevationProvider::lat2tileY(double lat, int zoom) const
{
    Q_UNUSED(zoom)
    return tileNumber(std::floor((lat + 90.0) / tileSizeDegrees));
}

ZvtTileSet CopernicusElevationProvider::getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                                                     double bottomRightLat) const
{
    // Rows grow northwards: the bottom edge gives the first row.
    return _tileSet(long2tileX(topleftLon, zoom), lat2tileY(bottomRightLat, zoom), long2tileX(bottomRightLon, zoom),
                    lat2tileY(topleftLat, zoom));
}

QString CopernicusElevationProvider::buildTileURL(int x, int y, int zoom) const
{
    Q_UNUSED(zoom)
    const double swLat = static_cast<double>(y) * tileSizeDegrees - 90.0;
    const double swLon = static_cast<double>(x) * tileSizeDegrees - 180.0;
    // The far corner uses the same formula as the near corner of the next cell, so neighbouring
    // cells share exactly equal edges. Row 9000 spans latitude 0 to about 0.01.
    const double neLat = (static_cast<double>(y) + 1) * tileSizeDegrees - 90.0;
    const double neLon = (static_cast<double>(x) + 1) * tileSizeDegrees - 180.0;
    // Each point is written latitude first, then longitude.
    return fillTemplate(_urlTemplate, {shortest(swLat), shortest(swLon), shortest(neLat), shortest(neLon)});
}

QByteArray CopernicusElevationProvider::serialize(const QByteArray &reply) const
{
    return TerrainTileCopernicus::serializeFromData(reply);
}
