#include "ZvtGeoBoundingCube.h"

ZvtGeoBoundingCube::ZvtGeoBoundingCube(QObject *parent)
    : QObject(parent)
{
}

ZvtGeoBoundingCube::ZvtGeoBoundingCube(const QGeoCoordinate &northWest, const QGeoCoordinate &southEast,
                                       double minAltitude, double maxAltitude, QObject *parent)
    : QObject(parent)
    , pointNW(northWest)
    , pointSE(southEast)
    , pointNWAltitude(minAltitude)
    , pointSEAltitude(maxAltitude)
{
}

ZvtGeoBoundingCube::ZvtGeoBoundingCube(const ZvtGeoBoundingCube &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
}

ZvtGeoBoundingCube &ZvtGeoBoundingCube::operator=(const ZvtGeoBoundingCube &other)
{
    pointNW = other.pointNW;
    pointSE = other.pointSE;
    pointNWAltitude = other.pointNWAltitude;
    pointSEAltitude = other.pointSEAltitude;
    return *this;
}

bool ZvtGeoBoundingCube::operator==(const ZvtGeoBoundingCube &other) const
{
    return pointNW == other.pointNW && pointSE == other.pointSE;
}

bool ZvtGeoBoundingCube::isValid() const
{
    return pointNW.isValid() && pointSE.isValid();
}
