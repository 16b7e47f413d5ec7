#pragma once

#include "ShapeFileHelper.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

#include <shapefil.h>

// Reads one polygon or polyline from an ESRI shape file in WGS 84 geographic or WGS 84 UTM coordinates
// (as its .prj file says). Every failure leaves its text in errorString.
namespace SHPFileHelper {

ShapeFileHelper::ShapeType determineShapeType(const QString &shpFile, QString &errorString);
bool loadPolygonFromFile(const QString &shpFile, QList<QGeoCoordinate> &vertices, QString &errorString);
bool loadPolylineFromFile(const QString &shpFile, QList<QGeoCoordinate> &vertices, QString &errorString);

/// Reads the projection file beside shpFile: utmZone 0 for geographic coordinates, 1 to 60 for a UTM zone.
bool validateSHPFiles(const QString &shpFile, int *utmZone, bool *utmSouthernHemisphere, QString &errorString);
/// An open handle (close it with SHPClose), or nullptr with errorString set.
SHPHandle loadShape(const QString &shpFile, int *utmZone, bool *utmSouthernHemisphere, QString &errorString);

/// shapelib's error callback: logs the message.
void errorHook(const char *message);

} // namespace SHPFileHelper
