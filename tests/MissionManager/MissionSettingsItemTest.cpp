/*
 * Checks the item that heads a mission, in the plan view (constructed with false) and in the fly
 * view (constructed with true). Home positions are stored directly in the test vehicle, and the
 * terrain height comes from hooks replaced around each test, so no real lookup takes part. The
 * later tests turn the item with its camera and speed sections into mission items and read such
 * items back through a scan.
 */
#include "CameraSection.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestSupport.h"
#include "SpeedSection.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The mission settings item: the planned home and its altitude, the fly view's home following, and the
// mission-start sections in the generated mission.
class MissionSettingsItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newPlanHasNoHome();
    void flyViewFollowsFirstHome();
    void sameCoordinateDoesNotFix();
    void altitudeAndTerrain();
    void generatedMission();
    void sectionsMakeDirty();
    void scanAfterHome();

private:
    // Lives from init() to cleanup(), so each test gets fresh hooks.
    std::unique_ptr<TestTerrainHooks> _hooks;
};

void MissionSettingsItemTest::init()
{
    _hooks = std::make_unique<TestTerrainHooks>();
    // The ground height reported to the tests. altitudeAndTerrain() waits for exactly this value.
    _hooks->height = 50;
}

void MissionSettingsItemTest::cleanup()
{
    _hooks.reset();
}

void MissionSettingsItemTest::newPlanHasNoHome()
{
    TestPlan plan;
    MissionSettingsItem item(plan.controller.get(), false);
    QVERIFY(!item.coordinate().isValid());
    QVERIFY(item.homePosition());
    QCOMPARE(item.abbreviation(), QStringLiteral("Launch"));
    QCOMPARE(item.commandName(), QStringLiteral("Mission Start"));
    QList<MissionItem *> items;
    item.appendMissionItems(items, &item);
    QCOMPARE(items.count(), 1);
    QCOMPARE(items[0]->command(), MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(items[0]->frame(), MAV_FRAME_GLOBAL);
    // Without a home the entry is still generated, with NaN as latitude and longitude, so the
    // numbering of the items behind it does not change.
    QVERIFY(std::isnan(items[0]->param5()));
    QVERIFY(std::isnan(items[0]->param6()));
    // The vehicle's home never moves the plan view's home.
    plan.vehicle->_storeHomePosition(QGeoCoordinate(47.1, 8.2, 400));
    QVERIFY(!item.coordinate().isValid());
}

void MissionSettingsItemTest::flyViewFollowsFirstHome()
{
    TestPlan plan;
    // Stored before the item exists: in the fly view the constructor already picks up a home the
    // vehicle has.
    plan.vehicle->_storeHomePosition(QGeoCoordinate(47.1, 8.2, 400));
    MissionSettingsItem item(plan.controller.get(), true);
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2, 400));
    QCOMPARE(item.abbreviation(), QStringLiteral("L"));
    plan.vehicle->_storeHomePosition(QGeoCoordinate(47.2, 8.3, 410));
    // The first home is kept, so the later one at 47.2 is ignored.
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2, 400));
    // Setting an initial position releases the home again, and the next one the vehicle reports
    // replaces it.
    item.setInitialHomePosition(QGeoCoordinate(47.0, 8.0, 0));
    plan.vehicle->_storeHomePosition(QGeoCoordinate(47.3, 8.4, 420));
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.3, 8.4, 420));
}

void MissionSettingsItemTest::sameCoordinateDoesNotFix()
{
    TestPlan plan;
    MissionSettingsItem item(plan.controller.get(), true);
    item.setInitialHomePosition(QGeoCoordinate(47.1, 8.2, 0));
    QSignalSpy moved(&item, &VisualMissionItem::coordinateChanged);
    // An equal coordinate must return early. If it were handled as a user's move, the home would
    // be fixed and the vehicle's position below ignored.
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 0));
    QVERIFY(moved.isEmpty());
    // Still not fixed: the vehicle's home takes over.
    plan.vehicle->_storeHomePosition(QGeoCoordinate(47.5, 8.5, 10));
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.5, 8.5, 10));
}

void MissionSettingsItemTest::altitudeAndTerrain()
{
    TestPlan plan;
    MissionSettingsItem item(plan.controller.get(), false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 0));
    QSignalSpy moved(&item, &VisualMissionItem::coordinateChanged);
    item.plannedHomePositionAltitude()->setRawValue(123.4);
    // The altitude fact and the altitude of the coordinate are kept equal, and one edit gives a
    // single signal.
    QCOMPARE(item.coordinate().altitude(), 123.4);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(item.amslEntryAlt(), 123.4);
    // The terrain height under the home, once known, becomes its altitude.
    QTRY_COMPARE_WITH_TIMEOUT(item.plannedHomePositionAltitude()->rawValue().toDouble(), 50.0, 5000);
    QCOMPARE(item.coordinate().altitude(), 50.0);
}

void MissionSettingsItemTest::generatedMission()
{
    TestPlan plan;
    MissionSettingsItem item(plan.controller.get(), false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 0));
    item.cameraSection()->setSpecifyGimbal(true);
    item.cameraSection()->gimbalPitch()->setRawValue(-30);
    item.cameraSection()->cameraAction()->setRawValue(int(CameraSection::TakePhoto));
    item.speedSection()->setSpecifyFlightSpeed(true);
    item.speedSection()->flightSpeed()->setRawValue(5);
    QCOMPARE(item.specifiedGimbalPitch(), -30.0);
    QCOMPARE(item.specifiedFlightSpeed(), 5.0);

    QList<MissionItem *> items;
    item.appendMissionItems(items, &item);
    QList<int> commands;
    QList<int> sequence;
    for (MissionItem *missionItem : items) {
        commands.append(int(missionItem->command()));
        sequence.append(missionItem->sequenceNumber());
    }
    // Home first (16), then the camera section with gimbal (205) and photo (2000), and the speed
    // (178) last.
    QCOMPARE(commands, (QList<int>{16, 205, 2000, 178}));
    QCOMPARE(sequence, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(items[0]->param5(), 47.1);
    // The item's own number 0 plus the three section items.
    QCOMPARE(item.lastSequenceNumber(), 3);

    QJsonArray saved;
    item.save(saved);
    // Four items are generated but three saved: the home entry is not written to this array.
    QCOMPARE(saved.count(), 3);
    QCOMPARE(saved[0].toObject()[QStringLiteral("command")].toInt(), 205);
    QCOMPARE(saved[2].toObject()[QStringLiteral("command")].toInt(), 178);
}

void MissionSettingsItemTest::sectionsMakeDirty()
{
    TestPlan plan;
    MissionSettingsItem item(plan.controller.get(), false);
    // Starts from a clean state, so that a dirty flag seen below can only come from the section.
    item.setDirty(false);
    QSignalSpy last(&item, &VisualMissionItem::lastSequenceNumberChanged);
    item.cameraSection()->setSpecifyGimbal(true);
    QVERIFY(!last.isEmpty());
    QCOMPARE(last.last().first().toInt(), 1);
    QVERIFY(item.dirty());
    QVERIFY(item.cameraSection()->dirty());
    // Clearing the flag on the item must reach both sections, or a saved plan would keep reporting
    // changes.
    item.setDirty(false);
    QVERIFY(!item.cameraSection()->dirty());
    QVERIFY(!item.speedSection()->dirty());
}

void MissionSettingsItemTest::scanAfterHome()
{
    TestPlan plan;
    MissionSettingsItem source(plan.controller.get(), false);
    source.setCoordinate(QGeoCoordinate(47.1, 8.2, 0));
    source.cameraSection()->setSpecifyGimbal(true);
    source.cameraSection()->gimbalYaw()->setRawValue(15);
    source.speedSection()->setSpecifyFlightSpeed(true);
    source.speedSection()->flightSpeed()->setRawValue(4.4);
    QList<MissionItem *> items;
    source.appendMissionItems(items, &source);

    // The loaded list: the settings item first, then what the vehicle sent after the home entry.
    MissionSettingsItem loaded(plan.controller.get(), false);
    QmlObjectListModel list;
    list.append(&loaded);
    // The home entry at the front is dropped, because `loaded` takes its place at index 0. The
    // section items follow from index 1, where the scan begins.
    PlanItemTest::appendReceived(list, plan.controller.get(), items.mid(1), true);
    QVERIFY(loaded.scanForMissionSettings(&list, 1));
    QCOMPARE(list.count(), 1);
    QCOMPARE(loaded.specifiedGimbalYaw(), 15.0);
    // 15 survives single precision exactly, 4.4 comes back as its float value.
    QCOMPARE(loaded.specifiedFlightSpeed(), double(4.4f));
    // The remaining entry is the local `loaded`, which the list must not delete, so only the
    // pointers are dropped here.
    list.clear();
}

ZVT_VEHICLE_TEST_MAIN(MissionSettingsItemTest)
#include "MissionSettingsItemTest.moc"
