/*
 * Checks the ZvtGeo conversions against tabulated values and against GeographicLib called in the
 * same process. The first group covers the local north, east, down frame in both directions, the
 * second UTM and UPS zones, the third the reading and writing of MGRS text. Slots ending in _data
 * supply the rows for the slot of the same name. Output arguments are preset to recognisable
 * values before many of the calls, so that a test can tell a written result from one that was left
 * alone.
 */
#include "ZvtGeo.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// The local frame, the MGRS text layout and the failure results of the geodetic conversions.
class ZvtGeoTest : public QObject
{
    Q_OBJECT

private slots:
    void nedOfOriginIsZero();
    void nedZeroGivesOrigin();
    void nedRoundTrip_data();
    void nedRoundTrip();
    void nedLongitudeNotWrapped();
    void nedMatchesAzimuthalEquidistant_data();
    void nedMatchesAzimuthalEquidistant();

    void utmZones_data();
    void utmZones();
    void utmFailures_data();
    void utmFailures();
    void utmReverseFailures_data();
    void utmReverseFailures();

    void mgrsLayout();
    void mgrsCentreOfSquare();
    void mgrsAcceptsBlanks_data();
    void mgrsAcceptsBlanks();
    void mgrsFailures_data();
    void mgrsFailures();
};

void ZvtGeoTest::nedOfOriginIsZero()
{
    const QGeoCoordinate origin(47.3977, 8.5456, 488.0);
    // Preset to 1 so that the zeros below must have been written by the conversion.
    double x = 1, y = 1, z = 1;
    ZvtGeo::convertGeoToNed(origin, origin, x, y, z);
    // QCOMPARE on doubles uses a relative tolerance, which shrinks to nothing beside 0.0, so the
    // result has to be exactly zero.
    QCOMPARE(x, 0.0);
    QCOMPARE(y, 0.0);
    QCOMPARE(z, 0.0);
}

void ZvtGeoTest::nedZeroGivesOrigin()
{
    const QGeoCoordinate origin(-33.5, 151.25, 100.0);
    QGeoCoordinate coord;
    ZvtGeo::convertNedToGeo(0, 0, 25.0, origin, coord);
    QCOMPARE(coord.latitude(), origin.latitude());
    QCOMPARE(coord.longitude(), origin.longitude());
    // The third axis points down: 25 m down from an altitude of 100 m is 75 m.
    QCOMPARE(coord.altitude(), 75.0);
}

// The expected positions come from a separate program, because a round trip alone would also pass
// if both directions shared the same mistake.
void ZvtGeoTest::nedRoundTrip_data()
{
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("down");
    QTest::addColumn<double>("originLat");
    QTest::addColumn<double>("originLon");
    // The point at that distance and bearing from the origin on a sphere of the WGS84 equatorial radius, as
    // GeographicLib's GeodSolve gives it: "GeodSolve -e 6378137 0 -p 12" fed "lat lon atan2(east, north) hypot".
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // On that sphere 1000 m north is 1000 / 6378137 radians, or 0.00898315 degrees.
    QTest::newRow("1 km north of 0,0") << 1000.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.008983152841195 << 0.0;
    QTest::newRow("east and up, Zurich") << 250.0 << 1750.0 << -30.0 << 47.4 << 8.55 << 47.402243442735518
                                         << 8.573226097313695;
    QTest::newRow("south-west, southern hemisphere") << -5000.0 << -12000.0 << 10.0 << -41.3 << 174.8
                                                     << -41.344826588236003 << 174.656412619468426;
    // The origin is about 11132 m from the pole and 300 m north brings it to about 10832 m, where
    // 300 m east turns the longitude by about 1.59 degrees. A frame that scaled longitude by the
    // cosine of the origin's latitude would miss this.
    QTest::newRow("near the pole") << 300.0 << 300.0 << 0.0 << 89.9 << 0.0 << 89.902657633640601 << 1.586450331612397;
}

void ZvtGeoTest::nedRoundTrip()
{
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(double, down);
    QFETCH(double, originLat);
    QFETCH(double, originLon);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const QGeoCoordinate origin(originLat, originLon, 50.0);

    QGeoCoordinate coord;
    ZvtGeo::convertNedToGeo(north, east, down, origin, coord);
    // Within 1e-9 degrees: about 0.1 mm.
    QVERIFY2(std::fabs(coord.latitude() - latitude) < 1e-9, qPrintable(QString::number(coord.latitude(), 'f', 15)));
    QVERIFY2(std::fabs(coord.longitude() - longitude) < 1e-9, qPrintable(QString::number(coord.longitude(), 'f', 15)));
    // The sign of down is reversed in altitude: the row with down -30 ends at 80 m.
    QCOMPARE(coord.altitude(), 50.0 - down);

    double x = 0, y = 0, z = 0;
    // The way back starts from the computed coordinate and not from the tabulated one, so its
    // tolerance of a micrometre measures the two conversions against each other.
    ZvtGeo::convertGeoToNed(coord, origin, x, y, z);
    QVERIFY2(std::fabs(x - north) < 1e-6, qPrintable(QString::number(x, 'f', 9)));
    QVERIFY2(std::fabs(y - east) < 1e-6, qPrintable(QString::number(y, 'f', 9)));
    QVERIFY(std::fabs(z - down) < 1e-9);
}

void ZvtGeoTest::nedLongitudeNotWrapped()
{
    const QGeoCoordinate origin(0.0, 179.99, 0.0);
    QGeoCoordinate coord;
    ZvtGeo::convertNedToGeo(0.0, 5000.0, 0.0, origin, coord);
    QVERIFY(coord.longitude() > 180.0);
}

void ZvtGeoTest::nedMatchesAzimuthalEquidistant_data()
{
    QTest::addColumn<double>("originLat");
    QTest::addColumn<double>("originLon");
    // dLat, dLon and dAlt are offsets from the origin; the test adds them to get the second point.
    QTest::addColumn<double>("dLat"); // degrees
    QTest::addColumn<double>("dLon"); // degrees
    QTest::addColumn<double>("dAlt"); // metres
    // On the origin's vertical or a hair north or south of it, the angle's cosine rounds above 1 at these
    // latitudes.
    QTest::newRow("10 m above the origin, 30.34") << 30.34 << 12.5 << 0.0 << 0.0 << 10.0;
    QTest::newRow("5 m below the origin, -30.44") << -30.44 << -70.1 << 0.0 << 0.0 << -5.0;
    QTest::newRow("1 m above the origin, 30.75") << 30.75 << 100.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("the origin itself") << 30.34 << 12.5 << 0.0 << 0.0 << 0.0;
    // 1e-7 degrees of latitude is about 1.1 cm. The rows below go down to 1e-9 degrees, where the
    // angle between the two points is close to the resolution of a double.
    QTest::newRow("1 cm north, -85.61") << -85.61 << 3.0 << 1e-7 << 0.0 << 0.0;
    QTest::newRow("1 cm south, -84.96") << -84.96 << -45.0 << -1e-7 << 0.0 << 2.0;
    QTest::newRow("1 mm north, 52.64") << 52.64 << 8.0 << 1e-8 << 0.0 << 0.0;
    QTest::newRow("1 mm south, -80.97") << -80.97 << 170.0 << -1e-8 << 0.0 << 0.0;
    QTest::newRow("0.1 mm north, 44.03") << 44.03 << -120.0 << 1e-9 << 0.0 << 0.0;
    // Ordinary points.
    QTest::newRow("1 km north-east, Zurich") << 47.3977 << 8.5456 << 0.00636 << 0.00943 << 30.0;
    QTest::newRow("12 km south-west, Wellington") << -41.3 << 174.8 << -0.05 << -0.12 << -10.0;
    QTest::newRow("100 km east on the equator") << 0.0 << 0.0 << 0.0 << 0.8983 << 0.0;
    // 179.99 - 359.97 is -179.98, which lies 0.03 degrees east of the origin. The offset is
    // written this way because the QGeoCoordinate constructor leaves a coordinate invalid when its
    // longitude is outside -180 to 180.
    QTest::newRow("across the antimeridian") << 10.0 << 179.99 << 0.01 << -359.97 << 0.0;
    QTest::newRow("500 m near the north pole") << 89.99 << 20.0 << -0.003 << 5.0 << 0.0;
    QTest::newRow("1000 km north-west") << 35.0 << -100.0 << 6.0 << -7.0 << 100.0;
}

// Against GeographicLib's azimuthal equidistant projection: on a sphere of the frame's radius it is the same
// projection, so the two agree to a fraction of a millimetre; on the WGS84 ellipsoid the sphere's equatorial
// radius puts it within 1 % of the distance.
void ZvtGeoTest::nedMatchesAzimuthalEquidistant()
{
    QFETCH(double, originLat);
    QFETCH(double, originLon);
    QFETCH(double, dLat);
    QFETCH(double, dLon);
    QFETCH(double, dAlt);
    const QGeoCoordinate origin(originLat, originLon, 100.0);
    const QGeoCoordinate coord(originLat + dLat, originLon + dLon, 100.0 + dAlt);

    double x = 0, y = 0, z = 0;
    ZvtGeo::convertGeoToNed(coord, origin, x, y, z);
    const QString result = QStringLiteral("north %1 east %2 down %3").arg(x, 0, 'g', 12).arg(y, 0, 'g', 12).arg(z);
    // The arc cosine of a value just above 1 is NaN. Testing for finite numbers first reports that
    // case as itself and not as a mismatch with the projection.
    QVERIFY2(std::isfinite(x) && std::isfinite(y) && std::isfinite(z), qPrintable(result));
    QCOMPARE(z, -dAlt);

    // A flattening of 0 turns the ellipsoid into a sphere.
    const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    double east = 0, north = 0, azimuth = 0, scale = 0;
    // Forward hands back east before north, the reverse of the x and y order of convertGeoToNed.
    GeographicLib::AzimuthalEquidistant(sphere).Forward(originLat, originLon, coord.latitude(), coord.longitude(), east,
                                                        north, azimuth, scale);
    const double distance = std::hypot(north, east);
    // The fixed 0.1 mm serves the rows at or near distance zero, where a purely relative limit
    // would ask for exact equality. At 1000 km the limit is 1.1 mm.
    const double tight = 1e-4 + 1e-9 * distance;
    QVERIFY2(std::fabs(x - north) <= tight && std::fabs(y - east) <= tight,
             qPrintable(result + QStringLiteral(", sphere %1 %2").arg(north, 0, 'g', 12).arg(east, 0, 'g', 12)));

    // Overwrites east and north, so the comparison with the sphere has to be finished before this
    // call.
    GeographicLib::AzimuthalEquidistant(GeographicLib::Geodesic::WGS84())
        .Forward(originLat, originLon, coord.latitude(), coord.longitude(), east, north, azimuth, scale);
    // For the row 100 km east the limit is about 1000 m. The small constant keeps the rows at
    // distance zero from failing on rounding.
    const double loose = 1e-6 + 0.01 * std::hypot(north, east);
    QVERIFY2(std::fabs(x - north) <= loose && std::fabs(y - east) <= loose,
             qPrintable(result + QStringLiteral(", WGS84 %1 %2").arg(north, 0, 'g', 12).arg(east, 0, 'g', 12)));
}

void ZvtGeoTest::utmZones_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("southern");
    QTest::newRow("Washington") << 38.897 << -77.036 << 18 << false;
    QTest::newRow("Sydney") << -33.8688 << 151.2093 << 56 << true;
    // By the regular six degree grid 5 degrees east falls in zone 31; off south-west Norway zone
    // 32 is widened to include it.
    QTest::newRow("Norway exception") << 60.0 << 5.0 << 32 << false;
    QTest::newRow("Svalbard exception") << 78.0 << 15.0 << 33 << false;
    // Counting on in steps of six degrees would give 61 for 180 degrees, so the longitude has to
    // wrap to zone 1.
    QTest::newRow("antimeridian") << 0.0 << 180.0 << 1 << false;
    QTest::newRow("north of 84") << 84.5 << 10.0 << ZvtGeo::upsZone << false;
    QTest::newRow("south of 80") << -80.5 << 10.0 << ZvtGeo::upsZone << true;
    QTest::newRow("north pole") << 90.0 << 0.0 << ZvtGeo::upsZone << false;
    QTest::newRow("south pole") << -90.0 << 0.0 << ZvtGeo::upsZone << true;
}

void ZvtGeoTest::utmZones()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, zone);
    QFETCH(bool, southern);
    double easting = 0, northing = 0;
    // Starts as the opposite of the expected value, so a conversion that does not set the flag
    // fails.
    bool isSouthern = !southern;
    QCOMPARE(ZvtGeo::convertGeoToUTM(QGeoCoordinate(lat, lon), easting, northing, &isSouthern), zone);
    QCOMPARE(isSouthern, southern);

    // The reverse conversion replaces latitude and longitude and keeps the altitude; the 3 is
    // looked for at the end.
    QGeoCoordinate back(1, 2, 3);
    QVERIFY(ZvtGeo::convertUTMToGeo(easting, northing, zone, southern, back));
    QVERIFY(std::fabs(back.latitude() - lat) < 1e-9);
    // At a pole the longitude has no meaning and a conversion may return another one, so it is
    // left out of the comparison there.
    if (std::fabs(lat) < 90.0) {
        // Both 180 and -180 are accepted for the antimeridian, since they name the same meridian.
        QVERIFY(std::fabs(back.longitude() - (lon == 180.0 ? -180.0 : lon)) < 1e-9
                || std::fabs(back.longitude() - lon) < 1e-9);
    }
    QCOMPARE(back.altitude(), 3.0);
}

void ZvtGeoTest::utmFailures_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("NaN latitude") << nan << 10.0;
    QTest::newRow("NaN longitude") << 10.0 << nan;
    QTest::newRow("infinite longitude") << 10.0 << inf;
    QTest::newRow("latitude beyond the pole") << 91.0 << 10.0;
}

void ZvtGeoTest::utmFailures()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    // The values go in through the setters because the constructor with arguments stores neither
    // number when one is out of range. The row with latitude 91 would then test NaN instead of 91.
    QGeoCoordinate coord;
    coord.setLatitude(lat);
    coord.setLongitude(lon);
    double easting = 1, northing = 1;
    // The hemisphere pointer is left out here, so it is optional.
    QCOMPARE(ZvtGeo::convertGeoToUTM(coord, easting, northing), ZvtGeo::invalidUTMZone);
    // On failure the forward conversion overwrites both outputs with NaN, unlike the reverse
    // conversions, which leave their output as it was.
    QVERIFY(std::isnan(easting));
    QVERIFY(std::isnan(northing));
    QCOMPARE(ZvtGeo::convertGeoToMGRS(coord), QString());
}

void ZvtGeoTest::utmReverseFailures_data()
{
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("southern");
    QTest::newRow("zone 61") << 500000.0 << 5000000.0 << 61 << false;
    QTest::newRow("negative zone") << 500000.0 << 5000000.0 << -4 << false;
    // Zone 32 is a usable zone, so it is the easting alone that has to be refused; the next rows
    // do the same for the northing and for NaN.
    QTest::newRow("easting far out") << -5000000.0 << 5000000.0 << 32 << false;
    QTest::newRow("northing far out") << 500000.0 << 50000000.0 << 32 << false;
    QTest::newRow("NaN easting") << std::numeric_limits<double>::quiet_NaN() << 5000000.0 << 32 << false;
    QTest::newRow("UPS out of range") << 9000000.0 << 2000000.0 << 0 << false;
}

void ZvtGeoTest::utmReverseFailures()
{
    QFETCH(double, easting);
    QFETCH(double, northing);
    QFETCH(int, zone);
    QFETCH(bool, southern);
    // Three distinct numbers, so that a partly written coordinate shows up in the comparison at
    // the end, which includes the altitude.
    QGeoCoordinate coord(12.0, 34.0, 56.0);
    QVERIFY(!ZvtGeo::convertUTMToGeo(easting, northing, zone, southern, coord));
    QCOMPARE(coord, QGeoCoordinate(12.0, 34.0, 56.0));
}

void ZvtGeoTest::mgrsLayout()
{
    QGeoCoordinate coord;
    QVERIFY(ZvtGeo::convertMGRSToGeo(QStringLiteral("32UMV1234567890"), coord));
    // Reading gives the centre, 12345.5 and 67890.5, and writing cuts that back to 12345 and
    // 67890. The half metre keeps a tiny rounding error from turning the digits into 12344.
    QCOMPARE(ZvtGeo::convertGeoToMGRS(coord), QStringLiteral("32UMV 12345 67890"));

    // Polar references have no zone digits.
    const QString north = ZvtGeo::convertGeoToMGRS(QGeoCoordinate(90.0, 0.0));
    // The pole sits at 2000000, 2000000 in UPS, the corner of a 100 km square, hence the zeros in
    // both digit groups.
    QCOMPARE(north, QStringLiteral("ZAH 00000 00000"));
}

void ZvtGeoTest::mgrsCentreOfSquare()
{
    QGeoCoordinate centre;
    QVERIFY(ZvtGeo::convertMGRSToGeo(QStringLiteral("32UMV1234567890"), centre));
    double easting = 0, northing = 0;
    // Going back through UTM makes the position inside the square measurable in metres; fmod then
    // takes off the 100 km squares, 412345.5 becoming 12345.5.
    QCOMPARE(ZvtGeo::convertGeoToUTM(centre, easting, northing), 32);
    // Half a metre east and north of the square's south-west corner (12345, 67890 inside the 100 km square).
    QVERIFY2(std::fabs(std::fmod(easting, 100000.0) - 12345.5) < 1e-6, qPrintable(QString::number(easting, 'f', 6)));
    QVERIFY2(std::fabs(std::fmod(northing, 100000.0) - 67890.5) < 1e-6, qPrintable(QString::number(northing, 'f', 6)));
}

void ZvtGeoTest::mgrsAcceptsBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("compact") << "32UMV1234567890";
    QTest::newRow("blanks") << "32UMV 12345 67890";
    // Blanks, tabs and line ends are accepted around the reference and also between any of its
    // parts, here even between the zone and the square letters.
    QTest::newRow("surrounding white space") << "  \t32U MV 12345\t 67890 \n";
    QTest::newRow("lower case") << "32umv1234567890";
}

void ZvtGeoTest::mgrsAcceptsBlanks()
{
    QFETCH(QString, text);
    QGeoCoordinate reference;
    QVERIFY(ZvtGeo::convertMGRSToGeo(QStringLiteral("32UMV1234567890"), reference));
    QGeoCoordinate coord;
    QVERIFY(ZvtGeo::convertMGRSToGeo(text, coord));
    // The same text must lead to the same numbers, so the result is compared with the compact
    // spelling and not with a tabulated position.
    QCOMPARE(coord.latitude(), reference.latitude());
    QCOMPARE(coord.longitude(), reference.longitude());
}

void ZvtGeoTest::mgrsFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // Nine digits cannot be split evenly into an easting and a northing.
    QTest::newRow("odd digit count") << "32UMV123456789";
    // MGRS leaves out the letter I, so it names no latitude band.
    QTest::newRow("bad band") << "32IMV1234567890";
    QTest::newRow("garbage") << "hello world";
    // GeographicLib's MGRS reader takes a text beginning with INV without an exception and returns
    // NaN, so catching exceptions is not enough to refuse this row.
    QTest::newRow("the library's invalid text") << "INVALID";
    QTest::newRow("zone 61") << "61UMV1234567890";
}

void ZvtGeoTest::mgrsFailures()
{
    QFETCH(QString, text);
    QGeoCoordinate coord(1.0, 2.0, 3.0);
    QVERIFY(!ZvtGeo::convertMGRSToGeo(text, coord));
    QCOMPARE(coord, QGeoCoordinate(1.0, 2.0, 3.0));
}

QTEST_GUILESS_MAIN(ZvtGeoTest)
#include "ZvtGeoTest.moc"
