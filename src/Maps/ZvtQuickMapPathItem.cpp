/*
 * Keeps the coordinates a shape runs through and turns what QML hands over into coordinates. An
 * edit that takes effect ends in _changed, which signals the new path and then has the shape drawn
 * again. An edit with an invalid coordinate or an index out of range does nothing and signals
 * nothing.
 */
#include "ZvtQuickMapPathItem.h"

#include <QtQml/QJSValue>

ZvtQuickMapPathItem::ZvtQuickMapPathItem(bool closed, QQuickItem *parent)
    : ZvtQuickMapShapeItem(closed, parent)
{
}

QGeoCoordinate ZvtQuickMapPathItem::toCoordinate(const QVariant &value)
{
    QVariant plain = value;
    // A script value is unwrapped first; what comes out may be a coordinate or a map of
    // properties.
    if (plain.metaType() == QMetaType::fromType<QJSValue>()) {
        plain = plain.value<QJSValue>().toVariant();
    }
    if (plain.metaType() == QMetaType::fromType<QGeoCoordinate>()) {
        return plain.value<QGeoCoordinate>();
    }
    const QVariantMap map = plain.toMap();
    if (map.contains(QStringLiteral("latitude")) && map.contains(QStringLiteral("longitude"))) {
        return QGeoCoordinate(map.value(QStringLiteral("latitude")).toDouble(),
                              map.value(QStringLiteral("longitude")).toDouble());
    }
    // The invalid coordinate marks a value that is neither form, and setPath drops it.
    return QGeoCoordinate();
}

QVariantList ZvtQuickMapPathItem::path() const
{
    QVariantList list;
    for (const QGeoCoordinate &coordinate : _path) {
        list.append(QVariant::fromValue(coordinate));
    }
    return list;
}

void ZvtQuickMapPathItem::setPath(const QVariantList &path)
{
    QList<QGeoCoordinate> coordinates;
    for (const QVariant &value : path) {
        const QGeoCoordinate coordinate = toCoordinate(value);
        if (coordinate.isValid()) {
            coordinates.append(coordinate);
        }
    }
    // Compared after the filtering, so a path that differs only in dropped entries changes
    // nothing.
    if (coordinates == _path) {
        return;
    }
    _path = coordinates;
    _changed();
}

void ZvtQuickMapPathItem::addCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate.isValid()) {
        _path.append(coordinate);
        _changed();
    }
}

void ZvtQuickMapPathItem::insertCoordinate(int index, const QGeoCoordinate &coordinate)
{
    // An index equal to the length appends: with 3 points, 3 is accepted and 4 is not.
    if (coordinate.isValid() && index >= 0 && index <= _path.size()) {
        _path.insert(index, coordinate);
        _changed();
    }
}

void ZvtQuickMapPathItem::replaceCoordinate(int index, const QGeoCoordinate &coordinate)
{
    // Here an index equal to the length is refused, as no point is there to replace.
    if (coordinate.isValid() && index >= 0 && index < _path.size()) {
        _path[index] = coordinate;
        _changed();
    }
}

void ZvtQuickMapPathItem::removeCoordinate(int index)
{
    if (index >= 0 && index < _path.size()) {
        _path.removeAt(index);
        _changed();
    }
}

void ZvtQuickMapPathItem::_changed()
{
    emit pathChanged();
    shapeChanged();
}
