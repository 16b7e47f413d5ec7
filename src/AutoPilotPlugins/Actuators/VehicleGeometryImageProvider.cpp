#include "VehicleGeometryImageProvider.h"

#include "ZvtLoggingCategory.h"
#include "ZvtPalette.h"

#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(VehicleGeometryImageProviderLog, "zvt.autopilotplugins.actuators.vehiclegeometryimageprovider")

namespace GeometryImage {

namespace {

const QColor kDirection1Color(21, 158, 31, 200);
const QColor kDirection2Color(78, 195, 232, 200);
const QColor kHighlightColor(255, 68, 43, 200);
const QColor kBodyColor(150, 150, 150);

void drawArrowHead(QPainter &painter, const QPointF &tip, double angle, double length, double width)
{
    const QPointF back(-std::cos(angle) * length, -std::sin(angle) * length);
    const QPointF side(-std::sin(angle) * width / 2, std::cos(angle) * width / 2);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + back + side);
    head.lineTo(tip + back - side);
    head.closeSubpath();
    painter.fillPath(head, painter.pen().color());
}

void drawArrow(QPainter &painter, const QPointF &start, const QPointF &tip)
{
    const double angle = std::atan2(tip.y() - start.y(), tip.x() - start.x());
    const QPointF shortened = tip - QPointF(std::cos(angle) * 4, std::sin(angle) * 4);
    painter.drawLine(start, shortened);
    drawArrowHead(painter, tip, angle, 8, 6);
}

} // namespace

VehicleGeometryImageProvider::VehicleGeometryImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{}

VehicleGeometryImageProvider *VehicleGeometryImageProvider::instance()
{
    // A QML engine owns the providers added to it and deletes them with itself.
    static QPointer<VehicleGeometryImageProvider> s_provider;
    if (!s_provider) {
        s_provider = new VehicleGeometryImageProvider();
    }
    return s_provider;
}

int VehicleGeometryImageProvider::motorCount() const
{
    return int(std::count_if(_actuators.cbegin(), _actuators.cend(),
                             [](const ActuatorGeometry &a) { return a.kind == ActuatorKind::Motor; }));
}

int VehicleGeometryImageProvider::motorIndexAt(const QSizeF &displaySize, const QPointF &position) const
{
    if (_imageSize.isEmpty()) {
        qCWarning(VehicleGeometryImageProviderLog) << "Image size is not set, cannot scale position";
        return -1;
    }
    const QPointF scaled(position.x() / (displaySize.width() / _imageSize.width()),
                         position.y() / (displaySize.height() / _imageSize.height()));
    int found = -1;
    int hits = 0;
    for (const HitArea &area : _hitAreas) {
        if (area.kind != ActuatorKind::Motor) {
            continue;
        }
        const QPointF d = scaled - area.centre;
        if (std::hypot(d.x(), d.y()) < area.radius) {
            found = area.index;
            ++hits;
        }
    }
    return hits == 1 ? found : -1;
}

QPixmap VehicleGeometryImageProvider::requestPixmap(const QString & /*id*/, QSize *size, const QSize &requestedSize)
{
    _imageSize = requestedSize;
    if (size) {
        *size = requestedSize;
    }
    QPixmap pixmap(requestedSize.isValid() ? requestedSize : QSize(1, 1));
    pixmap.fill(Qt::transparent);
    _hitAreas.clear();
    if (_actuators.size() < 2 || requestedSize.isEmpty()) {
        return pixmap;
    }
    float minX = _actuators.first().x, maxX = minX, minY = _actuators.first().y, maxY = minY;
    for (const ActuatorGeometry &a : std::as_const(_actuators)) {
        minX = std::min(minX, a.x);
        maxX = std::max(maxX, a.x);
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
    }
    const float extentX = maxX - minX;
    const float extentY = maxY - minY;
    if (extentX < 1e-4f || extentY < 1e-4f) {
        return pixmap;
    }
    QList<const ActuatorGeometry *> baseMotors;
    QList<const ActuatorGeometry *> stackedMotors;
    QList<const ActuatorGeometry *> motors;
    for (const ActuatorGeometry &a : std::as_const(_actuators)) {
        if (a.kind != ActuatorKind::Motor) {
            continue;
        }
        const bool stacked = std::any_of(motors.cbegin(), motors.cend(), [&a](const ActuatorGeometry *earlier) {
            return std::hypot(earlier->x - a.x, earlier->y - a.y) < 0.03f;
        });
        (stacked ? stackedMotors : baseMotors).append(&a);
        motors.append(&a);
    }

    const float W = float(requestedSize.width());
    const float H = float(requestedSize.height());
    float h = H - 10.f;
    float w = W - 10.f;
    float s = 0.f;
    if (H + 60.f > W) {
        h -= 15.f;
        w -= 15.f;
        s = 15.f;
    }
    const float d = std::min(h, w) * (_actuators.size() > 6 ? 0.25f : 0.31f);
    const float o = stackedMotors.isEmpty() ? 0.f : d * 0.4f * 1.1f;
    const float k = std::min((h - o - d) / extentX, (w - d) / extentY);
    const float cx = w / 2.f + s + 5.f - (minY + maxY) / 2.f * k;
    const float cy = (h - o) / 2.f + 5.f + (minX + maxX) / 2.f * k;
    const auto place = [&](const ActuatorGeometry *a) { return QPointF(k * a->y + cx, cy - k * a->x); };

    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor textColor = ZvtPalette().text();

    painter.setPen(QPen(kBodyColor, 6));
    for (const ActuatorGeometry *motor : std::as_const(baseMotors)) {
        painter.drawLine(QPointF(cx, cy), place(motor));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBodyColor);
    const float body = 0.8f * d;
    painter.drawRoundedRect(QRectF(cx - body / 2, cy - body / 2, body, body), 6, 6);
    painter.setBrush(kHighlightColor);
    const QPointF heading[3] = {QPointF(cx - d / 8, cy + d / 4), QPointF(cx, cy - d / 4),
                                QPointF(cx + d / 8, cy + d / 4)};
    painter.drawPolygon(heading, 3);

    // Axes legend.
    painter.setPen(QPen(textColor, 1.5));
    QFont legendFont = painter.font();
    legendFont.setPixelSize(15);
    painter.setFont(legendFont);
    const QPointF origin(7.5, H - 7.5);
    const QPointF up = origin + QPointF(0, -30);
    const QPointF right = origin + QPointF(30, 0);
    drawArrow(painter, origin, up);
    drawArrow(painter, origin, right);
    painter.drawText(QRectF(up.x() - 30, up.y() - 30, 60, 30), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("x"));
    painter.drawText(QRectF(right.x(), right.y() - 30, 30, 30), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral(" y"));

    for (const ActuatorGeometry *motor : std::as_const(stackedMotors)) {
        _drawMotor(painter, *motor, place(motor), d, o, true);
    }
    for (const ActuatorGeometry *motor : std::as_const(baseMotors)) {
        _drawMotor(painter, *motor, place(motor), d, 0.f, false);
    }
    return pixmap;
}

void VehicleGeometryImageProvider::_drawMotor(QPainter &painter, const ActuatorGeometry &geometry,
                                              const QPointF &position, float discSize, float offset, bool lower)
{
    const bool dark = ZvtPalette::globalTheme() == ZvtPalette::Dark;
    const QColor fill = geometry.spinDirection == 1 ? kDirection1Color : kDirection2Color;
    QColor arrow = fill;
    arrow.setAlpha(255);
    arrow = dark ? arrow.lighter(130) : arrow.darker(200);

    const float r = discSize / 2.f;
    const QPointF centre = position + QPointF(0, offset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, r, r);

    const QRectF labelBox = lower ? QRectF(position.x() - r, position.y() + r, discSize, offset)
                                  : QRectF(position.x() - r, position.y() - r, discSize, discSize);
    if (geometry.highlight) {
        const float radius = lower ? 0.2f * discSize : r;
        painter.setBrush(kHighlightColor);
        painter.drawEllipse(labelBox.center(), radius, radius);
        _hitAreas.append({geometry.kind, geometry.index, labelBox.center(), radius});
    }
    painter.setPen(ZvtPalette().text());
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(0.4f * discSize)));
    painter.setFont(font);
    painter.drawText(labelBox, Qt::AlignCenter, QString::number(geometry.index + geometry.labelIndexOffset));

    // Two 50 degree arcs on the rim with a head at one end; clockwise on screen for direction 1.
    painter.setPen(QPen(arrow, 2.5));
    painter.setBrush(Qt::NoBrush);
    const double centres[2] = {lower ? 30.0 : 0.0, lower ? 150.0 : 180.0};
    const bool clockwise = geometry.spinDirection == 1;
    const QRectF rim(centre.x() - r, centre.y() - r, discSize, discSize);
    for (const double middle : centres) {
        const double startDeg = middle - 25.0;
        // Qt's angles run counter-clockwise from 3 o'clock; screen-clockwise angles are their negatives.
        painter.drawArc(rim, int(-startDeg * 16), int(-50.0 * 16));
        const double endDeg = clockwise ? middle + 25.0 : middle - 25.0;
        const double end = qDegreesToRadians(endDeg);
        const QPointF tip = centre + QPointF(std::cos(end) * r, std::sin(end) * r);
        // The rim's tangent at the tip, in the running direction.
        const double tangent = end + (clockwise ? M_PI / 2 : -M_PI / 2);
        drawArrowHead(painter, tip, tangent, 1.25 * 6, 6);
    }
}

} // namespace GeometryImage
