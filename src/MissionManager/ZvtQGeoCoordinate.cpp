/*
 * Holds a coordinate and reports real changes only: setCoordinate stores it, announces it and then
 * marks it dirty.
 */
#include "ZvtQGeoCoordinate.h"

#include <QtQml/QJSEngine>

ZvtQGeoCoordinate::ZvtQGeoCoordinate(const QGeoCoordinate &coordinate, QObject *parent)
    : QObject(parent)
    , _coordinate(coordinate)
{
    // Without this, the JavaScript engine could collect an object that has no parent.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void ZvtQGeoCoordinate::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate != _coordinate) {
        _coordinate = coordinate;
        emit coordinateChanged(coordinate);
        setDirty(true);
    }
}

void ZvtQGeoCoordinate::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}
