/*
 * Moves simple waypoints about in a test plan and checks when they ask for terrain height, what
 * they report, and which setters stay silent for an unchanged value. TestTerrainHooks stands in
 * for the terrain service: it records the queried coordinates and answers with a chosen height or
 * a failure. Queries start only after terrainQueryDelayMs, so tests that expect none must wait
 * longer than that before they count. Signal spies tell a real change from a repeated one.
 */
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The base of the plan items, through simple waypoints: the terrain height under the coordinate with its
// delayed query, the fuzzy setters and the flight-status record.
class VisualMissionItemTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so the query count starts at zero each
    // time. The height 412.5 has an exact binary form and comes back unrounded.
    void init();
    void cleanup();
    void oneQueryAfterASeriesOfMoves();
    void zeroCoordinateKeepsTerrain();
    void failedQueryGivesNaN();
    void answerForSamePlaceSkipsQuery();
    void noQueriesForSubmarineOrFlyView_data();
    void noQueriesForSubmarineOrFlyView();
    void fuzzySetters();
    void flightStatusAndBoundingCube();

private:
    std::unique_ptr<TestTerrainHooks> _hooks;
};

void VisualMissionItemTest::init()
{
    _hooks = std::make_unique<TestTerrainHooks>();
    _hooks->height = 412.5;
}

// Runs after the test function has returned, when its plan and item are already gone, so no item
// outlives the hooks.
void VisualMissionItemTest::cleanup()
{
    _hooks.reset();
}

void VisualMissionItemTest::oneQueryAfterASeriesOfMoves()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy terrain(&item, &VisualMissionItem::terrainAltitudeChanged);
    // Five moves, 50 ms apart, must end in a single query for the last place: 47.1 + 4 * 0.001 =
    // 47.104. The four places passed on the way are never asked for.
    for (int i = 0; i < 5; i++) {
        item.setCoordinate(QGeoCoordinate(47.1 + i * 0.001, 8.2));
        QTest::qWait(50);
    }
    QVERIFY(_hooks->queries.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(_hooks->queries.count(), 1, 5000);
    QCOMPARE(_hooks->queries.first().latitude(), 47.104);
    QTRY_COMPARE_WITH_TIMEOUT(item.terrainAltitude(), 412.5, 5000);
    // The last emission's first argument: the signal has to carry the new height itself.
    QCOMPARE(terrain.last().first().toDouble(), 412.5);
    // Nothing more is asked.
    QTest::qWait(VisualMissionItem::terrainQueryDelayMs + 100);
    QCOMPARE(_hooks->queries.count(), 1);
}

void VisualMissionItemTest::zeroCoordinateKeepsTerrain()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    QTRY_COMPARE_WITH_TIMEOUT(item.terrainAltitude(), 412.5, 5000);
    // Latitude and longitude 0, 0 count as no position here: the item keeps its 412.5 and sends no
    // second query. The wait outlasts the delay, so a timer started by this move would have fired
    // before the count.
    item.setCoordinate(QGeoCoordinate(0, 0));
    QTest::qWait(VisualMissionItem::terrainQueryDelayMs + 100);
    QCOMPARE(item.terrainAltitude(), 412.5);
    QCOMPARE(_hooks->queries.count(), 1);
}

void VisualMissionItemTest::failedQueryGivesNaN()
{
    _hooks->success = false;
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy terrain(&item, &VisualMissionItem::terrainAltitudeChanged);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    QTRY_COMPARE_WITH_TIMEOUT(_hooks->queries.count(), 1, 5000);
    // NaN alone would prove little, since an item that never got an answer reports NaN too. The
    // second signal is what shows that the failed answer arrived.
    QTRY_COMPARE_WITH_TIMEOUT(terrain.count(), 2, 5000); // the move, then the answer
    QVERIFY(std::isnan(terrain.last().first().toDouble()));
    QVERIFY(std::isnan(item.terrainAltitude()));
}

void VisualMissionItemTest::answerForSamePlaceSkipsQuery()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    QTRY_COMPARE_WITH_TIMEOUT(item.terrainAltitude(), 412.5, 5000);
    // Away and back: the answer for the old place arrives again before the timer runs out.
    item.setCoordinate(QGeoCoordinate(47.2, 8.2));
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    // The slot is called by name and, being on the same thread, runs at once, ahead of the pending
    // timer. If the call didn't reach it, the timer would send a second query and the count below
    // would be 2.
    QMetaObject::invokeMethod(&item, "_terrainDataReceived", Q_ARG(bool, true), Q_ARG(QList<double>, {412.5}));
    QTest::qWait(VisualMissionItem::terrainQueryDelayMs + 200);
    QCOMPARE(_hooks->queries.count(), 1);
}

void VisualMissionItemTest::noQueriesForSubmarineOrFlyView_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("flyView");
    QTest::newRow("submarine") << int(MAV_TYPE_SUBMARINE) << false;
    QTest::newRow("boat") << int(MAV_TYPE_SURFACE_BOAT) << false;
    // A quadrotor, so the fly view flag is the only thing in this row that can hold the query
    // back.
    QTest::newRow("fly view") << int(MAV_TYPE_QUADROTOR) << true;
}

void VisualMissionItemTest::noQueriesForSubmarineOrFlyView()
{
    QFETCH(int, type);
    QFETCH(bool, flyView);
    TestPlan plan(static_cast<MAV_TYPE>(type));
    MissionItem raw(1, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0, 47.1, 8.2, 30, true, false);
    SimpleMissionItem item(plan.controller.get(), flyView, raw);
    // Attached after construction, so signals sent while the item takes over the raw waypoint
    // aren't counted.
    QSignalSpy terrain(&item, &VisualMissionItem::terrainAltitudeChanged);
    item.setCoordinate(QGeoCoordinate(47.3, 8.4));
    QTest::qWait(VisualMissionItem::terrainQueryDelayMs + 200);
    QVERIFY(_hooks->queries.isEmpty());
    // Submarine and boat rows expect no signal at all, the fly view row at least one.
    QCOMPARE(terrain.isEmpty(), !flyView); // the fly view resets the height on a move
    QVERIFY(std::isnan(item.terrainAltitude()));
}

void VisualMissionItemTest::fuzzySetters()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy azimuth(&item, &VisualMissionItem::azimuthChanged);
    QSignalSpy distance(&item, &VisualMissionItem::distanceChanged);
    // NaN never equals itself, so a setter that used a plain != would signal on both calls.
    // Exactly one signal is allowed.
    item.setAzimuth(qQNaN());
    item.setAzimuth(qQNaN());
    QCOMPARE(azimuth.count(), 1);
    item.setDistance(100);
    // A difference of 1e-13 is rounding noise and must stay silent, while 0.001 below is a real
    // change.
    item.setDistance(100.0000000000001);
    QCOMPARE(distance.count(), 1);
    item.setDistance(100.001);
    QCOMPARE(distance.count(), 2);
}

void VisualMissionItemTest::flightStatusAndBoundingCube()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy gimbal(&item, &VisualMissionItem::missionGimbalYawChanged);
    QSignalSpy vtol(&item, &VisualMissionItem::previousVTOLModeChanged);
    MissionFlightStatus status;
    status.gimbalYaw = 45;
    status.vtolMode = 1;
    // One status feeds two properties, each with its own signal. Setting the same status again
    // must raise neither.
    item.setMissionFlightStatus(status);
    QCOMPARE(item.missionGimbalYaw(), 45.0);
    QCOMPARE(gimbal.count(), 1);
    QCOMPARE(vtol.count(), 1);
    item.setMissionFlightStatus(status);
    QCOMPARE(gimbal.count(), 1);
    QCOMPARE(vtol.count(), 1);

    QSignalSpy cube(&item, &VisualMissionItem::boundingCubeChanged);
    const ZvtGeoBoundingCube box(QGeoCoordinate(47.2, 8.1, 0), QGeoCoordinate(47.1, 8.2, 100));
    item.setBoundingCube(box);
    item.setBoundingCube(ZvtGeoBoundingCube(box.pointNW, box.pointSE)); // same corners
    QCOMPARE(cube.count(), 1);
    // Latitude and longitude match the earlier box and only the altitude differs, 50 instead of
    // 100, so the comparison has to include height.
    item.setBoundingCube(ZvtGeoBoundingCube(box.pointNW, QGeoCoordinate(47.1, 8.2, 50))); // another top
    QCOMPARE(cube.count(), 2);
}

ZVT_VEHICLE_TEST_MAIN(VisualMissionItemTest)
#include "VisualMissionItemTest.moc"
