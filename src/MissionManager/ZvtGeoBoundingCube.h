#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// The geographic box of a set of coordinates with its altitude range: pointNW holds the northern edge, the
// western edge and the lowest altitude, pointSE the southern edge, the eastern edge and the highest altitude.
// A new or reset cube is inside out, so that the first point moves every edge onto itself.
class ZvtGeoBoundingCube : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate pointNW MEMBER pointNW CONSTANT)
    Q_PROPERTY(QGeoCoordinate pointSE MEMBER pointSE CONSTANT)

public:
    explicit ZvtGeoBoundingCube(QObject *parent = nullptr);
    ZvtGeoBoundingCube(const QGeoCoordinate &pointNW, const QGeoCoordinate &pointSE, QObject *parent = nullptr);
    ZvtGeoBoundingCube(const ZvtGeoBoundingCube &other, QObject *parent = nullptr);
    ZvtGeoBoundingCube &operator=(const ZvtGeoBoundingCube &other);

    /// Two cubes are the same when their corners, altitudes included, are.
    bool operator==(const ZvtGeoBoundingCube &other) const;
    bool operator!=(const ZvtGeoBoundingCube &other) const { return !(*this == other); }

    static constexpr double MaxAlt = 1000000.0;
    static constexpr double MinAlt = -1000000.0;
    static constexpr double MaxNorth = 90.0;
    static constexpr double MaxSouth = -90.0;
    static constexpr double MaxWest = -180.0;
    static constexpr double MaxEast = 180.0;

    Q_INVOKABLE void reset();
    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE QGeoCoordinate center() const;
    /// The closed ring NW, NE, SE, SW, NW at the highest altitude; a square of clipTo km² around the centre
    /// when clipTo is positive and the cube is larger.
    Q_INVOKABLE QList<QGeoCoordinate> polygon2D(double clipTo) const;
    Q_INVOKABLE QList<QGeoCoordinate> polygon2D() const { return polygon2D(0); }
    /// Metres along the northern edge.
    Q_INVOKABLE double width() const;
    /// Metres along the western edge.
    Q_INVOKABLE double height() const;
    /// Square kilometres.
    Q_INVOKABLE double area() const;
    /// Metres: half the diagonal.
    Q_INVOKABLE double radius() const;

    QGeoCoordinate pointNW;
    QGeoCoordinate pointSE;
};
