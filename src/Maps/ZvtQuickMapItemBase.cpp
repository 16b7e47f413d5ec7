/*
 * Ties an item to the map it sits in, directly or inside other items. A change of parent runs
 * _findMap, which climbs to the nearest map, moves the viewChanged connection there and passes the
 * search on to map items below. From then on a change of view calls updatePlacement.
 */
#include "ZvtQuickMapItemBase.h"

#include "ZvtQuickMap.h"

#include <cmath>

ZvtQuickMapItemBase::ZvtQuickMapItemBase(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, false);
}

ZvtQuickMapItemBase::~ZvtQuickMapItemBase() = default;

void ZvtQuickMapItemBase::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        _findMap();
    } else if (change == ItemChildAddedChange) {
        if (auto *child = qobject_cast<ZvtQuickMapItemBase *>(value.item)) {
            child->_findMap();
        }
    }
}

void ZvtQuickMapItemBase::detachFromMap()
{
    // Clearing the map here means a later _findMap does not compare against a map being destroyed.
    QObject::disconnect(_viewConnection);
    _map = nullptr;
}

void ZvtQuickMapItemBase::_findMap()
{
    ZvtQuickMap *found = nullptr;
    for (QQuickItem *item = parentItem(); item && !found; item = item->parentItem()) {
        found = qobject_cast<ZvtQuickMap *>(item);
    }
    if (found != _map) {
        QObject::disconnect(_viewConnection);
        _map = found;
        if (_map) {
            _viewConnection = connect(_map, &ZvtQuickMap::viewChanged, this, &ZvtQuickMapItemBase::updatePlacement);
        }
        emit mapChanged();
    }
    // Items inside follow their container to its map.
    for (QQuickItem *child : childItems()) {
        if (auto *item = qobject_cast<ZvtQuickMapItemBase *>(child)) {
            item->_findMap();
        }
    }
    // Runs even if the map is the same, since a new parent shifts the origin that positions count
    // from.
    if (_map) {
        updatePlacement();
    }
}

void ZvtQuickMapItemBase::setMapPosition(const QPointF &mapPoint)
{
    // fromCoordinate gives NaN for a clipped point; the item then keeps its last place.
    if (!_map || std::isnan(mapPoint.x()) || std::isnan(mapPoint.y())) {
        return;
    }
    QQuickItem *parent = parentItem();
    setPosition((parent && parent != _map) ? parent->mapFromItem(_map, mapPoint) : mapPoint);
}

void ZvtQuickMapItemBase::coverMap()
{
    if (!_map) {
        return;
    }
    setMapPosition(QPointF(0, 0));
    setSize(_map->size());
}
