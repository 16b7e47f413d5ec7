/*
 * Turns a centre and a radius into a ring of coordinates; a new centre or radius calls
 * shapeChanged, while the colour goes to the base's fill.
 */
#include "ZvtQuickMapCircle.h"

ZvtQuickMapCircle::ZvtQuickMapCircle(QQuickItem *parent)
    : ZvtQuickMapShapeItem(true, parent)
{
}

void ZvtQuickMapCircle::setCenter(const QGeoCoordinate &center)
{
    if (center != _center) {
        _center = center;
        emit centerChanged();
        shapeChanged();
    }
}

void ZvtQuickMapCircle::setRadius(double radius)
{
    if (radius != _radius) {
        _radius = radius;
        emit radiusChanged();
        shapeChanged();
    }
}

void ZvtQuickMapCircle::setFillColor(const QColor &color)
{
    if (color != fillColor()) {
        ZvtQuickMapShapeItem::setFillColor(color);
        emit colorChanged();
    }
}

QList<QGeoCoordinate> ZvtQuickMapCircle::shapeCoordinates() const
{
    QList<QGeoCoordinate> outline;
    // Written as a negated comparison so that a NaN radius gives no outline either.
    if (!_center.isValid() || !(_radius > 0.0)) {
        return outline;
    }
    outline.reserve(outlinePoints);
    for (int i = 0; i < outlinePoints; ++i) {
        // Steps of 2.8125 degrees clockwise from north: i = 32 lies at 90, due east. The first
        // point is not repeated.
        outline.append(_center.atDistanceAndAzimuth(_radius, 360.0 * i / outlinePoints));
    }
    return outline;
}
