#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtPositioning/QGeoCoordinate>

// The view of a flat (Web Mercator) map: centre, zoom, bearing and viewport. Converts between coordinates and
// viewport points; the viewport's centre shows the centre coordinate, and the bearing (degrees clockwise from
// north) points up. Longitudes wrap: a coordinate shows at the copy of the world nearest the centre.
class ZvtMapCamera
{
public:
    struct Tile
    {
        int x = 0; ///< may lie outside 0 .. 2^zoom - 1 where the world repeats; wrap it for the tile address
        int y = 0;
        int zoom = 0;
    };

    static constexpr double maxLatitude = 85.05112877980659;

    QGeoCoordinate center() const { return _center; }
    /// Latitude is held within the projection's range, longitude within -180 .. 180.
    void setCenter(const QGeoCoordinate &center);
    double zoomLevel() const { return _zoomLevel; }
    void setZoomLevel(double zoom) { _zoomLevel = zoom; }
    double bearing() const { return _bearing; }
    /// Normalised to 0 .. 360.
    void setBearing(double bearing);
    QSizeF viewportSize() const { return _viewportSize; }
    void setViewportSize(const QSizeF &size) { _viewportSize = size; }
    int tileSize() const { return _tileSize; }
    void setTileSize(int tileSize) { _tileSize = tileSize; }

    /// The world's width in viewport pixels at the camera's zoom.
    double worldSize() const;
    /// The point of the coordinate in the viewport; may lie outside it. NaN for an invalid coordinate.
    QPointF fromCoordinate(const QGeoCoordinate &coordinate) const;
    /// The coordinate under the viewport point; invalid beyond the poles of the projection.
    QGeoCoordinate toCoordinate(const QPointF &point) const;
    /// The viewport point of a world position in 0 .. 1 (x east, y south), not wrapped.
    QPointF fromWorld(const QPointF &world) const;
    QPointF toWorld(const QPointF &point) const;
    /// Moves the centre so that the coordinate shows at the viewport point.
    void alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point);
    /// The tiles of a zoom that cover the viewport, rows within the world, columns unwrapped.
    QList<Tile> coveringTiles(int zoom) const;

    /// Web Mercator: longitude and latitude to 0 .. 1, x east and y south.
    static QPointF mercator(const QGeoCoordinate &coordinate);
    /// The longitude wrapped into -180 .. 180.
    static QGeoCoordinate inverseMercator(const QPointF &world);

private:
    QGeoCoordinate _center = QGeoCoordinate(0.0, 0.0);
    double _zoomLevel = 2.0;
    double _bearing = 0.0;
    QSizeF _viewportSize;
    int _tileSize = 256;
};
