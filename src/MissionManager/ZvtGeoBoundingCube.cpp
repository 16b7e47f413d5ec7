#include "ZvtGeoBoundingCube.h"

#include <cmath>

ZvtGeoBoundingCube::ZvtGeoBoundingCube(QObject *parent)
    : QObject(parent)
{
    reset();
}

ZvtGeoBoundingCube::ZvtGeoBoundingCube(const QGeoCoordinate &pointNW_, const QGeoCoordinate &pointSE_,
                                       QObject *parent)
    : QObject(parent)
    , pointNW(pointNW_)
    , pointSE(pointSE_)
{
}

ZvtGeoBoundingCube::ZvtGeoBoundingCube(const ZvtGeoBoundingCube &other, QObject *parent)
    : QObject(parent)
    , pointNW(other.pointNW)
    , pointSE(other.pointSE)
{
}

ZvtGeoBoundingCube &ZvtGeoBoundingCube::operator=(const ZvtGeoBoundingCube &other)
{
    pointNW = other.pointNW;
    pointSE = other.pointSE;
    return *this;
}

bool ZvtGeoBoundingCube::operator==(const ZvtGeoBoundingCube &other) const
{
    return pointNW == other.pointNW && pointSE == other.pointSE;
}

void ZvtGeoBoundingCube::reset()
{
    pointNW = QGeoCoordinate(MaxSouth, MaxEast, MaxAlt);
    pointSE = QGeoCoordinate(MaxNorth, MaxWest, MinAlt);
}

bool ZvtGeoBoundingCube::isValid() const
{
    // NaN altitudes fail the comparisons.
    return pointNW.isValid() && pointSE.isValid() && pointNW.latitude() != MaxSouth
        && pointSE.latitude() != MaxNorth && pointNW.longitude() != MaxEast && pointSE.longitude() != MaxWest
        && pointNW.altitude() < MaxAlt && pointSE.altitude() > MinAlt;
}

QGeoCoordinate ZvtGeoBoundingCube::center() const
{
    if (!isValid()) {
        return QGeoCoordinate();
    }
    // Shifted to positive values; boxes across the antimeridian are not special.
    const double lat = ((pointSE.latitude() + 90) + (pointNW.latitude() + 90)) * 0.5 - 90;
    const double lon = ((pointNW.longitude() + 180) + (pointSE.longitude() + 180)) * 0.5 - 180;
    const double alt = (pointNW.altitude() + pointSE.altitude()) * 0.5;
    return QGeoCoordinate(lat, lon, alt);
}

QList<QGeoCoordinate> ZvtGeoBoundingCube::polygon2D(double clipTo) const
{
    if (!isValid()) {
        return {};
    }
    QGeoCoordinate nw = pointNW;
    QGeoCoordinate se = pointSE;
    double altitude = pointSE.altitude();
    if (clipTo > 0 && area() > clipTo) {
        const QGeoCoordinate middle = center();
        const double side = std::sqrt(clipTo);
        const double halfDiagonal = std::sqrt(2 * (side * 0.5) * (side * 0.5));
        nw = middle.atDistanceAndAzimuth(halfDiagonal * 1000, 315);
        se = middle.atDistanceAndAzimuth(halfDiagonal * 1000, 135);
        altitude = se.altitude();
    }
    return {QGeoCoordinate(nw.latitude(), nw.longitude(), altitude),
            QGeoCoordinate(nw.latitude(), se.longitude(), altitude),
            QGeoCoordinate(se.latitude(), se.longitude(), altitude),
            QGeoCoordinate(se.latitude(), nw.longitude(), altitude),
            QGeoCoordinate(nw.latitude(), nw.longitude(), altitude)};
}

double ZvtGeoBoundingCube::width() const
{
    if (!isValid()) {
        return 0;
    }
    return pointNW.distanceTo(QGeoCoordinate(pointNW.latitude(), pointSE.longitude()));
}

double ZvtGeoBoundingCube::height() const
{
    if (!isValid()) {
        return 0;
    }
    return pointNW.distanceTo(QGeoCoordinate(pointSE.latitude(), pointNW.longitude()));
}

double ZvtGeoBoundingCube::area() const
{
    if (!isValid()) {
        return 0;
    }
    return (width() / 1000) * (height() / 1000);
}

double ZvtGeoBoundingCube::radius() const
{
    if (!isValid()) {
        return 0;
    }
    return pointNW.distanceTo(pointSE) / 2;
}
