/*
 * Projects positions onto a plane around an origin with spherical formulas, and hands UTM, UPS and
 * MGRS work to GeographicLib. The two local-frame functions are inverses of each other and share
 * one earth radius. The grid functions convert into local variables inside a try block, check the
 * outcome, and copy it to the caller last. MGRS goes through UTM/UPS coordinates in both
 * directions. Nothing is kept between calls.
 */
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>


#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

ZVT_LOGGING_CATEGORY(ZvtGeoLog, "zvt.geo.zvtgeo")

namespace {

// In metres, so x and y are metres too. Both local-frame functions must use the same value, or a
// point taken to NED and back would move.
constexpr double kEarthRadius = 6378137.0;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// Threshold for angles in radians: times the earth radius it is about 1.4e-9 m, so a point treated
// as lying at the origin moves by no noticeable distance.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr int kMGRSPrecision = 5;

// A finite longitude of any size passes; only latitude has a range. The check serves input
// coordinates and also GeographicLib's answers, which can be NaN without an exception.
bool isFinitePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0;
}

} // namespace

namespace ZvtGeo {

void convertGeoToNed(const QGeoCoordinate &coord, const QGeoCoordinate &origin, double &x, double &y, double &z)
{
    if (coord == origin) {
        x = y = z = 0.0;
        return;
    }

    const double lat = coord.latitude() * kDegToRad;
    const double lon = coord.longitude() * kDegToRad;
    const double lat0 = origin.latitude() * kDegToRad;
    const double lon0 = origin.longitude() * kDegToRad;
    const double dlon = lon - lon0;

    // Rounding can take the cosine a hair past 1 for points on the origin's vertical or meridian.
    const double cosC =
        std::clamp(std::sin(lat0) * std::sin(lat) + std::cos(lat0) * std::cos(lat) * std::cos(dlon), -1.0, 1.0);
    // c is the angle at the earth's centre between the two points, and k stretches the projected
    // vector until its length equals that arc. At c = 0 the quotient would be 0/0, so its limit 1
    // is used.
    const double c = std::acos(cosC);
    const double k = (std::fabs(c) < kEpsilon) ? 1.0 : (c / std::sin(c));

    // A point 0.001 degrees due north of the origin has c of about 1.745e-5, which gives x of
    // about 111.3 m and y = 0.
    x = k * (std::cos(lat0) * std::sin(lat) - std::sin(lat0) * std::cos(lat) * std::cos(dlon)) * kEarthRadius;
    y = k * std::cos(lat) * std::sin(dlon) * kEarthRadius;
    z = -(coord.altitude() - origin.altitude());
}

void convertNedToGeo(double x, double y, double z, const QGeoCoordinate &origin, QGeoCoordinate &coord)
{
    const double xr = x / kEarthRadius;
    const double yr = y / kEarthRadius;
    // The horizontal offset measured in earth radii is the arc angle itself, because
    // convertGeoToNed keeps distances from the origin true.
    const double c = std::sqrt(xr * xr + yr * yr);
    const double sinC = std::sin(c);
    const double cosC = std::cos(c);

    const double lat0 = origin.latitude() * kDegToRad;
    const double lon0 = origin.longitude() * kDegToRad;

    double lat = lat0;
    double lon = lon0;
    // Both formulas need a non-zero c: lat divides by it, and atan2 would get two zeros. Below the
    // threshold the origin's latitude and longitude stand.
    if (std::fabs(c) > kEpsilon) {
        lat = std::asin(cosC * std::sin(lat0) + xr * sinC * std::cos(lat0) / c);
        lon = lon0 + std::atan2(yr * sinC, c * std::cos(lat0) * cosC - xr * std::sin(lat0) * sinC);
    }

    coord.setLatitude(lat * kRadToDeg);
    coord.setLongitude(lon * kRadToDeg);
    coord.setAltitude(origin.altitude() - z);
}

int convertGeoToUTM(const QGeoCoordinate &coord, double &easting, double &northing, bool *southernHemisphere)
{
    // NaN goes in first so that each failure path leaves it behind.
    easting = northing = std::numeric_limits<double>::quiet_NaN();
    if (!isFinitePosition(coord.latitude(), coord.longitude())) {
        qCDebug(ZvtGeoLog) << "int ZvtGeo::convertGeoToUTM(const QGeoCoordinate&, double&, double&, bool*)"
                           << "invalid coordinate" << coord;
        return invalidUTMZone;
    }
    try {
        int zone = 0;
        bool northp = true;
        double gamma = 0.0;
        double k = 0.0;
        double x = 0.0;
        double y = 0.0;
        // gamma and k are outputs this overload demands; they are not used. STANDARD lets the
        // library pick the zone from the position, and the final false leaves the stricter MGRS
        // limits off.
        GeographicLib::UTMUPS::Forward(coord.latitude(), coord.longitude(), zone, northp, x, y, gamma, k,
                                       GeographicLib::UTMUPS::STANDARD, false);
        if (zone < GeographicLib::UTMUPS::MINZONE || zone > GeographicLib::UTMUPS::MAXZONE) {
            return invalidUTMZone;
        }
        easting = x;
        northing = y;
        if (southernHemisphere) {
            *southernHemisphere = !northp;
        }
        return zone;
    } catch (const std::exception &e) {
        qCDebug(ZvtGeoLog) << "int ZvtGeo::convertGeoToUTM(const QGeoCoordinate&, double&, double&, bool*)" << e.what();
    }
    return invalidUTMZone;
}

bool convertUTMToGeo(double easting, double northing, int zone, bool southhemi, QGeoCoordinate &coord)
{
    try {
        double lat = 0.0;
        double lon = 0.0;
        GeographicLib::UTMUPS::Reverse(zone, !southhemi, easting, northing, lat, lon, false);
        // NaN input comes back from the library as NaN rather than as an exception, so the catch
        // block alone would not stop it.
        if (!isFinitePosition(lat, lon)) {
            qCDebug(ZvtGeoLog) << "bool ZvtGeo::convertUTMToGeo(double, double, int, bool, QGeoCoordinate&)"
                               << "no position for" << easting << northing << zone << southhemi;
            return false;
        }
        // Only latitude and longitude are set; an altitude already in coord stays.
        coord.setLatitude(lat);
        coord.setLongitude(lon);
        return true;
    } catch (const std::exception &e) {
        qCDebug(ZvtGeoLog) << "bool ZvtGeo::convertUTMToGeo(double, double, int, bool, QGeoCoordinate&)" << e.what();
    }
    return false;
}

QString convertGeoToMGRS(const QGeoCoordinate &coord)
{
    if (!isFinitePosition(coord.latitude(), coord.longitude())) {
        qCDebug(ZvtGeoLog) << "QString ZvtGeo::convertGeoToMGRS(const QGeoCoordinate&)" << "invalid coordinate" << coord;
        return {};
    }
    std::string mgrs;
    try {
        int zone = 0;
        bool northp = true;
        double x = 0.0;
        double y = 0.0;
        GeographicLib::UTMUPS::Forward(coord.latitude(), coord.longitude(), zone, northp, x, y,
                                       GeographicLib::UTMUPS::STANDARD, false);
        if (zone < GeographicLib::UTMUPS::MINZONE || zone > GeographicLib::UTMUPS::MAXZONE) {
            return {};
        }
        // The latitude is passed along so that the library can take the band letter from it.
        GeographicLib::MGRS::Forward(zone, northp, x, y, coord.latitude(), kMGRSPrecision, mgrs);
    } catch (const std::exception &e) {
        qCDebug(ZvtGeoLog) << "QString ZvtGeo::convertGeoToMGRS(const QGeoCoordinate&)" << e.what();
        return {};
    }

    const QString text = QString::fromStdString(mgrs);
    if (text.startsWith(QLatin1String("INVALID"))) {
        return {};
    }
    // Scans back to the last letter, since the digits behind it are easting and northing in equal
    // halves. "32UMV1234567890" has 15 characters and p stops at 4, so h = 11 / 2 = 5 and the
    // parts are "32UMV", "12345" and "67890".
    qsizetype p = text.length() - 1;
    while (p >= 0 && text.at(p).isDigit()) {
        --p;
    }
    if (p < 0) {
        return text;
    }
    const qsizetype h = (text.length() - p) / 2;
    return text.left(p + 1) + QLatin1Char(' ') + text.mid(p + 1, h) + QLatin1Char(' ') + text.mid(p + 1 + h);
}

bool convertMGRSToGeo(const QString &mgrs, QGeoCoordinate &coord)
{
    // simplified() turns tabs and line breaks into spaces, so removing plain spaces afterwards
    // takes out all whitespace.
    QString text = mgrs.simplified();
    text.remove(QLatin1Char(' '));
    try {
        int zone = 0;
        bool northp = true;
        double x = 0.0;
        double y = 0.0;
        int prec = 0;
        // The final true asks for the centre of the square: the digits 12345 become 12345.5 m
        // within their 100 km square. prec is a required output and is not checked, so shorter
        // references with larger squares are accepted too.
        GeographicLib::MGRS::Reverse(text.toStdString(), zone, northp, x, y, prec, true);
        if (zone < GeographicLib::UTMUPS::MINZONE || zone > GeographicLib::UTMUPS::MAXZONE
            || !std::isfinite(x) || !std::isfinite(y)) {
            qCDebug(ZvtGeoLog) << "bool ZvtGeo::convertMGRSToGeo(const QString&, QGeoCoordinate&)" << "invalid reference" << mgrs;
            return false;
        }
        double lat = 0.0;
        double lon = 0.0;
        GeographicLib::UTMUPS::Reverse(zone, northp, x, y, lat, lon, false);
        if (!isFinitePosition(lat, lon)) {
            return false;
        }
        coord.setLatitude(lat);
        coord.setLongitude(lon);
        return true;
    } catch (const std::exception &e) {
        qCDebug(ZvtGeoLog) << "bool ZvtGeo::convertMGRSToGeo(const QString&, QGeoCoordinate&)" << e.what();
    }
    return false;
}

} // namespace ZvtGeo
