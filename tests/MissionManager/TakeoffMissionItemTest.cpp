/*
 * Checks how a takeoff item positions itself against the launch point held by a mission settings
 * item, and when it enters and leaves wizard mode. The takeoff item is given a pointer to the
 * settings item, and tests read the launch point back from there to see what the takeoff item
 * wrote. A multi-rotor starts with both points together, while a fixed wing gets a takeoff point
 * some distance north of the launch point. Saving and loading is covered by passing the JSON of
 * one item to another that shares the same settings.
 */
#include "AltitudeMode.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestSupport.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "TakeoffMissionItem.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The takeoff item: where the takeoff point goes relative to the launch point, for multi-rotor and
// fixed-wing plans, and the wizard state of a new plan.
class TakeoffMissionItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void multiRotorAtLaunchPoint();
    void fixedWingPlacement_data();
    void fixedWingPlacement();
    void launchPointWhenTakeoffKnown();
    void movingTakeoffMovesLaunch();
    void loadedItemComparesExactly();
    void isTakeoffCommand();

private:
    // Created before each test and released after it. Plans and items are locals of the tests, so
    // they are gone before the hooks are.
    std::unique_ptr<TestTerrainHooks> _hooks;
};

void TakeoffMissionItemTest::init()
{
    _hooks = std::make_unique<TestTerrainHooks>();
}

void TakeoffMissionItemTest::cleanup()
{
    _hooks.reset();
}

void TakeoffMissionItemTest::multiRotorAtLaunchPoint()
{
    TestPlan plan;
    // Declared before the takeoff items that take its address, so it is destroyed after them.
    MissionSettingsItem settings(plan.controller.get(), false);
    settings.setCoordinate(QGeoCoordinate(47.1, 8.2));
    // The launch point is already known, so the item adopts it on construction, needs no wizard
    // and does not count as edited.
    TakeoffMissionItem item(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &settings, false);
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2));
    QVERIFY(item.launchTakeoffAtSameLocation());
    QVERIFY(!item.wizardMode());
    QVERIFY(!item.dirty());
    QVERIFY(item.isTakeoffItem());
    QCOMPARE(item.altitudeMode(), int(AltitudeMode::AltitudeModeRelative));

    // Without a launch point the new plan waits in wizard mode.
    MissionSettingsItem empty(plan.controller.get(), false);
    TakeoffMissionItem waiting(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &empty, false);
    QVERIFY(waiting.wizardMode());
    QCOMPARE(waiting.readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
    // The takeoff point was still unset, so it follows the launch point. Once it is known it stays
    // put, as launchPointWhenTakeoffKnown() shows.
    waiting.setLaunchCoordinate(QGeoCoordinate(47.3, 8.4));
    QCOMPARE(waiting.coordinate(), QGeoCoordinate(47.3, 8.4));
}

void TakeoffMissionItemTest::fixedWingPlacement_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("distance"); // negative: the transition-distance setting
    // A climb at 30 degrees to 50 m covers 50 / tan(30) = 86.6 m of ground.
    QTest::newRow("relative 50 m") << int(AltitudeMode::AltitudeModeRelative) << 50.0 << 50.0 / std::tan(M_PI / 6);
    // The same 50 m as an absolute altitude does not give a height above launch, and the expected
    // distance is a fixed 75 m.
    QTest::newRow("absolute 50 m") << int(AltitudeMode::AltitudeModeAbsolute) << 50.0 << 75.0;
    // With no height to climb the slope formula would give 0 m and put both points together, so
    // the distance from the settings is expected.
    QTest::newRow("relative 0 m") << int(AltitudeMode::AltitudeModeRelative) << 0.0 << -1.0;
}

void TakeoffMissionItemTest::fixedWingPlacement()
{
    QFETCH(int, mode);
    QFETCH(double, altitude);
    QFETCH(double, distance);
    // The marker value is replaced here, so the test follows whatever the setting holds and needs
    // no fixed number in the table.
    if (distance < 0) {
        distance = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance()->rawValue().toDouble();
    }
    TestPlan plan(MAV_TYPE_FIXED_WING);
    MissionSettingsItem settings(plan.controller.get(), false);
    TakeoffMissionItem item(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &settings, false);
    QVERIFY(!item.launchTakeoffAtSameLocation());
    QVERIFY(item.wizardMode());
    // Altitude and mode are set before the launch point, because the expected distance depends on
    // both when setLaunchCoordinate() places the takeoff point.
    item.altitude()->setRawValue(altitude);
    item.setAltitudeMode(mode);

    const QGeoCoordinate launch(47.1, 8.2);
    item.setLaunchCoordinate(launch);
    QCOMPARE(settings.coordinate(), launch);
    QVERIFY(item.coordinate().isValid());
    QVERIFY2(qAbs(launch.distanceTo(item.coordinate()) - distance) < 0.01,
             qPrintable(QString::number(launch.distanceTo(item.coordinate()))));
    QVERIFY(qAbs(launch.azimuthTo(item.coordinate())) < 0.01); // north
}

void TakeoffMissionItemTest::launchPointWhenTakeoffKnown()
{
    TestPlan plan;
    MissionSettingsItem settings(plan.controller.get(), false);
    settings.setCoordinate(QGeoCoordinate(47.1, 8.2));
    TakeoffMissionItem item(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &settings, false);
    // Moving the launch point away leaves the takeoff point where it was, since that one already
    // had a position.
    item.setLaunchCoordinate(QGeoCoordinate(47.5, 8.5));
    QCOMPARE(settings.coordinate(), QGeoCoordinate(47.5, 8.5));
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2));
}

void TakeoffMissionItemTest::movingTakeoffMovesLaunch()
{
    TestPlan plan;
    MissionSettingsItem settings(plan.controller.get(), false);
    settings.setCoordinate(QGeoCoordinate(47.1, 8.2));
    TakeoffMissionItem item(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &settings, false);
    // The spy is attached after construction, so it counts just the signals caused by the move
    // below, which must be exactly one.
    QSignalSpy launch(&item, &TakeoffMissionItem::launchCoordinateChanged);
    item.setCoordinate(QGeoCoordinate(47.2, 8.3));
    QCOMPARE(settings.coordinate(), QGeoCoordinate(47.2, 8.3));
    QCOMPARE(launch.count(), 1);

    // From here the two points are independent: the next move of the takeoff point must leave the
    // launch point at 47.2, 8.3.
    item.setLaunchTakeoffAtSameLocation(false);
    QVERIFY(item.dirty());
    item.setCoordinate(QGeoCoordinate(47.4, 8.5));
    QCOMPARE(settings.coordinate(), QGeoCoordinate(47.2, 8.3));
    // Back on: the launch point joins the takeoff point.
    item.setLaunchTakeoffAtSameLocation(true);
    QCOMPARE(settings.coordinate(), QGeoCoordinate(47.4, 8.5));
}

void TakeoffMissionItemTest::loadedItemComparesExactly()
{
    TestPlan plan;
    MissionSettingsItem settings(plan.controller.get(), false);
    settings.setCoordinate(QGeoCoordinate(47.1, 8.2));
    TakeoffMissionItem source(MAV_CMD_NAV_TAKEOFF, plan.controller.get(), false, &settings, false);
    source.setLaunchTakeoffAtSameLocation(false);
    // 1e-9 degrees of latitude is about 0.1 mm. Even that must load as a separate location, so the
    // comparison has no tolerance in metres.
    source.setCoordinate(QGeoCoordinate(47.1 + 1e-9, 8.2));
    QJsonArray saved;
    source.save(saved);

    TakeoffMissionItem loaded(plan.controller.get(), false, &settings, true);
    // Wizard mode is switched on first so that the check after load() proves it was ended there.
    loaded.setWizardMode(true);
    QString error;
    QVERIFY2(loaded.load(saved[0].toObject(), 1, error), qPrintable(error));
    QVERIFY(!loaded.launchTakeoffAtSameLocation());
    QVERIFY(!loaded.wizardMode());

    // The launch point is still 47.1, 8.2, because the source was detached from it earlier, so
    // both positions now agree.
    source.setCoordinate(QGeoCoordinate(47.1, 8.2));
    // save() appends to the array, so without a new one saved[0] would still be the first object.
    saved = QJsonArray();
    source.save(saved);
    TakeoffMissionItem same(plan.controller.get(), false, &settings, true);
    QVERIFY(same.load(saved[0].toObject(), 1, error));
    QVERIFY(same.launchTakeoffAtSameLocation());

    // A bad object is refused and still ends wizard mode.
    TakeoffMissionItem refused(plan.controller.get(), false, &settings, true);
    refused.setWizardMode(true);
    // An empty object has none of the fields of a mission item, so load() must return false.
    QVERIFY(!refused.load(QJsonObject(), 1, error));
    QVERIFY(!refused.wizardMode());
}

void TakeoffMissionItemTest::isTakeoffCommand()
{
    QVERIFY(TakeoffMissionItem::isTakeoffCommand(MAV_CMD_NAV_TAKEOFF));
    // A waypoint also has a position and an altitude, so this shows that the command decides.
    QVERIFY(!TakeoffMissionItem::isTakeoffCommand(MAV_CMD_NAV_WAYPOINT));
}

ZVT_VEHICLE_TEST_MAIN(TakeoffMissionItemTest)
#include "TakeoffMissionItemTest.moc"
