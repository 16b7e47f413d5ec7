#include "ZvtMapPolygon.h"

ZvtMapPolygon::ZvtMapPolygon(QObject *parent)
    : QObject(parent)
{
}

ZvtMapPolygon::ZvtMapPolygon(const ZvtMapPolygon &other, QObject *parent)
    : QObject(parent)
    , _vertices(other._vertices)
{
}

ZvtMapPolygon &ZvtMapPolygon::operator=(const ZvtMapPolygon &other)
{
    if (this != &other && _vertices != other._vertices) {
        _vertices = other._vertices;
        emit countChanged(count());
        emit pathChanged();
    }
    return *this;
}

QVariantList ZvtMapPolygon::path() const
{
    QVariantList list;
    for (const QGeoCoordinate &vertex : _vertices) {
        list.append(QVariant::fromValue(vertex));
    }
    return list;
}

void ZvtMapPolygon::appendVertex(const QGeoCoordinate &coordinate)
{
    _vertices.append(coordinate);
    emit countChanged(count());
    emit pathChanged();
}

void ZvtMapPolygon::clear()
{
    if (!_vertices.isEmpty()) {
        _vertices.clear();
        emit countChanged(0);
        emit pathChanged();
    }
}
