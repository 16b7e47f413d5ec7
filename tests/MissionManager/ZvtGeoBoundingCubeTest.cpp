/*
 * Checks a box spanned by a north-west and a south-east corner when it is empty, when it spans one
 * degree at the equator and when it reaches across the 180th meridian, and checks a palette that
 * switches between two colour sets. The empty cases are data rows that build a cube in different
 * ways and pass it to one shared helper. The other tests each build their own object, so no state
 * passes between them and their order does not matter.
 */
#include "ZvtGeoBoundingCube.h"
#include "ZvtMapPalette.h"

#include <QtTest/QtTest>

// The bounding cube's validity, measures, centre and outline, and the map palette's two colour sets.
class ZvtGeoBoundingCubeTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyCubes_data();
    void emptyCubes();
    void equatorDegree();
    void antimeridianCentre();
    void mapPalette();
};

namespace {

// QCOMPARE treats doubles as equal within a relative tolerance, so a comparison with 0.0 passes
// for an exact zero alone. A failing check returns from this helper but not from its caller, so
// statements placed after the call would still run.
void verifyEmpty(const ZvtGeoBoundingCube &cube)
{
    QVERIFY(!cube.isValid());
    QCOMPARE(cube.area(), 0.0);
    QCOMPARE(cube.width(), 0.0);
    QCOMPARE(cube.height(), 0.0);
    QCOMPARE(cube.radius(), 0.0);
    QVERIFY(!cube.center().isValid());
    QVERIFY(cube.polygon2D().isEmpty());
    QVERIFY(cube.polygon2D(10).isEmpty());
}

} // namespace

void ZvtGeoBoundingCubeTest::emptyCubes_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("new") << 0;
    QTest::newRow("reset") << 1;
    // Without an altitude QGeoCoordinate holds NaN there, and the cube counts as empty although
    // its latitudes and longitudes are usable.
    QTest::newRow("no altitudes") << 2;
    QTest::newRow("corner on a sentinel") << 3;
}

void ZvtGeoBoundingCubeTest::emptyCubes()
{
    QFETCH(int, kind);
    ZvtGeoBoundingCube cube;
    // The empty state is an inverted box: the north-west corner has the lowest latitude and the
    // south-east corner the highest, with longitudes and altitudes swapped in the same way.
    QCOMPARE(cube.pointNW, QGeoCoordinate(-90, 180, 1000000));
    QCOMPARE(cube.pointSE, QGeoCoordinate(90, -180, -1000000));
    switch (kind) {
    case 1:
        cube = ZvtGeoBoundingCube(QGeoCoordinate(1, 0, 10), QGeoCoordinate(0, 1, 50));
        // Proves that the cube was filled first, so that the later checks show the effect of
        // reset() and not of the default state.
        QVERIFY(cube.isValid());
        cube.reset();
        break;
    case 2:
        cube = ZvtGeoBoundingCube(QGeoCoordinate(1, 0), QGeoCoordinate(0, 1));
        break;
    case 3:
        // Longitude -180 is also the south-east corner's value in an empty cube, so one such match
        // is enough to make the cube invalid.
        cube = ZvtGeoBoundingCube(QGeoCoordinate(1, 0, 10), QGeoCoordinate(0, -180, 50));
        break;
    default:
        break;
    }
    verifyEmpty(cube);
}

void ZvtGeoBoundingCubeTest::equatorDegree()
{
    const ZvtGeoBoundingCube cube(QGeoCoordinate(1, 0, 10), QGeoCoordinate(0, 1, 50));
    QVERIFY(cube.isValid());
    QVERIFY(qAbs(cube.width() - 111195) < 200);
    QVERIFY(qAbs(cube.height() - 111195) < 200);
    // Width and height are in metres but the area is in square kilometres: 111.195 * 111.195 is
    // about 12364, within 20 of 12360.
    QVERIFY(qAbs(cube.area() - 12360) < 20);
    QVERIFY(qAbs(cube.radius() - QGeoCoordinate(1, 0).distanceTo(QGeoCoordinate(0, 1)) / 2) < 0.001);
    const QGeoCoordinate middle = cube.center();
    QCOMPARE(middle.latitude(), 0.5);
    QCOMPARE(middle.longitude(), 0.5);
    // The mean of the two corner altitudes, (10 + 50) / 2.
    QCOMPARE(middle.altitude(), 30.0);

    // The box itself: NW, NE, SE, SW, NW at the highest altitude.
    const QList<QGeoCoordinate> box{QGeoCoordinate(1, 0, 50), QGeoCoordinate(1, 1, 50), QGeoCoordinate(0, 1, 50),
                                    QGeoCoordinate(0, 0, 50), QGeoCoordinate(1, 0, 50)};
    QCOMPARE(cube.polygon2D(), box);
    QCOMPARE(cube.polygon2D(20000), box); // larger than the cube: not clipped

    // A square of 1000 km² around the centre.
    const QList<QGeoCoordinate> square = cube.polygon2D(1000);
    QCOMPARE(square.size(), 5);
    QCOMPARE(square.first(), square.last());
    // Square root of 1000 km² is about 31.623 km, so the side is about 31623 m.
    const double side = std::sqrt(1000.0) * 1000;
    QVERIFY(qAbs(square[0].distanceTo(square[1]) - side) < 50);
    QVERIFY(qAbs(square[1].distanceTo(square[2]) - side) < 50);
    QVERIFY(square[0].latitude() > square[2].latitude());
    QVERIFY(square[0].longitude() < square[1].longitude());
    QVERIFY(qAbs(square[0].distanceTo(middle) - square[2].distanceTo(middle)) < 1);
    for (const QGeoCoordinate &corner : square) {
        QCOMPARE(corner.altitude(), 30.0);
    }
}

void ZvtGeoBoundingCubeTest::antimeridianCentre()
{
    const ZvtGeoBoundingCube cube(QGeoCoordinate(10, 170, 0), QGeoCoordinate(0, -170, 0));
    QVERIFY(cube.isValid());
    // The centre is the plain mean of the corner longitudes, (170 + -170) / 2 = 0.
    QCOMPARE(cube.center().longitude(), 0.0);
    QCOMPARE(cube.center().latitude(), 5.0);
}

void ZvtGeoBoundingCubeTest::mapPalette()
{
    ZvtMapPalette palette;
    QSignalSpy changed(&palette, &ZvtMapPalette::paletteChanged);
    QSignalSpy lightChanged(&palette, &ZvtMapPalette::lightColorsChanged);
    QVERIFY(!palette.lightColors());
    QCOMPARE(palette.text(), QColor(QStringLiteral("#000000")));
    QCOMPARE(palette.textOutline(), QColor(QStringLiteral("#c0ffffff")));

    palette.setLightColors(false);
    QCOMPARE(changed.count(), 0);
    // setProperty() returns true only for a declared property, so this also proves that the name
    // is reachable through the meta-object, as a binding needs.
    QVERIFY(palette.setProperty("lightColors", true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(palette.text(), QColor(QStringLiteral("#ffffff")));
    QCOMPARE(palette.textOutline(), QColor(QStringLiteral("#c0000000")));
    QCOMPARE(palette.property("text").value<QColor>(), QColor(Qt::white));
    palette.setLightColors(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(lightChanged.count(), 0);
}

// QColor needs no GUI application object, so a core application is enough. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ZvtGeoBoundingCubeTest)
#include "ZvtGeoBoundingCubeTest.moc"
