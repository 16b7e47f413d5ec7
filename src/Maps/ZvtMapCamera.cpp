/*
 * Converts between coordinates and viewport points by way of world positions, in which the
 * Mercator map spans 0 to 1 each way. Going out, mercator() gives the world position, and
 * fromWorld() scales its offset from the centre by worldSize() and rotates it; toWorld() and
 * inverseMercator() undo these steps. The results depend on the current centre, zoom, bearing and
 * viewport size, so changing one of them makes earlier viewport points stale.
 */
#include "ZvtMapCamera.h"

#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>

namespace {

QPointF rotated(const QPointF &p, double degrees)
{
    const double r = qDegreesToRadians(degrees);
    const double c = std::cos(r);
    const double s = std::sin(r);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

// Shifts by 180 so that fmod works on 0 .. 360, then shifts back: 190 gives 370, 10 and then -170.
// fmod keeps the sign of its input, so -190 gives -10, which needs the added turn to become 350
// and then 170.
double wrapLongitude(double lon)
{
    double wrapped = std::fmod(lon + 180.0, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    return wrapped - 180.0;
}

} // namespace

void ZvtMapCamera::setCenter(const QGeoCoordinate &center)
{
    if (!center.isValid()) {
        return;
    }
    const double lat = std::clamp(center.latitude(), -maxLatitude, maxLatitude);
    // 180 stays 180, so that a centre set on the antimeridian reads back as given.
    const double lon = (center.longitude() == 180.0) ? 180.0 : wrapLongitude(center.longitude());
    _center = QGeoCoordinate(lat, lon);
}

void ZvtMapCamera::setBearing(double bearing)
{
    if (!std::isfinite(bearing)) {
        return;
    }
    double b = std::fmod(bearing, 360.0);
    if (b < 0.0) {
        b += 360.0;
    }
    _bearing = b;
}

double ZvtMapCamera::worldSize() const
{
    return _tileSize * std::pow(2.0, _zoomLevel);
}

QPointF ZvtMapCamera::mercator(const QGeoCoordinate &coordinate)
{
    const double lat = std::clamp(coordinate.latitude(), -maxLatitude, maxLatitude);
    const double x = (coordinate.longitude() + 180.0) / 360.0;
    const double s = std::sin(qDegreesToRadians(lat));
    // The equator has s = 0 and so y = 0.5. The latitude clamp keeps s away from 1 and -1, where
    // the logarithm has no finite value.
    const double y = 0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI);
    return QPointF(x, y);
}

QGeoCoordinate ZvtMapCamera::inverseMercator(const QPointF &world)
{
    const double lon = wrapLongitude(world.x() * 360.0 - 180.0);
    const double lat = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * world.y()))));
    return QGeoCoordinate(lat, lon);
}

QPointF ZvtMapCamera::fromWorld(const QPointF &world) const
{
    const QPointF offset = (world - mercator(_center)) * worldSize();
    // The minus sign turns the bearing upwards: at bearing 90 an offset due east, (1, 0), becomes
    // (0, -1), straight above the centre.
    return rotated(offset, -_bearing) + QPointF(_viewportSize.width() / 2.0, _viewportSize.height() / 2.0);
}

QPointF ZvtMapCamera::toWorld(const QPointF &point) const
{
    const QPointF offset = point - QPointF(_viewportSize.width() / 2.0, _viewportSize.height() / 2.0);
    return rotated(offset, _bearing) / worldSize() + mercator(_center);
}

QPointF ZvtMapCamera::fromCoordinate(const QGeoCoordinate &coordinate) const
{
    if (!coordinate.isValid()) {
        return QPointF(qQNaN(), qQNaN());
    }
    QPointF world = mercator(coordinate);
    const double cx = mercator(_center).x();
    // The copy of the world nearest the centre.
    world.setX(world.x() - std::round(world.x() - cx));
    return fromWorld(world);
}

QGeoCoordinate ZvtMapCamera::toCoordinate(const QPointF &point) const
{
    const QPointF world = toWorld(point);
    if (!std::isfinite(world.x()) || !std::isfinite(world.y()) || world.y() < 0.0 || world.y() > 1.0) {
        return QGeoCoordinate();
    }
    return inverseMercator(world);
}

void ZvtMapCamera::alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point)
{
    if (!coordinate.isValid()) {
        return;
    }
    // The centre moves by the world offset between the point and the viewport's centre.
    const QPointF offset = point - QPointF(_viewportSize.width() / 2.0, _viewportSize.height() / 2.0);
    const QPointF world = mercator(coordinate) - rotated(offset, _bearing) / worldSize();
    // Keeps the centre on the map when the point would pull it past the top or bottom edge;
    // setCenter() then applies the latitude limit.
    const double y = std::clamp(world.y(), 0.0, 1.0);
    setCenter(inverseMercator(QPointF(world.x(), y)));
}

QList<ZvtMapCamera::Tile> ZvtMapCamera::coveringTiles(int zoom) const
{
    QList<Tile> tiles;
    // Up to zoom 30 the tile count per side, 2^30, still fits an int.
    if (_viewportSize.isEmpty() || zoom < 0 || zoom > 30) {
        return tiles;
    }
    const double n = std::pow(2.0, zoom);
    const QPointF corners[] = {toWorld(QPointF(0, 0)), toWorld(QPointF(_viewportSize.width(), 0)),
                               toWorld(QPointF(0, _viewportSize.height())),
                               toWorld(QPointF(_viewportSize.width(), _viewportSize.height()))};
    // With a bearing the viewport is a tilted rectangle in the world, so the tiles come from the
    // box around its four corners and may include some that the view does not touch.
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF &c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    const int x0 = int(std::floor(minX * n));
    // An edge exactly on a tile border does not take in the next tile: 3.0 gives column 2, while
    // 3.2 gives column 3.
    const int x1 = int(std::ceil(maxX * n)) - 1;
    const int y0 = std::max(0, int(std::floor(minY * n)));
    const int y1 = std::min(int(n) - 1, int(std::ceil(maxY * n)) - 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            tiles.append(Tile{x, y, zoom});
        }
    }
    return tiles;
}
