#pragma once

#include "ZvtQuickMapItemBase.h"

#include <QtPositioning/QGeoCoordinate>

// QML "MapQuickItem": any Qt Quick item (the source item) shown with its anchor point on a coordinate. With a
// zoom level set, it is drawn at its own size at that zoom and scales with the map around the anchor.
class ZvtQuickMapQuickItem : public ZvtQuickMapItemBase
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(QQuickItem *sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)

public:
    explicit ZvtQuickMapQuickItem(QQuickItem *parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate &coordinate);
    QPointF anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const QPointF &point);
    QQuickItem *sourceItem() const { return _sourceItem; }
    void setSourceItem(QQuickItem *item);
    /// 0: the item keeps its size at every zoom.
    double zoomLevel() const { return _zoomLevel; }
    void setZoomLevel(double zoom);

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void sourceItemChanged();
    void zoomLevelChanged();

protected:
    void updatePlacement() override;

private:
    void _sourceSizeChanged();

    QGeoCoordinate _coordinate;
    QPointF _anchorPoint;
    QPointer<QQuickItem> _sourceItem;
    double _zoomLevel = 0.0;
};
