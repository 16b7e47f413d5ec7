/*
 * Builds corridor scan items near a fixed origin and checks the geometry, mission items, JSON and
 * presets they produce. makeItem supplies most tests with a configured item, points unwraps its
 * pattern into coordinates, and eastOf and northOf turn those into metres, so expectations read as
 * offsets across and along a northbound line. The data-driven tests pair a table with a checker
 * that runs once per row. init gives each run a new plan and cleared corridor settings; items are
 * built on that plan's controller, so they have to be gone before cleanup destroys it.
 */
#include "BadInputRunner.h"
#include "CameraCalc.h"
#include "CorridorScanComplexItem.h"
#include "Fact.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "ShapeTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtGeo.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <memory>

using ShapeTest::en;

// The corridor scan: its transects across the corridor, entry points, camera shots, its JSON and presets, and
// the mission controller making it by name and loading it by type.
class CorridorScanComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and around each row of a
    // data-driven one, so the two members below are rebuilt for every row.
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it: the first
    // fills the table, the second fetches one row per run. Renaming only one breaks the pair.
    void transectOffsets_data();
    void transectOffsets();
    void corridorPolygon();
    void entryPoints_data();
    void entryPoints();
    void rotateEntryPointMarksDirty();
    void polylineVertices();
    void wizardAndCoordinate();
    void cameraShots();
    void jsonRoundTrip();
    void jsonErrors_data();
    void jsonErrors();
    void presets();
    void missionController();
    void badInput();

private:
    /// A new corridor north from the origin (1000 m unless given) with the manual camera's spacings.
    std::unique_ptr<CorridorScanComplexItem> makeItem(double width, double spacing, double turnaround = 0,
                                                      const QList<QGeoCoordinate> &line = {en(0, 0), en(0, 1000)});

    // Declared before the plan, so it is created first and destroyed last even without cleanup.
    std::unique_ptr<ShapeTest::AppMessages> _messages;
    std::unique_ptr<TestPlan> _plan;
};

namespace {

/// East of the origin, metres.
double eastOf(const QGeoCoordinate &coordinate)
{
    double north = 0, east = 0, down = 0;
    ZvtGeo::convertGeoToNed(coordinate, ShapeTest::kOrigin, north, east, down);
    return east;
}

// Metres north of the origin. The usual test line runs north, so this is the position along the
// corridor and eastOf is the offset across it.
double northOf(const QGeoCoordinate &coordinate)
{
    double north = 0, east = 0, down = 0;
    ZvtGeo::convertGeoToNed(coordinate, ShapeTest::kOrigin, north, east, down);
    return north;
}

// The pattern's path in flight order, unwrapped from its variants. The list is empty when the item
// has no pattern, which several tests rely on.
QList<QGeoCoordinate> points(const CorridorScanComplexItem &item)
{
    QList<QGeoCoordinate> result;
    for (const QVariant &point : item.visualTransectPoints()) {
        result.append(point.value<QGeoCoordinate>());
    }
    return result;
}

// Removes the whole settings group, keys below it included, and syncs so that settings objects
// opened later see it gone. The unique_ptr takes ownership of the object that createSettings
// returns.
void clearSettings()
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QStringLiteral("CorridorScan"));
    settings->sync();
}

} // namespace

void CorridorScanComplexItemTest::init()
{
    // This comes before the plan is made, so nothing built on the plan can start from corridor
    // values an earlier test stored.
    clearSettings();
    _messages = std::make_unique<ShapeTest::AppMessages>();
    _plan = std::make_unique<TestPlan>();
}

void CorridorScanComplexItemTest::cleanup()
{
    // Reverse order of init: the message recorder outlives the plan, and the settings are cleared
    // last so nothing written during teardown stays behind.
    _plan.reset();
    _messages.reset();
    clearSettings();
}

std::unique_ptr<CorridorScanComplexItem> CorridorScanComplexItemTest::makeItem(double width, double spacing,
                                                                               double turnaround,
                                                                               const QList<QGeoCoordinate> &line)
{
    auto item = std::make_unique<CorridorScanComplexItem>(_plan->controller.get(), false, QString());
    CameraCalc *calc = item->cameraCalc();
    calc->cameraName()->setRawValue(CameraCalc::manualCameraName());
    calc->adjustedFootprintSide()->setRawValue(spacing);
    // This frontal spacing comes back as the trigger distance: entryPoints expects 25 in param1 of
    // the commands that start the camera.
    calc->adjustedFootprintFrontal()->setRawValue(25);
    item->turnAroundDistance()->setRawValue(turnaround);
    item->corridorWidth()->setRawValue(width);
    // The line goes in last, when width, spacing and turnaround are already set, so the pattern is
    // first built from the final values.
    item->corridorPolyline()->appendVertices(line);
    return item;
}

void CorridorScanComplexItemTest::transectOffsets_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("spacing");
    // The offsets are listed in flight order, so the length of the list is also the expected
    // number of transects.
    QTest::addColumn<QList<double>>("east");

    // Left of a northbound line is west: the first transect lies half a spacing inside the left edge.
    QTest::newRow("50/30: +10 and -20") << 50.0 << 30.0 << QList<double>{-10, 20};
    // The left edge is at -30, so the first pass is at -30 + 15 = -15 and the second at 15. A
    // third at 45 would lie outside the right edge.
    QTest::newRow("60/30: centred") << 60.0 << 30.0 << QList<double>{-15, 15};
    QTest::newRow("width 0: on the line") << 0.0 << 30.0 << QList<double>{0};
    // Dividing 50 m by 0.3 m would ask for well over a hundred passes. A spacing this small falls
    // back to a single pass on the centre line instead.
    QTest::newRow("spacing below 0.5: one pass") << 50.0 << 0.3 << QList<double>{0};
    QTest::newRow("90/30: three") << 90.0 << 30.0 << QList<double>{-30, 0, 30};
}

void CorridorScanComplexItemTest::transectOffsets()
{
    QFETCH(double, width);
    QFETCH(double, spacing);
    QFETCH(QList<double>, east);

    auto item = makeItem(width, spacing);
    const QList<QGeoCoordinate> path = points(*item);
    // Without turnarounds a transect is just its two ends, so the 50/30 row gives 2 x 2 = 4
    // points.
    QCOMPARE(path.count(), 2 * east.count());
    for (qsizetype i = 0; i < east.count(); i++) {
        // Both ends are held against the same offset, so the check does not depend on the
        // direction in which the transect is flown. Heading is tested in entryPoints.
        QVERIFY2(qAbs(eastOf(path[2 * i]) - east[i]) < 0.05 && qAbs(eastOf(path[2 * i + 1]) - east[i]) < 0.05,
                 qPrintable(QStringLiteral("transect %1 at %2 m east, expected %3").arg(i).arg(eastOf(path[2 * i]))
                                .arg(east[i])));
    }
    QCOMPARE(item->coordinate(), path.first());
    QCOMPARE(item->exitCoordinate(), path.last());
}

void CorridorScanComplexItemTest::corridorPolygon()
{
    // The +w/2 offset in order, then the -w/2 offset backwards: a rectangle around a straight line.
    auto item = makeItem(50, 30);
    const QList<QGeoCoordinate> polygon = item->surveyAreaPolygon()->coordinateList();
    QCOMPARE(polygon.count(), 4);
    const QList<QPair<double, double>> expected = {{-25, 0}, {-25, 1000}, {25, 1000}, {25, 0}};
    // Compared index by index, so the order of the corners and the starting corner count, not only
    // the shape.
    for (int i = 0; i < 4; i++) {
        QVERIFY(qAbs(eastOf(polygon[i]) - expected[i].first) < 0.05);
        QVERIFY(qAbs(northOf(polygon[i]) - expected[i].second) < 0.05);
    }
    // 50 m x 1000 m = 50000 square metres, with 0.1 percent allowed for the conversion to and from
    // geographic coordinates.
    QVERIFY(qAbs(item->coveredArea() - 50000) < 50);

    // Width edits rebuild polygon and transects; fewer than two vertices clear both.
    item->corridorWidth()->setRawValue(90);
    // 90 / 30 gives three transects with two points each.
    QCOMPARE(points(*item).count(), 6);
    // However wide, a corridor gets at most its transect limit.
    item->corridorWidth()->setRawValue(1e12);
    // At 30 m spacing this width would ask for more than thirty billion transects. The limit keeps
    // the point list, and the time to build it, bounded.
    QCOMPARE(points(*item).count(), 2 * CorridorScanComplexItem::maxTransectCount);
    item->corridorPolyline()->clear();
    QCOMPARE(item->surveyAreaPolygon()->count(), 0);
    QVERIFY(points(*item).isEmpty());
    QVERIFY(!item->coordinate().isValid());
    QVERIFY(!item->specifiesCoordinate());
    // With no pattern there are no mission items, and the last number is then the item's own
    // number, not one less. badInput skips its numbering check for empty items for the same
    // reason.
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber());
}

void CorridorScanComplexItemTest::entryPoints_data()
{
    // The entry point acts as two independent choices: odd values start on the right side, and
    // values from 2 up start at the last vertex. Left and right are as seen from the first vertex
    // towards the last, whichever end is flown first.
    QTest::addColumn<int>("entryPoint");
    QTest::addColumn<QList<double>>("east");
    QTest::addColumn<bool>("startsAtFirstVertex");

    QTest::newRow("0: left, from the first vertex") << 0 << QList<double>{-30, 0, 30} << true;
    QTest::newRow("1: right first") << 1 << QList<double>{30, 0, -30} << true;
    QTest::newRow("2: from the last vertex") << 2 << QList<double>{-30, 0, 30} << false;
    QTest::newRow("3: right, from the last vertex") << 3 << QList<double>{30, 0, -30} << false;
}

void CorridorScanComplexItemTest::entryPoints()
{
    QFETCH(int, entryPoint);
    QFETCH(QList<double>, east);
    QFETCH(bool, startsAtFirstVertex);

    auto item = makeItem(90, 30, 10);
    // The entry point is reached by stepping from the initial 0, so row 3 also passes through 1
    // and 2.
    for (int i = 0; i < entryPoint; i++) {
        item->rotateEntryPoint();
    }
    QCOMPARE(item->entryPoint(), entryPoint);

    // Each transect: turnaround, entry, exit, turnaround; flown back and forth.
    const QList<QGeoCoordinate> path = points(*item);
    QCOMPARE(path.count(), 12);
    for (int t = 0; t < 3; t++) {
        // Direction alternates with each transect. Starting at the first vertex, transects 0 and 2
        // run north and 1 runs south; starting at the last vertex, only transect 1 runs north.
        const bool forward = (t % 2 == 0) == startsAtFirstVertex;
        const QList<double> north = forward ? QList<double>{-10, 0, 1000, 1010} : QList<double>{1010, 1000, 0, -10};
        for (int p = 0; p < 4; p++) {
            const QGeoCoordinate &point = path[t * 4 + p];
            // The 10 m turnaround extends the transect on its own line, so its points share the
            // east offset and differ only in north: -10 and 1010 around 0 and 1000.
            QVERIFY2(qAbs(eastOf(point) - east[t]) < 0.05 && qAbs(northOf(point) - north[p]) < 0.05,
                     qPrintable(QStringLiteral("transect %1 point %2 at %3 E %4 N").arg(t).arg(p)
                                    .arg(eastOf(point)).arg(northOf(point))));
        }
    }

    // The mission starts the camera at each entry and stops it at each exit, whatever the direction.
    item->cameraTriggerInTurnAround()->setRawValue(false);
    QObject parent;
    QList<MissionItem *> items;
    item->appendMissionItems(items, &parent);
    // Six items per transect: the four path points plus two trigger commands. The start follows
    // the entry at index 2 and the stop follows the exit at index 4, so a distance of 0 means
    // stop.
    QCOMPARE(items.count(), 3 * 6);
    for (int t = 0; t < 3; t++) {
        QCOMPARE(items[t * 6 + 2]->command(), MAV_CMD_DO_SET_CAM_TRIGG_DIST);
        QCOMPARE(items[t * 6 + 2]->param1(), 25.0);
        QCOMPARE(items[t * 6 + 4]->command(), MAV_CMD_DO_SET_CAM_TRIGG_DIST);
        QCOMPARE(items[t * 6 + 4]->param1(), 0.0);
    }
    // The range is inclusive: 18 items starting at number n end at n + 17.
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber() + int(items.count()) - 1);
}

void CorridorScanComplexItemTest::rotateEntryPointMarksDirty()
{
    // "EntryPoint" is saved: rotating it must mark the item dirty, and 3 wraps round to 0.
    auto item = makeItem(90, 30);
    // Cleared before the spy is attached, so the single signal counted below comes from the
    // rotation alone.
    item->setDirty(false);
    QSignalSpy dirtySpy(item.get(), &VisualMissionItem::dirtyChanged);
    const QGeoCoordinate before = item->coordinate();
    item->rotateEntryPoint();
    QVERIFY(item->dirty());
    QCOMPARE(dirtySpy.count(), 1);
    QVERIFY(!ShapeTest::near(item->coordinate(), before));
    // Three more rotations after the first make four, a full round, so number and start position
    // must both be back where they began.
    for (int i = 0; i < 3; i++) {
        item->rotateEntryPoint();
    }
    QCOMPARE(item->entryPoint(), 0);
    QVERIFY(ShapeTest::near(item->coordinate(), before));

    QJsonArray saved;
    item->rotateEntryPoint();
    item->save(saved);
    QCOMPARE(saved[0].toObject()[QStringLiteral("EntryPoint")].toInt(), 1);
}

void CorridorScanComplexItemTest::polylineVertices()
{
    // A bent line of four vertices: entry, two interior points, exit; with turnarounds six entries.
    const QList<QGeoCoordinate> line = {en(0, 0), en(0, 300), en(300, 600), en(300, 900)};
    // Width 0 gives a single transect on the line itself, so the path can be compared directly
    // with the vertices.
    auto item = makeItem(0, 30, 0, line);
    QCOMPARE(points(*item).count(), 4);
    for (int i = 0; i < 4; i++) {
        QVERIFY(ShapeTest::near(points(*item)[i], line[i], 0.05));
    }
    item->turnAroundDistance()->setRawValue(20);
    // Turnarounds add one point before the entry and one after the exit: 4 + 2 = 6. They continue
    // the end segments, which run north here, giving -20 and 900 + 20 = 920.
    QCOMPARE(points(*item).count(), 6);
    QVERIFY(qAbs(northOf(points(*item).first()) + 20) < 0.05);
    QVERIFY(qAbs(northOf(points(*item).last()) - 920) < 0.05);
    // Two turnarounds of 20 m, two straight legs of 300 m and a diagonal of 300 x 1.414 = 424 m,
    // about 1064 m in all.
    QVERIFY2(qAbs(item->complexDistance() - (40 + 600 + 300 * std::sqrt(2.0))) < 2,
             qPrintable(QString::number(item->complexDistance())));
}

void CorridorScanComplexItemTest::wizardAndCoordinate()
{
    CorridorScanComplexItem item(_plan->controller.get(), false, QString());
    item.setWizardMode(true);
    QSignalSpy specifiesSpy(&item, &VisualMissionItem::specifiesCoordinateChanged);
    QVERIFY(!item.specifiesCoordinate());
    // Trace mode goes on before the first vertex; otherwise the line would count as finished while
    // it is still being drawn.
    item.corridorPolyline()->setTraceMode(true);
    item.corridorPolyline()->appendVertex(en(0, 0));
    item.corridorPolyline()->appendVertex(en(0, 100));
    QVERIFY(item.specifiesCoordinate());
    // Only a lower bound: the flag has to be announced, but how often it is signalled while
    // vertices arrive is left open.
    QVERIFY(specifiesSpy.count() >= 1);
    // Still tracing: the wizard stays until the trace ends.
    QVERIFY(item.wizardMode());
    item.corridorPolyline()->setTraceMode(false);
    QVERIFY(!item.wizardMode());
    QVERIFY(item.dirty());
}

void CorridorScanComplexItemTest::cameraShots()
{
    // Three transects of 1000 m, a photo every 30 m: 3 x 34 without triggering in turnarounds.
    auto item = makeItem(90, 30, 10);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(30);
    item->cameraTriggerInTurnAround()->setRawValue(false);
    // 1000 / 30 = 33.3 counts as 34 photos per transect. The 10 m turnarounds add none in this
    // mode.
    QCOMPARE(item->cameraShots(), 102);
    // With triggering in turnarounds: the whole distance, turnarounds and crossings included.
    item->cameraTriggerInTurnAround()->setRawValue(true);
    // Nominally 3 x 1020 m plus two crossings of 30 m, 3120 m or 104 photos. The expectation uses
    // the item's own distance because a tiny geodesic excess would round up to 105.
    QCOMPARE(item->cameraShots(), int(std::ceil(item->complexDistance() / 30)));
    // A frontal spacing of 0 must yield no photos instead of a division by zero.
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(0);
    QCOMPARE(item->cameraShots(), 0);
}

void CorridorScanComplexItemTest::jsonRoundTrip()
{
    auto item = makeItem(90, 30, 10);
    item->rotateEntryPoint();
    item->rotateEntryPoint();
    // Saved at number 4 and loaded at 7, so the test can tell numbers taken from the load call
    // from numbers copied out of the JSON.
    item->setSequenceNumber(4);
    QJsonArray saved;
    item->save(saved);
    QCOMPARE(saved.count(), 1);
    const QJsonObject object = saved[0].toObject();
    QCOMPARE(object[QStringLiteral("type")].toString(), QStringLiteral("ComplexItem"));
    QCOMPARE(object[QStringLiteral("complexItemType")].toString(), QStringLiteral("CorridorScan"));
    QCOMPARE(object[QStringLiteral("version")].toInt(), 2);
    QCOMPARE(object[QStringLiteral("CorridorWidth")].toDouble(), 90.0);
    QCOMPARE(object[QStringLiteral("EntryPoint")].toInt(), 2);
    QCOMPARE(object[QStringLiteral("polyline")].toArray().count(), 2);
    QVERIFY(object[QStringLiteral("TransectStyleComplexItem")].isObject());

    // Without this, a width or turnaround that the load fails to read could still look right
    // because the first item had stored it in the settings.
    clearSettings();
    CorridorScanComplexItem loaded(_plan->controller.get(), false, QString());
    QString errorString;
    QVERIFY2(loaded.load(object, 7, errorString), qPrintable(errorString));
    QCOMPARE(loaded.sequenceNumber(), 7);
    QCOMPARE(loaded.corridorWidth()->rawValue().toDouble(), 90.0);
    QCOMPARE(loaded.entryPoint(), 2);
    QCOMPARE(loaded.corridorPolyline()->coordinateList().count(), 2);
    QCOMPARE(points(loaded).count(), points(*item).count());
    QVERIFY(ShapeTest::near(loaded.coordinate(), item->coordinate(), 0.01));
    QVERIFY(qAbs(loaded.complexDistance() - item->complexDistance()) < 0.5);
    QCOMPARE(loaded.cameraShots(), item->cameraShots());
    // Compared relative to each item's start, since the two are numbered from 7 and 4. Equal
    // differences mean the same number of mission items.
    QCOMPARE(loaded.lastSequenceNumber() - 7, item->lastSequenceNumber() - 4);
    // After a load the item keeps the mission items from the JSON until something is edited, which
    // is why the second save can be compared with the first.
    QVERIFY(loaded.hasLoadedMissionItems());

    // Written again it holds the same pattern, numbered from its own sequence number.
    QJsonArray again;
    loaded.save(again);
    QJsonObject expected = object;
    QJsonObject resaved = again[0].toObject();
    QCOMPARE(resaved[QStringLiteral("polyline")], expected[QStringLiteral("polyline")]);
    QCOMPARE(resaved[QStringLiteral("TransectStyleComplexItem")].toObject()[QStringLiteral("VisualTransectPoints")],
             expected[QStringLiteral("TransectStyleComplexItem")].toObject()[QStringLiteral("VisualTransectPoints")]);
    QCOMPARE(resaved[QStringLiteral("TransectStyleComplexItem")].toObject()[QStringLiteral("Items")].toArray().count(),
             expected[QStringLiteral("TransectStyleComplexItem")].toObject()[QStringLiteral("Items")].toArray().count());

    // An edit of the corridor generates the items again.
    loaded.corridorWidth()->setRawValue(60);
    QVERIFY(!loaded.hasLoadedMissionItems());
    // 60 / 30 gives two transects, each with four points because the 10 m turnaround was loaded
    // too.
    QCOMPARE(points(loaded).count(), 8);
}

void CorridorScanComplexItemTest::jsonErrors_data()
{
    QTest::addColumn<QString>("key");
    // An Undefined value stands for a missing key: jsonErrors then removes the key instead of
    // replacing its value.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("version 1") << "version" << QJsonValue(1) << "CorridorScan complex item version 1 not supported";
    QTest::newRow("version 3") << "version" << QJsonValue(3) << "CorridorScan complex item version 3 not supported";
    QTest::newRow("other pattern") << "complexItemType" << QJsonValue("survey")
                                   << "does not support loading this complex mission item type: ComplexItem:survey";
    QTest::newRow("no width") << "CorridorWidth" << QJsonValue(QJsonValue::Undefined) << "CorridorWidth";
    // The text "1" would convert to a valid entry point, so this row checks that the JSON type is
    // enforced, not just the range.
    QTest::newRow("entry point text") << "EntryPoint" << QJsonValue("1") << "EntryPoint";
    QTest::newRow("no polyline") << "polyline" << QJsonValue(QJsonValue::Undefined) << "polyline";
    QTest::newRow("no base") << "TransectStyleComplexItem" << QJsonValue(QJsonValue::Undefined)
                             << "TransectStyleComplexItem";
}

void CorridorScanComplexItemTest::jsonErrors()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);

    // Each row starts from a valid saved item and changes one key, so the refusal can only come
    // from that key.
    auto source = makeItem(50, 30);
    QJsonArray saved;
    source->save(saved);
    QJsonObject object = saved[0].toObject();
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object[key] = value;
    }
    CorridorScanComplexItem item(_plan->controller.get(), false, QString());
    QString errorString;
    QVERIFY(!item.load(object, 1, errorString));
    // Only a fragment has to match. For the missing keys it is the key's name, so the message must
    // say which one was at fault.
    QVERIFY2(errorString.contains(message), qPrintable(errorString));

    // The failed load leaves the item rebuilding again.
    item.corridorPolyline()->appendVertices({en(0, 0), en(0, 500)});
    QVERIFY(!points(item).isEmpty());
}

void CorridorScanComplexItemTest::presets()
{
    auto item = makeItem(60, 30, 10);
    item->savePreset(QStringLiteral("wide"));
    QVERIFY(item->presetNames().contains(QStringLiteral("wide")));

    // A preset sets the values and keeps this item's own line.
    auto other = makeItem(0, 30, 0, {en(100, 0), en(100, 400)});
    // Before this the item has width 0 and no turnaround, so its path has 2 points. The preset's
    // 60 m width and 10 m turnaround make it 2 x 4 = 8.
    other->loadPreset(QStringLiteral("wide"));
    QVERIFY(_messages->messages.isEmpty());
    QCOMPARE(other->corridorWidth()->rawValue().toDouble(), 60.0);
    QCOMPARE(other->turnAroundDistance()->rawValue().toDouble(), 10.0);
    QVERIFY(ShapeTest::near(other->corridorPolyline()->vertexCoordinate(0), en(100, 0), 0.01));
    QCOMPARE(points(*other).count(), 8);

    other->loadPreset(QStringLiteral("missing"));
    QCOMPARE(_messages->messages.count(), 1);
    QVERIFY(_messages->messages[0].startsWith(QStringLiteral("Internal Error: Preset load failed. Name: missing")));
    // A failed preset load reports once and leaves the pattern from the previous preset as it was.
    QCOMPARE(points(*other).count(), 8);
}

void CorridorScanComplexItemTest::missionController()
{
    _plan->controller->start();
    MissionController *missions = _plan->controller->missionController();
    auto *inserted = qobject_cast<CorridorScanComplexItem *>(
        missions->insertComplexMissionItem(QStringLiteral("Corridor Scan"), en(0, 0), -1, false));
    // The cast yields null for another item type, so this checks both that something was inserted
    // and that the name led to a corridor.
    QVERIFY(inserted);
    QCOMPARE(inserted->patternName(), QStringLiteral("Corridor Scan"));
    QCOMPARE(inserted->editorQml(), QStringLiteral("qrc:/qml/Zavolta/Controls/CorridorScanEditor.qml"));

    // From a KML line: the line is the file's and is not dirty.
    QVERIFY(ShapeTest::haveOgr2ogr());
    QTemporaryDir dir;
    // The fixture takes longitude before latitude, the reverse of QGeoCoordinate: the line starts
    // at 47 north, 8 east.
    const QString kml = ShapeTest::ogrFixture(dir, QStringLiteral("line"), QStringLiteral("LineString"),
                                              ShapeTest::lonLatJson({{8.0, 47.0}, {8.0, 47.01}, {8.01, 47.02}}),
                                              QStringLiteral("KML"));
    QVERIFY(!kml.isEmpty());
    auto *fromFile = qobject_cast<CorridorScanComplexItem *>(
        missions->insertComplexMissionItemFromKMLOrSHP(QStringLiteral("Corridor Scan"), kml, -1, false));
    QVERIFY(fromFile);
    QCOMPARE(fromFile->corridorPolyline()->count(), 3);
    QVERIFY(!fromFile->corridorPolyline()->dirty());
    QVERIFY(fromFile->specifiesCoordinate());
    QVERIFY(!points(*fromFile).isEmpty());

    // A plan's "CorridorScan" entries load as corridors.
    const QString base = dir.filePath(QStringLiteral("corridor"));
    missions->setPlannedHomePosition(QGeoCoordinate(47.0, 8.0, 400));
    // The path is given without an extension; saving adds ".plan", so the load below has to append
    // it.
    _plan->controller->saveToFile(base);
    TestPlan loaded;
    loaded.controller->start();
    loaded.controller->loadFromFile(base + QStringLiteral(".plan"));
    QmlObjectListModel *visuals = loaded.controller->missionController()->visualItems();
    int corridors = 0;
    for (int i = 0; i < visuals->count(); i++) {
        // The list also holds items of other kinds, for which the typed lookup gives null and adds
        // nothing.
        corridors += visuals->value<CorridorScanComplexItem *>(i) ? 1 : 0;
    }
    QCOMPARE(corridors, 2);
    // Index -1 appended the KML corridor after the first one, so it is the last item of the loaded
    // plan, recognisable by its three vertices.
    auto *loadedCorridor = visuals->value<CorridorScanComplexItem *>(visuals->count() - 1);
    QVERIFY(loadedCorridor);
    QCOMPARE(loadedCorridor->corridorPolyline()->count(), 3);
    // Equal last numbers mean that the items in front of the corridor and the corridor's own items
    // kept their count through the file.
    QCOMPARE(loadedCorridor->lastSequenceNumber(), fromFile->lastSequenceNumber());
}

void CorridorScanComplexItemTest::badInput()
{
    auto source = makeItem(60, 30, 10, {en(0, 0), en(0, 400), en(200, 600)});
    QJsonArray saved;
    source->save(saved);
    // The seed is one valid item with a bend and turnarounds, so mutations start from JSON that
    // reaches all the fields load reads.
    const QByteArray seed = QJsonDocument(saved[0].toObject()).toJson(QJsonDocument::Compact);

    ZvtTest::BadInputRunner runner(QStringLiteral("corridor-json"));
    TestPlan *plan = _plan.get();
    // Called once per mutated input. An empty return means the input was handled properly, any
    // text is a failure, and accepted reports whether load took the input. Refusal is a valid
    // outcome as long as it comes with a message.
    const QString failure = runner.runMutations(seed, 800, 0xc0441du, [plan](const QByteArray &input, bool &accepted) {
        const QJsonDocument document = QJsonDocument::fromJson(input);
        accepted = false;
        if (!document.isObject()) {
            return QString();
        }
        CorridorScanComplexItem item(plan->controller.get(), false, QString());
        QString errorString;
        accepted = item.load(document.object(), 1, errorString);
        if (!accepted) {
            return errorString.isEmpty() ? QStringLiteral("refused without a message") : QString();
        }
        const double width = item.corridorWidth()->rawValue().toDouble();
        // The finite check is needed beside the range check: NaN compares false with everything,
        // so width < 0 alone would let it through.
        if (!std::isfinite(width) || width < 0 || item.entryPoint() < 0 || item.entryPoint() > 3) {
            return QStringLiteral("accepted width %1 entry point %2").arg(width).arg(item.entryPoint());
        }
        // Any edit regenerates the pattern from what was loaded.
        item.rotateEntryPoint();
        QList<MissionItem *> items;
        QObject parent;
        item.appendMissionItems(items, &parent);
        // The item was loaded at number 1, so with 18 items the last number must be 18. An empty
        // item reports its own number, which this formula would not give.
        if (!items.isEmpty() && item.lastSequenceNumber() != 1 + int(items.count()) - 1) {
            return QStringLiteral("%1 items but last sequence number %2").arg(items.count()).arg(item.lastSequenceNumber());
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

ZVT_VEHICLE_TEST_MAIN(CorridorScanComplexItemTest)
#include "CorridorScanComplexItemTest.moc"
