#pragma once

#include "ZvtQuickMapPathItem.h"

// QML "MapPolyline": a line through the path, of line.width pixels in line.color.
class ZvtQuickMapPolyline : public ZvtQuickMapPathItem
{
    Q_OBJECT
    Q_PROPERTY(ZvtQuickMapLineProperties *line READ line CONSTANT)

public:
    explicit ZvtQuickMapPolyline(QQuickItem *parent = nullptr);

    ZvtQuickMapLineProperties *line() const { return pen(); }
};
