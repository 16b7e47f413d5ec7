/*
 * Checks what MissionController works out from a list of mission items: path segments, direction
 * arrows, distances, times, altitude range and the travel bounding cube. Each test builds a Plan,
 * appends items through its helpers and calls settle(), because the controller queues its
 * recalculation and shows old results until events have run. The settings item, which stands for
 * home, has index 0, so the first appended item is 1; legs() expresses the segments in these
 * indexes. Plan also changes an application-wide setting and restores it when it is destroyed.
 */
#include "AppSettings.h"
#include "Fact.h"
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "TestPatternItem.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtMAVLink.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Origin of the offsets in metres that the helpers take. The altitude in it is 0; a test that
// needs another one passes homeAltitude to Plan.
const QGeoCoordinate kHome(47.0, 8.0, 0);

// A test pattern whose completeness the test sets.
class Pattern : public TestPatternItem
{
public:
    Pattern(PlanMasterController *master, const QGeoCoordinate &coordinate, bool incomplete)
        : TestPatternItem(master, false, 3, coordinate)
    {
        // The using declaration below makes this setter public, so that patternLegsAndGaps() can
        // change the state of an item already in the plan.
        setIsIncomplete(incomplete);
    }
    using ComplexMissionItem::setIsIncomplete;
};

// A started Plan-view plan of an offline vehicle with home at kHome (altitude homeAltitude).
struct Plan {
    explicit Plan(MAV_TYPE type = MAV_TYPE_QUADROTOR, double homeAltitude = 0)
        : offlineClass(offlineVehicleClass(type))
        , plan(type, MAV_AUTOPILOT_PX4)
        , homeAltitude(homeAltitude)
    {
        plan.controller->start();
        mission()->setPlannedHomePosition(QGeoCoordinate(kHome.latitude(), kHome.longitude(), homeAltitude));
        mission()->settingsItem()->plannedHomePositionAltitude()->setRawValue(homeAltitude);
    }
    MissionController *mission() const { return plan.controller->missionController(); }
    VisualMissionItem *item(int i) const { return mission()->visualItems()->value<VisualMissionItem *>(i); }
    /// Waypoint north of home, metres away.
    SimpleMissionItem *waypoint(double north, double east = 0)
    {
        const QGeoCoordinate c = kHome.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
        return qobject_cast<SimpleMissionItem *>(mission()->insertSimpleMissionItem(c, -1));
    }
    // Makes a waypoint at home and turns it into the given command. It takes up an index like any
    // other item, which the tests have to count in their expected legs.
    SimpleMissionItem *command(int command, double param1 = 0)
    {
        auto *item = waypoint(0);
        item->setCommand(command);
        item->missionItem().setParam1(param1);
        return item;
    }
    // Inserted without a position and then placed exactly on home, so the climb is vertical. The
    // altitude is relative to home: 50 above a home at 100 ends at 150 in takeoffHoverTime().
    TakeoffMissionItem *takeoff(double altitude)
    {
        auto *item = qobject_cast<TakeoffMissionItem *>(mission()->insertTakeoffItem(QGeoCoordinate(), -1));
        item->setCoordinate(QGeoCoordinate(kHome.latitude(), kHome.longitude()));
        item->altitude()->setRawValue(altitude);
        // A takeoff at the launch position moves home there, without an altitude.
        mission()->setPlannedHomePosition(QGeoCoordinate(kHome.latitude(), kHome.longitude(), homeAltitude));
        return item;
    }
    Pattern *pattern(double north, bool incomplete)
    {
        auto *item = new Pattern(plan.controller.get(), kHome.atDistanceAndAzimuth(north, 0), incomplete);
        mission()->insertComplexItem(item, QGeoCoordinate(), -1);
        return item;
    }
    /// Lets the queued recalculations run.
    static void settle()
    {
        // Several rounds, because a recalculation may queue another one that a single pass need
        // not reach. This runs what is pending but waits for no timer, so the bounding cube needs
        // a wait of its own.
        for (int i = 0; i < 5; i++) {
            QCoreApplication::processEvents();
        }
    }
    QList<FlightPathSegment *> segments() const
    {
        QList<FlightPathSegment *> list;
        for (QObject *object : mission()->simpleFlightPathSegments()->objectList()) {
            list.append(qobject_cast<FlightPathSegment *>(object));
        }
        return list;
    }
    /// The legs as pairs of indexes in the item list: the item that starts it, the first later one at its end
    /// (0 for the way home).
    QList<QPair<int, int>> legs() const
    {
        QList<QPair<int, int>> list;
        const int count = int(mission()->visualItems()->count());
        for (FlightPathSegment *segment : segments()) {
            int from = -1;
            for (int i = 0; i < count && from == -1; i++) {
                // A leg belongs to the item whose simpleFlightPathSegment() is this very object.
                // The search ends at the first owner; from stays -1 if no item owns the segment.
                from = item(i)->simpleFlightPathSegment() == segment ? i : -1;
            }
            int to = 0;
            for (int i = from + 1; i < count && to == 0; i++) {
                // The end is found by comparing coordinates exactly, and the first later match
                // wins, so a test should not put two items on the same spot. With no match the
                // result stays 0: a return from item 2 to home gives {2, 0}.
                to = item(i)->coordinate() == segment->coordinate2() ? i : 0;
            }
            list.append({from, to});
        }
        return list;
    }

    /// An empty plan's vehicle follows the offline-editing vehicle class: set it to the type's.
    static int offlineVehicleClass(MAV_TYPE type)
    {
        Fact *fact = SettingsManager::instance()->appSettings()->offlineEditingVehicleClass();
        const int old = fact->rawValue().toInt();
        // The setting is shared by the whole application, hence the old value is returned for the
        // destructor to put back.
        fact->setRawValue(int(ZvtMAVLink::vehicleClass(type)));
        return old;
    }
    // Plans that exist at the same time must end in reverse order, as local variables do: the
    // later one puts back the class set by the earlier, which then puts back the original.
    ~Plan() { SettingsManager::instance()->appSettings()->offlineEditingVehicleClass()->setRawValue(offlineClass); }

    // Has to stay above plan. Members are initialised in the order of declaration, and the vehicle
    // class must be in the settings before TestPlan creates its vehicle.
    int offlineClass;
    TestPlan plan;
    double homeAltitude;
};

bool near(double a, double b)
{
    // The tolerance is relative to b, the expected value, with a floor for small ones: 0.0003 for
    // 300, but 0.000001 for anything up to 1. NaN is near nothing.
    return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b));
}

} // namespace

// The mission controller's flight path, direction arrows, flight status and travel bounding cube on offline
// vehicles.
class MissionControllerRecalcTest : public QObject
{
    Q_OBJECT

private slots:
    void takeoffPathOnMultirotor();
    void noHomeLegOnFixedWing();
    void directionArrows();
    void patternLegsAndGaps();
    void returnToLaunchAndLanding();
    void movedWaypointKeepsSegments();
    void takeoffHoverTime();
    void vtolTransitionCruise();
    void singleWaypointRange();
    void travelBoundingCube();
    void legsMeasuredFromPlacedPoints();
};

void MissionControllerRecalcTest::takeoffPathOnMultirotor()
{
    Plan p;
    p.takeoff(50);
    p.waypoint(100);
    p.waypoint(200);
    p.waypoint(300);
    Plan::settle();
    // Index 1 is the takeoff and 2 to 4 are the waypoints. The takeoff item is what links home in,
    // giving the leg {0, 1}.
    QCOMPARE(p.legs(), (QList<QPair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    const QList<FlightPathSegment *> segments = p.segments();
    QCOMPARE(segments[0]->segmentType(), FlightPathSegment::SegmentTypeTakeoff);
    QCOMPARE(segments[1]->segmentType(), FlightPathSegment::SegmentTypeGeneric);
    // Straight up: the takeoff leg starts at the takeoff altitude.
    QCOMPARE(segments[0]->coord1AMSLAlt(), p.item(1)->amslEntryAlt());
    // Each item refers to the leg that starts at it, home included, so the last item has none.
    for (int i = 0; i < 4; i++) {
        QCOMPARE(p.item(i)->simpleFlightPathSegment(), segments[i]);
    }
    QCOMPARE(p.item(4)->simpleFlightPathSegment(), nullptr);
    // Four legs are too few for the regular arrows, which begin at the seventh leg, so only the
    // last leg gets one.
    QCOMPARE(p.mission()->directionArrows()->count(), 1);
    QCOMPARE(p.mission()->directionArrows()->get(0), segments.last());
}

void MissionControllerRecalcTest::noHomeLegOnFixedWing()
{
    Plan p(MAV_TYPE_FIXED_WING);
    p.waypoint(100);
    p.waypoint(200);
    p.waypoint(300);
    Plan::settle();
    // Without a takeoff item the path starts at the first waypoint: three waypoints give two legs
    // and none from home.
    QCOMPARE(p.legs(), (QList<QPair<int, int>>{{1, 2}, {2, 3}}));
}

void MissionControllerRecalcTest::directionArrows()
{
    Plan p;
    // 21 waypoints without a takeoff give 20 legs, numbered 0 to 19. The arrows fall on 6, 12 and
    // 18 by the regular spacing, and on 19 as the last.
    for (int i = 1; i <= 21; i++) {
        p.waypoint(100.0 * i);
    }
    Plan::settle();
    const QList<FlightPathSegment *> segments = p.segments();
    QCOMPARE(segments.size(), 20);
    QList<int> arrows;
    for (QObject *object : p.mission()->directionArrows()->objectList()) {
        // indexOf() looks for the same object, so an arrow that is not one of the path's segments
        // would appear as -1.
        arrows.append(int(segments.indexOf(qobject_cast<FlightPathSegment *>(object))));
    }
    // The seventh leg, then every sixth, and the last.
    QCOMPARE(arrows, (QList<int>{6, 12, 18, 19}));
}

void MissionControllerRecalcTest::patternLegsAndGaps()
{
    Plan p;
    p.waypoint(100);
    p.waypoint(200);
    p.pattern(300, false);
    p.waypoint(500);
    p.waypoint(600);
    p.waypoint(700);
    Plan::settle();
    // The pattern has index 3. Segment 1 therefore leads into it, segment 2 out of it, and segment
    // 4 is the last; these are the three that carry arrows.
    QCOMPARE(p.legs(), (QList<QPair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}));
    const QList<FlightPathSegment *> segments = p.segments();
    QmlObjectListModel *arrows = p.mission()->directionArrows();
    QCOMPARE(arrows->count(), 3); // into and out of the pattern, and the last leg
    QCOMPARE(arrows->get(0), segments[1]);
    QCOMPARE(arrows->get(1), segments[2]);
    QCOMPARE(arrows->get(2), segments[4]);

    // Incomplete: no leg to it, none from it to the next item.
    auto *pattern = static_cast<Pattern *>(p.item(3));
    pattern->setIsIncomplete(true);
    Plan::settle();
    // Both legs that touch item 3 are gone and nothing joins 2 to 4 in their place. The path
    // resumes at the next item.
    QCOMPARE(p.legs(), (QList<QPair<int, int>>{{1, 2}, {4, 5}, {5, 6}}));
    QVERIFY(p.mission()->incompleteComplexItemLines()->isEmpty());
}

void MissionControllerRecalcTest::returnToLaunchAndLanding()
{
    Plan p;
    p.waypoint(100);
    p.waypoint(200);
    p.command(MAV_CMD_NAV_RETURN_TO_LAUNCH);
    SimpleMissionItem *after = p.waypoint(300);
    Plan::settle();
    // Items 1 and 2 are waypoints, 3 is the return command and 4 the waypoint after it. The return
    // leg starts at the last waypoint flown, not at the command, and item 4 gets neither a leg nor
    // a distance.
    QCOMPARE(p.legs(), (QList<QPair<int, int>>{{1, 2}, {2, 0}}));
    QCOMPARE(p.segments().last()->segmentType(), FlightPathSegment::SegmentTypeRTL);
    QCOMPARE(after->distance(), 0.0);
    QCOMPARE(after->distanceFromStart(), 0.0);
    // The return leg counts in the total.
    const double expected = p.item(1)->coordinate().distanceTo(p.item(2)->coordinate())
        + kHome.distanceTo(p.item(2)->coordinate());
    QVERIFY(near(p.mission()->missionTotalDistance(), expected));

    Plan land;
    land.waypoint(100);
    SimpleMissionItem *landing = land.waypoint(200);
    landing->setCommand(MAV_CMD_NAV_LAND);
    land.waypoint(300);
    land.waypoint(400);
    Plan::settle();
    // The landing at index 2 ends one stretch of path: the leg into it has the landing type, there
    // is no leg {2, 3}, and a new stretch starts at item 3, whose distance is 0.
    QCOMPARE(land.legs(), (QList<QPair<int, int>>{{1, 2}, {3, 4}}));
    QCOMPARE(land.segments().first()->segmentType(), FlightPathSegment::SegmentTypeLandMC);
    QCOMPARE(land.item(3)->distance(), 0.0);
}

void MissionControllerRecalcTest::movedWaypointKeepsSegments()
{
    Plan p;
    p.waypoint(100);
    SimpleMissionItem *moved = p.waypoint(200);
    p.waypoint(300);
    Plan::settle();
    // Kept to compare the pointers later. A rebuild has to reuse the segment of an unchanged pair
    // of items and only move its ends, so that whatever holds the object stays connected to it.
    const QList<FlightPathSegment *> before = p.segments();
    QCOMPARE(before.size(), 2);
    QSignalSpy destroyed(before[0], &QObject::destroyed);

    const QGeoCoordinate target = kHome.atDistanceAndAzimuth(250, 45);
    moved->setCoordinate(target);
    Plan::settle();
    p.mission()->insertSimpleMissionItem(kHome.atDistanceAndAzimuth(400, 0), -1); // forces a rebuild
    Plan::settle();
    // The appended waypoint adds a third leg, so only the first two are compared.
    QCOMPARE(p.segments().mid(0, 2), before);
    QCOMPARE(before[0]->coordinate2().distanceTo(target), 0.0);
    QCOMPARE(before[1]->coordinate1().distanceTo(target), 0.0);
    QCOMPARE(destroyed.count(), 0);
    QVERIFY(near(moved->distance(), p.item(1)->coordinate().distanceTo(target)));

    // A leg that goes away is deleted.
    p.mission()->removeVisualItem(3);
    Plan::settle();
    QCOMPARE(p.segments().size(), 2);
    QTRY_VERIFY(p.segments()[1] != before[1]);
}

void MissionControllerRecalcTest::takeoffHoverTime()
{
    Plan p(MAV_TYPE_QUADROTOR, 100);
    TakeoffMissionItem *takeoff = p.takeoff(50);
    p.waypoint(300);
    Plan::settle();
    QCOMPARE(takeoff->amslExitAlt(), 150.0);
    MissionController *mission = p.mission();
    const double hoverSpeed = mission->missionFlightStatus().hoverSpeed;
    // Checked first because the expected time divides by it.
    QVERIFY(hoverSpeed > 0);
    const double leg = p.item(1)->exitCoordinate().distanceTo(p.item(2)->coordinate());
    // The climb of 50 adds 50 / 3, about 16.7, and the level leg its length divided by the hover
    // speed. The climb costs time but no distance, so missionHoverDistance() below is the leg
    // alone.
    QVERIFY(near(mission->missionHoverTime(), 50.0 / 3 + leg / hoverSpeed));
    QVERIFY(near(mission->missionTime(), mission->missionHoverTime()));
    QCOMPARE(mission->missionCruiseTime(), 0.0);
    QVERIFY(near(mission->missionHoverDistance(), leg));
    // Without battery data there is no estimate.
    QCOMPARE(mission->batteriesRequired(), -1);
    QCOMPARE(mission->batteryChangePoint(), -1);
    // Home is linked in, so its altitude is in the range.
    QCOMPARE(mission->minAMSLAltitude(), 100.0);
}

void MissionControllerRecalcTest::vtolTransitionCruise()
{
    Plan p(MAV_TYPE_VTOL_TILTROTOR);
    p.takeoff(50);
    p.waypoint(100);
    p.command(MAV_CMD_DO_VTOL_TRANSITION, MAV_VTOL_STATE_MC);
    p.waypoint(300);
    p.command(MAV_CMD_DO_VTOL_TRANSITION, MAV_VTOL_STATE_FW);
    p.waypoint(600);
    p.command(MAV_CMD_DO_VTOL_TRANSITION, 7); // no state: nothing changes
    p.waypoint(1000);
    // By now the items are takeoff 1, waypoints 2, 4, 6 and 8, and the transitions 3, 5 and 7
    // between them.
    Plan::settle();
    auto distance = [&p](int from, int to) { return p.item(from)->exitCoordinate().distanceTo(p.item(to)->coordinate()); };
    MissionController *mission = p.mission();
    // After the takeoff the vehicle cruises, hovers after the MC transition, cruises after the FW one.
    QVERIFY(near(mission->missionHoverDistance(), distance(2, 4)));
    QVERIFY(near(mission->missionCruiseDistance(), distance(1, 2) + distance(4, 6) + distance(6, 8)));
    QVERIFY(near(mission->missionPlannedDistance(), mission->missionTotalDistance()));
}

void MissionControllerRecalcTest::singleWaypointRange()
{
    Plan p;
    SimpleMissionItem *only = p.waypoint(100);
    Plan::settle();
    // With equal limits the range has no height to divide by. The items must then report 0 and an
    // unknown terrain, not the result of a division by zero.
    QCOMPARE(p.mission()->minAMSLAltitude(), p.mission()->maxAMSLAltitude());
    // The casts give both pointers one type, which the braced list needs.
    for (VisualMissionItem *item : {static_cast<VisualMissionItem *>(p.mission()->settingsItem()),
                                    static_cast<VisualMissionItem *>(only)}) {
        QCOMPARE(item->altPercent(), 0.0);
        QVERIFY(std::isnan(item->terrainPercent()));
        QVERIFY(!item->terrainCollision());
    }

    // Two altitudes: positions in the range.
    SimpleMissionItem *higher = p.waypoint(200);
    // The lower item is (0 / 40) = 0 of the range and the higher one (40 / 40) = 1.
    higher->altitude()->setRawValue(only->altitude()->rawValue().toDouble() + 40);
    Plan::settle();
    QCOMPARE(only->altPercent(), 0.0);
    QCOMPARE(higher->altPercent(), 1.0);
}

void MissionControllerRecalcTest::travelBoundingCube()
{
    Plan p;
    QSignalSpy cubeChanged(p.mission(), &MissionController::missionBoundingCubeChanged);
    // Lets the update caused by creating the plan pass, or finds that there is no valid cube yet.
    // Clearing the spy afterwards ensures that the wait below counts only signals caused by the
    // edits.
    QTRY_VERIFY_WITH_TIMEOUT(cubeChanged.count() >= 1 || !p.mission()->travelBoundingCube()->isValid(), 10000);
    cubeChanged.clear();

    QElapsedTimer sinceLastEdit;
    p.waypoint(100)->altitude()->setRawValue(30);
    SimpleMissionItem *last = p.waypoint(200, 100);
    // Started before the edit that restarts the update timer, so that it never counts less than the timer ran.
    sinceLastEdit.start();
    last->altitude()->setRawValue(80);
    QVERIFY(cubeChanged.wait(ZvtTest::scaledMs(20000)));
    // Single-shot coarse timers may fire up to 5 % early; both clocks count whole milliseconds.
    QVERIFY2(sinceLastEdit.elapsed() >= 4748, qPrintable(QString::number(sinceLastEdit.elapsed())));
    const ZvtGeoBoundingCube *cube = p.mission()->travelBoundingCube();
    QVERIFY(cube->isValid());
    // Item 1 lies 100 m north of home and item 2 another 100 m north and 100 m east. Item 2 thus
    // gives the north and east edges and item 1 the south and west ones, its longitude being that
    // of home. Home itself stays outside. The lowest altitude is kept in pointNW and the highest
    // in pointSE.
    QCOMPARE(cube->pointNW.latitude(), p.item(2)->coordinate().latitude());
    QCOMPARE(cube->pointNW.longitude(), kHome.longitude());
    QCOMPARE(cube->pointSE.latitude(), p.item(1)->coordinate().latitude());
    QCOMPARE(cube->pointSE.longitude(), p.item(2)->coordinate().longitude());
    QCOMPARE(cube->pointNW.altitude(), 30.0);
    QCOMPARE(cube->pointSE.altitude(), 80.0);
    // With no takeoff item the first waypoint serves as the takeoff position.
    QCOMPARE(p.mission()->takeoffCoordinate(), p.item(1)->coordinate());
}

void MissionControllerRecalcTest::legsMeasuredFromPlacedPoints()
{
    // The launch point moves home without an altitude: the legs still climb from the planned home altitude.
    Plan p(MAV_TYPE_QUADROTOR, 400);
    TakeoffMissionItem *takeoff = p.takeoff(30);
    SimpleMissionItem *waypoint = p.waypoint(300);
    waypoint->altitude()->setRawValue(60);
    takeoff->setLaunchCoordinate(QGeoCoordinate(kHome.latitude(), kHome.longitude()));
    Plan::settle();
    // The launch point has overwritten the home coordinate, altitude included. The 400 has to come
    // from the planned home altitude instead, for the exit altitude as well as for
    // plannedHomePosition().
    QVERIFY(std::isnan(p.mission()->settingsItem()->coordinate().altitude()));
    QCOMPARE(p.mission()->settingsItem()->amslExitAlt(), 400.0);
    QCOMPARE(p.mission()->plannedHomePosition().altitude(), 400.0);
    // Both climbs are 30: from 400 to 430 for the takeoff, then from 430 to 460 for the waypoint
    // at 60.
    QCOMPARE(takeoff->altDifference(), 30.0);
    QCOMPARE(waypoint->altDifference(), 30.0);
    QVERIFY(std::abs(waypoint->distance() - 300) < 1);

    // A takeoff still waiting for its launch point stands at 0, 0: no leg is measured to or from there.
    takeoff->setCoordinate(QGeoCoordinate(0, 0));
    Plan::settle();
    // Measured literally, a leg between 0, 0 and home would be over 5000 km long and would swamp
    // the totals. The waypoint's distance is 0 too, because the point before it is the takeoff.
    QCOMPARE(takeoff->distance(), 0.0);
    QCOMPARE(waypoint->distance(), 0.0);
    QVERIFY(p.mission()->missionPlannedDistance() < 1);
}

ZVT_VEHICLE_TEST_MAIN(MissionControllerRecalcTest)
#include "MissionControllerRecalcTest.moc"
