#pragma once

#include "ActuatorGeometry.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtQuick/QQuickImageProvider>

class QPainter;

// The top view of a multirotor for the actuator page ("image://actuators/geometry"): body, arms, one disc per
// motor with its number and spin arrows, stacked discs for coaxial motors, and the highlights of motor assignment.
namespace GeometryImage {

class VehicleGeometryImageProvider : public QQuickImageProvider
{
public:
    /// The process-wide provider, made on first use (again, should an engine have deleted it).
    static VehicleGeometryImageProvider *instance();

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    int motorCount() const;
    /// The highlighted motor under position (display pixels) in an image shown at displaySize; -1 for none.
    int motorIndexAt(const QSizeF &displaySize, const QPointF &position) const;

    QList<ActuatorGeometry> &actuators() { return _actuators; }

private:
    VehicleGeometryImageProvider();

    struct HitArea
    {
        ActuatorKind kind;
        int index;
        QPointF centre;
        float radius;
    };

    void _drawMotor(QPainter &painter, const ActuatorGeometry &geometry, const QPointF &position, float discSize,
                    float offset, bool lower);

    QList<ActuatorGeometry> _actuators;
    QSize _imageSize;
    QList<HitArea> _hitAreas;
};

} // namespace GeometryImage
