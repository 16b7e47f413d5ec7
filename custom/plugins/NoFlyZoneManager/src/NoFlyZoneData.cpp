/*
 * Holds one zone and answers whether a point or line touches it and how far away a point is.
 * setCoordinates builds the geometry in one go: it keeps the geographic vertices, projects them to
 * metres around the first vertex and derives the centre. The point queries project their
 * coordinate around that same vertex with toLocal, so it can be compared with the outline
 * directly. The setters of the descriptive fields store a value and emit its signal.
 */
#include "NoFlyZoneData.h"

#include "ZvtGeo.h"

#include <QtQml/QJSEngine>

#include <algorithm>
#include <cmath>
#include <limits>

NoFlyZoneData::NoFlyZoneData(QObject *parent)
    : NoFlyZoneData({}, Other, parent)
{
}

NoFlyZoneData::NoFlyZoneData(const QList<QGeoCoordinate> &path, int type, QObject *parent)
    : QObject(parent)
    , _type(type)
    , _typeName(typeNameOf(type))
{
    // Without this the QML engine could take ownership of a parentless zone handed to JavaScript
    // and delete it while C++ still holds it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    setCoordinates(path);
}

QString NoFlyZoneData::typeNameOf(int type)
{
    switch (type) {
    case NoFly:
        return tr("No-Fly zone");
    case LimitHeight:
        return tr("Limit Height");
    default:
        return tr("Other");
    }
}

void NoFlyZoneData::setPath(const QVariantList &path)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(path.size());
    for (const QVariant &value : path) {
        // A variant that holds no coordinate becomes an invalid QGeoCoordinate and still counts as
        // a vertex.
        coordinates.append(value.value<QGeoCoordinate>());
    }
    setCoordinates(coordinates);
}

void NoFlyZoneData::setCoordinates(const QList<QGeoCoordinate> &coordinates)
{
    if (coordinates.size() < 3) {
        _path.clear();
        _coordinates.clear();
        _outline.clear();
        return;
    }
    _coordinates = coordinates;
    _path.clear();
    _path.reserve(coordinates.size());
    _outline.clear();
    _outline.reserve(coordinates.size() + 1);
    // The origin must be the vertex that firstVertex() returns, because toLocal projects around
    // that one later.
    const QGeoCoordinate origin = coordinates.first();
    double sumNorth = 0;
    double sumEast = 0;
    for (const QGeoCoordinate &coordinate : coordinates) {
        _path.append(QVariant::fromValue(coordinate));
        double north = 0;
        double east = 0;
        double down = 0;
        ZvtGeo::convertGeoToNed(coordinate, origin, north, east, down);
        _outline.append(QPointF(east, north));
        sumNorth += north;
        sumEast += east;
    }
    // The loaders drop a ring's repeated first vertex: the outline is closed again here, so that the leg test
    // sees the closing edge as well.
    if (_outline.first() != _outline.last()) {
        _outline.append(_outline.first());
    }
    // The centre is the plain mean of the vertices, so the closing point added above must not
    // count: corners (0,0), (0,10), (10,10) and (10,0) are divided by 4 and give (5,5).
    const double count = double(coordinates.size());
    ZvtGeo::convertNedToGeo(sumNorth / count, sumEast / count, 0, origin, _center);
    emit pathChanged();
}

void NoFlyZoneData::setType(int type)
{
    _type = type;
    // Types other than 1 and 2 share one name, so a change between them emits typeChanged without
    // typeNameChanged.
    const QString name = typeNameOf(type);
    if (name != _typeName) {
        _typeName = name;
        emit typeNameChanged();
    }
    emit typeChanged();
}

void NoFlyZoneData::setSubTypeName(const QString &name)
{
    if (name != _subTypeName) {
        _subTypeName = name;
        emit subTypeNameChanged();
    }
}

void NoFlyZoneData::setZoneName(const QString &name)
{
    if (name != _zoneName) {
        _zoneName = name;
        emit zoneNameChanged();
    }
}

void NoFlyZoneData::setColor(const QString &color)
{
    if (color != _color) {
        _color = color;
        emit colorChanged();
    }
}

void NoFlyZoneData::setMaxHeightCanFly(int height)
{
    if (height != _maxHeightCanFly) {
        _maxHeightCanFly = height;
        emit maxHeightCanFlyChanged();
    }
}

void NoFlyZoneData::setLicenseZone(bool licenseZone)
{
    if (licenseZone != _licenseZone) {
        _licenseZone = licenseZone;
        emit licenseZoneChanged();
    }
}

QPointF NoFlyZoneData::toLocal(const QGeoCoordinate &coordinate) const
{
    double north = 0;
    double east = 0;
    double down = 0;
    ZvtGeo::convertGeoToNed(coordinate, firstVertex(), north, east, down);
    return QPointF(east, north);
}

bool NoFlyZoneData::contains(const QGeoCoordinate &coordinate) const
{
    if (_outline.size() < 3 || _coordinates.size() < 3) {
        return false;
    }
    return _outline.containsPoint(toLocal(coordinate), Qt::OddEvenFill);
}

bool NoFlyZoneData::intersects(const QLineF &line) const
{
    for (qsizetype i = 0; i + 1 < _outline.size(); ++i) {
        if (QLineF(_outline.at(i), _outline.at(i + 1)).intersects(line) == QLineF::BoundedIntersection) {
            return true;
        }
    }
    // A line lying wholly inside crosses no edge, so its ends are tested too. The line must
    // already be in this zone's frame, as toLocal gives it.
    return _outline.containsPoint(line.p1(), Qt::OddEvenFill) || _outline.containsPoint(line.p2(), Qt::OddEvenFill);
}

double NoFlyZoneData::distanceTo(const QGeoCoordinate &coordinate) const
{
    if (_outline.size() < 2 || !coordinate.isValid()) {
        return std::numeric_limits<double>::infinity();
    }
    const QPointF point = toLocal(coordinate);
    if (_outline.containsPoint(point, Qt::OddEvenFill)) {
        return 0.0;
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < _outline.size(); ++i) {
        const QPointF a = _outline.at(i);
        const QPointF ab = _outline.at(i + 1) - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        // t is the place of the nearest point along the edge, 0 at a and 1 at its other end. For a
        // = (0,0), ab = (10,0) and point (14,3), 140 / 100 is clamped to 1, d is (4,3) and the
        // distance 5. An edge of length zero is treated as the point a.
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length2, 0.0, 1.0) : 0.0;
        const QPointF d = point - (a + t * ab);
        nearest = std::min(nearest, std::hypot(d.x(), d.y()));
    }
    return nearest;
}
