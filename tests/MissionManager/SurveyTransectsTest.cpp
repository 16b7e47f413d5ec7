// The survey grid's plane geometry: line generation, clipping and the flight order of the transects.
#include "SurveyTransects.h"

#include <QtTest/QTest>

#include <cmath>

using Transects = QList<QList<QGeoCoordinate>>;

namespace {

// Corner of the test areas and zero point of eastOf() and northOf(), so their results read as
// metres inside the area.
const QGeoCoordinate origin(47.0, 8.0);

// A square of side metres with its south-west corner at the origin, clockwise from there.
QList<QGeoCoordinate> square(double side)
{
    // The order is south-west, north-west, north-east, south-east. Tests rely on it: the expected
    // start on the north edge and the area[0] to area[3] lookups both follow from it.
    const QGeoCoordinate north = origin.atDistanceAndAzimuth(side, 0);
    return {origin, north, north.atDistanceAndAzimuth(side, 90), origin.atDistanceAndAzimuth(side, 90)};
}

// Takes the latitude from the origin so that just the east-west offset is left. The distance has
// no sign, so a point west of the origin also gives a positive number.
double eastOf(const QGeoCoordinate &c)
{
    return origin.distanceTo(QGeoCoordinate(origin.latitude(), c.longitude()));
}

// The same idea with the longitude held at the origin's. It is unsigned too, so it suits points
// north of the origin.
double northOf(const QGeoCoordinate &c)
{
    return origin.distanceTo(QGeoCoordinate(c.latitude(), origin.longitude()));
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row of it.
class SurveyTransectsTest : public QObject
{
    Q_OBJECT

private slots:
    void squareAtAngleZero();
    void foldedAnglesGiveTheSameLines_data();
    void foldedAnglesGiveTheSameLines();
    void directionsAlternateAtEveryAngle_data();
    void directionsAlternateAtEveryAngle();
    void tinySpacingFallsBackToCenterLine();
    void entryPointsStartAtTheFourCorners_data();
    void entryPointsStartAtTheFourCorners();
    void reflyStartsNearestThePreviousEnd();
    void alternateOrderOfFive();
    void concavePolygonSpansTheNotch();
    void tooFewVerticesGiveNothing();
};

void SurveyTransectsTest::squareAtAngleZero()
{
    SurveyTransects::PassParams params;
    params.spacing = 30;
    const Transects transects = SurveyTransects::generatePass(square(300), params);
    // 300 m of width at 30 m spacing gives ten lines.
    QCOMPARE(transects.count(), 10);
    for (qsizetype i = 0; i < transects.count(); i++) {
        const QList<QGeoCoordinate> &t = transects[i];
        QCOMPARE(t.count(), 2);
        QVERIFY2(std::abs(eastOf(t[0]) - eastOf(t[1])) < 0.05, qPrintable(QString("%1 %2").arg(eastOf(t[0]), 0, 'f', 4).arg(eastOf(t[1]), 0, 'f', 4)));
        QVERIFY(std::abs(t[0].distanceTo(t[1]) - 300) < 0.5);
        // The first crossing found (on the north edge here) starts the first transect.
        const bool southwards = t[1].latitude() < t[0].latitude();
        // Even transects fly south and odd ones north, so the end of one lies on the same edge as
        // the start of the next.
        QCOMPARE(southwards, i % 2 == 0);
        if (i > 0) {
            // The difference is taken without abs() around it, so the lines must also advance from
            // west to east. Comparing start points is enough, since both ends of a line were just
            // found to have the same easting.
            QVERIFY(std::abs(eastOf(t[0]) - eastOf(transects[i - 1][0]) - 30) < 0.1);
        }
    }
}

void SurveyTransectsTest::foldedAnglesGiveTheSameLines_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("same");
    // A line looks the same after half a turn: 135 - 180 = -45, and -100 + 180 = 80.
    QTest::newRow("135 is -45") << 135.0 << -45.0;
    QTest::newRow("-100 is 80") << -100.0 << 80.0;
}

void SurveyTransectsTest::foldedAnglesGiveTheSameLines()
{
    QFETCH(double, angle);
    QFETCH(double, same);
    QCOMPARE(SurveyTransects::foldedAngle(angle, false), same);
    // With the second argument true, 90 is added after folding and the sum is not folded again:
    // -100 becomes 80, then 170.
    QCOMPARE(SurveyTransects::foldedAngle(angle, true), same + 90);
    SurveyTransects::PassParams a;
    a.spacing = 25;
    a.gridAngle = angle;
    SurveyTransects::PassParams b = a;
    b.gridAngle = same;
    const Transects ta = SurveyTransects::generatePass(square(250), a);
    const Transects tb = SurveyTransects::generatePass(square(250), b);
    // Guards the comparison below, which two empty results would also pass.
    QVERIFY(ta.count() > 3);
    QCOMPARE(ta, tb);
}

void SurveyTransectsTest::directionsAlternateAtEveryAngle_data()
{
    QTest::addColumn<double>("angle");
    for (double angle : {0.0, 30.0, 45.0, 89.0, 90.0, -90.0, -45.0}) {
        QTest::newRow(qPrintable(QString::number(angle))) << angle;
    }
}

void SurveyTransectsTest::directionsAlternateAtEveryAngle()
{
    QFETCH(double, angle);
    SurveyTransects::PassParams params;
    params.spacing = 20;
    params.gridAngle = angle;
    const Transects transects = SurveyTransects::generatePass(square(200), params);
    QVERIFY(transects.count() > 4);
    // Directions are judged against the first transect, so the test does not fix which way that
    // one flies.
    const double first = transects[0][0].azimuthTo(transects[0][1]);
    for (qsizetype i = 0; i < transects.count(); i++) {
        const double azimuth = transects[i][0].azimuthTo(transects[i][1]);
        double diff = std::fmod(std::abs(azimuth - first), 360.0);
        // Takes the shorter way round the circle. Azimuths of 359.6 and 0.2 differ by 359.4 at
        // first, which becomes 0.6 and counts as the same direction.
        diff = std::min(diff, 360.0 - diff);
        QVERIFY2(i % 2 == 0 ? diff < 1 : std::abs(diff - 180) < 1, qPrintable(QString::number(i)));
    }
}

void SurveyTransectsTest::tinySpacingFallsBackToCenterLine()
{
    SurveyTransects::PassParams params;
    // At 0.4 m the 300 m square would need about 750 lines. The expected result is a single
    // full-length line through the middle, at 150 m east.
    params.spacing = 0.4;
    const Transects transects = SurveyTransects::generatePass(square(300), params);
    QCOMPARE(transects.count(), 1);
    QVERIFY(std::abs(eastOf(transects[0][0]) - 150) < 0.05);
    QVERIFY(std::abs(transects[0][0].distanceTo(transects[0][1]) - 300) < 0.5);
}

void SurveyTransectsTest::entryPointsStartAtTheFourCorners_data()
{
    QTest::addColumn<int>("entryPoint");
    QTest::addColumn<bool>("east");
    QTest::addColumn<bool>("north");
    // The lines run from the north edge, the first one crossed in the polygon's vertex order.
    QTest::newRow("0 north-west") << 0 << false << true;
    // Across the four rows, an odd number means the east side and 2 or more means the south side,
    // so 3 is south-east.
    QTest::newRow("1 north-east") << 1 << true << true;
    QTest::newRow("2 south-west") << 2 << false << false;
    QTest::newRow("3 south-east") << 3 << true << false;
}

void SurveyTransectsTest::entryPointsStartAtTheFourCorners()
{
    QFETCH(int, entryPoint);
    QFETCH(bool, east);
    QFETCH(bool, north);
    SurveyTransects::PassParams params;
    params.spacing = 30;
    params.entryPoint = entryPoint;
    const Transects transects = SurveyTransects::generatePass(square(300), params);
    QCOMPARE(transects.count(), 10);
    const QGeoCoordinate start = transects.first().first();
    QCOMPARE(eastOf(start) > 150, east);
    QCOMPARE(northOf(start) > 150, north);
    // The ten lines do not sit symmetrically in the square. They run from 20 m to 20 + 9 * 30 =
    // 290 m east, which leaves 20 m at the west edge and 10 m at the east edge.
    QVERIFY2(std::abs(eastOf(start) - (east ? 290 : 20)) < 0.5, qPrintable(QString::number(eastOf(start))));
    // Consecutive transects still alternate.
    QCOMPARE(transects[1][1].latitude() > transects[1][0].latitude(), north);
}

void SurveyTransectsTest::reflyStartsNearestThePreviousEnd()
{
    const QList<QGeoCoordinate> area = square(300);
    // One reference point with the half of the square, east or west and north or south, where the
    // pass must begin.
    struct Row {
        QGeoCoordinate reference;
        bool east;
        bool north;
    };
    // The refly pass runs east-west; the corner nearest the reference starts it.
    const QList<Row> rows{{area[0].atDistanceAndAzimuth(5, 225), false, false},
                          {area[1].atDistanceAndAzimuth(5, 315), false, true},
                          {area[2].atDistanceAndAzimuth(5, 45), true, true},
                          {area[3].atDistanceAndAzimuth(5, 135), true, false}};
    for (const Row &row : rows) {
        SurveyTransects::PassParams params;
        params.spacing = 30;
        // No grid angle is set here, so the quarter turn to east-west lines comes from the refly
        // flag alone.
        params.refly = true;
        params.previousEnd = row.reference;
        const Transects transects = SurveyTransects::generatePass(area, params);
        QCOMPARE(transects.count(), 10);
        const QGeoCoordinate start = transects.first().first();
        QVERIFY2(std::abs(northOf(start) - northOf(transects.first().last())) < 0.05, "refly runs east-west");
        QCOMPARE(eastOf(start) > 150, row.east);
        QCOMPARE(northOf(start) > 150, row.north);
    }
}

void SurveyTransectsTest::alternateOrderOfFive()
{
    Transects transects;
    for (int i = 0; i < 5; i++) {
        // The latitude serves as the line's number, and the longitude tells its start (0) from its
        // end (1), so order and direction can both be read back.
        transects.append({QGeoCoordinate(i, 0), QGeoCoordinate(i, 1)});
    }
    SurveyTransects::alternateOrder(transects);
    QList<double> order;
    for (const auto &t : transects) {
        order.append(t[0].latitude());
    }
    // Goes out over the even lines and comes back over the odd ones. The steps are 2, 2, 1 and 2
    // lines, so just the turn from 4 to 3 joins neighbours.
    QCOMPARE(order, (QList<double>{0, 2, 4, 3, 1}));
    SurveyTransects::lawnmower(transects);
    QCOMPARE(transects[1][0].longitude(), 1.0);
    QCOMPARE(transects[2][0].longitude(), 0.0);
    QCOMPARE(transects[3][0].longitude(), 1.0);
}

void SurveyTransectsTest::concavePolygonSpansTheNotch()
{
    // A U open to the north: 300 m wide, the notch 100 m wide and 200 m deep in the middle.
    auto at = [](double east, double north) {
        return origin.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
    };
    const QList<QGeoCoordinate> u{at(0, 0), at(0, 300), at(100, 300), at(100, 100),
                                  at(200, 100), at(200, 300), at(300, 300), at(300, 0)};
    SurveyTransects::PassParams params;
    params.spacing = 30;
    // East-west lines more than 100 m north of the base cross both arms and the notch. The test
    // expects one 300 m line there, not two pieces of 100 m, so the gap is flown over as well.
    params.gridAngle = 90;
    const Transects transects = SurveyTransects::generatePass(u, params);
    QCOMPARE(transects.count(), 10);
    for (const auto &t : transects) {
        QVERIFY2(std::abs(t[0].distanceTo(t[1]) - 300) < 0.5, "every line spans the whole width");
    }
}

void SurveyTransectsTest::tooFewVerticesGiveNothing()
{
    SurveyTransects::PassParams params;
    params.spacing = 30;
    // Two vertices are just the west edge and enclose no area. The empty list takes the same path
    // and must also return no transects.
    QVERIFY(SurveyTransects::generatePass(square(300).mid(0, 2), params).isEmpty());
    QVERIFY(SurveyTransects::generatePass({}, params).isEmpty());
}

QTEST_GUILESS_MAIN(SurveyTransectsTest)
#include "SurveyTransectsTest.moc"
