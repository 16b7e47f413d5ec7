/*
 * Checks a fixed-wing landing pattern through its public calls, with a fresh TestPlan in each
 * test, so nothing but the application object outlives a test. The geometry tests work with three
 * points: the landing point L, the start S of the straight final leg, and the final approach point
 * F, which lies one loiter radius to the side of S. While loitering, L, S and F thus form a right
 * triangle with its corner at S, and most expected distances follow from that. The later tests
 * take the pattern out to mission items or JSON and back, and the Cmd tables near the end feed the
 * recognition that turns plain commands into a pattern again.
 */
#include "BadInputRunner.h"
#include "FixedWingLandingComplexItem.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// Shared by nearly all the geometry tests. At this latitude 0.005 degrees of longitude is roughly
// 380 m, so the approach points at longitude 8.005 used further down lie well outside a 75 m
// loiter circle.
const QGeoCoordinate kLanding(47.0, 8.0, 0);

// Mission items of the item, numbered from its sequence number; owned by the returned parent.
std::unique_ptr<QObject> itemsOf(VisualMissionItem &item, QList<MissionItem *> &items)
{
    // The list receives raw pointers, so the caller has to keep the returned parent alive as long
    // as it reads them. Items are appended, not replaced: a list that is used again must be
    // cleared first, or indexes will point at the earlier batch.
    auto parent = std::make_unique<QObject>();
    item.appendMissionItems(items, parent.get());
    return parent;
}

ZvtTestApplication *testApp()
{
    // The cast gives null when the running application object is of another class. jsonVariants
    // uses the result without checking it, so these tests have to run under a ZvtTestApplication.
    return qobject_cast<ZvtTestApplication *>(qApp);
}

} // namespace

// The fixed-wing landing pattern and the landing base beneath it: geometry, glide slope, mission items,
// plan-file JSON and the recognition of landing runs in plain item lists.
class FixedWingLandingComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in turn. A slot with the _data suffix is not a test itself:
    // it fills the table for the slot of the same name, which then runs once per row, so the two
    // names must stay in step.
    void newItemDefaults();
    void geometryBeforeLandingPoint();
    void firstLandingPoint_data();
    void firstLandingPoint();
    void coordinateAndRadiusChanges();
    void glideSlopeCoupling();
    void moveLandingPosition();
    void patternNames();
    void missionItems();
    void landStartCoordinate_data();
    void landStartCoordinate();
    void jsonRoundTrip();
    void jsonVariants();
    void jsonErrors_data();
    void jsonErrors();
    void jsonBadInput();
    void recognition_data();
    void recognition();
    void recognitionTwoRuns();
    void recognitionOnFileLoads_data();
    void recognitionOnFileLoads();
};

// The values a pattern has before anyone touches it. Other tests build on them without setting
// them again, above all the 40 m altitude, the 6 degree slope, the 75 m radius, the clockwise turn
// and the heading of 270.
void FixedWingLandingComplexItemTest::newItemDefaults()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    QCOMPARE(item.glideSlope()->rawValue().toDouble(), 6.0);
    // The distance is derived from the slope and the altitude difference: 40 m above a landing
    // altitude of 0 at 6 degrees gives 40 / tan(6°), about 380.57 m. The next check pins the same
    // result to a literal, so a mistake shared with this formula would still show.
    QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - 40.0 / std::tan(6.0 * M_PI / 180.0)) < 1e-6);
    QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - 380.6) < 0.05);
    QCOMPARE(item.finalApproachAltitude()->rawValue().toDouble(), 40.0);
    QCOMPARE(item.landingAltitude()->rawValue().toDouble(), 0.0);
    QCOMPARE(item.loiterRadius()->rawValue().toDouble(), 75.0);
    QVERIFY(item.loiterClockwise()->rawValue().toBool());
    QCOMPARE(item.landingHeading()->rawValue().toDouble(), 270.0);
    QVERIFY(!item.valueSetIsDistance()->rawValue().toBool());
    QVERIFY(!item.dirty());
    QVERIFY(!item.landingCoordSet());
    // Being incomplete and being ready to save are separate states: without a landing point the
    // item is not incomplete, yet it cannot be saved.
    QVERIFY(!item.isIncomplete());
    QCOMPARE(item.readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
    QCOMPARE(item.patternName(), QStringLiteral("Fixed Wing Landing"));
    QCOMPARE(item.abbreviation(), QStringLiteral("L"));
    QVERIFY(item.isLandCommand());
    QVERIFY(!item.presetsSupported());
    QCOMPARE(item.mapVisualQML(), QStringLiteral("FWLandingPatternMapVisual.qml"));
}

void FixedWingLandingComplexItemTest::geometryBeforeLandingPoint()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    // The spy has to exist before the first change, because the test asserts both that three of
    // the edits raise no signal and that the radius edit raises exactly one.
    QSignalSpy slope(&item, &LandingComplexItem::slopeStartCoordinateChanged);
    item.landingHeading()->setRawValue(90.0);
    item.landingDistance()->setRawValue(200.0);
    item.useLoiterToAlt()->setRawValue(false);
    QVERIFY(slope.isEmpty());
    QVERIFY(!item.finalApproachCoordinate().isValid());

    // The radius recalculation already runs: an unset L puts S on F and the heading to 0.
    item.loiterRadius()->setRawValue(80.0);
    QCOMPARE(slope.count(), 1);
    QCOMPARE(item.landingHeading()->rawValue().toDouble(), 0.0);
}

void FixedWingLandingComplexItemTest::firstLandingPoint_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("side");
    // With a heading of 270 the aircraft flies west along the final leg. A clockwise circle has
    // its centre to the right of the flight direction, which is north of S; a counter-clockwise
    // one has it to the left, which is south. The side column is the expected azimuth from S to F.
    QTest::newRow("clockwise: north") << true << 0.0;
    QTest::newRow("counter-clockwise: south") << false << 180.0;
}

void FixedWingLandingComplexItemTest::firstLandingPoint()
{
    QFETCH(bool, clockwise);
    QFETCH(double, side);
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    // For the clockwise row this writes the default again; for the other row it is a real change
    // and triggers a recalculation. Both rows then continue from the same heading.
    item.loiterClockwise()->setRawValue(clockwise);
    // The direction change before the landing point turned the heading to 0.
    item.landingHeading()->setRawValue(270.0);
    // Created after the preparation so that it counts signals from setting the landing point
    // alone.
    QSignalSpy set(&item, &LandingComplexItem::landingCoordSetChanged);
    item.setLandingCoordinate(kLanding);
    QCOMPARE(set.count(), 1);
    QVERIFY(item.landingCoordSet());
    QCOMPARE(item.readyForSaveState(), VisualMissionItem::ReadyForSave);

    const double distance = item.landingDistance()->rawValue().toDouble();
    const QGeoCoordinate s = item.slopeStartCoordinate();
    const QGeoCoordinate f = item.finalApproachCoordinate();
    QVERIFY(std::abs(kLanding.distanceTo(s) - distance) < 0.01);
    // S lies behind the landing point as seen in flight: heading 270 means S is at azimuth 90 from
    // L.
    QVERIFY(std::abs(kLanding.azimuthTo(s) - 90.0) < 0.01);
    QVERIFY(std::abs(s.distanceTo(f) - 75.0) < 0.01);
    // Azimuths wrap at 360, so a plain difference fails around north. A measured 359.99 against an
    // expected 0 would differ by 359.99, while the remainder brings it to -0.01, within the
    // tolerance.
    QVERIFY(std::abs(std::remainder(s.azimuthTo(f) - side, 360.0)) < 0.05);
    QCOMPARE(f.altitude(), 40.0);
    QCOMPARE(item.coordinate(), f);
    QCOMPARE(item.exitCoordinate(), item.landingCoordinate());
    // The flown length is the radius from F to S plus the final leg, here 75 + 380.57, about 455.6
    // m.
    QVERIFY(std::abs(item.complexDistance() - (75.0 + distance)) < 0.01);
    // The glide slope stays where it was: the distance came from it.
    QVERIFY(std::abs(item.glideSlope()->rawValue().toDouble() - 6.0) < 1e-9);
}

// The steps build on one another: each leaves the geometry that the next one starts from, so
// reordering them changes the expected numbers.
void FixedWingLandingComplexItemTest::coordinateAndRadiusChanges()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    item.setLandingCoordinate(kLanding);
    QVERIFY(item.dirty());

    // F moved to 500 m from L: the tangent gives the distance.
    item.setFinalApproachCoordinate(kLanding.atDistanceAndAzimuth(500, 80));
    // F to L is the hypotenuse and F to S the short side, so the final leg is sqrt(500² - 75²),
    // about 494.34 m. With F at azimuth 80 and a clockwise turn, S sits about 8.6 degrees further
    // round as seen from L, and the heading comes to about 268.6.
    QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - std::sqrt(500.0 * 500.0 - 75.0 * 75.0)) < 0.01);
    QVERIFY(std::abs(item.slopeStartCoordinate().distanceTo(item.finalApproachCoordinate()) - 75.0) < 0.05);
    QVERIFY(std::abs(item.landingHeading()->rawValue().toDouble() -
                     item.slopeStartCoordinate().azimuthTo(kLanding)) < 1e-6);

    // A smaller radius puts F beside S, square to the final leg; S stays.
    const QGeoCoordinate s = item.slopeStartCoordinate();
    // S is kept and F moves in towards it. The final leg therefore stays near 494.3 m, and F ends
    // up about 496.9 m from L.
    item.loiterRadius()->setRawValue(50.0);
    QCOMPARE(item.slopeStartCoordinate(), s);
    QVERIFY(std::abs(s.distanceTo(item.finalApproachCoordinate()) - 50.0) < 0.05);

    // A radius beyond L-F puts S on F.
    item.loiterRadius()->setRawValue(600.0);
    // With F about 497 m from L, a 600 m circle around F would contain the landing point, so no
    // tangent from L exists. The leg then runs straight from F to L, and the heading is the
    // azimuth between them.
    QCOMPARE(item.slopeStartCoordinate(), item.finalApproachCoordinate());
    QVERIFY(std::abs(item.landingHeading()->rawValue().toDouble() -
                     item.finalApproachCoordinate().azimuthTo(kLanding)) < 1e-6);

    // Without loiter, F is S.
    item.useLoiterToAlt()->setRawValue(false);
    // Only the horizontal position is compared, so the altitudes of the two points play no part
    // here.
    QCOMPARE(item.finalApproachCoordinate().latitude(), item.slopeStartCoordinate().latitude());
    QCOMPARE(item.finalApproachCoordinate().longitude(), item.slopeStartCoordinate().longitude());
}

// Slope and distance determine each other through the altitude difference. Which of them is kept
// when the other inputs change depends on valueSetIsDistance, so the first block leaves it false
// and the second sets it to true.
void FixedWingLandingComplexItemTest::glideSlopeCoupling()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    {
        // Glide slope chosen, before the landing point: the distance follows.
        FixedWingLandingComplexItem item(plan.controller.get(), false);
        item.glideSlope()->setRawValue(10.0);
        QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - 40.0 / std::tan(10.0 * M_PI / 180.0)) < 1e-6);
        QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - 226.9) < 0.05);
        // 90 degrees: practically no distance, kept as written.
        item.glideSlope()->setRawValue(90.0);
        // In floating point the tangent of 90 degrees is a huge finite number, around 1.6e16, not
        // infinity. The distance comes out near 2.4e-15 m, hence a bound and not a comparison with
        // zero.
        QVERIFY(item.landingDistance()->rawValue().toDouble() < 1e-6);
    }
    {
        FixedWingLandingComplexItem item(plan.controller.get(), false);
        // Switched before the distance is written, so that the distance is the chosen value and
        // the slope the derived one: atan(40 / 500) is about 4.57 degrees.
        item.valueSetIsDistance()->setRawValue(true);
        item.setLandingCoordinate(kLanding);
        item.landingDistance()->setRawValue(500.0);
        QVERIFY(std::abs(item.glideSlope()->rawValue().toDouble() - std::atan(40.0 / 500.0) * 180.0 / M_PI) < 1e-9);
        QVERIFY(std::abs(kLanding.distanceTo(item.slopeStartCoordinate()) - 500.0) < 0.01);
        // An altitude change moves nothing horizontally but recomputes the slope.
        const QGeoCoordinate f = item.finalApproachCoordinate();
        item.finalApproachAltitude()->setRawValue(60.0);
        QVERIFY(std::abs(item.finalApproachCoordinate().distanceTo(f)) < 1e-6);
        QCOMPARE(item.finalApproachCoordinate().altitude(), 60.0);
        // The distance is read again because the recalculation may shift it by a few centimetres.
        // The strict slope check below must use that value and not a round 500; the result is
        // about 6.84 degrees.
        const double distance = item.landingDistance()->rawValue().toDouble();
        QVERIFY(std::abs(distance - 500.0) < 0.05);
        QVERIFY(std::abs(item.glideSlope()->rawValue().toDouble() - std::atan(60.0 / distance) * 180.0 / M_PI) < 1e-9);
    }
}

// Moving the landing position shifts the whole pattern. This differs from
// setFinalApproachCoordinate, where L stays and the leg is worked out anew: here heading and
// distance must survive and the other two points travel along, 100 m north.
void FixedWingLandingComplexItemTest::moveLandingPosition()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    item.setLandingCoordinate(kLanding);
    const QGeoCoordinate f = item.finalApproachCoordinate();
    const QGeoCoordinate s = item.slopeStartCoordinate();
    const double heading = item.landingHeading()->rawValue().toDouble();
    const double distance = item.landingDistance()->rawValue().toDouble();

    item.moveLandingPosition(kLanding.atDistanceAndAzimuth(100, 0));
    // The points may be off by centimetres, since the same offset is applied from different places
    // on the globe, but heading and distance are held to 1e-6.
    QVERIFY(std::abs(item.finalApproachCoordinate().distanceTo(f.atDistanceAndAzimuth(100, 0))) < 0.05);
    QVERIFY(std::abs(item.slopeStartCoordinate().distanceTo(s.atDistanceAndAzimuth(100, 0))) < 0.05);
    QVERIFY(std::abs(item.landingHeading()->rawValue().toDouble() - heading) < 1e-6);
    QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - distance) < 1e-6);
}

void FixedWingLandingComplexItemTest::patternNames()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    plan.controller->start();
    MissionController *mission = plan.controller->missionController();
    auto *first = qobject_cast<FixedWingLandingComplexItem *>(
        mission->insertComplexMissionItem(QStringLiteral("Fixed Wing Landing"), kLanding, -1));
    auto *second = qobject_cast<FixedWingLandingComplexItem *>(
        mission->insertComplexMissionItem(QStringLiteral("Fixed Wing Landing"), kLanding.atDistanceAndAzimuth(2000, 0), -1));
    QVERIFY(first && second);
    QCOMPARE(first->patternName(), QStringLiteral("Fixed Wing Landing"));
    QCOMPARE(second->patternName(), QStringLiteral("Alternate Landing"));
    // Shows that index -1 put the second pattern directly behind the first, with no gap or overlap
    // in the numbers their mission items take up.
    QCOMPARE(second->sequenceNumber(), first->lastSequenceNumber() + 1);

    QSignalSpy renamed(second, &ComplexMissionItem::patternNameChanged);
    mission->removeVisualItem(mission->visualItems()->indexOf(first));
    // The rename may arrive only once the event loop runs, so the check polls for up to 10 seconds
    // instead of reading the name straight after the removal.
    QTRY_VERIFY_WITH_TIMEOUT(!renamed.isEmpty(), 10000);
    QCOMPARE(second->patternName(), QStringLiteral("Fixed Wing Landing"));
}

// Pins the exact command sequence the pattern writes out, with its frames and parameters. The
// recognition tables further down use the same order, so a change to the output has to be matched
// there.
void FixedWingLandingComplexItemTest::missionItems()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    item.setLandingCoordinate(kLanding);
    // Seven items starting from 5 take the numbers 5 to 11, which is what lastSequenceNumber has
    // to report before any item is generated.
    item.setSequenceNumber(5);
    QSignalSpy last(&item, &VisualMissionItem::lastSequenceNumberChanged);
    item.useDoChangeSpeed()->setRawValue(true);
    QCOMPARE(last.count(), 1);
    item.finalApproachSpeed()->setRawValue(12.9);
    QCOMPARE(item.lastSequenceNumber(), 11);

    QList<MissionItem *> items;
    auto owner = itemsOf(item, items);
    // The count is checked before the loop because a failed QCOMPARE leaves the function; the loop
    // below indexes the command list by the same position and would otherwise run past its end.
    QCOMPARE(items.count(), 7);
    // In order: land start, speed change, camera trigger, stop photos, stop video, loiter to
    // altitude, land. The first and the last two remain when all the options are off.
    const QList<int> commands = {189, 178, 206, 2001, 2501, 31, 21};
    for (int i = 0; i < items.count(); i++) {
        QCOMPARE(int(items[i]->command()), commands[i]);
        QCOMPARE(items[i]->sequenceNumber(), 5 + i);
        QVERIFY(items[i]->autoContinue());
    }
    // The speed goes out as set, at single precision, not cut to a whole number.
    QCOMPARE(items[1]->param1(), 0.0);
    // 12.9 as a float widened back to double is about 12.8999996. QCOMPARE allows doubles to
    // differ by roughly one part in 1e12, so comparing with a plain 12.9 would fail.
    QCOMPARE(items[1]->param2(), double(12.9f));
    QCOMPARE(items[1]->param3(), -1.0);
    for (int p = 1; p <= 7; p++) {
        QCOMPARE(items[2]->param(p), 0.0);
    }
    const MissionItem &loiter = *items[5];
    QCOMPARE(int(loiter.frame()), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    QCOMPARE(loiter.param1(), 1.0);
    // The sign of the radius carries the turn direction: positive is clockwise. The
    // counter-clockwise case below expects -75 for the same radius.
    QCOMPARE(loiter.param2(), 75.0);
    QCOMPARE(loiter.param3(), 0.0);
    QCOMPARE(loiter.param4(), 1.0);
    QCOMPARE(loiter.param5(), item.finalApproachCoordinate().latitude());
    QCOMPARE(loiter.param7(), 40.0);
    const MissionItem &land = *items[6];
    QCOMPARE(land.param4(), 0.0);
    QCOMPARE(land.param5(), kLanding.latitude());
    QCOMPARE(land.param6(), kLanding.longitude());
    QCOMPARE(land.param7(), 0.0);
    // Deleting a child takes it off its parent's list, so the owner does not delete these a second
    // time. The list still holds the old addresses until it is cleared on the next line.
    qDeleteAll(items);
    items.clear();

    // Counter-clockwise, absolute, by waypoint, no extras.
    item.useDoChangeSpeed()->setRawValue(false);
    item.stopTakingPhotos()->setRawValue(false);
    item.stopTakingVideo()->setRawValue(false);
    item.setAltitudesAreRelative(false);
    item.loiterClockwise()->setRawValue(false);
    auto owner2 = itemsOf(item, items);
    QCOMPARE(items.count(), 3);
    // Three items from 5 end at 7.
    QCOMPARE(item.lastSequenceNumber(), 7);
    QCOMPARE(items[1]->param2(), -75.0);
    QCOMPARE(int(items[1]->frame()), int(MAV_FRAME_GLOBAL));
    QCOMPARE(int(items[2]->frame()), int(MAV_FRAME_GLOBAL));
    // Clears the pointers only; the items stay with owner2 until the test ends.
    items.clear();
    item.useLoiterToAlt()->setRawValue(false);
    auto owner3 = itemsOf(item, items);
    QCOMPARE(int(items[1]->command()), int(MAV_CMD_NAV_WAYPOINT));
    // NaN is unequal to itself, so isnan is the test to use. The value matters for reading back:
    // recognition takes a waypoint with NaN here on PX4 but refuses one with 0.
    QVERIFY(std::isnan(items[1]->param4()));
}

// The land start command carries the approach position for exactly one of these firmware versions.
// The rows around it, one patch above, one minor version above and one below, guard against the
// condition widening to a range.
void FixedWingLandingComplexItemTest::landStartCoordinate_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("carries");
    QTest::newRow("PX4") << int(MAV_AUTOPILOT_PX4) << "1.14.0" << false;
    QTest::newRow("ArduPilot 4.2.0") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << "4.2.0" << true;
    QTest::newRow("ArduPilot 4.2.1") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << "4.2.1" << false;
    QTest::newRow("ArduPilot 4.1.9") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << "4.1.9" << false;
    QTest::newRow("ArduPilot 4.3.0") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << "4.3.0" << false;
}

void FixedWingLandingComplexItemTest::landStartCoordinate()
{
    QFETCH(int, autopilot);
    QFETCH(QString, version);
    QFETCH(bool, carries);
    TestPlan plan(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT(autopilot));
    // Splits "4.2.0" into 4, 2 and 0. Each version in the table needs all three parts, since they
    // are indexed without a check.
    const QStringList parts = version.split(QLatin1Char('.'));
    plan.vehicle->setFirmwareVersion(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    item.setLandingCoordinate(kLanding);
    QList<MissionItem *> items;
    auto owner = itemsOf(item, items);
    const MissionItem &landStart = *items.first();
    QCOMPARE(int(landStart.command()), int(MAV_CMD_DO_LAND_START));
    if (carries) {
        // Frame and coordinate go together: with a position the command uses the altitude frame,
        // without one it uses the mission frame and seven zeros.
        QCOMPARE(int(landStart.frame()), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
        QCOMPARE(landStart.param5(), item.finalApproachCoordinate().latitude());
        QCOMPARE(landStart.param6(), item.finalApproachCoordinate().longitude());
        QCOMPARE(landStart.param7(), 40.0);
    } else {
        QCOMPARE(int(landStart.frame()), int(MAV_FRAME_MISSION));
        for (int p = 1; p <= 7; p++) {
            QCOMPARE(landStart.param(p), 0.0);
        }
    }
    // ArduPilot hides the camera stops.
    QCOMPARE(item.stopTakingPhotos()->rawValue().toBool(), autopilot != MAV_AUTOPILOT_ARDUPILOTMEGA);
}

// Nearly every option is moved away from its default first, so that a value lost in saving or
// loading shows up as the default of the fresh item. Photo stopping stays on, which still proves
// something, because jsonVariants shows that an absent key loads as off.
void FixedWingLandingComplexItemTest::jsonRoundTrip()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    item.setLandingCoordinate(kLanding);
    item.setFinalApproachCoordinate(kLanding.atDistanceAndAzimuth(450, 100));
    item.finalApproachAltitude()->setRawValue(55.0);
    item.landingAltitude()->setRawValue(2.0);
    item.useDoChangeSpeed()->setRawValue(true);
    item.finalApproachSpeed()->setRawValue(14.5);
    item.stopTakingVideo()->setRawValue(false);
    item.loiterClockwise()->setRawValue(false);
    item.setAltitudesAreRelative(false);
    item.valueSetIsDistance()->setRawValue(true);

    QJsonArray array;
    item.save(array);
    QCOMPARE(array.count(), 1);
    const QJsonObject saved = array.first().toObject();
    QCOMPARE(saved.value("version").toInt(), 2);
    QCOMPARE(saved.value("complexItemType").toString(), QStringLiteral("fwLandingPattern"));
    // The approach altitude has no separate check here: it travels as the third element of the
    // coordinate array, after latitude and longitude.
    QCOMPARE(saved.value("landingApproachCoordinate").toArray().at(2).toDouble(), 55.0);

    FixedWingLandingComplexItem loaded(plan.controller.get(), false);
    QString error;
    QVERIFY2(loaded.load(saved, 9, error), qPrintable(error));
    QVERIFY(loaded.landingCoordSet());
    // The number comes from the argument given to load, not from the JSON.
    QCOMPARE(loaded.sequenceNumber(), 9);
    QVERIFY(loaded.finalApproachCoordinate().distanceTo(item.finalApproachCoordinate()) < 1e-6);
    QVERIFY(loaded.landingCoordinate().distanceTo(item.landingCoordinate()) < 1e-6);
    QCOMPARE(loaded.finalApproachAltitude()->rawValue().toDouble(), 55.0);
    QCOMPARE(loaded.landingAltitude()->rawValue().toDouble(), 2.0);
    QVERIFY(loaded.useDoChangeSpeed()->rawValue().toBool());
    QCOMPARE(loaded.finalApproachSpeed()->rawValue().toDouble(), 14.5);
    QVERIFY(loaded.stopTakingPhotos()->rawValue().toBool());
    QVERIFY(!loaded.stopTakingVideo()->rawValue().toBool());
    QVERIFY(!loaded.loiterClockwise()->rawValue().toBool());
    QVERIFY(!loaded.altitudesAreRelative());
    QVERIFY(loaded.valueSetIsDistance()->rawValue().toBool());
    // S, distance and heading get wider tolerances than the two stored points. The object in
    // jsonVariants loads without any of them, so they can be worked out again from F, L, the
    // radius and the turn direction.
    QVERIFY(loaded.slopeStartCoordinate().distanceTo(item.slopeStartCoordinate()) < 0.1);
    QVERIFY(std::abs(loaded.landingDistance()->rawValue().toDouble() - item.landingDistance()->rawValue().toDouble()) < 0.01);
    QVERIFY(std::abs(loaded.landingHeading()->rawValue().toDouble() - item.landingHeading()->rawValue().toDouble()) < 0.01);
    QVERIFY(std::abs(loaded.glideSlope()->rawValue().toDouble() - item.glideSlope()->rawValue().toDouble()) < 1e-6);
}

void FixedWingLandingComplexItemTest::jsonVariants()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    // Leaves out the approach point on purpose; each block below adds it under one of its two
    // names. Heading, distance and slope are absent as well.
    const QJsonObject base{{"version", 2}, {"type", "ComplexItem"}, {"complexItemType", "fwLandingPattern"},
                           {"loiterRadius", 75}, {"loiterClockwise", true}, {"landCoordinate", QJsonArray{47.0, 8.0, 0}},
                           {"altitudesAreRelative", true}, {"valueSetIsDistance", false}};
    {
        // The older name of the approach point alone loads.
        QJsonObject json = base;
        json["loiterCoordinate"] = QJsonArray{47.0, 8.005, 45};
        FixedWingLandingComplexItem item(plan.controller.get(), false);
        QString error;
        QVERIFY2(item.load(json, 1, error), qPrintable(error));
        QCOMPARE(item.finalApproachAltitude()->rawValue().toDouble(), 45.0);
        QCOMPARE(item.finalApproachCoordinate().longitude(), 8.005);
        // Absent options take their documented values.
        QVERIFY(!item.useDoChangeSpeed()->rawValue().toBool());
        // A fresh item on this autopilot has photo stopping switched on, so this shows that load
        // resets an absent option and does not leave the old value in place.
        QVERIFY(!item.stopTakingPhotos()->rawValue().toBool());
        QVERIFY(item.useLoiterToAlt()->rawValue().toBool());
        QCOMPARE(item.finalApproachSpeed()->rawValue().toDouble(), 9.0);
    }
    {
        // Version 1 with differing relative flags: relative, with the message, distance chosen.
        QJsonObject json = base;
        json.remove("altitudesAreRelative");
        json.remove("valueSetIsDistance");
        json["version"] = 1;
        json["landingApproachCoordinate"] = QJsonArray{47.0, 8.005, 45};
        json["loiterAltitudeRelative"] = true;
        json["landAltitudeRelative"] = false;
        // Other tests in the same process may already have raised messages, so the check below
        // counts from here and expects exactly one more.
        const int messages = int(testApp()->appMessages().count());
        FixedWingLandingComplexItem item(plan.controller.get(), false);
        // Starts from the opposite value, so that finding the altitudes relative afterwards can
        // only be the work of load.
        item.setAltitudesAreRelative(false);
        QString error;
        QVERIFY2(item.load(json, 1, error), qPrintable(error));
        QVERIFY(item.altitudesAreRelative());
        QVERIFY(item.valueSetIsDistance()->rawValue().toBool());
        QCOMPARE(testApp()->appMessages().count(), messages + 1);
        QVERIFY(testApp()->appMessages().last().second.startsWith(QStringLiteral("Fixed Wing Landing Pattern: ")));
    }
}

// Each row copies the valid base and spoils one thing, so a refusal can be traced to that change.
// The message column is a fragment that must appear in the error text.
void FixedWingLandingComplexItemTest::jsonErrors_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("message");
    const QJsonObject base{{"version", 2}, {"type", "ComplexItem"}, {"complexItemType", "fwLandingPattern"},
                           {"loiterRadius", 75}, {"loiterClockwise", true}, {"landCoordinate", QJsonArray{47.0, 8.0, 0}},
                           {"landingApproachCoordinate", QJsonArray{47.0, 8.005, 45}},
                           {"altitudesAreRelative", true}, {"valueSetIsDistance", false}};
    QJsonObject json = base;
    json.remove("landingApproachCoordinate");
    // With both names of the approach point missing, the error mentions the newer one, even though
    // the older one alone would also load.
    QTest::newRow("no approach point") << json << "landingApproachCoordinate";
    json = base;
    json["version"] = 3;
    QTest::newRow("version 3") << json << "fwLandingPattern complex item version 3 not supported";
    json = base;
    json["complexItemType"] = "survey";
    QTest::newRow("other type") << json << "does not support loading this complex mission item type: ComplexItem:survey";
    json = base;
    json.remove("valueSetIsDistance");
    // Version 2 requires this key, whereas version 1 loads without it, as jsonVariants shows. The
    // same goes for the next row.
    QTest::newRow("v2 without valueSetIsDistance") << json << "valueSetIsDistance";
    json = base;
    json.remove("altitudesAreRelative");
    QTest::newRow("v2 without altitudesAreRelative") << json << "altitudesAreRelative";
    json = base;
    json["landCoordinate"] = QJsonArray{47.0};
    QTest::newRow("short land coordinate") << json << "";
    json = base;
    // The number is valid JSON and finite, so it passes a type check and has to be caught by the
    // range check on longitude.
    json["landCoordinate"] = QJsonArray{47.0, 1e23, 0};
    QTest::newRow("longitude out of range") << json << "Invalid coordinate in landCoordinate";
    json = base;
    json.remove("version");
    QTest::newRow("no version") << json << "version";
}

void FixedWingLandingComplexItemTest::jsonErrors()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, message);
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    QString error;
    QVERIFY(!item.load(json, 1, error));
    QVERIFY2(!error.isEmpty() && error.contains(message), qPrintable(error));
    // The landing point must stay unset even in rows where landCoordinate itself was good, such as
    // the one that lacks only the approach point.
    QVERIFY(!item.landingCoordSet());
    // The item still answers geometry changes after a failed load.
    item.setLandingCoordinate(kLanding);
    QVERIFY(item.slopeStartCoordinate().isValid());
}

// Runs altered copies of a valid saved pattern through load. Two outcomes are fine: a refusal with
// a message, or an accepted item with usable points. Anything else is reported as text.
void FixedWingLandingComplexItemTest::jsonBadInput()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    QJsonArray saved;
    {
        FixedWingLandingComplexItem item(plan.controller.get(), false);
        item.setLandingCoordinate(kLanding);
        item.save(saved);
    }
    // Turns the saved object into a version 1 seed by swapping the single altitude flag for the
    // older pair. The two flags agree here, unlike in jsonVariants.
    QJsonObject v1 = saved.first().toObject();
    v1["version"] = 1;
    v1.remove("altitudesAreRelative");
    v1["loiterAltitudeRelative"] = true;
    v1["landAltitudeRelative"] = true;
    const QList<std::pair<QByteArray, quint32>> seeds = {
        {QJsonDocument(saved.first().toObject()).toJson(QJsonDocument::Compact), 0x1a4du},
        {QJsonDocument(v1).toJson(QJsonDocument::Compact), 0x1a41u},
    };
    for (const auto &[seed, randomSeed] : seeds) {
        // The seed number goes into the name in hexadecimal, so 0x1a4d gives fwlanding-json-1a4d
        // and the two runs can be told apart.
        ZvtTest::BadInputRunner runner(QStringLiteral("fwlanding-json-%1").arg(randomSeed, 0, 16));
        const QString failure = runner.runMutations(seed, 800, randomSeed, [&plan](const QByteArray &input, bool &accepted) {
            const QJsonDocument document = QJsonDocument::fromJson(input);
            // Text that no longer parses yields a null document, which is not an object. Such
            // input never reaches load and counts as no failure.
            if (!document.isObject()) {
                return QString();
            }
            // A new item for each input keeps one load from leaving values behind for the next.
            FixedWingLandingComplexItem item(plan.controller.get(), false);
            QString error;
            // The lambda has two results: accepted says whether load took the input, and the
            // returned string is empty unless something went wrong.
            accepted = item.load(document.object(), 3, error);
            if (!accepted) {
                return error.isEmpty() ? QStringLiteral("refused without a message") : QString();
            }
            if (!item.landingCoordSet() || !item.landingCoordinate().isValid() ||
                !item.finalApproachCoordinate().isValid() || item.sequenceNumber() != 3) {
                return QStringLiteral("accepted without a usable landing point");
            }
            return QString();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

namespace {

// One mission command in plain numbers, with members in the order the MissionItem constructor
// takes them. That lets the tables copy a constant and change a single parameter.
struct Cmd {
    int command;
    int frame;
    double p1, p2, p3, p4, p5, p6, p7;
};

const double nan = std::numeric_limits<double>::quiet_NaN();
// The constants form a valid landing run when placed in the order land start, options, approach,
// land. In them frame 2 goes with commands that have no position and frame 3 with positions at
// relative altitude.
const Cmd kLandStart{189, 2, 0, 0, 0, 0, 0, 0, 0};
const Cmd kSpeed{178, 2, 0, 13, -1, 0, 0, 0, 0};
const Cmd kTrigger{206, 2, 0, 0, 0, 0, 0, 0, 0};
const Cmd kImageStop{2001, 2, 0, 0, 0, 0, 0, 0, 0};
const Cmd kVideoStop{2501, 2, 0, 0, 0, 0, 0, 0, 0};
// Matches what the pattern itself writes for a clockwise 75 m loiter. F lies about 111 m north and
// 380 m east of the landing point, far enough outside the circle for a tangent.
const Cmd kLoiter{31, 3, 1, 75, 0, 1, 47.001, 8.005, 40};
const Cmd kLand{21, 3, 0, 0, 0, 0, 47.0, 8.0, 0};
const Cmd kWaypoint{16, 3, 0, 0, 0, nan, 47.002, 8.01, 50};

} // namespace
// Lets the list be held in a QVariant, which is how Qt Test stores table cells. It has to stand at
// global scope and ahead of the functions that use the type as a column.
Q_DECLARE_METATYPE(QList<Cmd>)

void FixedWingLandingComplexItemTest::recognition_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<QList<Cmd>>("commands");
    QTest::addColumn<bool>("found");
    const int px4 = MAV_AUTOPILOT_PX4;
    const int apm = MAV_AUTOPILOT_ARDUPILOTMEGA;
    // The leading waypoint is not part of the run; it shows that a landing is found when it does
    // not begin the list.
    QTest::newRow("basic") << px4 << QList<Cmd>{kWaypoint, kLandStart, kLoiter, kLand} << true;
    QTest::newRow("all options") << px4
                                 << QList<Cmd>{kLandStart, kSpeed, kTrigger, kImageStop, kVideoStop, kLoiter, kLand}
                                 << true;
    QTest::newRow("waypoint approach") << px4 << QList<Cmd>{kLandStart, kWaypoint, kLand} << true;
    Cmd landYaw1 = kLand;
    // Together with the next row this marks the limit for the land command's fourth parameter: 0
    // and 1 are accepted, 2 is not.
    landYaw1.p4 = 1;
    QTest::newRow("land param4 1") << px4 << QList<Cmd>{kLandStart, kLoiter, landYaw1} << true;
    Cmd landYaw2 = kLand;
    landYaw2.p4 = 2;
    QTest::newRow("land param4 2") << px4 << QList<Cmd>{kLandStart, kLoiter, landYaw2} << false;
    Cmd loiter0 = kLoiter;
    // The same commands are refused on PX4 and accepted on ArduPilot, so the matching depends on
    // the plan's autopilot and not just on the list.
    loiter0.p1 = 0;
    QTest::newRow("loiter param1 0, PX4") << px4 << QList<Cmd>{kLandStart, loiter0, kLand} << false;
    QTest::newRow("loiter param1 0, ArduPilot") << apm << QList<Cmd>{kLandStart, loiter0, kLand} << true;
    Cmd waypointYaw = kWaypoint;
    // Replaces the NaN of kWaypoint with 0, the one difference from the accepted waypoint approach
    // row.
    waypointYaw.p4 = 0;
    QTest::newRow("waypoint param4, PX4") << px4 << QList<Cmd>{kLandStart, waypointYaw, kLand} << false;
    QTest::newRow("waypoint param4, ArduPilot") << apm << QList<Cmd>{kLandStart, waypointYaw, kLand} << true;
    Cmd landStartCoord = kLandStart;
    landStartCoord.p5 = 47.001;
    QTest::newRow("land start with coordinate") << px4 << QList<Cmd>{landStartCoord, kLoiter, kLand} << false;
    Cmd loiterFrame = kLoiter;
    // The approach and land commands must share a frame, because the pattern keeps one
    // relative-or-absolute setting for both altitudes.
    loiterFrame.frame = 0;
    QTest::newRow("approach frame differs") << px4 << QList<Cmd>{kLandStart, loiterFrame, kLand} << false;
    Cmd landFrame = kLand;
    // Both commands are given frame 10, so the refusal comes from the frame itself and not from a
    // mismatch as in the row above.
    landFrame.frame = 10;
    Cmd loiter10 = kLoiter;
    loiter10.frame = 10;
    QTest::newRow("land frame 10") << px4 << QList<Cmd>{kLandStart, loiter10, landFrame} << false;
    // Three commands, as many as the shortest accepted run, so the missing land start is what
    // decides and not the length. The next row covers length.
    QTest::newRow("no land start") << px4 << QList<Cmd>{kWaypoint, kLoiter, kLand} << false;
    QTest::newRow("too short") << px4 << QList<Cmd>{kLoiter, kLand} << false;
}

void FixedWingLandingComplexItemTest::recognition()
{
    QFETCH(int, autopilot);
    QFETCH(QList<Cmd>, commands);
    QFETCH(bool, found);
    TestPlan plan(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT(autopilot));
    // Declared after the plan and therefore destroyed before it, so the simple items parented to
    // the list go away while the controller they were built with still exists.
    QmlObjectListModel list;
    for (int i = 0; i < commands.count(); i++) {
        const Cmd &c = commands[i];
        MissionItem missionItem(i + 1, MAV_CMD(c.command), MAV_FRAME(c.frame), c.p1, c.p2, c.p3, c.p4, c.p5, c.p6,
                                c.p7, true, false);
        auto *simple = new SimpleMissionItem(plan.controller.get(), false, missionItem);
        simple->setParent(&list);
        list.append(simple);
    }
    QCOMPARE(FixedWingLandingComplexItem::scanForItem(&list, false, plan.controller.get()), found);
    if (!found) {
        // A refused run must leave the list at its old length.
        QCOMPARE(list.count(), int(commands.count()));
        return;
    }
    // Each accepted row ends with its landing run, and the run collapses into one item, so the
    // pattern is the last entry whatever came before it.
    auto *pattern = list.value<FixedWingLandingComplexItem *>(list.count() - 1);
    QVERIFY(pattern);
    QVERIFY(pattern->landingCoordSet());
    QVERIFY(!pattern->dirty());
    // The approach is the command right before the land command, with or without options, so it
    // can be picked by counting from the end.
    const Cmd &approach = commands[commands.count() - 2];
    const Cmd &land = commands.last();
    QCOMPARE(pattern->altitudesAreRelative(), land.frame == 3);
    QCOMPARE(pattern->finalApproachCoordinate().latitude(), approach.p5);
    QCOMPARE(pattern->finalApproachAltitude()->rawValue().toDouble(), approach.p7);
    QCOMPARE(pattern->landingCoordinate().latitude(), land.p5);
    QCOMPARE(pattern->landingCoordinate().longitude(), land.p6);
    QCOMPARE(pattern->useLoiterToAlt()->rawValue().toBool(), approach.command == 31);
    // Seven commands occur in the "all options" row alone; the other accepted rows have three or
    // four. There the options must be off, including the photo stop that a fresh PX4 item has
    // switched on.
    const bool allOptions = commands.count() == 7;
    QCOMPARE(pattern->useDoChangeSpeed()->rawValue().toBool(), allOptions);
    QCOMPARE(pattern->stopTakingPhotos()->rawValue().toBool(), allOptions);
    QCOMPARE(pattern->stopTakingVideo()->rawValue().toBool(), allOptions);
    if (allOptions) {
        QCOMPARE(pattern->finalApproachSpeed()->rawValue().toDouble(), 13.0);
    }
    // S, heading and distance come from F and L.
    QVERIFY(std::abs(pattern->landingHeading()->rawValue().toDouble() -
                     pattern->slopeStartCoordinate().azimuthTo(pattern->landingCoordinate())) < 1e-6);
}

// The scan has to go on after its first replacement, although the list has become shorter and
// later entries have moved up.
void FixedWingLandingComplexItemTest::recognitionTwoRuns()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    QmlObjectListModel list;
    Cmd loiterCcw = kLoiter;
    // The negative radius must come back as a radius of 80 with the clockwise flag off, since the
    // pattern keeps size and direction apart.
    loiterCcw.p2 = -80;
    const QList<Cmd> commands = {kLandStart, kLoiter, kLand, kWaypoint, kLandStart, loiterCcw, kLand};
    // Every item gets number 0 here, where recognition numbers them from 1, so finding the runs
    // does not rest on sequence numbers.
    for (const Cmd &c : commands) {
        MissionItem missionItem(0, MAV_CMD(c.command), MAV_FRAME(c.frame), c.p1, c.p2, c.p3, c.p4, c.p5, c.p6, c.p7,
                                true, false);
        auto *simple = new SimpleMissionItem(plan.controller.get(), false, missionItem);
        simple->setParent(&list);
        list.append(simple);
    }
    QVERIFY(FixedWingLandingComplexItem::scanForItem(&list, false, plan.controller.get()));
    // Seven commands shrink to three entries: pattern, waypoint, pattern.
    QCOMPARE(list.count(), 3);
    auto *first = list.value<FixedWingLandingComplexItem *>(0);
    auto *second = list.value<FixedWingLandingComplexItem *>(2);
    QVERIFY(first && second);
    QVERIFY(list.value<SimpleMissionItem *>(1));
    QCOMPARE(first->loiterRadius()->rawValue().toDouble(), 75.0);
    QVERIFY(first->loiterClockwise()->rawValue().toBool());
    QCOMPARE(second->loiterRadius()->rawValue().toDouble(), 80.0);
    QVERIFY(!second->loiterClockwise()->rawValue().toBool());
}

void FixedWingLandingComplexItemTest::recognitionOnFileLoads_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("waypoints") << "landing.waypoints"
                               << QByteArray("Zvt WPL 110\n"
                                             "0\t1\t0\t16\t0\t0\t0\t0\t47.0\t8.0\t400\t1\n"
                                             "1\t0\t3\t16\t0\t0\t0\t0\t47.01\t8.01\t50\t1\n"
                                             "2\t0\t2\t189\t0\t0\t0\t0\t0\t0\t0\t1\n"
                                             "3\t0\t3\t31\t1\t75\t0\t1\t47.001\t8.005\t40\t1\n"
                                             "4\t0\t3\t21\t0\t0\t0\t0\t47.0\t8.0\t0\t1\n");
    const auto simple = [](int command, int frame, QJsonArray params) {
        return QJsonObject{{"type", "SimpleItem"}, {"command", command}, {"frame", frame}, {"autoContinue", true},
                           {"params", params}};
    };
    const QJsonObject mission{{"version", 2}, {"plannedHomePosition", QJsonArray{47.0, 8.0, 400}},
                              {"firmwareType", 12}, {"vehicleType", 1},
                              {"items", QJsonArray{simple(189, 2, {0, 0, 0, 0, 0, 0, 0}),
                                                   simple(31, 3, {1, 75, 0, 1, 47.001, 8.005, 40}),
                                                   simple(21, 3, {0, 0, 0, 0, 47.0, 8.0, 0})}}};
    const QJsonObject planFile{{"fileType", "Plan"}, {"version", 1}, {"groundStation", "Zavolta"},
                               {"mission", mission},
                               {"geoFence", QJsonObject{{"version", 2}, {"polygons", QJsonArray{}}, {"circles", QJsonArray{}}}},
                               {"rallyPoints", QJsonObject{{"version", 2}, {"points", QJsonArray{}}}}};
    QTest::newRow("plan") << "landing.plan" << QJsonDocument(planFile).toJson();
}

void FixedWingLandingComplexItemTest::recognitionOnFileLoads()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    // Removes the directory and the file when it goes out of scope, so it has to last until
    // loading is done.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    // Closing flushes the buffered bytes to disk; the controller opens the file by its path and
    // could otherwise read it short.
    file.close();
    TestPlan plan(MAV_TYPE_FIXED_WING);
    plan.controller->setFlyView(false);
    plan.controller->start();
    plan.controller->loadFromFile(path);
    QmlObjectListModel *items = plan.controller->missionController()->visualItems();
    int patterns = 0;
    for (int i = 0; i < items->count(); i++) {
        if (auto *pattern = items->value<FixedWingLandingComplexItem *>(i)) {
            patterns++;
            QVERIFY(pattern->landingCoordSet());
            QCOMPARE(pattern->landingCoordinate().latitude(), 47.0);
        }
    }
    QCOMPARE(patterns, 1);
    // With home at 0, the text file has a waypoint at 1 and the pattern at 2 to 4, while the plan
    // has the pattern at 1 to 3. The pattern still counts as three numbers although it is one
    // entry in the list.
    QCOMPARE(items->value<VisualMissionItem *>(items->count() - 1)->lastSequenceNumber(),
             fileName.endsWith(QStringLiteral(".plan")) ? 3 : 4);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file,
// and it must come after the class definition.
ZVT_VEHICLE_TEST_MAIN(FixedWingLandingComplexItemTest)
#include "FixedWingLandingComplexItemTest.moc"
