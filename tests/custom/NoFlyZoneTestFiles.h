#pragma once

// Zone files for the no-fly-zone tests, written by ogr2ogr (gdal-bin) from GeoJSON, places given as metres east
// and north of a reference point, and the python3-shapely answers the zone tests are checked against.

#include "ZvtGeo.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

namespace NoFlyZoneTestFiles {

/// The point east and north (metres) of origin, on the station's sphere.
inline QGeoCoordinate offset(const QGeoCoordinate &origin, double east, double north)
{
    QGeoCoordinate coordinate;
    ZvtGeo::convertNedToGeo(north, east, 0, origin, coordinate);
    return QGeoCoordinate(coordinate.latitude(), coordinate.longitude());
}

inline QList<QGeoCoordinate> offsets(const QGeoCoordinate &origin, const QList<QPointF> &points)
{
    QList<QGeoCoordinate> coordinates;
    for (const QPointF &p : points) {
        coordinates.append(offset(origin, p.x(), p.y()));
    }
    return coordinates;
}

inline QJsonArray lonLat(const QList<QGeoCoordinate> &coordinates)
{
    QJsonArray array;
    for (const QGeoCoordinate &c : coordinates) {
        array.append(QJsonArray{c.longitude(), c.latitude()});
    }
    return array;
}

/// Writes file (folders made) as KML by ogr2ogr: a polygon ring (closed by ogr2ogr's input) or, with line, a
/// line string through the coordinates.
inline bool writeKml(const QString &file, const QList<QGeoCoordinate> &coordinates, bool line = false)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QJsonArray ring = lonLat(coordinates);
    if (!line) {
        ring.append(ring.first());
    }
    const QJsonObject geometry{{"type", line ? "LineString" : "Polygon"},
                               {"coordinates", line ? QJsonValue(ring) : QJsonValue(QJsonArray{ring})}};
    const QJsonObject collection{
        {"type", "FeatureCollection"},
        {"features", QJsonArray{QJsonObject{{"type", "Feature"}, {"properties", QJsonObject{{"Name", QFileInfo(file).baseName()}}},
                                            {"geometry", geometry}}}}};
    const QString source = file + QStringLiteral(".geojson");
    {
        QFile out(source);
        if (!out.open(QIODevice::WriteOnly)) {
            return false;
        }
        out.write(QJsonDocument(collection).toJson());
    }
    QFile::remove(file);
    const int code = ZvtTest::runProgram(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("KML"), file, source},
                                         nullptr, nullptr, ZvtTest::scaledMs(30000));
    QFile::remove(source);
    return code == 0 && QFileInfo::exists(file);
}

/// python3-shapely on the zones (lon/lat rings): for each point [zone, lon, lat] whether the zone contains it,
/// for each leg [zone, lon1, lat1, lon2, lat2] whether it meets the zone. {"points": [...], "legs": [...]}.
inline QJsonObject shapely(const QJsonArray &zones, const QJsonArray &points, const QJsonArray &legs)
{
    const QByteArray input = QJsonDocument(QJsonObject{{"zones", zones}, {"points", points}, {"legs", legs}}).toJson();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys\n"
                                 "from shapely.geometry import Polygon, Point, LineString\n"
                                 "q = json.load(sys.stdin)\n"
                                 "zones = [Polygon(z) for z in q['zones']]\n"
                                 "print(json.dumps({'points': [zones[int(p[0])].contains(Point(p[1], p[2])) for p in q['points']],\n"
                                 "                  'legs': [LineString([(l[1], l[2]), (l[3], l[4])]).intersects(zones[int(l[0])]) for l in q['legs']]}))\n")});
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(ZvtTest::scaledMs(30000)) || python.exitCode() != 0) {
        qWarning() << "shapely failed:" << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace NoFlyZoneTestFiles
