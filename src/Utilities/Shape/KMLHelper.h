#pragma once

#include "ShapeFileHelper.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>
#include <QtXml/QDomDocument>

// Reads the first polygon or polyline of a KML file. Every failure leaves its text in errorString.
namespace KMLHelper {

ShapeFileHelper::ShapeType determineShapeType(const QString &kmlFile, QString &errorString);
/// The outer ring, clockwise with north up, without its repeated closing vertex.
bool loadPolygonFromFile(const QString &kmlFile, QList<QGeoCoordinate> &vertices, QString &errorString);
bool loadPolylineFromFile(const QString &kmlFile, QList<QGeoCoordinate> &vertices, QString &errorString);
/// The parsed document; empty with errorString set on failure.
QDomDocument loadFile(const QString &kmlFile, QString &errorString);

} // namespace KMLHelper
