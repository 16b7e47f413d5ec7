/*
 * Runs one table of positions through the ZvtGeo conversions and through the external GeoConvert
 * program, and requires the two to agree. The table is filled once before the tests, and the tests
 * only read it. A test sends its lines to one GeoConvert process and then pairs output line i with
 * input line i, so the line counts are compared before anything is indexed. Forward results are
 * compared as grid numbers and text, reverse results as a ground distance below one millimetre.
 */
#include "ZvtGeo.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <cmath>

// UTM, UPS and MGRS results checked against GeographicLib's own GeoConvert tool.
class ZvtGeoConvertTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forwardMatchesGeoConvert();
    void reverseMatchesGeoConvert();
    void mgrsReverseMatchesGeoConvert();

private:
    /// One GeoConvert run over all input lines; one output line per input line.
    QStringList geoConvert(const QStringList &args, const QStringList &lines);
    /// Distance in metres between two nearby positions on the ellipsoid's scale.
    static double distance(double lat1, double lon1, double lat2, double lon2);

    // Filled by initTestCase, which Qt Test runs ahead of the test slots. The index of a point
    // here is also the index of its line in GeoConvert's output, so a test must not skip points
    // when it builds its input.
    QList<QGeoCoordinate> _points;
};

void ZvtGeoConvertTest::initTestCase()
{
    QByteArray out;
    // A QFAIL in initTestCase keeps Qt Test from running the test slots, so a missing tool is
    // reported once instead of as three separate mismatches.
    if (ZvtTest::runProgram(QStringLiteral("GeoConvert"), {QStringLiteral("--version")}, &out) != 0) {
        QFAIL("GeoConvert (geographiclib-tools) is not installed");
    }
    // Zones around the world, both hemispheres, the zone exceptions, band edges, UPS and the poles.
    const double table[][2] = {
        {38.897, -77.036},  {0.0, 0.0},          {-33.8688, 151.2093}, {60.0, 5.0},      {56.0, 3.5},
        {78.0, 15.0},       {72.5, 33.0},        {-45.0, -0.0001},     {0.0, 180.0},     {0.0, -180.0},
        {-0.000001, 20.0},  {83.99, -30.0},      {84.0, 0.0},          {84.5, 10.0},     {-80.0, -60.0},
        {-80.5, 10.0},      {89.9, 45.0},        {-89.9, -135.0},      {90.0, 0.0},      {-90.0, 0.0},
        {47.3977, 8.5456},  {-54.8, -68.3},      {35.68, 139.76},      {-26.2, 28.04},   {64.13, -21.9},
        {1.29, 103.85},     {-77.85, 166.67},    {19.43, -99.13},      {51.4779, -0.0015}, {31.9999, 5.9999},
    };
    for (const auto &p : table) {
        _points.append(QGeoCoordinate(p[0], p[1]));
    }
}

QStringList ZvtGeoConvertTest::geoConvert(const QStringList &args, const QStringList &lines)
{
    QByteArray out;
    QByteArray err;
    // The joined text gets a closing newline, so the last position is a terminated line like those
    // before it.
    const int rc = ZvtTest::runProgram(QStringLiteral("GeoConvert"), args, &out, &err, 30000,
                                       lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (rc != 0) {
        qWarning() << "GeoConvert failed" << rc << err;
        // An empty list cannot match the number of input lines, so the caller's count check fails
        // before it indexes the list.
        return {};
    }
    // The newline after the last result would give an extra empty entry and put the count one too
    // high, hence SkipEmptyParts.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Treats the small patch between the two positions as flat, which is accurate enough because the
// callers only ask whether the distance is under a millimetre. It is not meant for long distances.
double ZvtGeoConvertTest::distance(double lat1, double lon1, double lat2, double lon2)
{
    // One degree of arc on a sphere of radius 6378137 m: 6378137 * pi / 180.
    constexpr double metresPerDegree = 111319.49;
    // The meridians 180 and -180 are the same. Longitudes 179.9999999 and -179.9999999 differ by
    // 359.9999998, which the loops turn into -0.0000002 degrees; without them the result would be
    // almost a full turn.
    double dlon = lon1 - lon2;
    while (dlon > 180.0) dlon -= 360.0;
    while (dlon < -180.0) dlon += 360.0;
    const double dy = (lat1 - lat2) * metresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude, at 60 degrees to about 55660
    // m. At a pole the factor is practically zero, so two different longitudes there still count
    // as the same place.
    const double dx = dlon * metresPerDegree * std::cos((lat1 + lat2) / 2.0 * M_PI / 180.0);
    return std::sqrt(dx * dx + dy * dy);
}

void ZvtGeoConvertTest::forwardMatchesGeoConvert()
{
    QStringList input;
    for (const QGeoCoordinate &p : std::as_const(_points)) {
        // Ten decimals are a step of about 0.01 mm, far below the tolerance of the comparison. The
        // fixed format also keeps small values such as -0.000001 out of exponent notation.
        input << QStringLiteral("%1 %2").arg(p.latitude(), 0, 'f', 10).arg(p.longitude(), 0, 'f', 10);
    }
    // The precision is relative to one metre: 6 prints UTM with six decimals, while 0 in the next
    // call prints MGRS with five digits per axis.
    const QStringList utm = geoConvert({QStringLiteral("-u"), QStringLiteral("-p"), QStringLiteral("6")}, input);
    const QStringList mgrs = geoConvert({QStringLiteral("-m"), QStringLiteral("-p"), QStringLiteral("0")}, input);
    QCOMPARE(utm.count(), _points.count());
    QCOMPARE(mgrs.count(), _points.count());

    for (qsizetype i = 0; i < _points.count(); i++) {
        const QString context = QStringLiteral("%1 -> %2 / %3").arg(input[i], utm[i], mgrs[i]);
        // "18n 323435.926182 4307316.976848", or "n 2000000 2000000" for UPS.
        const QStringList fields = utm[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(fields.count() == 3, qPrintable(context));
        const QString zoneText = fields[0];
        const bool expectedSouthern = zoneText.endsWith(QLatin1Char('s'));
        // "18n" without its last letter gives zone 18. A UPS line has the letter alone, so its
        // length is 1 and the zone is 0.
        const int expectedZone = (zoneText.length() > 1) ? zoneText.chopped(1).toInt() : 0;

        double easting = 0, northing = 0;
        bool southern = false;
        const int zone = ZvtGeo::convertGeoToUTM(_points[i], easting, northing, &southern);
        QVERIFY2(zone == expectedZone, qPrintable(context + QStringLiteral(" zone %1").arg(zone)));
        QVERIFY2(southern == expectedSouthern, qPrintable(context));
        QVERIFY2(std::fabs(easting - fields[1].toDouble()) < 0.001, qPrintable(context + QString::number(easting, 'f', 6)));
        QVERIFY2(std::fabs(northing - fields[2].toDouble()) < 0.001, qPrintable(context + QString::number(northing, 'f', 6)));

        QString ours = ZvtGeo::convertGeoToMGRS(_points[i]);
        // Our text separates the square, the easting and the northing with two blanks, while
        // GeoConvert writes one word. The blanks are counted before they are removed, as the
        // comparison below could no longer notice a wrong layout.
        QVERIFY2(ours.count(QLatin1Char(' ')) == 2, qPrintable(context + ours));
        ours.remove(QLatin1Char(' '));
        // Compared as text, so both sides must cut the digits down to whole metres in the same
        // way; a rounded digit would differ.
        QVERIFY2(ours == mgrs[i], qPrintable(context + QStringLiteral(" ours ") + ours));
    }
}

void ZvtGeoConvertTest::reverseMatchesGeoConvert()
{
    QStringList input;
    QList<QGeoCoordinate> ours;
    for (const QGeoCoordinate &p : std::as_const(_points)) {
        double easting = 0, northing = 0;
        bool southern = false;
        const int zone = ZvtGeo::convertGeoToUTM(p, easting, northing, &southern);
        // Zone 0 is UPS and has to pass, hence >= and not >.
        QVERIFY(zone >= 0);
        // Moved a little so that the reverse conversion is not only the inverse of the forward one.
        easting += 123.456;
        // A point on the equator gets a negative northing here, 0 becoming about -654.321. Zone
        // and hemisphere are still those of the forward result, because they name the grid the
        // numbers belong to, not where the moved point lies.
        northing -= 654.321;
        const QString hemisphere = southern ? QStringLiteral("s") : QStringLiteral("n");
        // GeoConvert's own notation is rebuilt: zone 5 in the north becomes "05n", and UPS is the
        // hemisphere letter alone.
        input << ((zone == 0) ? hemisphere : QStringLiteral("%1%2").arg(zone, 2, 10, QLatin1Char('0')).arg(hemisphere))
                     + QStringLiteral(" %1 %2").arg(easting, 0, 'f', 6).arg(northing, 0, 'f', 6);
        QGeoCoordinate coord;
        QVERIFY2(ZvtGeo::convertUTMToGeo(easting, northing, zone, southern, coord), qPrintable(input.last()));
        ours << coord;
    }
    // For latitude and longitude precision 6 means eleven decimals, a step of about a micrometre.
    const QStringList geo = geoConvert({QStringLiteral("-p"), QStringLiteral("6")}, input);
    QCOMPARE(geo.count(), input.count());
    for (qsizetype i = 0; i < input.count(); i++) {
        const QStringList fields = geo[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(fields.count(), 2);
        // The difference is taken in metres because a fixed tolerance in degrees of longitude
        // would mean a different length at each latitude.
        const double d = distance(ours[i].latitude(), ours[i].longitude(), fields[0].toDouble(), fields[1].toDouble());
        QVERIFY2(d < 0.001, qPrintable(QStringLiteral("%1 -> %2, ours %3 %4, %5 m").arg(input[i], geo[i])
                                           .arg(ours[i].latitude(), 0, 'f', 11).arg(ours[i].longitude(), 0, 'f', 11).arg(d)));
    }
}

void ZvtGeoConvertTest::mgrsReverseMatchesGeoConvert()
{
    QStringList input;
    for (const QGeoCoordinate &p : std::as_const(_points)) {
        input << QStringLiteral("%1 %2").arg(p.latitude(), 0, 'f', 10).arg(p.longitude(), 0, 'f', 10);
    }
    // References at 1 m, 10 m and 1 km precision, read back as the centre of their square.
    for (const QString &precision : {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-3")}) {
        // The three precisions give references with five, four and two digits per axis.
        const QStringList mgrs = geoConvert({QStringLiteral("-m"), QStringLiteral("-p"), precision}, input);
        QCOMPARE(mgrs.count(), input.count());
        // GeoConvert reads back its own references, so both programs start from the same text and
        // the rounding to the square drops out of the comparison.
        const QStringList geo = geoConvert({QStringLiteral("-p"), QStringLiteral("6")}, mgrs);
        QCOMPARE(geo.count(), mgrs.count());
        for (qsizetype i = 0; i < mgrs.count(); i++) {
            QGeoCoordinate coord;
            QVERIFY2(ZvtGeo::convertMGRSToGeo(mgrs[i], coord), qPrintable(mgrs[i]));
            const QStringList fields = geo[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QCOMPARE(fields.count(), 2);
            const double d = distance(coord.latitude(), coord.longitude(), fields[0].toDouble(), fields[1].toDouble());
            // Returning the south-west corner instead of the centre would be off by about 0.7 m
            // for a 1 m square and about 707 m for a 1 km square, so this limit tells the two
            // apart.
            QVERIFY2(d < 0.001, qPrintable(QStringLiteral("%1 -> %2, %3 m").arg(mgrs[i], geo[i]).arg(d)));
        }
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ZvtGeoConvertTest)
#include "ZvtGeoConvertTest.moc"
