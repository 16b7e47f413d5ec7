/*
 * An open path, drawn as a line and not filled.
 */
#include "ZvtQuickMapPolyline.h"

ZvtQuickMapPolyline::ZvtQuickMapPolyline(QQuickItem *parent)
    : ZvtQuickMapPathItem(false, parent)
{
}
