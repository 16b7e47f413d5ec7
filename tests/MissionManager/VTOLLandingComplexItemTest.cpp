/*
 * Checks a VTOL landing pattern in both directions: from its facts to geometry, mission items,
 * flight path segments and JSON, and from JSON or a run of plain mission items back to a pattern.
 * Most tests build a VtolPlan, insert a landing at kLanding, change some facts and compare the
 * output with values worked out by hand. The data functions supply rows that the test of the same
 * name fetches. The transition distance lives in the shared settings, so it is put back after each
 * test. The last test feeds altered JSON to load and checks that it either refuses with a text or
 * yields a consistent item.
 */
#include "BadInputRunner.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "PlanViewSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "VTOLLandingComplexItem.h"
#include "VTOLLandingTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

using VTOLLandingTest::kLanding;
using VTOLLandingTest::VtolPlan;

// Builds one mission item from a parameter list. The list is brought to exactly seven values
// first, so a shorter one reads as trailing zeros instead of being indexed past its end. The item
// is handed to parent, which deletes it.
MissionItem *plain(int seq, MAV_CMD command, MAV_FRAME frame, QList<double> params, QObject *parent)
{
    params.resize(7, 0.0);
    return new MissionItem(seq, command, frame, params[0], params[1], params[2], params[3], params[4], params[5],
                           params[6], true, false, parent);
}

// Gives the commands as plain ints, in list order, so that one comparison with a data row checks
// the count, the order and the kind of the items together.
QList<int> commandsOf(const QList<MissionItem *> &items)
{
    QList<int> commands;
    for (const MissionItem *item : items) {
        commands.append(int(item->command()));
    }
    return commands;
}

} // namespace

// The VTOL landing pattern: its defaults from the transition distance, mission items, segments, names, JSON
// form and recognition among plain items.
class VTOLLandingComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void transitionDistance_data();
    void transitionDistance();
    void geometryAndMovingTheLandingPoint();
    void missionItems_data();
    void missionItems();
    void flightPathSegments_data();
    void flightPathSegments();
    void patternNames();
    void jsonRoundTripAndRefusals();
    void planFileRoundTrip();
    void recognition_data();
    void recognition();
    void badJsonObjects();
};

// Qt Test runs this after each data row as well as after each plain test. Without it the 450 of
// the second transitionDistance row would stay in the settings singleton, and later tests that
// count on a landing distance of 300 would fail.
void VTOLLandingComplexItemTest::cleanup()
{
    Fact *transition = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
    transition->setRawValue(transition->rawDefaultValue());
}

void VTOLLandingComplexItemTest::transitionDistance_data()
{
    QTest::addColumn<double>("setting");
    // A negative value means that the setting is left alone, which the test then matches with the
    // default of 300.
    QTest::newRow("default") << -1.0;
    QTest::newRow("user set 450") << 450.0;
}

void VTOLLandingComplexItemTest::transitionDistance()
{
    QFETCH(double, setting);
    Fact *transition = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
    if (setting > 0) {
        // Has to happen before the item is built below, since the test expects the constructor to
        // pick the setting up as both the value and the default of the landing distance.
        transition->setRawValue(setting);
    }
    const double expected = setting > 0 ? setting : 300.0;

    VtolPlan p;
    VTOLLandingComplexItem item(p.plan.controller.get(), false);
    QCOMPARE(item.landingDistance()->rawValue().toDouble(), expected);
    QCOMPARE(item.landingDistance()->rawDefaultValue().toDouble(), expected);
    QCOMPARE(item.landingDistance()->rawMin().toDouble(), 100.0);
    // validate() returns an error text, and an empty one means accepted. With the minimum of 100,
    // 50 is refused and 150 passes, whatever the transition distance is.
    QVERIFY(!item.landingDistance()->validate(QStringLiteral("50"), false).isEmpty());
    QVERIFY(item.landingDistance()->validate(QStringLiteral("150"), false).isEmpty());
    QCOMPARE(item.finalApproachAltitude()->rawValue().toDouble(), 30.0);
    QCOMPARE(item.landingHeading()->rawValue().toDouble(), 270.0);
    QCOMPARE(item.loiterRadius()->rawValue().toDouble(), 75.0);
    // A new item has its default numbers but no landing point yet, and that alone makes it neither
    // dirty nor incomplete.
    QVERIFY(!item.landingCoordSet());
    QVERIFY(!item.dirty());
    QVERIFY(!item.isIncomplete());
    QCOMPARE(item.editorQml(), QStringLiteral("qrc:/qml/Zavolta/Controls/VTOLLandingPatternEditor.qml"));
    QCOMPARE(item.mapVisualQML(), QStringLiteral("VTOLLandingPatternMapVisual.qml"));
}

// L is the landing point, S the slope start and F the final approach point. They form a triangle
// with its right angle at S: L to S is the landing distance of 300 and S to F is the loiter radius
// of 75. The second half moves L and expects the triangle to be solved again around the unchanged
// F.
void VTOLLandingComplexItemTest::geometryAndMovingTheLandingPoint()
{
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertLanding();
    QVERIFY(item);
    QVERIFY(item->landingCoordSet());

    // Heading 270: S east of L at the landing distance, F at the radius north of S (clockwise).
    const QGeoCoordinate slope = item->slopeStartCoordinate();
    QVERIFY(qAbs(kLanding.distanceTo(slope) - 300.0) < 0.01);
    QVERIFY(qAbs(kLanding.azimuthTo(slope) - 90.0) < 0.01);
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    QVERIFY(qAbs(slope.distanceTo(approach) - 75.0) < 0.01);
    // A bearing of due north may come out just above 0 or just below 360, so both ends of the
    // circle are accepted.
    QVERIFY(qAbs(slope.azimuthTo(approach)) < 0.01 || qAbs(slope.azimuthTo(approach) - 360.0) < 0.01);
    QCOMPARE(approach.altitude(), 30.0);

    // F stays; S, heading and distance follow the landing point.
    const QGeoCoordinate moved = kLanding.atDistanceAndAzimuth(100, 0);
    // The move is 100 m north. Seen from the old L, F lies 300 m east and 75 m north, so the new L
    // to F line spans 300 m east and 25 m south.
    item->setLandingCoordinate(moved);
    QCOMPARE(item->finalApproachCoordinate(), approach);
    const double c = moved.distanceTo(approach);
    // Pythagoras with the right angle at S: c squared is about 90000 + 625 = 90625, less 75
    // squared = 5625 leaves 85000, so the landing distance shrinks from 300 to about 291.5.
    QVERIFY(qAbs(item->landingDistance()->rawValue().toDouble() - std::sqrt(c * c - 75.0 * 75.0)) < 0.01);
    // The heading is the direction of flight, from S towards L, so it is the reverse of the
    // bearing checked from L above.
    QVERIFY(qAbs(item->landingHeading()->rawValue().toDouble()
                 - item->slopeStartCoordinate().azimuthTo(moved)) < 0.01);
    QVERIFY(item->dirty());
}

// The rows show what each option does to the list: the speed change adds 178 right after the first
// item, switching the loiter off turns 31 into 16, and the three camera stops 206, 2001 and 2501
// are expected on PX4 but not on ArduPilot.
void VTOLLandingComplexItemTest::missionItems_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<bool>("changeSpeed");
    QTest::addColumn<bool>("loiter");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QList<int>>("commands");

    QTest::newRow("PX4, camera stops, loiter")
        << int(MAV_AUTOPILOT_PX4) << false << true << true << QList<int>{189, 206, 2001, 2501, 31, 85};
    QTest::newRow("PX4, speed change, waypoint, absolute")
        << int(MAV_AUTOPILOT_PX4) << true << false << false << QList<int>{189, 178, 206, 2001, 2501, 16, 85};
    QTest::newRow("ArduPilot without camera stops")
        << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << false << true << true << QList<int>{189, 31, 85};
}

void VTOLLandingComplexItemTest::missionItems()
{
    QFETCH(int, autopilot);
    QFETCH(bool, changeSpeed);
    QFETCH(bool, loiter);
    QFETCH(bool, relative);
    QFETCH(QList<int>, commands);

    VtolPlan p{MAV_AUTOPILOT(autopilot)};
    VTOLLandingComplexItem *item = p.insertLanding();
    QVERIFY(item);
    item->useDoChangeSpeed()->setRawValue(changeSpeed);
    // Deliberately not exact in binary, so the check of param2 below can see the single precision
    // step.
    item->finalApproachSpeed()->setRawValue(12.9);
    item->useLoiterToAlt()->setRawValue(loiter);
    item->setAltitudesAreRelative(relative);
    item->landingAltitude()->setRawValue(5.0);

    QObject parent;
    QList<MissionItem *> items;
    item->appendMissionItems(items, &parent);
    QCOMPARE(commandsOf(items), commands);
    // The last sequence number is inclusive, hence the minus 1: six items starting at 1 end at 6.
    // A wrong value here would make the numbers of later plan items overlap or leave a gap.
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber() + int(commands.size()) - 1);
    for (int i = 0; i < items.size(); i++) {
        QCOMPARE(items[i]->sequenceNumber(), item->sequenceNumber() + i);
    }

    // DO_LAND_START carries no position here (never on PX4; the offline ArduPilot is not 4.2.0).
    QCOMPARE(items.first()->frame(), MAV_FRAME_MISSION);
    QCOMPARE(items.first()->param5(), 0.0);
    if (changeSpeed) {
        // The speed passes through a float, so it arrives as about 12.8999996. Comparing with the
        // double 12.9 would fail, as the difference is far larger than the tolerance of QCOMPARE.
        QCOMPARE(items[1]->param2(), double(12.9f));
        QCOMPARE(items[1]->param3(), -1.0);
    }

    // Counted from the end because the number of optional items before it varies: index 4 of six
    // in the first row, 5 of seven in the second, 1 of three in the last.
    const MissionItem *approach = items[items.size() - 2];
    const MAV_FRAME frame = relative ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL;
    QCOMPARE(approach->frame(), frame);
    QCOMPARE(approach->param7(), 30.0);
    if (loiter) {
        QCOMPARE(approach->param1(), 1.0);
        QCOMPARE(approach->param2(), 75.0);
        QCOMPARE(approach->param4(), 1.0);
    }

    const MissionItem *land = items.last();
    QCOMPARE(land->frame(), frame);
    QCOMPARE(land->param1(), 0.0);
    QCOMPARE(land->param2(), 0.0);
    QCOMPARE(land->param3(), 0.0);
    // The landing carries no yaw. Recognition relies on the same rule: a run whose landing has a
    // yaw of 90 is not taken as a pattern.
    QVERIFY(std::isnan(land->param4()));
    QCOMPARE(land->param5(), kLanding.latitude());
    QCOMPARE(land->param6(), kLanding.longitude());
    QCOMPARE(land->param7(), 5.0);
    QVERIFY(land->autoContinue());
}

void VTOLLandingComplexItemTest::flightPathSegments_data()
{
    QTest::addColumn<bool>("loiter");
    QTest::newRow("loiter") << true;
    QTest::newRow("waypoint approach") << false;
}

void VTOLLandingComplexItemTest::flightPathSegments()
{
    QFETCH(bool, loiter);
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertLanding();
    QVERIFY(item);
    item->useLoiterToAlt()->setRawValue(loiter);
    item->landingAltitude()->setRawValue(2.0);
    // Works back from the entry altitude to the home altitude, as the approach is 30 above home by
    // default. The checks below then hold for whatever home altitude the plan has.
    const double home = item->amslEntryAlt() - 30.0;

    QmlObjectListModel *segments = item->flightPathSegments();
    // With a loiter the path is F to S, S to L and the descent; a waypoint approach goes straight
    // from F to L, which saves one segment.
    const int expected = loiter ? 3 : 2;
    // The segments are rebuilt through the event loop, so the count is polled instead of read at
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(segments->count(), expected, 10000);
    // Give the last queued rebuild its turn: the list is rebuilt, never appended to.
    QTest::qWait(50);
    QCOMPARE(segments->count(), expected);

    // Corner points in flight order. Segment i has to join corners i and i + 1, so three corners
    // check two segments and the descent is left for the end.
    QList<QGeoCoordinate> path{item->finalApproachCoordinate()};
    if (loiter) {
        path.append(item->slopeStartCoordinate());
    }
    path.append(item->landingCoordinate());
    for (int i = 0; i < expected - 1; i++) {
        auto *segment = segments->value<FlightPathSegment *>(i);
        QCOMPARE(segment->segmentType(), FlightPathSegment::SegmentTypeGeneric);
        QVERIFY(segment->coordinate1().distanceTo(path[i]) < 0.01);
        QVERIFY(segment->coordinate2().distanceTo(path[i + 1]) < 0.01);
        // Both ends stay at the approach altitude: the vehicle flies level as far as L, and only
        // the last segment loses height.
        QCOMPARE(segment->coord1AMSLAlt(), home + 30.0);
        QCOMPARE(segment->coord2AMSLAlt(), home + 30.0);
    }
    // The vertical descent at L.
    auto *descent = segments->value<FlightPathSegment *>(expected - 1);
    QCOMPARE(descent->segmentType(), FlightPathSegment::SegmentTypeLand);
    QVERIFY(descent->coordinate1().distanceTo(item->landingCoordinate()) < 0.01);
    QVERIFY(descent->coordinate2().distanceTo(item->landingCoordinate()) < 0.01);
    // Both ends share the position of L, so only the altitudes tell them apart: from 30 above home
    // down to the landing altitude of 2.
    QCOMPARE(descent->coord1AMSLAlt(), home + 30.0);
    QCOMPARE(descent->coord2AMSLAlt(), home + 2.0);
}

// The name depends on the place in the plan: the first landing keeps the plain name even after a
// second one is added, and the second becomes the alternate. Both are inserted before the names
// are read, so the order of the inserts matters.
void VTOLLandingComplexItemTest::patternNames()
{
    VtolPlan p;
    VTOLLandingComplexItem *first = p.insertLanding();
    VTOLLandingComplexItem *second = p.insertLanding(kLanding.atDistanceAndAzimuth(2000, 45));
    QVERIFY(first && second);
    QCOMPARE(first->patternName(), QStringLiteral("VTOL Landing"));
    QCOMPARE(second->patternName(), QStringLiteral("Alternate Landing"));
    QCOMPARE(second->commandName(), QStringLiteral("Landing Pattern"));
}

void VTOLLandingComplexItemTest::jsonRoundTripAndRefusals()
{
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertLanding();
    QVERIFY(item);
    // Differs from the initial 30, so a load that skipped this fact would show up below. The other
    // facts are set for the same comparison.
    item->finalApproachAltitude()->setRawValue(45.0);
    item->landingAltitude()->setRawValue(3.0);
    item->loiterClockwise()->setRawValue(false);
    item->useDoChangeSpeed()->setRawValue(true);
    item->finalApproachSpeed()->setRawValue(11.5);
    item->stopTakingVideo()->setRawValue(false);
    item->setAltitudesAreRelative(false);

    QJsonArray saved;
    item->save(saved);
    QCOMPARE(saved.size(), 1);
    const QJsonObject object = saved[0].toObject();
    QCOMPARE(object["version"].toInt(), 1);
    QCOMPARE(object["type"].toString(), QStringLiteral("ComplexItem"));
    QCOMPARE(object["complexItemType"].toString(), QStringLiteral("vtolLandingPattern"));
    QVERIFY(!object.contains(QStringLiteral("valueSetIsDistance")));

    VTOLLandingComplexItem loaded(p.plan.controller.get(), false);
    QString error;
    // The sequence number comes from the caller, not from the JSON, which is why 7 is expected
    // back.
    QVERIFY2(loaded.load(object, 7, error), qPrintable(error));
    QCOMPARE(loaded.sequenceNumber(), 7);
    QVERIFY(loaded.landingCoordSet());
    // Positions are compared to within a millimetre instead of for equality, which leaves room for
    // rounding on the way through JSON.
    QVERIFY(loaded.finalApproachCoordinate().distanceTo(item->finalApproachCoordinate()) < 0.001);
    QVERIFY(loaded.landingCoordinate().distanceTo(item->landingCoordinate()) < 0.001);
    QCOMPARE(loaded.finalApproachAltitude()->rawValue().toDouble(), 45.0);
    QCOMPARE(loaded.landingAltitude()->rawValue().toDouble(), 3.0);
    QCOMPARE(loaded.loiterClockwise()->rawValue().toBool(), false);
    QCOMPARE(loaded.useDoChangeSpeed()->rawValue().toBool(), true);
    QCOMPARE(loaded.finalApproachSpeed()->rawValue().toDouble(), 11.5);
    QCOMPARE(loaded.stopTakingVideo()->rawValue().toBool(), false);
    QCOMPARE(loaded.altitudesAreRelative(), false);
    QVERIFY(qAbs(loaded.landingDistance()->rawValue().toDouble() - item->landingDistance()->rawValue().toDouble())
            < 0.01);
    QVERIFY(qAbs(loaded.landingHeading()->rawValue().toDouble() - item->landingHeading()->rawValue().toDouble())
            < 0.01);

    // Each refusal starts from a copy of the accepted object with a single key changed or removed,
    // so that key alone can be the cause.
    QJsonObject version2 = object;
    version2["version"] = 2;
    VTOLLandingComplexItem refused(p.plan.controller.get(), false);
    QVERIFY(!refused.load(version2, 1, error));
    QCOMPARE(error, QStringLiteral("vtolLandingPattern complex item version 2 not supported"));
    // The version is refused without setting a landing point, so the item still counts as
    // unplaced.
    QVERIFY(!refused.landingCoordSet());

    QJsonObject noVersion = object;
    noVersion.remove(QStringLiteral("version"));
    QVERIFY(!refused.load(noVersion, 1, error));
    QVERIFY2(error.contains(QStringLiteral("version")), qPrintable(error));

    QJsonObject otherType = object;
    otherType["complexItemType"] = QStringLiteral("fwLandingPattern");
    QVERIFY(!refused.load(otherType, 1, error));
    QVERIFY2(error.contains(QStringLiteral("does not support loading this complex mission item type")),
             qPrintable(error));
}

void VTOLLandingComplexItemTest::planFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vtol.plan"));
    {
        // The inner block destroys the first plan before the second one is built, so the values
        // checked afterwards can only come from the file.
        VtolPlan p;
        p.mission()->setPlannedHomePosition(QGeoCoordinate(47.39, 8.49, 400));
        VTOLLandingComplexItem *item = p.insertLanding();
        QVERIFY(item);
        item->finalApproachAltitude()->setRawValue(55.0);
        p.plan.controller->saveToFile(path);
        QVERIFY(QFile::exists(path));
    }
    VtolPlan p;
    p.plan.controller->loadFromFile(path);
    // Index 0 is the home item that every plan here starts with, so the landing is at index 1.
    QCOMPARE(p.items()->count(), 2);
    auto *item = p.items()->value<VTOLLandingComplexItem *>(1);
    QVERIFY(item);
    QCOMPARE(item->finalApproachAltitude()->rawValue().toDouble(), 55.0);
    QVERIFY(item->landingCoordinate().distanceTo(kLanding) < 0.001);
}

// A run counts as a pattern when it begins with a land start without a position, may then hold the
// speed change and camera stops, and ends with an approach and a VTOL landing. Each row that
// expects 0 breaks one condition of the minimal run: a yaw, another landing command, a position on
// the land start, param1 of the loiter, or a frame that differs between approach and landing.
void VTOLLandingComplexItemTest::recognition_data()
{
    QTest::addColumn<QList<QList<double>>>("run"); // per entry: command, frame, params 1..7
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("patterns");

    const double nan = qQNaN();
    const QList<double> landStart{189, 2, 0, 0, 0, 0, 0, 0, 0};
    // Read by position: command 31, frame 3, param1 1, radius 75, param3 0, param4 1, then
    // latitude, longitude and altitude 30. The radius and the altitude are the values expected in
    // the recognised pattern.
    const QList<double> loiter{31, 3, 1, 75, 0, 1, 47.41, 8.51, 30};
    const QList<double> vtolLand{85, 3, 0, 0, 0, nan, 47.40, 8.50, 0};
    const QList<double> waypoint{16, 3, 0, 0, 0, nan, 47.42, 8.52, 40};

    QTest::newRow("minimal run") << QList<QList<double>>{landStart, loiter, vtolLand} << int(MAV_AUTOPILOT_PX4) << 1;
    QTest::newRow("all options")
        << QList<QList<double>>{landStart,
                                {178, 2, 0, 12, -1, 0, 0, 0, 0},
                                {206, 2, 0, 0, 0, 0, 0, 0, 0},
                                {2001, 2, 0, 0, 0, 0, 0, 0, 0},
                                {2501, 2, 0, 0, 0, 0, 0, 0, 0},
                                loiter,
                                vtolLand}
        << int(MAV_AUTOPILOT_PX4) << 1;
    // The waypoint keeps the two runs apart and has to survive, which shows that the scan goes on
    // after its first match and takes only the items that belong to a run.
    QTest::newRow("two runs") << QList<QList<double>>{landStart, loiter, vtolLand, waypoint, landStart, loiter,
                                                      vtolLand}
                              << int(MAV_AUTOPILOT_PX4) << 2;
    QTest::newRow("land with a yaw") << QList<QList<double>>{landStart, loiter, {85, 3, 0, 0, 0, 90, 47.4, 8.5, 0}}
                                     << int(MAV_AUTOPILOT_PX4) << 0;
    QTest::newRow("fixed-wing land") << QList<QList<double>>{landStart, loiter, {21, 3, 0, 0, 0, 0, 47.4, 8.5, 0}}
                                     << int(MAV_AUTOPILOT_PX4) << 0;
    QTest::newRow("land start with a coordinate")
        << QList<QList<double>>{{189, 3, 0, 0, 0, 0, 47.41, 8.51, 30}, loiter, vtolLand} << int(MAV_AUTOPILOT_PX4)
        << 0;
    QTest::newRow("loiter param1 0 on PX4")
        << QList<QList<double>>{landStart, {31, 3, 0, 75, 0, 1, 47.41, 8.51, 30}, vtolLand} << int(MAV_AUTOPILOT_PX4)
        << 0;
    // The same items as in the row before, but accepted: the demand for param1 to be 1 depends on
    // the autopilot.
    QTest::newRow("loiter param1 0 on ArduPilot")
        << QList<QList<double>>{landStart, {31, 3, 0, 75, 0, 1, 47.41, 8.51, 30}, vtolLand}
        << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << 1;
    QTest::newRow("approach in another frame")
        << QList<QList<double>>{landStart, {31, 0, 1, 75, 0, 1, 47.41, 8.51, 30}, vtolLand} << int(MAV_AUTOPILOT_PX4)
        << 0;
}

// Builds the list as if the items had come from a vehicle, lets scanForItem replace the runs in
// place, and then inspects what the list holds. The result must be the same in three ways: the
// returned flag, the number of patterns and, for some rows, the length of the list.
void VTOLLandingComplexItemTest::recognition()
{
    QFETCH(QList<QList<double>>, run);
    QFETCH(int, autopilot);
    QFETCH(int, patterns);

    VtolPlan p{MAV_AUTOPILOT(autopilot)};
    QObject parent;
    QList<MissionItem *> items;
    for (const QList<double> &entry : run) {
        // Numbering starts at 1 because the home item below takes 0. Dropping the first two values
        // leaves the seven parameters.
        items.append(plain(int(items.size()) + 1, MAV_CMD(int(entry[0])), MAV_FRAME(int(entry[1])), entry.mid(2),
                           &parent));
    }
    QmlObjectListModel list;
    list.append(new SimpleMissionItem(p.plan.controller.get(), false,
                                      MissionItem(0, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 0, 0, 0, 0, 47.4, 8.5,
                                                  400, true, false)));
    PlanItemTest::appendReceived(list, p.plan.controller.get(), items, true);

    const bool found = VTOLLandingComplexItem::scanForItem(&list, false, p.plan.controller.get());
    QCOMPARE(found, patterns > 0);
    QList<VTOLLandingComplexItem *> recognised;
    for (int i = 0; i < list.count(); i++) {
        if (auto *pattern = list.value<VTOLLandingComplexItem *>(i)) {
            recognised.append(pattern);
        }
    }
    QCOMPARE(int(recognised.size()), patterns);
    // Without a match the list must be untouched: the received items plus the home item.
    if (patterns == 0) {
        QCOMPARE(int(list.count()), int(run.size()) + 1);
    }
    for (VTOLLandingComplexItem *pattern : recognised) {
        QVERIFY(pattern->landingCoordSet());
        // A pattern built from received items matches what the vehicle has, so it must not ask to
        // be saved or sent again.
        QVERIFY(!pattern->dirty());
        QVERIFY(pattern->altitudesAreRelative());
        QCOMPARE(pattern->finalApproachAltitude()->rawValue().toDouble(), 30.0);
        QCOMPARE(pattern->loiterRadius()->rawValue().toDouble(), 75.0);
        QVERIFY(pattern->loiterClockwise()->rawValue().toBool());
        // single precision on the wire
        QVERIFY(pattern->landingCoordinate().distanceTo(QGeoCoordinate(47.40, 8.50)) < 1.0);
    }
    if (QTest::currentDataTag() == QByteArray("all options")) {
        // Seven received items collapse into one, which leaves home and the pattern.
        QCOMPARE(int(list.count()), 2);
        VTOLLandingComplexItem *pattern = recognised.first();
        QVERIFY(pattern->useDoChangeSpeed()->rawValue().toBool());
        // Taken from the second value of the 178 entry in the data row.
        QCOMPARE(pattern->finalApproachSpeed()->rawValue().toDouble(), 12.0);
        QVERIFY(pattern->stopTakingPhotos()->rawValue().toBool());
        QVERIFY(pattern->stopTakingVideo()->rawValue().toBool());
    }
    if (QTest::currentDataTag() == QByteArray("two runs")) {
        // home, pattern, the waypoint between them, pattern
        QCOMPARE(int(list.count()), 4);
        QVERIFY(list.value<SimpleMissionItem *>(2));
    }
    // Deletes the simple items and patterns while the plan controller they were built with still
    // exists. The received mission items belong to parent instead.
    list.clearAndDeleteContents();
}

// Starts from the JSON of a real landing, so that many altered inputs still get past the first
// checks and reach the deeper parts of load. Both outcomes are allowed; what counts is that each
// one is reported consistently.
void VTOLLandingComplexItemTest::badJsonObjects()
{
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertLanding();
    QVERIFY(item);
    QJsonArray saved;
    item->save(saved);
    const QByteArray seed = QJsonDocument(saved[0].toObject()).toJson(QJsonDocument::Compact);

    ZvtTest::BadInputRunner runner(QStringLiteral("vtol-landing-json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 800, 0x5f10u);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        const QJsonDocument document = QJsonDocument::fromJson(inputs[i]);
        bool accepted = false;
        QString problem;
        // Text that no longer parses gives a null document, which is not an object. Such an input
        // counts as refused without load being called.
        if (document.isObject()) {
            // A new item for each input, so nothing left by an earlier load can affect this one.
            VTOLLandingComplexItem target(p.plan.controller.get(), false);
            QString error;
            accepted = target.load(document.object(), 3, error);
            // The caller has only this text to show, so a refusal has to fill it.
            if (!accepted && error.isEmpty()) {
                problem = QStringLiteral("refused without an error text");
            } else if (accepted) {
                QList<MissionItem *> items;
                QObject parent;
                target.appendMissionItems(items, &parent);
                // Loading started at sequence number 3, so the count must be last - 3 + 1: items
                // numbered 3 to 5 are three. An accepted input that breaks this would misnumber
                // the items after it in a plan.
                if (items.size() != target.lastSequenceNumber() - 3 + 1) {
                    problem = QStringLiteral("item count differs from the sequence numbers");
                }
            }
        }
        // Closes the begin() of this round, so it runs for refused and unparsable inputs as well.
        // A text in return stops the test at that input.
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(VTOLLandingComplexItemTest)
#include "VTOLLandingComplexItemTest.moc"
