/*
 * Recomputes a local 3D point whenever the reference or the coordinate changes. Each setter drops
 * an equal value, stores a new one and calls its event slot, and both slots go through
 * _updateLocalCoordinate before they announce their own property.
 */
#include "GeoCoordinateType.h"

#include "Viewer3DUtils.h"

GeoCoordinateType::GeoCoordinateType(QObject *parent)
    : QObject(parent)
{
}

void GeoCoordinateType::setGpsRef(const QGeoCoordinate &gpsRef)
{
    if (gpsRef == _gpsRef) {
        return;
    }
    _gpsRef = gpsRef;
    gpsRefChangedEvent();
}

void GeoCoordinateType::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate == _coordinate) {
        return;
    }
    _coordinate = coordinate;
    coordinateChangedEvent();
}

void GeoCoordinateType::gpsRefChangedEvent()
{
    // The local point is renewed before gpsRefChanged goes out, so a handler of that signal
    // already reads the localCoordinate that belongs to the new reference.
    _updateLocalCoordinate();
    emit gpsRefChanged();
}

void GeoCoordinateType::coordinateChangedEvent()
{
    _updateLocalCoordinate();
    emit coordinateChanged();
}

void GeoCoordinateType::_updateLocalCoordinate()
{
    const QVector3D local = mapGpsToLocalPoint(_coordinate, _gpsRef);
    // Compared with != so that a NaN result always counts as a change.
    if (local.x() != _localCoordinate.x() || local.y() != _localCoordinate.y() || local.z() != _localCoordinate.z()) {
        _localCoordinate = QVector3D(local.x(), local.y(), float(_coordinate.altitude()));
        emit localCoordinateChanged();
    }
}
