#pragma once

#include <QtPositioning/QGeoCoordinate>
#include <QtCore/QString>

// Conversions between geodetic coordinates and a local north-east-down frame, UTM/UPS and MGRS.
// No exception leaves these functions: a failed conversion is a failure result.
namespace ZvtGeo {

/// Local frame around origin: x north, y east, z down (origin altitude minus the point's altitude), metres.
void convertGeoToNed(const QGeoCoordinate &coord, const QGeoCoordinate &origin, double &x, double &y, double &z);
void convertNedToGeo(double x, double y, double z, const QGeoCoordinate &origin, QGeoCoordinate &coord);

/// Failure result of convertGeoToUTM.
constexpr int invalidUTMZone = -1;
/// Zone of a polar position, which convertGeoToUTM gives in the UPS system.
constexpr int upsZone = 0;

/// The UTM zone (1 to 60) with easting and northing, 0 (upsZone) for a polar position in UPS coordinates,
/// or invalidUTMZone when the coordinate cannot be converted (easting and northing are then NaN).
/// southernHemisphere, when given, receives the hemisphere the coordinates belong to.
int convertGeoToUTM(const QGeoCoordinate &coord, double &easting, double &northing,
                    bool *southernHemisphere = nullptr);
/// Zone 0 means UPS. False, with coord untouched, when the values are out of range for the zone.
bool convertUTMToGeo(double easting, double northing, int zone, bool southhemi, QGeoCoordinate &coord);

/// The reference at 1 m precision as "32UMV 12345 67890"; empty when the coordinate cannot be converted.
QString convertGeoToMGRS(const QGeoCoordinate &coord);
/// Accepts the reference with or without blanks; gives the centre of the referenced square.
/// False, with coord untouched, for a malformed reference.
bool convertMGRSToGeo(const QString &mgrs, QGeoCoordinate &coord);

} // namespace ZvtGeo
