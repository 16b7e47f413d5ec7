/*
 * Gives the shape item a circle's properties: color is the base's fill colour and border its pen,
 * while centre and radius feed the outline in shapeCoordinates.
 */
#pragma once

#include "ZvtQuickMapShapeItem.h"

// QML "MapCircle": the ground within radius metres of the centre, filled with color and outlined by border.
class ZvtQuickMapCircle : public ZvtQuickMapShapeItem
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ fillColor WRITE setFillColor NOTIFY colorChanged)
    Q_PROPERTY(ZvtQuickMapLineProperties *border READ border CONSTANT)

public:
    explicit ZvtQuickMapCircle(QQuickItem *parent = nullptr);

    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate &center);
    double radius() const { return _radius; }
    void setRadius(double radius);
    ZvtQuickMapLineProperties *border() const { return pen(); }
    // Shares its name with the base's setter, which it calls, so that a change also emits
    // colorChanged.
    void setFillColor(const QColor &color);

    /// Points around the outline.
    static constexpr int outlinePoints = 128;

signals:
    void centerChanged();
    void radiusChanged();
    void colorChanged();

protected:
    QList<QGeoCoordinate> shapeCoordinates() const override;

private:
    // Invalid until set, and without a valid centre the outline is empty.
    QGeoCoordinate _center;
    // Zero gives no outline, so both centre and radius must be set.
    double _radius = 0.0;
};
