/*
 * A closed path item that adds a signal for fill changes, which the base class only redraws for.
 */
#include "ZvtQuickMapPolygon.h"

ZvtQuickMapPolygon::ZvtQuickMapPolygon(QQuickItem *parent)
    : ZvtQuickMapPathItem(true, parent)
{
}

void ZvtQuickMapPolygon::setFillColor(const QColor &color)
{
    if (color != fillColor()) {
        ZvtQuickMapPathItem::setFillColor(color);
        emit colorChanged();
    }
}
