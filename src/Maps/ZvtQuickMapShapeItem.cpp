/*
 * Draws a line or a filled outline through the coordinates a subclass supplies, projected into the
 * map's pixels. updatePlacement projects all points each time, then either just moves the finished
 * drawing or stores new local points for paint. shapeChanged marks the drawing stale, which forces
 * the second way even at the same zoom and bearing.
 */
#include "ZvtQuickMapShapeItem.h"

#include "ZvtQuickMap.h"

#include <QtGui/QPainter>

ZvtQuickMapShapeItem::ZvtQuickMapShapeItem(bool closed, QQuickItem *parent)
    : ZvtQuickMapItemBase(parent)
    , _closed(closed)
    , _pen(new ZvtQuickMapLineProperties(this))
{
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
    (void)connect(_pen, &ZvtQuickMapLineProperties::widthChanged, this, &ZvtQuickMapShapeItem::shapeChanged);
    (void)connect(_pen, &ZvtQuickMapLineProperties::colorChanged, this, &ZvtQuickMapShapeItem::shapeChanged);
}

void ZvtQuickMapShapeItem::setFillColor(const QColor &color)
{
    if (color != _fillColor) {
        _fillColor = color;
        shapeChanged();
    }
}

void ZvtQuickMapShapeItem::shapeChanged()
{
    _stale = true;
    updatePlacement();
}

void ZvtQuickMapShapeItem::updatePlacement()
{
    ZvtQuickMap *map = quickMap();
    if (!map) {
        return;
    }
    const QList<QGeoCoordinate> coordinates = shapeCoordinates();
    QPolygonF points;
    points.reserve(coordinates.size());
    for (const QGeoCoordinate &coordinate : coordinates) {
        const QPointF p = map->fromCoordinate(coordinate, false);
        // One NaN point would spoil the bounding rectangle, so it is left out.
        if (!std::isnan(p.x()) && !std::isnan(p.y())) {
            points.append(p);
        }
    }
    if (points.isEmpty()) {
        _local.clear();
        setSize(QSizeF());
        update();
        return;
    }
    // Half the line lies outside the points and would be clipped at the item's edge. A 6 pixel
    // line gets 3 + 2 = 5 pixels on every side.
    const double margin = pen()->width() / 2.0 + 2.0;
    const QRectF span = points.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QRectF view(QPointF(0, 0), map->size());
    // With zoom and bearing unchanged the points keep their distances, so the first point and its
    // stored offset tell where the drawing now belongs.
    if (!_stale && map->zoomLevel() == _drawnZoom && map->bearing() == _drawnBearing) {
        // A pan: the drawing stays and the item moves, while it holds all of the shape that shows. A drawing cut
        // to its limit is drawn again once the view reaches past it.
        const QRectF moved(points.first() - _firstOffset, size());
        const QRectF shown = span.intersected(view);
        if (!_cut || shown.isEmpty() || moved.contains(shown)) {
            setMapPosition(moved.topLeft());
            return;
        }
    }
    // The view and one map size on each side: an 800 by 600 map limits the drawing to 2400 by 1800
    // pixels, however far the shape reaches.
    const QRectF limit = view.adjusted(-map->width(), -map->height(), map->width(), map->height());
    const QRectF rect = span.intersected(limit);
    _stale = false;
    _cut = (rect != span);
    _drawnZoom = map->zoomLevel();
    _drawnBearing = map->bearing();
    _local = points.translated(-rect.topLeft());
    // An open line keeps all its points, because intersected() treats a polygon as an area and
    // would close it.
    if (_closed && _cut) {
        // Filled, only the part the drawing holds (with its border's cut edges outside it): the painter's fill of
        // an outline reaching far past the drawing takes seconds.
        const QRectF held = QRectF(QPointF(0, 0), rect.size()).adjusted(-margin, -margin, margin, margin);
        _local = _local.intersected(QPolygonF(held));
    }
    _firstOffset = points.first() - rect.topLeft();
    setMapPosition(rect.topLeft());
    setSize(rect.size());
    update();
}

void ZvtQuickMapShapeItem::paint(QPainter *painter)
{
    if (_local.isEmpty()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Qt draws a pen of width 0 one pixel wide, so a line without width needs no pen at all.
    if (pen()->width() > 0.0 && pen()->color().alpha() > 0) {
        QPen linePen(pen()->color(), pen()->width());
        linePen.setCapStyle(Qt::RoundCap);
        linePen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(linePen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    if (_closed) {
        painter->setBrush(_fillColor);
        painter->drawPolygon(_local);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(_local);
    }
}
