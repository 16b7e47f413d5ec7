/*
 * Builds map circles, fence circles and fence polygons, changes, copies, saves and loads them, and
 * checks which state survives each step. Copying, assigning and loading treat the flags
 * differently, so they are checked separately. The loading tests are table driven: a row gives the
 * JSON and the start of the expected error, and a failed load has to leave the checked values as
 * they were. Start values are chosen to differ from the loaded ones, so a skipped or partial write
 * shows up.
 */
#include "Fact.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "ZvtMapCircle.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

// Map circles and the geofence circle and polygon: construction, dirty tracking, copies and their JSON forms.
class ZvtFenceShapeTest : public QObject
{
    Q_OBJECT

private slots:
    void mapCircle();
    void mapCircleJson_data();
    void mapCircleJson();
    void fenceCircleRoundTrip();
    void fenceJsonErrors_data();
    void fenceJsonErrors();
    void fencePolygon();
    void inclusionMarksDirty();
};

namespace {

// Text that doesn't parse gives an empty object, not an error, so a typo in a row's JSON would
// show up as a missing key.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

void ZvtFenceShapeTest::mapCircle()
{
    ZvtMapCircle circle(QGeoCoordinate(47, 8), 75, true, false);
    QCOMPARE(circle.radius()->name(), QStringLiteral("Radius"));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 75.0);
    QCOMPARE(circle.radius()->decimalPlaces(), 1);
    QVERIFY(circle.showRotation());
    QVERIFY(!circle.clockwiseRotation());
    QVERIFY(!circle.interactive());
    QVERIFY(!circle.dirty());

    QSignalSpy dirtySpy(&circle, &ZvtMapCircle::dirtyChanged);
    QSignalSpy centerSpy(&circle, &ZvtMapCircle::centerChanged);
    // Two edits of the radius give one dirtyChanged: the signal marks the step from unmodified to
    // dirty, not each edit. The circle has to watch its radius Fact for this, as the edit doesn't
    // go through a setter of the circle.
    circle.radius()->setRawValue(80.0);
    circle.radius()->setRawValue(85.0);
    QVERIFY(circle.dirty());
    QCOMPARE(dirtySpy.count(), 1);
    // An equal coordinate in a new object is no change, so centerChanged stays silent.
    circle.setCenter(QGeoCoordinate(47, 8));
    QCOMPARE(centerSpy.count(), 0);

    circle.setInteractive(true);
    // The copy constructor takes over centre, radius and both rotation flags, but the copy starts
    // neither interactive nor dirty, although the source is both.
    ZvtMapCircle copy(circle);
    QCOMPARE(copy.center(), circle.center());
    QCOMPARE(copy.radius()->rawValue().toDouble(), 85.0);
    QVERIFY(copy.showRotation());
    QVERIFY(!copy.clockwiseRotation());
    QVERIFY(!copy.interactive());
    QVERIFY(!copy.dirty());

    ZvtMapCircle assigned;
    QVERIFY(!assigned.center().isValid());
    QCOMPARE(assigned.radius()->decimalPlaces(), 1);
    // Assignment works differently from the copy constructor: the target becomes dirty and keeps
    // its own showRotation, false here although the source has true.
    assigned = circle;
    QCOMPARE(assigned.center(), circle.center());
    QCOMPARE(assigned.radius()->rawValue().toDouble(), 85.0);
    QVERIFY(assigned.dirty());
    QVERIFY(!assigned.showRotation());
}

void ZvtFenceShapeTest::mapCircleJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // An empty error marks the row that has to load. The other rows give only the start of the
    // message, since the test compares with startsWith.
    QTest::newRow("good") << QByteArray(R"({"circle":{"center":[46.5,6.5],"radius":42.5}})") << QString();
    QTest::newRow("no circle") << QByteArray(R"({"polygon":[]})")
                               << QStringLiteral("The following required keys are missing: circle");
    QTest::newRow("no radius") << QByteArray(R"({"circle":{"center":[46.5,6.5]}})")
                               << QStringLiteral("The following required keys are missing: radius");
    QTest::newRow("circle not object") << QByteArray(R"({"circle":[1]})")
                                       << QStringLiteral("Incorrect value type - key:type:expected circle:Array:Object");
    QTest::newRow("center with altitude") << QByteArray(R"({"circle":{"center":[46.5,6.5,3],"radius":4}})")
                                          << QStringLiteral("Coordinate array must contain 2 values");
    // 4294967296 is 2^32, far above the largest latitude of 90. Cut to 32 bits it would become 0
    // and pass, so the range check must see the full number.
    QTest::newRow("center out of range") << QByteArray(R"({"circle":{"center":[4294967296,8],"radius":4}})")
                                         << QStringLiteral("Coordinate out of range");
}

void ZvtFenceShapeTest::mapCircleJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // Centre, radius and flags all differ from what a successful load leaves behind, so each one
    // shows whether the load touched it.
    ZvtMapCircle circle(QGeoCoordinate(1, 2), 3, true, false);
    circle.setInteractive(true);
    // Starts with old text because a successful load must also clear the string.
    QString errorString = QStringLiteral("old");
    const bool loaded = circle.loadFromJson(object(json), errorString);
    QCOMPARE(loaded, error.isEmpty());
    if (!loaded) {
        QVERIFY2(errorString.startsWith(error), qPrintable(errorString));
        // Holds for every failing row, even "no radius", whose centre is valid: nothing may be
        // written until the whole circle has been checked.
        QCOMPARE(circle.center(), QGeoCoordinate(1, 2));
        QCOMPARE(circle.radius()->rawValue().toDouble(), 3.0);
        return;
    }
    QVERIFY(errorString.isEmpty());
    QCOMPARE(circle.center(), QGeoCoordinate(46.5, 6.5));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 42.5);
    // Loading counts as a change and also resets the flags: interactive and showRotation go to
    // false and clockwiseRotation to true, each the opposite of its value before the load.
    QVERIFY(circle.dirty());
    QVERIFY(!circle.interactive());
    QVERIFY(!circle.showRotation());
    QVERIFY(circle.clockwiseRotation());
}

void ZvtFenceShapeTest::fenceCircleRoundTrip()
{
    ZvtFenceCircle circle(QGeoCoordinate(47.0, 8.0), 150, false);
    QJsonObject json;
    circle.saveToJson(json);
    // The bytes can be compared because QJsonObject keeps its keys sorted, and whole numbers are
    // written without a decimal point, 47.0 as 47.
    QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact),
             QByteArray(R"({"circle":{"center":[47,8],"radius":150},"inclusion":false,"version":1})"));

    ZvtFenceCircle loaded;
    // A default fence circle is an inclusion. The saved one is an exclusion, so the false below
    // can only come from the JSON.
    QVERIFY(loaded.inclusion());
    QString errorString;
    QVERIFY(loaded.loadFromJson(json, errorString));
    QCOMPARE(loaded.center(), QGeoCoordinate(47.0, 8.0));
    QCOMPARE(loaded.radius()->rawValue().toDouble(), 150.0);
    QVERIFY(!loaded.inclusion());
    QVERIFY(loaded.dirty());

    circle.setShowRotation(true);
    circle.setInteractive(true);
    // The fence copy follows the map circle's rule: rotation display is kept, interactive is not.
    // It adds the inclusion flag.
    ZvtFenceCircle copy(circle);
    QCOMPARE(copy.center(), circle.center());
    QCOMPARE(copy.radius()->rawValue().toDouble(), 150.0);
    QVERIFY(!copy.inclusion());
    QVERIFY(copy.showRotation());
    QVERIFY(!copy.interactive());
}

void ZvtFenceShapeTest::fenceJsonErrors_data()
{
    QTest::addColumn<bool>("polygon");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("circle version 2") << false << QByteArray(R"({"version":2,"inclusion":true,"circle":{"center":[1,2],"radius":3}})")
                                      << QStringLiteral("GeoFence Circle only supports version 1");
    QTest::newRow("polygon version 2") << true << QByteArray(R"({"version":2,"inclusion":true,"polygon":[[1,2],[1,3],[2,3]]})")
                                       << QStringLiteral("GeoFence Polygon only supports version 1");
    QTest::newRow("circle without inclusion") << false << QByteArray(R"({"version":1,"circle":{"center":[1,2],"radius":3}})")
                                              << QStringLiteral("The following required keys are missing: inclusion");
    // The polygon has a single vertex, but the wrong type of inclusion must be reported first.
    QTest::newRow("polygon inclusion string") << true << QByteArray(R"({"version":1,"inclusion":"yes","polygon":[[1,2]]})")
                                              << QStringLiteral("Incorrect value type - key:type:expected inclusion:String:Bool");
    QTest::newRow("polygon without polygon") << true << QByteArray(R"({"version":1,"inclusion":false})")
                                             << QStringLiteral("The following required keys are missing: polygon");
    // The outer keys are valid and the error comes from the nested circle. Since the JSON says
    // inclusion false, this row also shows that the flag isn't applied before the shape has
    // loaded.
    QTest::newRow("circle without radius") << false << QByteArray(R"({"version":1,"inclusion":false,"circle":{"center":[1,2]}})")
                                           << QStringLiteral("The following required keys are missing: radius");
}

void ZvtFenceShapeTest::fenceJsonErrors()
{
    QFETCH(bool, polygon);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString errorString;
    bool loaded = true;
    bool inclusion = true;
    // The two loaders take different arguments, so each shape is loaded in its own branch and only
    // the results are shared. Both shapes start as inclusions, the polygon by its argument and the
    // circle by default.
    if (polygon) {
        ZvtFencePolygon shape(true);
        loaded = shape.loadFromJson(object(json), true, errorString);
        inclusion = shape.inclusion();
    } else {
        ZvtFenceCircle shape;
        loaded = shape.loadFromJson(object(json), errorString);
        inclusion = shape.inclusion();
    }
    QVERIFY(!loaded);
    QVERIFY2(errorString.startsWith(error), qPrintable(errorString));
    QVERIFY(inclusion); // left as it was
}

void ZvtFenceShapeTest::fencePolygon()
{
    ZvtFencePolygon polygon(false);
    polygon.appendVertices({QGeoCoordinate(47, 8), QGeoCoordinate(47.01, 8), QGeoCoordinate(47.01, 8.01)});
    QVERIFY(polygon.dirty());
    QJsonObject json;
    polygon.saveToJson(json);
    // Saving clears the polygon's dirty flag, so a caller that still needs the flag has to read it
    // before saving.
    QVERIFY(!polygon.dirty());
    QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact),
             QByteArray(R"({"inclusion":false,"polygon":[[47,8],[47.01,8],[47.01,8.01]],"version":1})"));

    // Starts as an inclusion, the opposite of the saved polygon, so the flag has to come from the
    // JSON. The assigned polygon further down starts the same way for the same reason.
    ZvtFencePolygon loaded(true);
    QString errorString;
    QVERIFY(loaded.loadFromJson(json, true, errorString));
    QVERIFY(!loaded.inclusion());
    QCOMPARE(loaded.coordinateList(), polygon.coordinateList());

    ZvtFencePolygon copy(loaded);
    QVERIFY(!copy.inclusion());
    QCOMPARE(copy.coordinateList(), polygon.coordinateList());
    ZvtFencePolygon assigned(true);
    assigned = copy;
    QVERIFY(!assigned.inclusion());
    QCOMPARE(assigned.count(), 3);
}

void ZvtFenceShapeTest::inclusionMarksDirty()
{
    ZvtFenceCircle circle(QGeoCoordinate(47, 8), 100, true);
    QVERIFY(!circle.dirty());
    circle.setInclusion(false);
    QVERIFY(circle.dirty());

    ZvtFencePolygon polygon(true);
    // Cleared explicitly, so the dirty check at the end can only be met by the change of
    // inclusion.
    polygon.setDirty(false);
    QSignalSpy spy(&polygon, &ZvtFencePolygon::inclusionChanged);
    // Setting the value it already has must not signal. Only the switch to false marks the polygon
    // dirty.
    polygon.setInclusion(true);
    QCOMPARE(spy.count(), 0);
    polygon.setInclusion(false);
    QVERIFY(polygon.dirty());
}

// These shapes need no window, so a core application without a GUI is enough. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ZvtFenceShapeTest)
#include "ZvtFenceShapeTest.moc"
