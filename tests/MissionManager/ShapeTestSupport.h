#pragma once

#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtQGeoCoordinate.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>

// Helpers of the map shape tests: messages shown to the user, KML and shape-file fixtures made by GDAL's
// ogr2ogr from GeoJSON, and coordinate comparison.
namespace ShapeTest {

// Keeps the messages meant for the user while it lives.
class AppMessages : public ZvtAppServices
{
public:
    AppMessages() { ZvtAppServices::setInstance(this); }
    ~AppMessages() override { ZvtAppServices::unregister(this); }

    void showAppMessage(const QString &message, const QString &title = QString()) override
    {
        messages.append(message);
        titles.append(title);
    }

    QStringList messages;
    QStringList titles;
};

/// lon, lat pairs as a GeoJSON coordinate array.
inline QString lonLatJson(const QList<QPair<double, double>> &points)
{
    QStringList texts;
    for (const auto &p : points) {
        texts << QStringLiteral("[%1,%2]").arg(p.first, 0, 'f', 9).arg(p.second, 0, 'f', 9);
    }
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

/// Writes a one-feature GeoJSON file and converts it with ogr2ogr into dir/name.<ext> (driver "KML" or
/// "ESRI Shapefile"), reprojected to targetSrs when given. Returns the output path, empty on failure.
inline QString ogrFixture(const QTemporaryDir &dir, const QString &name, const QString &geometryType,
                          const QString &coordinates, const QString &driver, const QString &targetSrs = {})
{
    const QString source = dir.filePath(name + QStringLiteral(".geojson"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    file.write(QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                              "{\"name\":\"%1\"},\"geometry\":{\"type\":\"%2\",\"coordinates\":%3}}]}")
                   .arg(name, geometryType, coordinates)
                   .toUtf8());
    file.close();
    const bool kml = driver == QLatin1String("KML");
    const QString output = dir.filePath(name + (kml ? QStringLiteral(".kml") : QStringLiteral(".shp")));
    QStringList args = {QStringLiteral("-f"), driver};
    if (!targetSrs.isEmpty()) {
        args << QStringLiteral("-t_srs") << targetSrs;
    }
    args << output << source;
    QByteArray out;
    QByteArray err;
    if (ZvtTest::runProgram(QStringLiteral("ogr2ogr"), args, &out, &err, 60000) != 0) {
        qWarning() << "ogr2ogr" << args << "failed:" << err;
        return {};
    }
    return output;
}

/// Whether ogr2ogr (gdal-bin) runs.
inline bool haveOgr2ogr()
{
    QByteArray out;
    return ZvtTest::runProgram(QStringLiteral("ogr2ogr"), {QStringLiteral("--version")}, &out) == 0;
}

/// The vertices of a shape's model, in order.
template<typename Shape>
QList<QGeoCoordinate> modelCoordinates(Shape &shape)
{
    QList<QGeoCoordinate> coordinates;
    for (int i = 0; i < shape.pathModel().count(); i++) {
        coordinates.append(shape.pathModel().template value<ZvtQGeoCoordinate *>(i)->coordinate());
    }
    return coordinates;
}

/// Path and model hold the same vertices in the same order.
template<typename Shape>
bool pathAndModelAgree(Shape &shape)
{
    return shape.coordinateList() == modelCoordinates(shape);
}

/// The origin of the tests' tangent plane.
inline const QGeoCoordinate kOrigin(47.0, 8.0, 0);

/// A point east and north of kOrigin, metres.
inline QGeoCoordinate en(double east, double north)
{
    QGeoCoordinate coordinate;
    ZvtGeo::convertNedToGeo(north, east, 0, kOrigin, coordinate);
    return coordinate;
}

/// Within tolerance metres of each other.
inline bool near(const QGeoCoordinate &a, const QGeoCoordinate &b, double tolerance = 0.01)
{
    return a.isValid() && b.isValid() && a.distanceTo(b) <= tolerance;
}

} // namespace ShapeTest
