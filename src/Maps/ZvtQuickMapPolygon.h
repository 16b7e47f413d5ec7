#pragma once

#include "ZvtQuickMapPathItem.h"

// QML "MapPolygon": the path's area filled with color, outlined by border.
class ZvtQuickMapPolygon : public ZvtQuickMapPathItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ fillColor WRITE setFillColor NOTIFY colorChanged)
    Q_PROPERTY(ZvtQuickMapLineProperties *border READ border CONSTANT)

public:
    explicit ZvtQuickMapPolygon(QQuickItem *parent = nullptr);

    ZvtQuickMapLineProperties *border() const { return pen(); }
    void setFillColor(const QColor &color);

signals:
    void colorChanged();
};
