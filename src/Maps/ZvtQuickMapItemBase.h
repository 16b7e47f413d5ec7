#pragma once

#include <QtCore/QPointer>
#include <QtQuick/QQuickPaintedItem>

#include "ZvtQuickMap.h"

// What every map item shares: it finds the map it sits in (directly, or in a group or item view inside it) and
// places itself again whenever the view changes. Items that draw nothing themselves keep no contents.
class ZvtQuickMapItemBase : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ZvtQuickMap *map READ quickMap NOTIFY mapChanged)

public:
    explicit ZvtQuickMapItemBase(QQuickItem *parent = nullptr);
    ~ZvtQuickMapItemBase() override;

    ZvtQuickMap *quickMap() const { return _map; }
    void paint(QPainter *) override {}
    /// Forgets the map, which is being destroyed; its items are unparented only after it is no map any more.
    void detachFromMap();

signals:
    void mapChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    /// Places the item for the map's current view.
    virtual void updatePlacement() = 0;
    /// Sets the item's position from a point in the map's own coordinates.
    void setMapPosition(const QPointF &mapPoint);
    /// Covers the whole map.
    void coverMap();

private:
    void _findMap();

    QPointer<ZvtQuickMap> _map;
    QMetaObject::Connection _viewConnection;
};
