/*
 * Exercises the geofence controller of a plan by editing its shapes and breach return point,
 * storing them, and loading the result into a second plan. Each test creates its own FencePlan, so
 * no fence state passes from one test to the next. The form tests compare the saved JSON with
 * literal text, and the refusal tests feed in faulty sections and look at the message and at what
 * is left in the controller. The dirty tests go through whole plan files, because saving one is
 * what resets the flag before an edit is tried. The last test loads many mutated sections into one
 * and the same controller.
 */
#include "AppSettings.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "GeoFenceController.h"
#include "PlanItemTestSupport.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// A started plan controller with short ways to its fence and shapes. The returned pointers refer
// to objects of this plan, so they are used only while it exists.
struct FencePlan {
    FencePlan()
    {
        // The view is chosen before start(), so that the controllers already start up outside the
        // fly view.
        plan.controller->setFlyView(false);
        plan.controller->start();
    }
    GeoFenceController *fence() const { return plan.controller->geoFenceController(); }
    ZvtFencePolygon *polygon(int i) const { return fence()->polygons()->value<ZvtFencePolygon *>(i); }
    ZvtFenceCircle *circle(int i) const { return fence()->circles()->value<ZvtFenceCircle *>(i); }

    TestPlan plan;
};

// Text that is not a JSON object gives an empty object instead of an error, so a typing slip in an
// expected literal shows up as a failed comparison.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The corners of a rectangle of this size (metres) with its top-left corner at topLeft.
QGeoCoordinate bottomRightOf(const QGeoCoordinate &topLeft, double width, double height)
{
    // Both steps start from topLeft: the one to the south supplies the latitude, the one to the
    // east the longitude. The width is therefore measured at the top edge and differs a little
    // further south, which is one reason for the tolerances in the checks.
    return QGeoCoordinate(topLeft.atDistanceAndAzimuth(height, 180).latitude(),
                          topLeft.atDistanceAndAzimuth(width, 90).longitude());
}

} // namespace

// The geofence section without a vehicle: the shapes added from a map rectangle, the geoFence section of a
// plan file with the shapes' own forms, the breach return point and its altitude, and the dirty flag.
class GeoFenceControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void rectangleShapes_data();
    void rectangleShapes();
    void deleteOutOfRange();
    void circleForm();
    void sectionRoundTrip();
    void loadRefusals_data();
    void loadRefusals();
    void cleanAfterSaveAndLoad();
    void editAfterSaveSetsDirty_data();
    void editAfterSaveSetsDirty();
    void offlineCircularFence();
    void badSections();
};

void GeoFenceControllerTest::rectangleShapes_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("polygonWidth");
    QTest::addColumn<double>("polygonHeight");
    // Below the size limit the polygon takes half of each side, 5000 m by 2000 m, and the circle's
    // diameter is half of the shorter side: 4000 / 2 = 2000 m, a radius of 1000 m.
    QTest::newRow("10 km x 4 km") << 10000.0 << 4000.0 << 1000.0 << 5000.0 << 2000.0;
    // Half of each side would be 10000 m here, but the shapes stop at 6000 m across, which makes
    // the radius 3000 m.
    QTest::newRow("20 km square") << 20000.0 << 20000.0 << 3000.0 << 6000.0 << 6000.0;
}

void GeoFenceControllerTest::rectangleShapes()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, radius);
    QFETCH(double, polygonWidth);
    QFETCH(double, polygonHeight);

    FencePlan plan;
    GeoFenceController *fence = plan.fence();
    // Attached before the first shape is added, so that both additions are counted.
    QSignalSpy contains(fence, &PlanElementController::containsItemsChanged);
    const QGeoCoordinate topLeft(47.0, 8.0);
    const QGeoCoordinate bottomRight = bottomRightOf(topLeft, width, height);
    fence->addInclusionCircle(topLeft, bottomRight);
    fence->addInclusionPolygon(topLeft, bottomRight);
    QVERIFY(fence->containsItems());
    // The second addition signals too, although the section already had an item by then.
    QCOMPARE(contains.count(), 2);
    QVERIFY(fence->dirty());

    ZvtFenceCircle *circle = plan.circle(0);
    QVERIFY(qAbs(circle->radius()->rawValue().toDouble() - radius) < 0.01);
    // Both shapes start with inclusion off, whatever the names of the methods that add them
    // suggest.
    QVERIFY(!circle->inclusion());
    ZvtFencePolygon *polygon = plan.polygon(0);
    QVERIFY(!polygon->inclusion());
    const QList<QGeoCoordinate> corners = polygon->coordinateList();
    QCOMPARE(corners.count(), 4);
    // The corners run round the rectangle starting with a horizontal side, so 0 to 1 is the width
    // and 1 to 2 the height. The few metres of tolerance cover the curvature of the globe.
    QVERIFY(qAbs(corners[0].distanceTo(corners[1]) - polygonWidth) < 5);
    QVERIFY(qAbs(corners[1].distanceTo(corners[2]) - polygonHeight) < 5);
    // Centred in the rectangle, like the circle.
    const QGeoCoordinate middle(topLeft.atDistanceAndAzimuth(height / 2, 180).latitude(),
                                topLeft.atDistanceAndAzimuth(width / 2, 90).longitude());
    QVERIFY(circle->center().distanceTo(middle) < 1);
    // Opposite corners equally far from the middle mean that the polygon is centred, whatever its
    // size.
    QVERIFY(qAbs(corners[0].distanceTo(middle) - corners[2].distanceTo(middle)) < 10);
    // The new shape is the only interactive one.
    QVERIFY(!circle->property("interactive").toBool());
    QVERIFY(polygon->property("interactive").toBool());
}

// With one shape in each list, -1 and 1 are the nearest indexes outside it on either side.
// Deleting there must leave both lists as they are.
void GeoFenceControllerTest::deleteOutOfRange()
{
    FencePlan plan;
    plan.fence()->addInclusionPolygon(QGeoCoordinate(47, 8), QGeoCoordinate(46.9, 8.1));
    plan.fence()->addInclusionCircle(QGeoCoordinate(47, 8), QGeoCoordinate(46.9, 8.1));
    for (int index : {-1, 1}) {
        plan.fence()->deletePolygon(index);
        plan.fence()->deleteCircle(index);
    }
    QCOMPARE(plan.fence()->polygons()->count(), 1);
    QCOMPARE(plan.fence()->circles()->count(), 1);
    plan.fence()->deletePolygon(0);
    plan.fence()->deleteCircle(0);
    // Index 0 was valid and removed the last shape of each kind, so the section counts as empty
    // again.
    QVERIFY(!plan.fence()->containsItems());
}

void GeoFenceControllerTest::circleForm()
{
    FencePlan plan;
    // Appended directly instead of through a map rectangle, which gives the test an exact centre
    // and radius.
    plan.fence()->circles()->append(new ZvtFenceCircle(QGeoCoordinate(47.0, 8.0), 150, false, plan.fence()));
    QJsonObject json;
    plan.fence()->save(json);
    // Compares the whole object, so an extra or missing key fails as well. The order of the keys
    // does not matter, and 47 equals 47.0.
    QCOMPARE(json[QStringLiteral("circles")].toArray().first().toObject(),
             parse(R"({"version":1,"inclusion":false,"circle":{"center":[47,8],"radius":150}})"));

    FencePlan other;
    QString error;
    QVERIFY2(other.fence()->load(json, error), qPrintable(error));
    QCOMPARE(other.circle(0)->center(), QGeoCoordinate(47.0, 8.0));
    QCOMPARE(other.circle(0)->radius()->rawValue().toDouble(), 150.0);
    QVERIFY(!other.circle(0)->inclusion());
}

// Takes the section through three states: without a return point, with one, and with it removed
// again.
void GeoFenceControllerTest::sectionRoundTrip()
{
    Fact *defaultAltitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude();
    FencePlan plan;
    GeoFenceController *fence = plan.fence();
    // Until something else is set, the return altitude is the default altitude for mission items
    // from the application settings.
    QCOMPARE(fence->breachReturnAltitude()->rawValue().toDouble(), defaultAltitude->rawValue().toDouble());
    auto *triangle = new ZvtFencePolygon(true, fence);
    triangle->appendVertex(QGeoCoordinate(47.0, 8.0));
    triangle->appendVertex(QGeoCoordinate(47.01, 8.0));
    triangle->appendVertex(QGeoCoordinate(47.01, 8.01));
    fence->polygons()->append(triangle);

    // No return point: no "breachReturn".
    QJsonObject json;
    fence->save(json);
    QVERIFY(!json.contains(QStringLiteral("breachReturn")));
    // The section has version 2, while every shape inside it carries a version 1 of its own.
    QCOMPARE(json[QStringLiteral("version")].toInt(), 2);
    QCOMPARE(json[QStringLiteral("polygons")].toArray().first().toObject(),
             parse(R"({"version":1,"inclusion":true,"polygon":[[47,8],[47.01,8],[47.01,8.01]]})"));

    QSignalSpy point(fence, &GeoFenceController::breachReturnPointChanged);
    fence->setBreachReturnPoint(QGeoCoordinate(47.005, 8.005, 10));
    QCOMPARE(point.count(), 1);
    // Set after the point, whose coordinate came with an altitude of 10. The saved array ends in
    // 35, so the value of this fact is what gets written.
    fence->breachReturnAltitude()->setRawValue(35.0);
    fence->save(json);
    QCOMPARE(json[QStringLiteral("breachReturn")].toArray(), (QJsonArray{47.005, 8.005, 35}));

    FencePlan other;
    QString error;
    QVERIFY2(other.fence()->load(json, error), qPrintable(error));
    QCOMPARE(other.polygon(0)->count(), 3);
    QVERIFY(other.polygon(0)->inclusion());
    // The stored altitude comes back in two places, as the altitude of the point and as the value
    // of the fact.
    QCOMPARE(other.fence()->breachReturnPoint(), QGeoCoordinate(47.005, 8.005, 35));
    QCOMPARE(other.fence()->breachReturnAltitude()->rawValue().toDouble(), 35.0);
    // Filling the controller from a section does not count as an edit.
    QVERIFY(!other.fence()->dirty());

    // Removing the return point is writing an invalid one.
    other.fence()->setBreachReturnPoint(QGeoCoordinate());
    QVERIFY(other.fence()->dirty());
    // A fresh object is needed, since the earlier one already holds a breachReturn entry that a
    // save might leave in place.
    QJsonObject without;
    other.fence()->save(without);
    QVERIFY(!without.contains(QStringLiteral("breachReturn")));
}

// The error column holds the start of the expected message, and polygons the number of polygons
// left in the controller after the attempt.
void GeoFenceControllerTest::loadRefusals_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("polygons");

    // The polygon entry is an empty object that version 2 would refuse. That it passes shows that
    // the shapes of a version 1 section are not read at all.
    QTest::newRow("version 1 loads empty") << QByteArray(R"({"version":1,"polygons":[{}]})") << true << QString() << 0;
    QTest::newRow("no version loads empty") << QByteArray(R"({"polygons":[]})") << true << QString() << 0;
    QTest::newRow("version 3") << QByteArray(R"({"version":3,"polygons":[],"circles":[]})") << false
                               << QStringLiteral("GeoFence supports version 2") << 0;
    QTest::newRow("no circles") << QByteArray(R"({"version":2,"polygons":[]})") << false
                                << QStringLiteral("The following required keys are missing: circles") << 0;
    // The first polygon is valid and already stored when the number 5 is reached. A refusal does
    // not undo what was read before it, hence the expected count of 1.
    QTest::newRow("second polygon a number")
        << QByteArray(R"({"version":2,"circles":[],"polygons":[{"version":1,"inclusion":true,"polygon":[[47,8],[47.1,8],[47.1,8.1]]},5]})")
        << false << QStringLiteral("GeoFence polygon not stored as object") << 1;
    QTest::newRow("circle not an object") << QByteArray(R"({"version":2,"polygons":[],"circles":[[47,8]]})") << false
                                          << QStringLiteral("GeoFence circle not stored as object") << 0;
    // The section's own version is fine here; the shape checks its version separately and has its
    // own message.
    QTest::newRow("circle version 2")
        << QByteArray(R"({"version":2,"polygons":[],"circles":[{"version":2,"inclusion":false,"circle":{"center":[47,8],"radius":150}}]})")
        << false << QStringLiteral("GeoFence Circle only supports version 1") << 0;
    // The polygon is refused before it joins the list, so the count stays at 0.
    QTest::newRow("polygon version 2")
        << QByteArray(R"({"version":2,"circles":[],"polygons":[{"version":2,"inclusion":true,"polygon":[]}]})") << false
        << QStringLiteral("GeoFence Polygon only supports version 1") << 0;
    QTest::newRow("circle without inclusion")
        << QByteArray(R"({"version":2,"polygons":[],"circles":[{"version":1,"circle":{"center":[47,8],"radius":150}}]})")
        << false << QStringLiteral("The following required keys are missing: inclusion") << 0;
    // The key is missing one level deeper, inside the inner circle object, and is reported in the
    // same wording as a missing key of the section.
    QTest::newRow("circle without radius")
        << QByteArray(R"({"version":2,"polygons":[],"circles":[{"version":1,"inclusion":true,"circle":{"center":[47,8]}}]})")
        << false << QStringLiteral("The following required keys are missing: radius") << 0;
    // Latitude and longitude alone are not enough: the return point is stored as three values,
    // with the altitude last.
    QTest::newRow("breach return without altitude")
        << QByteArray(R"({"version":2,"polygons":[],"circles":[],"breachReturn":[47,8]})") << false
        << QStringLiteral("Coordinate array must contain 3 values") << 0;
}

void GeoFenceControllerTest::loadRefusals()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, success);
    QFETCH(QString, error);
    QFETCH(int, polygons);

    FencePlan plan;
    // The controller starts with a circle and a return point, so the final checks show that
    // loading drops the old content first, even when the new section is then refused.
    plan.fence()->addInclusionCircle(QGeoCoordinate(47, 8), QGeoCoordinate(46.9, 8.1));
    plan.fence()->setBreachReturnPoint(QGeoCoordinate(47, 8, 20));
    QString message;
    QCOMPARE(plan.fence()->load(parse(section), message), success);
    // The message may go on after the expected part. An empty expected text matches any message,
    // so the next check is the one that demands silence on success.
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(message.isEmpty(), success);
    QCOMPARE(plan.fence()->polygons()->count(), polygons);
    // No row contains a circle that can be read, so a remaining one could only be the circle added
    // above.
    QCOMPARE(plan.fence()->circles()->count(), 0);
    QVERIFY(!plan.fence()->breachReturnPoint().isValid());
}

void GeoFenceControllerTest::cleanAfterSaveAndLoad()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fence.plan"));
    FencePlan plan;
    plan.plan.controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    plan.fence()->addInclusionCircle(QGeoCoordinate(47, 8), QGeoCoordinate(46.9, 8.1));
    QVERIFY(plan.fence()->dirty());
    // Writes the whole plan, of which the fence is one section, and clears the fence's flag on the
    // way.
    plan.plan.controller->saveToFile(file);
    QVERIFY(!plan.fence()->dirty());
    // An edit of a shape marks the section again.
    plan.circle(0)->radius()->setRawValue(444.0);
    // The change is made on the radius fact and has to pass through the circle to reach the
    // controller's flag.
    QVERIFY(plan.fence()->dirty());
    plan.plan.controller->saveToFile(file);
    QVERIFY(!plan.fence()->dirty());

    FencePlan other;
    // Created before the load, so that it catches warnings raised while the file is read.
    ZvtTest::MessageLog log;
    other.plan.controller->loadFromFile(file);
    QVERIFY2(log.warnings().isEmpty(), qPrintable(log.warnings().join('\n')));
    QCOMPARE(other.fence()->circles()->count(), 1);
    // 444 was written by the second save, so the file holds the later state and not the first one.
    QCOMPARE(other.circle(0)->radius()->rawValue().toDouble(), 444.0);
    QVERIFY(!other.fence()->dirty());
    // The shape has a flag of its own, which must not be left set by the values assigned during
    // loading.
    QVERIFY(!other.circle(0)->dirty());
}

// Each text selects one branch in the test function, which makes the matching edit; the last one
// is reached through the final else.
void GeoFenceControllerTest::editAfterSaveSetsDirty_data()
{
    QTest::addColumn<QString>("edit");

    QTest::newRow("breach return altitude") << "altitude";
    QTest::newRow("breach return point moved") << "point";
    QTest::newRow("polygon vertex moved") << "vertex";
    QTest::newRow("polygon inclusion toggled") << "inclusion";
}

void GeoFenceControllerTest::editAfterSaveSetsDirty()
{
    QFETCH(QString, edit);

    QTemporaryDir dir;
    FencePlan plan;
    plan.plan.controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    GeoFenceController *fence = plan.fence();
    auto *triangle = new ZvtFencePolygon(true, fence);
    triangle->appendVertex(QGeoCoordinate(47.0, 8.0));
    triangle->appendVertex(QGeoCoordinate(47.01, 8.0));
    triangle->appendVertex(QGeoCoordinate(47.01, 8.01));
    // Appended straight to the list, so the controller has to notice changes in a polygon that it
    // did not create itself.
    fence->polygons()->append(triangle);
    fence->setBreachReturnPoint(QGeoCoordinate(47.005, 8.005, 30));
    plan.plan.controller->saveToFile(dir.filePath(QStringLiteral("fence.plan")));
    // Both flags must be down before the edit, or the checks after it would prove nothing.
    QVERIFY(!fence->dirty());
    QVERIFY(!plan.polygon(0)->dirty());

    // Attached after the save, so it counts only what the edit causes.
    QSignalSpy dirtyChanged(fence, &GeoFenceController::dirtyChanged);
    if (edit == QLatin1String("altitude")) {
        // Adding to the current value makes sure that it really changes, whatever it is at this
        // point.
        fence->breachReturnAltitude()->setRawValue(fence->breachReturnAltitude()->rawValue().toDouble() + 15);
    } else if (edit == QLatin1String("point")) {
        // Only the latitude differs from the stored point, by 0.001 degrees; longitude and
        // altitude stay the same.
        fence->setBreachReturnPoint(QGeoCoordinate(47.006, 8.005, 30));
    } else if (edit == QLatin1String("vertex")) {
        plan.polygon(0)->adjustVertex(1, QGeoCoordinate(47.02, 7.99));
    } else {
        // The triangle was created with inclusion on, so this is a real change.
        plan.polygon(0)->setInclusion(false);
    }
    QVERIFY(fence->dirty());
    // One edit gives exactly one signal, and its argument is the new state of the flag.
    QCOMPARE(dirtyChanged.count(), 1);
    QCOMPARE(dirtyChanged.first().first().toBool(), true);
}

// With no vehicle to supply the parameter, the value reads as 0.
void GeoFenceControllerTest::offlineCircularFence()
{
    FencePlan plan;
    QCOMPARE(plan.fence()->paramCircularFence(), 0.0);
}

// The starting section is complete, with one polygon, one circle and a return point, so the
// mutations can strike each part of the format.
void GeoFenceControllerTest::badSections()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("geofence-section"));
    FencePlan plan;
    // The same controller takes every input in turn, so it often still holds shapes and a return
    // point from an earlier one. The callback reports a broken rule as text and returns an empty
    // string when all is well.
    const QString failure = runner.runMutations(
        QByteArray(R"({"version":2,"polygons":[{"version":1,"inclusion":true,"polygon":[[47,8],[47.1,8],[47.1,8.1]]}],)"
                   R"("circles":[{"version":1,"inclusion":false,"circle":{"center":[47,8],"radius":150}}],"breachReturn":[47.05,8.05,30]})"),
        1500, 0x6f3cu, [&plan](const QByteArray &input, bool &accepted) -> QString {
            QString error;
            // Input that no longer parses as JSON arrives at load() as an empty object. Acceptance
            // is not judged here, since a mutated section may still be valid.
            accepted = plan.fence()->load(QJsonDocument::fromJson(input).object(), error);
            if (!accepted && error.isEmpty()) {
                return QStringLiteral("refused without a message");
            }
            // Catches a return point left over from an earlier accepted input as well as one taken
            // from the refused section itself.
            if (!accepted && plan.fence()->breachReturnPoint().isValid()) {
                return QStringLiteral("a refused section kept a return point");
            }
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

ZVT_VEHICLE_TEST_MAIN(GeoFenceControllerTest)
#include "GeoFenceControllerTest.moc"
