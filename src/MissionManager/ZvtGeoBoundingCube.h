#pragma once

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// A geographic box: north-west and south-east corners and an altitude range. Invalid when default-made.
class ZvtGeoBoundingCube : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate pointNW MEMBER pointNW CONSTANT)
    Q_PROPERTY(QGeoCoordinate pointSE MEMBER pointSE CONSTANT)

public:
    explicit ZvtGeoBoundingCube(QObject *parent = nullptr);
    ZvtGeoBoundingCube(const QGeoCoordinate &northWest, const QGeoCoordinate &southEast, double minAltitude,
                       double maxAltitude, QObject *parent = nullptr);
    ZvtGeoBoundingCube(const ZvtGeoBoundingCube &other, QObject *parent = nullptr);
    ZvtGeoBoundingCube &operator=(const ZvtGeoBoundingCube &other);

    /// Two cubes are the same when their corners are.
    bool operator==(const ZvtGeoBoundingCube &other) const;
    bool operator!=(const ZvtGeoBoundingCube &other) const { return !(*this == other); }
    bool isValid() const;

    QGeoCoordinate pointNW;
    QGeoCoordinate pointSE;
    double pointNWAltitude = 0;
    double pointSEAltitude = 0;
};
