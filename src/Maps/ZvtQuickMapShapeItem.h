#pragma once

#include "ZvtQuickMapItemBase.h"
#include "ZvtQuickMapLineProperties.h"

#include <QtGui/QColor>
#include <QtGui/QPolygonF>
#include <QtPositioning/QGeoCoordinate>

// A map item drawn from coordinates: a line through them, or a filled outline with a border. It covers only the
// ground its points span (within a map's size around the map), so a pan moves it without drawing it again (a
// larger shape's, until the view reaches past what was drawn).
class ZvtQuickMapShapeItem : public ZvtQuickMapItemBase
{
    Q_OBJECT

public:
    explicit ZvtQuickMapShapeItem(bool closed, QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

protected:
    /// The coordinates the shape is drawn through, in order.
    virtual QList<QGeoCoordinate> shapeCoordinates() const = 0;
    void updatePlacement() override;
    /// The shape changed: it is drawn again.
    void shapeChanged();

    ZvtQuickMapLineProperties *pen() const { return _pen; }
    QColor fillColor() const { return _fillColor; }
    void setFillColor(const QColor &color);

private:
    const bool _closed;
    ZvtQuickMapLineProperties *_pen = nullptr;
    QColor _fillColor = Qt::transparent;
    QPolygonF _local;
    QPointF _firstOffset;
    double _drawnZoom = -1.0;
    double _drawnBearing = -1.0;
    bool _stale = true;
    bool _cut = false; ///< the drawing holds only the part of the shape within a map's size around the map
};
