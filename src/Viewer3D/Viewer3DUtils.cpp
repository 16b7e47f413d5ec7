/*
 * Turns a geographic coordinate into metres east, north and up of a reference point. Both points
 * go to Earth-centred coordinates on the WGS84 ellipsoid, and their difference is rotated into the
 * reference's local axes. Both need an altitude, because a missing one is not-a-number and spoils
 * the result.
 */
#include "Viewer3DUtils.h"

#include <cmath>

namespace {

constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kEccentricitySquared = 0.0066943799901975545;
constexpr double kOneMinusEccentricitySquared = 0.9933056200098025;
// pi / 180 as a float, widened.
constexpr double kDegreesToRadians = 0.01745329238474369;

struct Ecef
{
    double x;
    double y;
    double z;
};

Ecef toEcef(const QGeoCoordinate &coordinate)
{
    const double latitude = coordinate.latitude() * kDegreesToRadians;
    const double longitude = coordinate.longitude() * kDegreesToRadians;
    const double altitude = coordinate.altitude();
    const double sinLatitude = std::sin(latitude);
    // Distance from the surface to the Earth's axis along the vertical: 6378137 m at the equator,
    // about 6399594 m at the poles.
    const double n = kSemiMajorAxis / std::sqrt(1.0 - kEccentricitySquared * sinLatitude * sinLatitude);
    return {(n + altitude) * std::cos(latitude) * std::cos(longitude),
            (n + altitude) * std::cos(latitude) * std::sin(longitude),
            (n * kOneMinusEccentricitySquared + altitude) * sinLatitude};
}

} // namespace

QVector3D mapGpsToLocalPoint(const QGeoCoordinate &coordinate, const QGeoCoordinate &reference)
{
    const Ecef point = toEcef(coordinate);
    const Ecef origin = toEcef(reference);

    // The point is rounded to float and the origin is not. Above 4194304 m floats are 0.5 m apart,
    // so even the reference itself may not map to exactly zero.
    const double dx = double(float(point.x)) - origin.x;
    const double dy = double(float(point.y)) - origin.y;
    const double dz = double(float(point.z)) - origin.z;

    const double latitude = reference.latitude() * kDegreesToRadians;
    const double longitude = reference.longitude() * kDegreesToRadians;
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double sinLon = std::sin(longitude);
    const double cosLon = std::cos(longitude);

    // For a reference at latitude 0, longitude 0 this reduces to east = dy, north = dz and up =
    // dx.
    const double east = -sinLon * dx + cosLon * dy;
    const double north = -sinLat * cosLon * dx - sinLat * sinLon * dy + cosLat * dz;
    const double up = cosLat * cosLon * dx + cosLat * sinLon * dy + sinLat * dz;
    return QVector3D(float(east), float(north), float(up));
}
