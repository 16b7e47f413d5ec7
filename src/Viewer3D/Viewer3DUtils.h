#pragma once

#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>

/// East, north and up metres of coordinate from reference on the WGS-84 ellipsoid, in single precision. The
/// point's earth-centred position is held in single precision, so results step by about half a metre. A NaN
/// latitude, longitude or altitude on either side makes every result NaN.
QVector3D mapGpsToLocalPoint(const QGeoCoordinate &coordinate, const QGeoCoordinate &reference);
