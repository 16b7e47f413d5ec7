// The point-in-zone and leg-crossing tests of a zone, against python3-shapely on the same outlines in longitude
// and latitude: a square given without its closing vertex, a U-shaped zone and an open line outline.
#include "NoFlyZoneData.h"
#include "NoFlyZoneTestFiles.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

#include <memory>

using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

// Three outlines, a table of points and a table of legs, all in metres from one origin, are turned
// into coordinates and sent once to shapely in initTestCase(). The data-driven tests then put the
// same questions to NoFlyZoneData and compare answer by answer. Table position is the link between
// them: row i of a table is entry i of the reply, and a row's zone number indexes both kOutlines
// and _zones.
const QGeoCoordinate kOrigin(30.2, 104.4);

// Outlines in metres (east, north) from kOrigin.
const QList<QList<QPointF>> kOutlines{
    {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
    {{0, 0}, {900, 0}, {900, 900}, {600, 900}, {600, 300}, {300, 300}, {300, 900}, {0, 900}},
    {{2000, 0}, {2600, 0}, {2600, 600}, {2000, 600}},
};

struct Point
{
    // Also the name of the test row, so a failure points to its case.
    const char *name;
    int zone;
    double east;
    double north;
};

struct Leg
{
    const char *name;
    int zone;
    double east1;
    double north1;
    double east2;
    double north2;
};

// The U cases catch a test that uses only the bounding box: the notch at (450, 600) lies within 0
// to 900 both ways, yet between the arms, which end at east 300 and begin again at 600.
const Point kPoints[] = {
    {"square centre", 0, 500, 500},
    {"square near a corner", 0, 60, 60},
    {"west of the square", 0, -50, 500},
    {"north of the square", 0, 500, 1060},
    {"far away", 0, 5000, 5000},
    {"U left arm", 1, 150, 800},
    {"U right arm", 1, 750, 800},
    {"U base", 1, 450, 150},
    {"U notch", 1, 450, 600},
    {"above the U", 1, 450, 1000},
    {"line outline inside", 2, 2300, 300},
    {"line outline outside", 2, 2700, 300},
};

// Some legs hang on the edge from last vertex back to first, which no outline lists. The one from
// (-200, 700) to (300, 1200) meets it at (0, 900) before the north edge at (100, 1000), and the
// one from (1900, 300) to (2100, 300) meets no other edge. The leg from (200, 200) to (800, 800)
// touches no edge at all.
const Leg kLegs[] = {
    {"through the square", 0, -200, 500, 1200, 500},
    {"ends inside the square", 0, -200, 500, 300, 500},
    {"starts inside the square", 0, 500, 500, 500, 1500},
    {"inside the square", 0, 200, 200, 800, 800},
    {"past the square", 0, -200, -200, -200, 1200},
    {"across the closing edge and the north edge", 0, -200, 700, 300, 1200},
    {"cuts the south-west corner", 0, -60, 100, 100, -60},
    {"down into the U's notch", 1, 450, 1200, 450, 400},
    {"through the notch's floor", 1, 450, 600, 450, 100},
    {"across both arms", 1, -100, 600, 1000, 600},
    {"along above the U", 1, -100, 1000, 1000, 1000},
    {"across the line outline", 2, 1900, 300, 2700, 300},
    {"across the line outline's open side", 2, 1900, 300, 2100, 300},
    {"beside the line outline", 2, 1900, -100, 2700, -100},
};

} // namespace

class NoFlyZoneGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointsAgreeWithShapely_data();
    void pointsAgreeWithShapely();
    void legsAgreeWithShapely_data();
    void legsAgreeWithShapely();
    void pointOnTheOutline();

private:
    QList<std::shared_ptr<NoFlyZoneData>> _zones;
    // Arrays "points" and "legs", parallel to kPoints and kLegs.
    QJsonObject _reference;
};

void NoFlyZoneGeometryTest::initTestCase()
{
    QJsonArray zones;
    for (const QList<QPointF> &outline : kOutlines) {
        const QList<QGeoCoordinate> coordinates = offsets(kOrigin, outline);
        _zones.append(std::make_shared<NoFlyZoneData>(coordinates, 1));
        zones.append(NoFlyZoneTestFiles::lonLat(coordinates));
    }
    QJsonArray points;
    for (const Point &p : kPoints) {
        const QGeoCoordinate c = offset(kOrigin, p.east, p.north);
        // Longitude goes first, the x, y order shapely works in.
        points.append(QJsonArray{p.zone, c.longitude(), c.latitude()});
    }
    QJsonArray legs;
    for (const Leg &l : kLegs) {
        const QGeoCoordinate a = offset(kOrigin, l.east1, l.north1);
        const QGeoCoordinate b = offset(kOrigin, l.east2, l.north2);
        legs.append(QJsonArray{l.zone, a.longitude(), a.latitude(), b.longitude(), b.latitude()});
    }
    _reference = NoFlyZoneTestFiles::shapely(zones, points, legs);
    // A missing entry would read as false through toBool(), so a short reply could pass every row
    // that expects false. A failure here keeps the test rows from running.
    QCOMPARE(_reference.value(QStringLiteral("points")).toArray().size(), int(std::size(kPoints)));
    QCOMPARE(_reference.value(QStringLiteral("legs")).toArray().size(), int(std::size(kLegs)));
    for (const char *kind : {"points", "legs"}) {
        const QJsonArray answers = _reference.value(QLatin1String(kind)).toArray();
        // Both answers must occur as real JSON booleans; a reply that says the same for everything
        // would prove nothing.
        QVERIFY(answers.contains(true) && answers.contains(false));
    }
}

void NoFlyZoneGeometryTest::pointsAgreeWithShapely_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kPoints)); ++i) {
        QTest::newRow(kPoints[i].name) << i;
    }
}

void NoFlyZoneGeometryTest::pointsAgreeWithShapely()
{
    QFETCH(int, index);
    const Point &p = kPoints[index];
    const bool expected = _reference.value(QStringLiteral("points")).toArray().at(index).toBool();
    // The offset is worked out again from the same numbers, so the zone gets the coordinate that
    // shapely got.
    QCOMPARE(_zones.at(p.zone)->contains(offset(kOrigin, p.east, p.north)), expected);
}

void NoFlyZoneGeometryTest::legsAgreeWithShapely_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kLegs)); ++i) {
        QTest::newRow(kLegs[i].name) << i;
    }
}

void NoFlyZoneGeometryTest::legsAgreeWithShapely()
{
    QFETCH(int, index);
    const Leg &l = kLegs[index];
    const bool expected = _reference.value(QStringLiteral("legs")).toArray().at(index).toBool();
    const NoFlyZoneData &zone = *_zones.at(l.zone);
    // intersects() takes a line in the zone's own local frame, so both ends are converted by the
    // zone that is asked.
    const QLineF line(zone.toLocal(offset(kOrigin, l.east1, l.north1)), zone.toLocal(offset(kOrigin, l.east2, l.north2)));
    QCOMPARE(zone.intersects(line), expected);
}

void NoFlyZoneGeometryTest::pointOnTheOutline()
{
    // The odd-even fill of the local outline decides a point on an edge; altitude plays no part.
    const NoFlyZoneData &square = *_zones.first();
    const QPolygonF &outline = square.localOutline();
    // The middle of the east edge, where rounding may put the point on either side; hence a
    // comparison with Qt's fill rule, not a fixed answer.
    const QPointF onEdge = square.toLocal(offset(kOrigin, 1000, 500));
    QCOMPARE(square.contains(offset(kOrigin, 1000, 500)), outline.containsPoint(onEdge, Qt::OddEvenFill));
    QGeoCoordinate high = offset(kOrigin, 500, 500);
    high.setAltitude(5000);
    QVERIFY(square.contains(high));
    // A default coordinate is invalid, with NaN for latitude and longitude, and must count as
    // outside.
    QVERIFY(!square.contains(QGeoCoordinate()));
}

int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    NoFlyZoneGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoFlyZoneGeometryTest.moc"
