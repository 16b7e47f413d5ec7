/*
 * Puts a source item on the map so that its anchor point falls on a coordinate. The setters for
 * coordinate, anchor and zoom level store a changed value, signal it and place the item anew. A
 * new source item becomes a child and lends this item its size, now and whenever it changes.
 */
#include "ZvtQuickMapQuickItem.h"

#include "ZvtQuickMap.h"

#include <cmath>

ZvtQuickMapQuickItem::ZvtQuickMapQuickItem(QQuickItem *parent)
    : ZvtQuickMapItemBase(parent)
{
    // Scaling must leave the top left corner where the position puts it, as the anchor arithmetic
    // in updatePlacement relies on that.
    setTransformOrigin(TopLeft);
}

void ZvtQuickMapQuickItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate == _coordinate) {
        return;
    }
    _coordinate = coordinate;
    emit coordinateChanged();
    updatePlacement();
}

void ZvtQuickMapQuickItem::setAnchorPoint(const QPointF &point)
{
    if (point == _anchorPoint) {
        return;
    }
    _anchorPoint = point;
    emit anchorPointChanged();
    updatePlacement();
}

void ZvtQuickMapQuickItem::setSourceItem(QQuickItem *item)
{
    if (item == _sourceItem) {
        return;
    }
    if (_sourceItem) {
        QObject::disconnect(_sourceItem, nullptr, this, nullptr);
    }
    _sourceItem = item;
    if (_sourceItem) {
        _sourceItem->setParentItem(this);
        _sourceItem->setPosition(QPointF(0, 0));
        (void)connect(_sourceItem, &QQuickItem::widthChanged, this, &ZvtQuickMapQuickItem::_sourceSizeChanged);
        (void)connect(_sourceItem, &QQuickItem::heightChanged, this, &ZvtQuickMapQuickItem::_sourceSizeChanged);
    }
    _sourceSizeChanged();
    emit sourceItemChanged();
}

void ZvtQuickMapQuickItem::setZoomLevel(double zoom)
{
    if (zoom == _zoomLevel) {
        return;
    }
    _zoomLevel = zoom;
    emit zoomLevelChanged();
    updatePlacement();
}

void ZvtQuickMapQuickItem::_sourceSizeChanged()
{
    setSize(_sourceItem ? QSizeF(_sourceItem->width(), _sourceItem->height()) : QSizeF());
}

void ZvtQuickMapQuickItem::updatePlacement()
{
    ZvtQuickMap *map = quickMap();
    if (!map || !_coordinate.isValid()) {
        return;
    }
    // Each zoom level doubles the scale: with a zoom level of 15 and the map at 17 the item is
    // drawn 2^2 = 4 times as large, and an anchor of (10, 20) shifts it by (40, 80).
    const double scaling = (_zoomLevel > 0.0) ? std::pow(2.0, map->zoomLevel() - _zoomLevel) : 1.0;
    setScale(scaling);
    setMapPosition(map->fromCoordinate(_coordinate, false) - _anchorPoint * scaling);
}
