/*
 * Builds structure scans on a small square and checks the numbers they produce against ones worked
 * out by hand. The outline and the camera's distance to the surface give the flight polygon; the
 * height range and the layer height give the layers; from both follow the mission items, sequence
 * numbers, camera shots, path length and displayed segments. Most tests start from makeItem(),
 * whose fixed camera values the expected numbers rely on. init() clears the stored scan settings
 * and starts a new plan, so no test inherits another's values. Later tests save and reload the
 * item, import outlines from files and feed it damaged objects.
 */
#include "BadInputRunner.h"
#include "CameraCalc.h"
#include "CameraCalcTestSupport.h"
#include "ComplexMissionItemNames.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "AppSettings.h"
#include "ShapeTestSupport.h"
#include "StructureScanComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using ShapeTest::en;

namespace {

// Structure squares of side metres with their south-west corner at the tangent origin, clockwise.
QList<QGeoCoordinate> square(double side)
{
    // The order matters to the tests: vertex 0 is south-west, 1 north-west, 2 north-east and 3
    // south-east. en() takes east first, then north.
    return {en(0, 0), en(0, side), en(side, side), en(side, 0)};
}

// Deletes the mission items when it goes out of scope, for calls that pass no parent. Where a
// parent owns the items, the list has to be emptied first or they would be deleted twice.
struct Items {
    ~Items() { qDeleteAll(list); }
    QList<MissionItem *> list;
    MissionItem *at(int i) const { return list.at(i); }
};

} // namespace

// The structure scan: layers and their altitudes, camera shots and path length, the mission items around the
// flight polygon, entry point and gimbal pitch, readiness and dirty state, the flight-path segments, its
// object in a plan file and bad copies of that object.
class StructureScanComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void layerAltitudes_data();
    void layerAltitudes();
    void squareTwoLayersMissionItems();
    void emptyFlightPolygon();
    void cameraShotsAndDistance();
    void timeBetweenShots();
    void entryPoint();
    void gimbalPitchFollowsCamera();
    void readyAndWizardMode();
    void dirtyState();
    void flightPathSegments();
    void saveAndLoad();
    void loadFailures_data();
    void loadFailures();
    void planFileAndShapeFile();
    void counterClockwiseOutline_data();
    void counterClockwiseOutline();
    void badObjects();

private:
    /// A new item on a manual camera: layer height 15 m, trigger distance 30 m, 5 m from the surface.
    std::unique_ptr<StructureScanComplexItem> makeItem(const QString &file = {})
    {
        auto item = std::make_unique<StructureScanComplexItem>(_plan->controller.get(), false, file);
        CameraCalc *calc = item->cameraCalc();
        // The frontal footprint serves as the layer height and the side footprint as the distance
        // between photos along the path.
        calc->adjustedFootprintFrontal()->setRawValue(15.0);
        calc->adjustedFootprintSide()->setRawValue(30.0);
        calc->distanceToSurface()->setRawValue(5.0);
        return item;
    }
    QJsonObject savedObject(StructureScanComplexItem &item)
    {
        QJsonArray array;
        // save() appends to an array, as an item may write several objects; the scan's own object
        // comes first.
        item.save(array);
        return array.first().toObject();
    }

    // The hooks are created before the plan and released after it, so they are in place for as
    // long as the plan and its items exist.
    std::unique_ptr<CameraCatalogueHooks> _hooks;
    std::unique_ptr<TestPlan> _plan;
};

void StructureScanComplexItemTest::init()
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // Scan settings are remembered between items, so without this a height set in one test would
    // be the default in the next.
    settings->remove(QStringLiteral("StructureScan"));
    settings->sync();
    _hooks = std::make_unique<CameraCatalogueHooks>();
    _plan = std::make_unique<TestPlan>();
    _plan->controller->start();
}

void StructureScanComplexItemTest::cleanup()
{
    _plan.reset();
    _hooks.reset();
}

void StructureScanComplexItemTest::defaults()
{
    // Made directly and not through makeItem(), which would already have changed camera values.
    StructureScanComplexItem item(_plan->controller.get(), false, QString());
    QCOMPARE(item.patternName(), ComplexMissionItemNames::structureScan);
    QCOMPARE(item.commandName(), QStringLiteral("Structure Scan"));
    QCOMPARE(item.abbreviation(), QStringLiteral("S"));
    QCOMPARE(item.mapVisualQML(), QStringLiteral("StructureScanMapVisual.qml"));
    QCOMPARE(item.editorQml(), QStringLiteral("qrc:/qml/Zavolta/Controls/StructureScanEditor.qml"));
    QVERIFY(!item.presetsSupported());
    QVERIFY(!item.dirty());
    QVERIFY(item.isIncomplete());
    QVERIFY(!item.coordinate().isValid());
    QCOMPARE(item.structureHeight()->rawValue().toDouble(), 100.0);
    QCOMPARE(item.scanBottomAlt()->rawValue().toDouble(), 50.0);
    QCOMPARE(item.startFromTop()->rawValue().toBool(), true);
    QCOMPARE(item.entranceAlt()->rawValue().toDouble(),
             SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble());
    // With no flight polygon there is no vertex to measure to, and the distance is 0 instead of
    // NaN or an error.
    QCOMPARE(item.greatestDistanceTo(en(0, 0)), 0.0);
    QVERIFY(std::isnan(item.specifiedFlightSpeed()));
    QCOMPARE(item.readyForSaveState(), VisualMissionItem::NotReadyForSaveData);

    // applyNewAltitude moves the entrance altitude, and with it the entry, the exit and the AMSL range.
    _plan->controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    QSignalSpy entrySpy(&item, &VisualMissionItem::amslEntryAltChanged);
    QSignalSpy exitSpy(&item, &VisualMissionItem::amslExitAltChanged);
    QSignalSpy minSpy(&item, &ComplexMissionItem::minAMSLAltitudeChanged);
    QSignalSpy coordinateSpy(&item, &VisualMissionItem::coordinateChanged);
    item.applyNewAltitude(33);
    QCOMPARE(item.entranceAlt()->rawValue().toDouble(), 33.0);
    QCOMPARE(entrySpy.count(), 1);
    // The signal carries 400 m of home altitude plus the new 33 m. The exit uses the same entrance
    // altitude and so reports the same number.
    QCOMPARE(entrySpy.first().at(0).toDouble(), 433.0);
    QCOMPARE(exitSpy.count(), 1);
    QCOMPARE(exitSpy.first().at(0).toDouble(), 433.0);
    QVERIFY(minSpy.count() > 0);
    QCOMPARE(minSpy.last().at(0).toDouble(), 433.0);
    // Sent although the item has no position yet, since the entrance altitude belongs to the entry
    // point.
    QCOMPARE(coordinateSpy.count(), 1);
    QVERIFY(item.dirty());
}

void StructureScanComplexItemTest::layerAltitudes_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<bool>("fromTop");
    QTest::addColumn<QList<double>>("altitudes");
    // The range 100 - 50 = 50 m takes 50 / 15 = 3.33, rounded up to 4 layers. Flight altitudes are
    // layer middles: 100 - 7.5 = 92.5 and then down in steps of 15. The last one, 47.5, lies below
    // the scan bottom because of the rounding.
    QTest::newRow("from the top") << 100.0 << 50.0 << true << QList<double>{92.5, 77.5, 62.5, 47.5};
    // The same 4 layers counted from the other end: 50 + 7.5 = 57.5 upward. Now the surplus is at
    // the top, at 102.5, so the direction changes the altitudes and not just their order.
    QTest::newRow("from the bottom") << 100.0 << 50.0 << false << QList<double>{57.5, 72.5, 87.5, 102.5};
    // The range is negative here, yet one layer remains, half a layer height below the top: 40 -
    // 7.5 = 32.5.
    QTest::newRow("bottom above the height") << 40.0 << 50.0 << true << QList<double>{32.5};
    // 30 / 15 is exactly 2, and rounding up must not add a third layer.
    QTest::newRow("exact multiple") << 80.0 << 50.0 << false << QList<double>{57.5, 72.5};
}

void StructureScanComplexItemTest::layerAltitudes()
{
    QFETCH(double, height);
    QFETCH(double, bottom);
    QFETCH(bool, fromTop);
    QFETCH(QList<double>, altitudes);

    auto item = makeItem();
    item->startFromTop()->setRawValue(fromTop);
    item->structureHeight()->setRawValue(height);
    item->scanBottomAlt()->setRawValue(bottom);
    QCOMPARE(item->layers()->rawValue().toInt(), altitudes.count());
    // The list is in flying order, so which end is the top depends on the direction.
    QCOMPARE(item->topFlightAlt(), fromTop ? altitudes.first() : altitudes.last());
    QCOMPARE(item->bottomFlightAlt(), fromTop ? altitudes.last() : altitudes.first());

    item->structurePolygon()->appendVertices(square(20));
    Items items;
    item->appendMissionItems(items.list, nullptr);
    // A layer over a square has 5 waypoints, the 4 vertices and the return to the first, plus 2
    // commands that turn the camera trigger on and off.
    const int ring = 5 + 2;
    // The other 4 items are one waypoint and one gimbal command before the layers, and one command
    // and one waypoint after them. Four layers make 4 + 4 * 7 = 32.
    QCOMPARE(items.list.count(), 4 + altitudes.count() * ring);
    for (int layer = 0; layer < altitudes.count(); layer++) {
        for (int i = 0; i < ring; i++) {
            // The 2 skips the entrance waypoint and the gimbal command.
            const MissionItem *mi = items.at(2 + layer * ring + i);
            if (mi->command() == MAV_CMD_NAV_WAYPOINT) {
                QCOMPARE(mi->param7(), altitudes[layer]);
            }
        }
    }

    // The AMSL range adds the planned home altitude to the lowest and highest of layers and entrance.
    _plan->controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    // The entrance may lie below, between or above the layers, so it takes part in both the
    // minimum and the maximum.
    const double entrance = item->entranceAlt()->rawValue().toDouble();
    QCOMPARE(item->minAMSLAltitude(), 400 + std::min(item->bottomFlightAlt(), entrance));
    QCOMPARE(item->maxAMSLAltitude(), 400 + std::max(item->topFlightAlt(), entrance));
    QCOMPARE(item->amslEntryAlt(), 400 + entrance);
}

void StructureScanComplexItemTest::squareTwoLayersMissionItems()
{
    auto item = makeItem();
    item->structureHeight()->setRawValue(80.0);
    item->scanBottomAlt()->setRawValue(50.0);
    item->entranceAlt()->setRawValue(60.0);
    item->gimbalPitch()->setRawValue(-20.0);
    item->setSequenceNumber(5);
    QSignalSpy lastSpy(item.get(), &VisualMissionItem::lastSequenceNumberChanged);
    item->structurePolygon()->appendVertices(square(20));
    QCOMPARE(item->flightPolygon()->count(), 4);
    QCOMPARE(item->layers()->rawValue().toInt(), 2);
    // Two layers make 4 + 2 * 7 = 18 items, numbered 5 to 22.
    QCOMPARE(item->lastSequenceNumber(), 5 + 17);
    QVERIFY(lastSpy.count() > 0);
    QCOMPARE(lastSpy.last().at(0).toInt(), 22);

    // The first flight polygon completes the item and sets its bounding cube.
    QVERIFY(!item->isIncomplete());
    const QGeoCoordinate northWest = item->boundingCube()->pointNW;
    const QGeoCoordinate southEast = item->boundingCube()->pointSE;
    // The flight polygon reaches 5 m beyond the 20 m square, from -5 to 25 both ways. Altitude is
    // left out by building the point from latitude and longitude alone.
    QVERIFY(ShapeTest::near(QGeoCoordinate(northWest.latitude(), northWest.longitude()), en(-5, 25), 0.05));
    QVERIFY(ShapeTest::near(QGeoCoordinate(southEast.latitude(), southEast.longitude()), en(25, -5), 0.05));

    // The flight polygon is the outline moved 5 m outward.
    QVERIFY(ShapeTest::near(item->flightPolygon()->vertexCoordinate(0), en(-5, -5), 0.05));
    QVERIFY(ShapeTest::near(item->flightPolygon()->vertexCoordinate(2), en(25, 25), 0.05));
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(0));
    QCOMPARE(item->exitCoordinate(), item->coordinate());

    // Moves the entry to vertex 1, so that the checks below would notice a path that simply starts
    // at vertex 0.
    item->rotateEntryPoint();
    const QGeoCoordinate entry = item->flightPolygon()->vertexCoordinate(1);
    QCOMPARE(item->coordinate(), entry);

    // Declared before the Items holder, so it is destroyed after it: first the scope guard empties
    // the list, then the holder deletes nothing, and last the parent deletes its children.
    QObject parent;
    QList<MissionItem *> list;
    item->appendMissionItems(list, &parent);
    Items items;
    items.list = list;
    // The parent owns them.
    auto release = qScopeGuard([&items]() { items.list.clear(); });
    QCOMPARE(items.list.count(), 18);
    QCOMPARE(items.list.last()->sequenceNumber(), item->lastSequenceNumber());
    for (int i = 0; i < items.list.count(); i++) {
        QCOMPARE(items.at(i)->sequenceNumber(), 5 + i);
        QVERIFY(items.at(i)->autoContinue());
        QVERIFY(!items.at(i)->isCurrentItem());
        QCOMPARE(items.at(i)->parent(), &parent);
    }

    // Index 0 and 17 are the entrance and exit waypoints. Indices 2 to 8 are the first layer and 9
    // to 15 the second: a waypoint, trigger on, four waypoints, trigger off. Index 1 points the
    // gimbal before the layers and 16 ends that after them.
    const QList<int> commands = {16, 196, 16, 206, 16, 16, 16, 16, 206, 16, 206, 16, 16, 16, 16, 206, 197, 16};
    for (int i = 0; i < commands.count(); i++) {
        QCOMPARE(int(items.at(i)->command()), commands[i]);
        // Waypoints have the relative altitude frame, 3; commands without a position have the
        // mission frame, 2.
        QCOMPARE(int(items.at(i)->frame()), commands[i] == 16 ? 3 : 2);
    }

    const MissionItem *first = items.at(0);
    QCOMPARE(first->param5(), entry.latitude());
    QCOMPARE(first->param6(), entry.longitude());
    QCOMPARE(first->param7(), 60.0);
    QVERIFY(std::isnan(first->param4()));
    const MissionItem *roi = items.at(1);
    // param5 carries the gimbal pitch that was set above, -20.
    QCOMPARE(QList<double>({roi->param1(), roi->param5(), roi->param6(), roi->param7()}),
             QList<double>({0, -20, 0, 90}));
    const MissionItem *trigger = items.at(3);
    // param1 is the trigger distance, the 30 m side footprint from makeItem().
    QCOMPARE(QList<double>({trigger->param1(), trigger->param2(), trigger->param3()}), QList<double>({30, 0, 1}));
    // Index 8 and 15 are the trigger commands that end a layer; a distance of 0 there stops the
    // photos before the move to the next altitude.
    for (int i : {8, 15, 16}) {
        for (int p = 1; p <= 7; p++) {
            QCOMPARE(items.at(i)->param(p), 0.0);
        }
    }

    // Each layer starts and ends at the entry vertex and goes round in vertex order.
    const QList<int> layerWaypoints = {2, 4, 5, 6, 7};
    for (int layer = 0; layer < 2; layer++) {
        const int offset = layer * 7;
        for (int i = 0; i < layerWaypoints.count(); i++) {
            const MissionItem *wp = items.at(layerWaypoints[i] + offset);
            // Starting at entry vertex 1, the remainder gives 1, 2, 3, 0 and 1 again, which closes
            // the ring.
            const QGeoCoordinate vertex = item->flightPolygon()->vertexCoordinate((1 + i) % 4);
            QCOMPARE(wp->param5(), vertex.latitude());
            QCOMPARE(wp->param6(), vertex.longitude());
            // From the top: 80 - 7.5 = 72.5, then 15 m lower.
            QCOMPARE(wp->param7(), layer == 0 ? 72.5 : 57.5);
        }
    }
    QCOMPARE(items.list.last()->param5(), entry.latitude());
    QCOMPARE(items.list.last()->param7(), 60.0);
}

void StructureScanComplexItemTest::emptyFlightPolygon()
{
    auto item = makeItem();
    item->structureHeight()->setRawValue(80.0);
    item->scanBottomAlt()->setRawValue(50.0);
    item->setSequenceNumber(1);
    QCOMPARE(item->layers()->rawValue().toInt(), 2);
    QCOMPARE(item->flightPolygon()->count(), 0);
    // Without vertices a layer still makes one waypoint and its two trigger commands, so there are
    // 4 + 2 * 3 = 10 items, numbered 1 to 10.
    QCOMPARE(item->lastSequenceNumber(), 1 + 9);

    Items items;
    item->appendMissionItems(items.list, nullptr);
    QCOMPARE(items.list.count(), 4 + 2 * 3);
    QCOMPARE(items.list.last()->sequenceNumber(), item->lastSequenceNumber());
    for (MissionItem *mi : items.list) {
        if (mi->command() == MAV_CMD_NAV_WAYPOINT) {
            // A waypoint without a vertex has NaN for its position, so it cannot be mistaken for a
            // real place at 0, 0.
            QVERIFY(std::isnan(mi->param5()));
            QVERIFY(std::isnan(mi->param6()));
        }
    }
    QCOMPARE(item->cameraShots(), 0);
    QCOMPARE(item->complexDistance(), 0.0);

    // Two vertices cannot be offset: still no flight polygon, shots or distance.
    item->structurePolygon()->appendVertices({en(0, 0), en(0, 20)});
    QCOMPARE(item->flightPolygon()->count(), 0);
    Items two;
    item->appendMissionItems(two.list, nullptr);
    QCOMPARE(two.list.count(), 4 + 2 * 3);
    QCOMPARE(item->cameraShots(), 0);
    QCOMPARE(item->complexDistance(), 0.0);
}

void StructureScanComplexItemTest::cameraShotsAndDistance()
{
    // Flight polygon: a 25 m square (perimeter 100 m) around a 24.8 m structure at 0.1 m.
    auto item = makeItem();
    item->cameraCalc()->distanceToSurface()->setRawValue(0.1);
    item->structureHeight()->setRawValue(95.0);
    item->scanBottomAlt()->setRawValue(50.0);
    // (95 - 50) / 15 is exactly 3 layers.
    QCOMPARE(item->layers()->rawValue().toInt(), 3);
    QSignalSpy shotsSpy(item.get(), &StructureScanComplexItem::cameraShotsChanged);
    QSignalSpy distanceSpy(item.get(), &ComplexMissionItem::complexDistanceChanged);
    item->structurePolygon()->appendVertices(square(24.8));
    double perimeter = 0;
    const QList<QGeoCoordinate> ring = item->flightPolygon()->coordinateList();
    for (int i = 0; i < ring.count(); i++) {
        perimeter += ring[i].distanceTo(ring[(i + 1) % ring.count()]);
    }
    // The square is laid out on a tangent plane and measured on the globe, so the perimeter is
    // near 100 m and not equal to it. The exact distance check below uses the measured value.
    QVERIFY2(std::abs(perimeter - 100) < 0.5, qPrintable(QString::number(perimeter)));
    // Photos are counted layer by layer: 100 / 30 = 3.33 gives 3, times 3 layers is 9. Dividing
    // the whole 300 m at once would give 10.
    QCOMPARE(item->cameraShots(), 9);
    QVERIFY(shotsSpy.count() > 0);
    QCOMPARE(shotsSpy.last().at(0).toInt(), 9);
    QVERIFY(distanceSpy.count() > 0);
    // Three rounds of the ring plus 45 m of height, which is both 95 - 50 and three layers of 15
    // m.
    QVERIFY(std::abs(item->complexDistance() - (45 + 3 * perimeter)) < 1e-6);

    // Fewer layers, fewer shots; no trigger distance, no shots.
    item->structureHeight()->setRawValue(60.0);
    QCOMPARE(item->layers()->rawValue().toInt(), 1);
    QCOMPARE(item->cameraShots(), 3);
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(0.0);
    QCOMPARE(item->cameraShots(), 0);
    // A trigger distance too small to count with takes no photos rather than a wrapped-around count.
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(1e-300);
    QCOMPARE(item->cameraShots(), 0);

    // A zero layer height leaves one layer; a tiny one no more than a mission can hold.
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(0.0);
    QCOMPARE(item->layers()->rawValue().toInt(), 1);
    // Dividing by this would give a number far beyond what an int can hold, so the layer count has
    // to be limited before it is converted.
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(1e-300);
    QCOMPARE(item->layers()->rawValue().toInt(), StructureScanComplexItem::maxLayers);
    // At the cap even a triangle makes more items than a mission holds (so the upload refuses it rather than fly
    // it short), one layer less fits.
    QCOMPARE(item->lastSequenceNumber() - item->sequenceNumber() + 1, 4 + StructureScanComplexItem::maxLayers * 7);
    // A triangle has the shortest ring: 3 vertices, the return and 2 trigger commands make 6 items
    // a layer. These two checks tie maxLayers to MissionItem::maxListCount, so a change to one has
    // to be followed in the other.
    QVERIFY(4 + StructureScanComplexItem::maxLayers * 6 > MissionItem::maxListCount);
    QVERIFY(4 + (StructureScanComplexItem::maxLayers - 1) * 6 <= MissionItem::maxListCount);
}

void StructureScanComplexItemTest::timeBetweenShots()
{
    auto item = makeItem();
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(10.0);
    // 10 m in 2 s means the item reckons with 5 m/s until it is told a flight status.
    QCOMPARE(item->timeBetweenShots(), 2.0);
    QSignalSpy spy(item.get(), &StructureScanComplexItem::timeBetweenShotsChanged);
    MissionFlightStatus status;
    status.vehicleSpeed = 5;
    item->setMissionFlightStatus(status);
    // The status repeats the 5 m/s already in use, so the interval stays at 2 s and no signal is
    // sent.
    QCOMPARE(spy.count(), 0);
    status.vehicleSpeed = 0;
    item->setMissionFlightStatus(status);
    QCOMPARE(spy.count(), 1);
    // At speed 0 the result is 0 and not a division by zero.
    QCOMPARE(item->timeBetweenShots(), 0.0);
    status.vehicleSpeed = 4;
    item->setMissionFlightStatus(status);
    QCOMPARE(item->timeBetweenShots(), 2.5);
}

void StructureScanComplexItemTest::entryPoint()
{
    auto item = makeItem();
    item->structurePolygon()->appendVertices(square(20));
    // Cleared first, because adding the outline marked the item; the check below is about the
    // rotation alone.
    item->setDirty(false);
    QSignalSpy coordinateSpy(item.get(), &VisualMissionItem::coordinateChanged);
    item->rotateEntryPoint();
    item->rotateEntryPoint();
    QCOMPARE(coordinateSpy.count(), 2);
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(2));
    QVERIFY(!item->dirty());

    // A new scan distance rebuilds the flight polygon and keeps the entry vertex.
    item->cameraCalc()->distanceToSurface()->setRawValue(10.0);
    // At 10 m the flight polygon runs from -10 to 30, so vertex 2, the north-east corner, moves to
    // 30, 30.
    QVERIFY(ShapeTest::near(item->flightPolygon()->vertexCoordinate(2), en(30, 30), 0.05));
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(2));

    // From vertex 2 these steps go to 3 and then wrap round to 0.
    item->rotateEntryPoint();
    item->rotateEntryPoint();
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(0));

    // An entry vertex beyond a smaller outline starts again at 0.
    item->rotateEntryPoint();
    item->rotateEntryPoint();
    item->rotateEntryPoint();
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(3));
    // The entry was vertex 3 and the valid ones are now 0 to 2, so keeping the old index would
    // read past the end.
    item->structurePolygon()->removeVertex(3);
    QCOMPARE(item->flightPolygon()->count(), 3);
    QCOMPARE(item->coordinate(), item->flightPolygon()->vertexCoordinate(0));

    // The greatest distance is to the farthest flight vertex.
    const QGeoCoordinate origin = en(0, 0);
    double farthest = 0;
    for (const QGeoCoordinate &vertex : item->flightPolygon()->coordinateList()) {
        farthest = std::max(farthest, vertex.distanceTo(origin));
    }
    QCOMPARE(item->greatestDistanceTo(origin), farthest);
}

void StructureScanComplexItemTest::gimbalPitchFollowsCamera()
{
    auto item = makeItem();
    item->structurePolygon()->appendVertices(square(20));
    item->gimbalPitch()->setRawValue(-30.0);
    {
        Items items;
        item->appendMissionItems(items.list, nullptr);
        QCOMPARE(items.at(1)->param5(), -30.0);
    }
    // Choosing a camera that is not manual resets the pitch from -30 to 0, and the new value has
    // to reach the generated gimbal command as well.
    item->cameraCalc()->setCameraBrand(CameraCalc::xlatCustomCameraName());
    QVERIFY(!item->cameraCalc()->isManualCamera());
    QCOMPARE(item->gimbalPitch()->rawValue().toDouble(), 0.0);
    Items items;
    item->appendMissionItems(items.list, nullptr);
    QCOMPARE(items.at(1)->param5(), 0.0);
}

void StructureScanComplexItemTest::readyAndWizardMode()
{
    MissionController *mission = _plan->controller->missionController();
    // The controller creates this item and keeps it in its list, so unlike those from makeItem()
    // it is not held in a unique_ptr here.
    auto *item = qobject_cast<StructureScanComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::structureScan, en(10, 10), -1, true));
    QVERIFY(item);
    QVERIFY(item->wizardMode());
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);

    QSignalSpy readySpy(item, &VisualMissionItem::readyForSaveStateChanged);
    // While the outline is being traced the item stays in wizard mode and is not ready to save,
    // even with four usable vertices. Ending the trace is what finishes the wizard.
    item->structurePolygon()->setTraceMode(true);
    item->structurePolygon()->appendVertices(square(20));
    QVERIFY(item->wizardMode());
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
    item->structurePolygon()->setTraceMode(false);
    QVERIFY(!item->wizardMode());
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    QVERIFY(readySpy.count() >= 2);

    // Unknown names make nothing.
    QVERIFY(!mission->insertComplexMissionItem(QStringLiteral("Structure scan"), en(0, 0), -1, false));
}

void StructureScanComplexItemTest::dirtyState()
{
    auto item = makeItem();
    item->setDirty(false);
    // Height and camera values alone do not mark the item dirty while the layer count stays.
    item->structureHeight()->setRawValue(101.0);
    item->cameraCalc()->distanceToSurface()->setRawValue(6.0);
    QVERIFY(!item->dirty());

    QSignalSpy dirtySpy(item.get(), &VisualMissionItem::dirtyChanged);
    item->entranceAlt()->setRawValue(70.0);
    QVERIFY(item->dirty());
    QCOMPARE(dirtySpy.count(), 1);

    // Vertices added one by one: the last announced sequence number is the final one.
    QSignalSpy lastSpy(item.get(), &VisualMissionItem::lastSequenceNumberChanged);
    // Adding vertices singly passes through outlines of 1, 2 and 3 points, each with another item
    // count, so a late signal could leave listeners with a stale number.
    for (const QGeoCoordinate &vertex : square(20)) {
        item->structurePolygon()->appendVertex(vertex);
    }
    // Waits, because the flight polygon may catch up with the outline after the last call has
    // returned.
    QTRY_COMPARE(item->flightPolygon()->count(), 4);
    QVERIFY(lastSpy.count() > 0);
    QCOMPARE(lastSpy.last().at(0).toInt(), item->lastSequenceNumber());

    // An outline edit after the owner cleared the flag marks the item again, each time.
    for (int round = 0; round < 2; round++) {
        item->setDirty(false);
        QVERIFY(!item->dirty());
        item->structurePolygon()->appendVertex(en(round * 10, 5));
        QVERIFY2(item->dirty(), qPrintable(QString::number(round)));
    }
}

void StructureScanComplexItemTest::flightPathSegments()
{
    _plan->controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    auto item = makeItem();
    item->structureHeight()->setRawValue(80.0);
    item->scanBottomAlt()->setRawValue(50.0);
    item->entranceAlt()->setRawValue(60.0);
    item->structurePolygon()->appendVertices(square(20));
    QmlObjectListModel *segments = item->flightPathSegments();
    // 1 down to the first layer, 4 round each of 2 layers, 1 between the layers, 1 back up.
    QTRY_COMPARE(segments->count(), 11);
    auto segment = [segments](int i) { return segments->value<FlightPathSegment *>(i); };
    // Segment altitudes are AMSL: 400 of home plus 60 of entrance gives 460, and the layers at
    // 72.5 and 57.5 give 472.5 and 457.5.
    QCOMPARE(segment(0)->coord1AMSLAlt(), 460.0);
    QCOMPARE(segment(0)->coord2AMSLAlt(), 472.5);
    QCOMPARE(segment(0)->coordinate1(), item->coordinate());
    QCOMPARE(segment(1)->coordinate1(), item->flightPolygon()->vertexCoordinate(0));
    // Segments 1 to 4 are the first round, so the fourth ends where the first began. Segment 5
    // joins the layers, 6 to 9 are the second round and 10 goes back to the entrance altitude.
    QCOMPARE(segment(4)->coordinate2(), item->flightPolygon()->vertexCoordinate(0));
    QCOMPARE(segment(5)->coord1AMSLAlt(), 472.5);
    QCOMPARE(segment(5)->coord2AMSLAlt(), 457.5);
    QCOMPARE(segment(10)->coord1AMSLAlt(), 457.5);
    QCOMPARE(segment(10)->coord2AMSLAlt(), 460.0);
    QCOMPARE(segment(0)->segmentType(), FlightPathSegment::SegmentTypeGeneric);
    QVERIFY(!item->terrainCollision());

    // A colliding segment turns the outline to its alternative colour; the next rebuild starts clean.
    QSignalSpy collisionSpy(item.get(), &VisualMissionItem::terrainCollisionChanged);
    // Called directly in place of a segment reporting a collision, so that no terrain data is
    // needed.
    item->_segmentTerrainCollisionChanged(true);
    QVERIFY(item->terrainCollision());
    QVERIFY(item->structurePolygon()->showAltColor());
    // Any change that rebuilds the segments would do. The rebuild comes later, hence the wait for
    // the collision flag to drop.
    item->entranceAlt()->setRawValue(61.0);
    QTRY_VERIFY(!item->terrainCollision());
    QVERIFY(!item->structurePolygon()->showAltColor());
    QCOMPARE(collisionSpy.last().at(0).toBool(), false);
    QCOMPARE(segments->count(), 11);

    // Fewer than 3 vertices leave none.
    item->structurePolygon()->clear();
    QTRY_COMPARE(segments->count(), 0);
}

void StructureScanComplexItemTest::saveAndLoad()
{
    auto item = makeItem();
    // The values here are chosen to differ from the defaults, for example a start from the bottom,
    // so that a key missed by load() shows.
    item->startFromTop()->setRawValue(false);
    item->structureHeight()->setRawValue(80.0);
    item->scanBottomAlt()->setRawValue(50.0);
    item->entranceAlt()->setRawValue(65.0);
    item->gimbalPitch()->setRawValue(-15.0);
    item->structurePolygon()->appendVertices(square(20));
    const QJsonObject saved = savedObject(*item);
    // QJsonObject keeps its keys sorted, so the list is in that order. It is exact: a key added to
    // the format needs a change here too.
    QCOMPARE(QStringList(saved.keys()),
             (QStringList{"CameraCalc", "EntranceAltitude", "GimbalPitch", "Layers", "ScanBottomAlt", "StartFromTop",
                          "StructureHeight", "complexItemType", "polygon", "type", "version"}));
    QCOMPARE(saved["version"].toInt(), 3);
    QCOMPARE(saved["type"].toString(), QStringLiteral("ComplexItem"));
    QCOMPARE(saved["complexItemType"].toString(), QStringLiteral("StructureScan"));
    QCOMPARE(saved["Layers"].toDouble(), 2.0);
    QCOMPARE(saved["polygon"].toArray().count(), 4);
    QCOMPARE(saved["CameraCalc"].toObject()["AdjustedFootprintFrontal"].toDouble(), 15.0);

    // A fresh item with other settings reads it all back.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // The item saved above has also stored its values as settings; removing them makes sure that
    // the new item gets its values from the object alone.
    settings->remove(QStringLiteral("StructureScan"));
    StructureScanComplexItem loaded(_plan->controller.get(), false, QString());
    QString error;
    QVERIFY2(loaded.load(saved, 7, error), qPrintable(error));
    QCOMPARE(loaded.sequenceNumber(), 7);
    QCOMPARE(loaded.startFromTop()->rawValue().toBool(), false);
    QCOMPARE(loaded.structureHeight()->rawValue().toDouble(), 80.0);
    QCOMPARE(loaded.scanBottomAlt()->rawValue().toDouble(), 50.0);
    QCOMPARE(loaded.entranceAlt()->rawValue().toDouble(), 65.0);
    QCOMPARE(loaded.gimbalPitch()->rawValue().toDouble(), -15.0);
    QCOMPARE(loaded.layers()->rawValue().toInt(), 2);
    // This item was not made by makeItem(), so the 30 m can come from nowhere but the saved camera
    // data.
    QCOMPARE(loaded.cameraCalc()->adjustedFootprintSide()->rawValue().toDouble(), 30.0);
    QCOMPARE(loaded.structurePolygon()->coordinateList().count(), 4);
    QCOMPARE(loaded.flightPolygon()->count(), 4);
    QCOMPARE(loaded.lastSequenceNumber(), 7 + 17);
    // Saving again must give the same object, which also covers the keys not checked one by one.
    QCOMPARE(savedObject(loaded), saved);

    // The file's layer count stands while the height is unchanged; the file's pitch stands on any camera.
    QJsonObject edited = saved;
    // The height of 80 and bottom of 50 would give 2 layers, so a 5 after loading shows that the
    // count was not worked out anew.
    edited["Layers"] = 5;
    edited["GimbalPitch"] = -40;
    QVERIFY(loaded.load(edited, 7, error));
    QCOMPARE(loaded.layers()->rawValue().toInt(), 5);
    QCOMPARE(loaded.gimbalPitch()->rawValue().toDouble(), -40.0);
}

void StructureScanComplexItemTest::loadFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("version 2") << "version" << QJsonValue(2) << "StructureScan version 2 not supported";
    QTest::newRow("other pattern") << "complexItemType" << QJsonValue("survey")
                                   << QCoreApplication::applicationName()
                                          + " does not support loading this complex mission item type: "
                                            "ComplexItem:survey";
    QTest::newRow("simple item") << "type" << QJsonValue("SimpleItem")
                                 << QCoreApplication::applicationName()
                                        + " does not support loading this complex mission item type: "
                                          "SimpleItem:StructureScan";
    // An undefined value stands for a missing key; loadFailures() removes the key in that case.
    QTest::newRow("missing layers") << "Layers" << QJsonValue(QJsonValue::Undefined) << "Layers";
    QTest::newRow("height as text") << "StructureHeight" << QJsonValue("100") << "StructureHeight";
    QTest::newRow("no layer") << "Layers" << QJsonValue(0) << "StructureScan layer count 0 not supported";
    // The count is read as a double and checked before it becomes an int, and the message prints
    // it as a double, 1e+09.
    QTest::newRow("more layers than a mission holds")
        << "Layers" << QJsonValue(1e9) << "StructureScan layer count 1e+09 not supported";
    // The empty error text means that any message will do, as long as there is one.
    QTest::newRow("bad polygon") << "polygon" << QJsonValue(QJsonArray{QJsonArray{"x", 1}}) << "";
}

void StructureScanComplexItemTest::loadFailures()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);

    auto source = makeItem();
    source->structurePolygon()->appendVertices(square(20));
    QJsonObject object = savedObject(*source);
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object[key] = value;
    }

    auto item = makeItem();
    // The item has an outline of its own before the load, so the last check can tell a cleared
    // outline from one that was never set.
    item->structurePolygon()->appendVertices(square(30));
    QString errorString;
    QVERIFY(!item->load(object, 3, errorString));
    QVERIFY(!errorString.isEmpty());
    if (!error.isEmpty()) {
        QVERIFY2(errorString.contains(error), qPrintable(errorString));
    }
    // Past the key check the outline is gone, never half loaded.
    if (!errorString.contains(QLatin1String("StructureHeight")) && !errorString.contains(QLatin1String("Layers"))) {
        QCOMPARE(item->structurePolygon()->count(), 0);
    }
}

void StructureScanComplexItemTest::planFileAndShapeFile()
{
    QTemporaryDir dir;
    const QString planPath = dir.filePath(QStringLiteral("scan.plan"));
    MissionController *mission = _plan->controller->missionController();
    auto *item = qobject_cast<StructureScanComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::structureScan, en(10, 10), -1, true));
    QVERIFY(item);
    item->structurePolygon()->appendVertices(square(20));
    item->structureHeight()->setRawValue(80.0);
    item->scanBottomAlt()->setRawValue(50.0);
    mission->setPlannedHomePosition(QGeoCoordinate(47, 8, 400));
    _plan->controller->saveToFile(planPath);
    QVERIFY(QFile::exists(planPath));

    TestPlan other;
    other.controller->start();
    other.controller->loadFromFile(planPath);
    QmlObjectListModel *items = other.controller->missionController()->visualItems();
    StructureScanComplexItem *loaded = nullptr;
    // The plan has other visual items besides the scan, so the scan is found by type: value()
    // gives null for the others.
    for (int i = 0; i < items->count() && !loaded; i++) {
        loaded = items->value<StructureScanComplexItem *>(i);
    }
    QVERIFY(loaded);
    QCOMPARE(loaded->structurePolygon()->count(), 4);
    QCOMPARE(loaded->sequenceNumber(), item->sequenceNumber());
    QCOMPARE(loaded->lastSequenceNumber(), item->lastSequenceNumber());
    // Loading from a file is not an edit.
    QVERIFY(!loaded->dirty());

    // The outline from a KML and a shape file.
    if (!ShapeTest::haveOgr2ogr()) {
        // The skip ends the test here, after the plan file part has been checked.
        QSKIP("ogr2ogr (gdal-bin) is not installed");
    }
    const QList<QGeoCoordinate> corners = square(40);
    QList<QPair<double, double>> lonLat;
    for (const QGeoCoordinate &c : corners) {
        lonLat.append({c.longitude(), c.latitude()});
    }
    // A GeoJSON ring repeats its first point at the end. The import has to drop the repeat, hence
    // 5 points in and 4 vertices out.
    lonLat.append(lonLat.first());
    // A polygon is a list of rings, so the one ring needs a further pair of brackets.
    const QString ring = QLatin1Char('[') + ShapeTest::lonLatJson(lonLat) + QLatin1Char(']');
    for (const QString &driver : {QStringLiteral("KML"), QStringLiteral("ESRI Shapefile")}) {
        // The length of the driver name keeps the fixtures apart: outline3 for KML and outline14
        // for the shape file.
        const QString file = ShapeTest::ogrFixture(dir, QStringLiteral("outline%1").arg(driver.size()),
                                                   QStringLiteral("Polygon"), ring, driver);
        QVERIFY(!file.isEmpty());
        auto *fromFile = qobject_cast<StructureScanComplexItem *>(
            mission->insertComplexMissionItemFromKMLOrSHP(ComplexMissionItemNames::structureScan, file, -1, false));
        QVERIFY2(fromFile, qPrintable(driver));
        QCOMPARE(fromFile->structurePolygon()->count(), 4);
        QVERIFY(!fromFile->structurePolygon()->dirty());
        QCOMPARE(fromFile->flightPolygon()->count(), 4);
        double area = fromFile->structurePolygon()->area();
        // 40 m by 40 m is 1600 square metres; the margin allows for rounding and for measuring on
        // the globe.
        QVERIFY2(std::abs(area - 1600) < 5, qPrintable(QString::number(area)));
    }
}

void StructureScanComplexItemTest::counterClockwiseOutline_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("drawn") << QStringLiteral("drawn");
    QTest::newRow("plan file") << QStringLiteral("plan");
    QTest::newRow("KML") << QStringLiteral("KML");
    QTest::newRow("shape file") << QStringLiteral("ESRI Shapefile");
}

void StructureScanComplexItemTest::counterClockwiseOutline()
{
    QFETCH(QString, source);
    QList<QGeoCoordinate> outline = square(20);
    // Turns the clockwise square into south-east, north-east, north-west, south-west, which runs
    // counter-clockwise.
    std::reverse(outline.begin(), outline.end());

    std::unique_ptr<StructureScanComplexItem> item;
    QTemporaryDir dir;
    if (source == QLatin1String("drawn")) {
        item = makeItem();
        item->structurePolygon()->appendVertices(outline);
    } else if (source == QLatin1String("plan")) {
        auto drawn = makeItem();
        // Saved from a clockwise outline and then given the reversed ring by hand, so that the
        // reversed order is sure to reach load(), whatever the item does with an outline it saves
        // itself.
        drawn->structurePolygon()->appendVertices(square(20));
        QJsonObject object = savedObject(*drawn);
        QJsonArray ring;
        for (const QGeoCoordinate &corner : outline) {
            // Plan files put the latitude first, whereas the GeoJSON below puts the longitude
            // first.
            ring.append(QJsonArray{corner.latitude(), corner.longitude()});
        }
        object[QStringLiteral("polygon")] = ring;
        item = makeItem();
        QString error;
        QVERIFY2(item->load(object, 1, error), qPrintable(error));
    } else {
        // Inside this branch, so the drawn and plan file rows still run where the tool is missing.
        if (!ShapeTest::haveOgr2ogr()) {
            QSKIP("ogr2ogr (gdal-bin) is not installed");
        }
        QList<QPair<double, double>> lonLat;
        for (const QGeoCoordinate &corner : outline) {
            lonLat.append({corner.longitude(), corner.latitude()});
        }
        lonLat.append(lonLat.first());
        const QString file = ShapeTest::ogrFixture(dir, QStringLiteral("outline"), QStringLiteral("Polygon"),
                                                   QLatin1Char('[') + ShapeTest::lonLatJson(lonLat) + QLatin1Char(']'),
                                                   source);
        QVERIFY(!file.isEmpty());
        item = makeItem(file);
    }
    QCOMPARE(item->structurePolygon()->count(), 4);

    // 5 m from the surface all round: a 30 m square with the structure inside.
    QCOMPARE(item->flightPolygon()->count(), 4);
    const double area = item->flightPolygon()->area();
    // (20 + 2 * 5) squared is 900. An offset taken to the wrong side because of the direction
    // would give a 10 m square, about 100.
    QVERIFY2(std::abs(area - 900) < 5, qPrintable(QString::number(area)));
    for (const QGeoCoordinate &corner : outline) {
        // The area alone would not show a polygon in the wrong place, so the corners of the
        // structure must lie inside it too.
        QVERIFY(item->flightPolygon()->containsCoordinate(corner));
    }
}

void StructureScanComplexItemTest::badObjects()
{
    auto source = makeItem();
    source->structurePolygon()->appendVertices(square(20));
    const QByteArray seed = QJsonDocument(savedObject(*source)).toJson(QJsonDocument::Compact);

    ZvtTest::BadInputRunner runner(QStringLiteral("structurescan-json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 800, 0x55c4u);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        // Input that does not parse becomes an empty object, which load() then has to refuse with
        // a reason like any other bad object.
        const QJsonObject object = QJsonDocument::fromJson(inputs[i]).object();
        StructureScanComplexItem item(_plan->controller.get(), false, QString());
        QString error;
        const bool accepted = item.load(object, 1, error);
        QString problem;
        if (!accepted && error.isEmpty()) {
            problem = QStringLiteral("refused without a reason");
        }
        if (accepted) {
            Items items;
            item.appendMissionItems(items.list, nullptr);
            // lastSequenceNumber() is worked out apart from the items that are really made. If the
            // two disagreed, the numbers of the items that follow in the plan would overlap or
            // leave a gap.
            if (items.list.count() != item.lastSequenceNumber() - item.sequenceNumber() + 1) {
                problem = QStringLiteral("item count does not match the last sequence number");
            }
        }
        const QString failure = runner.end(accepted, problem);
        // Stops at the first input with a problem, with the runner's text as the message.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(StructureScanComplexItemTest)
#include "StructureScanComplexItemTest.moc"
