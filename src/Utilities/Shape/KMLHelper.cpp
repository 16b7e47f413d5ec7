/*
 * Reads a KML file into a DOM tree and extracts the coordinates of its first Polygon or
 * LineString. The loaders go through loadFile, which clears errorString at the start, so an empty
 * errorString afterwards is the sign that the file was parsed. The coordinate text then goes
 * through parseCoordinates, which checks the tuples one by one. Polygons are further normalised:
 * the closing vertex goes and the winding is made clockwise. Polylines keep their points and order
 * as written.
 */
#include "KMLHelper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

namespace {

QString kmlLoadFailed(const QString &reason)
{
    return QStringLiteral("KML file load failed. %1").arg(reason);
}

// Parses the text of a "coordinates" element: blank-separated "lon,lat[,alt]" tuples.
bool parseCoordinates(const QDomElement &coordinatesElement, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    // simplified() turns line breaks, tabs and runs of blanks into single blanks, so one separator
    // is enough for split().
    const QStringList tuples = coordinatesElement.text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tuples.isEmpty()) {
        errorString = kmlLoadFailed(QStringLiteral("No coordinates found in KML"));
        return false;
    }
    for (const QString &tuple : tuples) {
        const QStringList values = tuple.split(QLatin1Char(','));
        bool lonOk = false;
        bool latOk = false;
        const double longitude = (values.count() >= 2) ? values[0].toDouble(&lonOk) : 0.0;
        const double latitude = (values.count() >= 2) ? values[1].toDouble(&latOk) : 0.0;
        // One bad tuple rejects the whole list. A blank after a comma is such a case: "8.5, 47.4"
        // splits into "8.5," and "47.4", and the first has an empty latitude. A third value is
        // allowed but not read, so the altitude is dropped.
        if (values.count() < 2 || values.count() > 3 || !lonOk || !latOk || !std::isfinite(latitude)
            || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
            errorString = kmlLoadFailed(QStringLiteral("Invalid coordinate in KML: %1").arg(tuple));
            vertices.clear();
            return false;
        }
        vertices.append(QGeoCoordinate(latitude, longitude));
    }
    return true;
}

} // namespace

namespace KMLHelper {

QDomDocument loadFile(const QString &kmlFile, QString &errorString)
{
    // Callers judge success by this string, so text left from an earlier call must go first.
    errorString.clear();

    QFile file(kmlFile);
    if (!file.exists()) {
        errorString = kmlLoadFailed(QStringLiteral("File not found: %1").arg(kmlFile));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = kmlLoadFailed(QStringLiteral("Unable to open file: %1 error: $%2").arg(kmlFile, file.errorString()));
        return {};
    }

    QDomDocument doc;
    QString errorMessage;
    int errorLine = 0;
    if (!doc.setContent(&file, &errorMessage, &errorLine)) {
        errorString = kmlLoadFailed(QStringLiteral("Unable to parse KML file: %1 error: %2 line: %3")
                                     .arg(kmlFile, errorMessage)
                                     .arg(errorLine));
        return {};
    }
    return doc;
}

ShapeFileHelper::ShapeType determineShapeType(const QString &kmlFile, QString &errorString)
{
    const QDomDocument doc = loadFile(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return ShapeFileHelper::Error;
    }
    // The search covers all depths, and polygons come first: a file holding both kinds counts as a
    // polygon.
    if (!doc.elementsByTagName(QStringLiteral("Polygon")).isEmpty()) {
        return ShapeFileHelper::Polygon;
    }
    if (!doc.elementsByTagName(QStringLiteral("LineString")).isEmpty()) {
        return ShapeFileHelper::Polyline;
    }
    errorString = kmlLoadFailed(QStringLiteral("No supported type found in KML file."));
    return ShapeFileHelper::Error;
}

bool loadPolygonFromFile(const QString &kmlFile, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    vertices.clear();
    const QDomDocument doc = loadFile(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return false;
    }

    const QDomNodeList polygons = doc.elementsByTagName(QStringLiteral("Polygon"));
    if (polygons.isEmpty()) {
        errorString = kmlLoadFailed(QStringLiteral("Unable to find Polygon node in KML"));
        return false;
    }
    // namedItem() on a null node gives another null node, so the chain can run through and one
    // check at the end covers a gap at any level.
    const QDomElement coordinatesElement = polygons.item(0)
                                               .namedItem(QStringLiteral("outerBoundaryIs"))
                                               .namedItem(QStringLiteral("LinearRing"))
                                               .namedItem(QStringLiteral("coordinates"))
                                               .toElement();
    if (coordinatesElement.isNull()) {
        errorString = kmlLoadFailed(QStringLiteral("Internal error: Unable to find coordinates node in KML"));
        return false;
    }

    // Parsed into a local list, so vertices stays empty unless everything succeeds.
    QList<QGeoCoordinate> rgCoords;
    if (!parseCoordinates(coordinatesElement, rgCoords, errorString)) {
        return false;
    }
    ShapeFileHelper::removeClosingVertices(rgCoords);

    // Clockwise with north up.
    double sum = 0.0;
    // Sums (lon2 - lon1) * (lat2 + lat1) over the edges; the modulo closes the ring from last to
    // first. For the (lon, lat) points (0,0), (0,1), (1,1), (1,0) the terms are 0, 2, 0, 0. The
    // positive sum, twice the area, means clockwise.
    for (qsizetype i = 0; i < rgCoords.count(); i++) {
        const QGeoCoordinate &coord1 = rgCoords[i];
        const QGeoCoordinate &coord2 = rgCoords[(i + 1) % rgCoords.count()];
        sum += (coord2.longitude() - coord1.longitude()) * (coord2.latitude() + coord1.latitude());
    }
    // A sum of exactly zero leaves the order as it was.
    if (sum < 0.0) {
        std::reverse(rgCoords.begin(), rgCoords.end());
    }

    vertices = rgCoords;
    return true;
}

bool loadPolylineFromFile(const QString &kmlFile, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    vertices.clear();
    const QDomDocument doc = loadFile(kmlFile, errorString);
    if (!errorString.isEmpty()) {
        return false;
    }

    const QDomNodeList lineStrings = doc.elementsByTagName(QStringLiteral("LineString"));
    if (lineStrings.isEmpty()) {
        errorString = kmlLoadFailed(QStringLiteral("Unable to find LineString node in KML"));
        return false;
    }
    const QDomElement coordinatesElement = lineStrings.item(0).namedItem(QStringLiteral("coordinates")).toElement();
    if (coordinatesElement.isNull()) {
        errorString = kmlLoadFailed(QStringLiteral("Internal error: Unable to find coordinates node in KML"));
        return false;
    }
    // parseCoordinates empties vertices again when a later tuple is bad. A closed line keeps its
    // repeated end point.
    return parseCoordinates(coordinatesElement, vertices, errorString);
}

} // namespace KMLHelper
