/*
 * Holds a line's width and colour and signals only real changes, so a shape that listens is not
 * redrawn for nothing.
 */
#include "ZvtQuickMapLineProperties.h"

ZvtQuickMapLineProperties::ZvtQuickMapLineProperties(QObject *parent)
    : QObject(parent)
{
}

void ZvtQuickMapLineProperties::setWidth(double width)
{
    if (width != _width) {
        _width = width;
        emit widthChanged();
    }
}

void ZvtQuickMapLineProperties::setColor(const QColor &color)
{
    if (color != _color) {
        _color = color;
        emit colorChanged();
    }
}
