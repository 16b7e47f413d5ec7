/*
 * Drives the two sections in both directions: settings are turned into mission items, and a list
 * of items is scanned back into settings. A successful scan removes the items it took from the
 * list, so the list count afterwards tells what was left over. Generated and hand-made raw items
 * gather in one shared member list, which is emptied after each test. The visual items built from
 * them belong to the local list of the test and are deleted there.
 */
#include "CameraSection.h"
#include "FirmwarePlugin.h"
#include "PlanItemTestSupport.h"
#include "SpeedSection.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The speed and camera sections: the items they append, and their recognition in missions read back from a
// vehicle, whose parameters went through single precision.
class MissionSectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void speedAvailability_data();
    void speedAvailability();
    void speedAppend();
    void speedScan_data();
    void speedScan();
    void speedChangesWhileUnspecified();
    void cameraNothingSpecified();
    void cameraRoundTrip_data();
    void cameraRoundTrip();
    void cameraSinglePhotoSequence();
    void cameraLoneZeroTrigger();
    void cameraNotRecognised_data();
    void cameraNotRecognised();
    void cameraSecondGimbalEndsScan();
    void cameraUnavailableScansNothing();
    void cameraModeSupported();
    void itemScansSections();

private:
    // Owns the raw and generated items of the running test. They are created without another
    // owner, so whatever a test appends here is deleted by cleanup(), also when a check fails
    // halfway.
    QList<MissionItem *> _items;
};

namespace {
// Sequence number 0 is only a placeholder, as the scans are given list positions instead. The
// caller owns the result, and the tests here hand it to `_items`.
MissionItem *raw(MAV_CMD command, double p1, double p2, double p3, double p4, double p5 = 0, double p6 = 0,
                 double p7 = 0)
{
    return new MissionItem(0, command, MAV_FRAME_MISSION, p1, p2, p3, p4, p5, p6, p7, true, false);
}

QList<double> params(const MissionItem *item)
{
    QList<double> values;
    // Parameters count from 1 but the list from 0, so param7 ends up at index 6.
    for (int i = 1; i <= 7; i++) {
        values.append(item->param(i));
    }
    return values;
}

// NaN never equals itself, so a plain list comparison would fail for items with unused parameters.
// Here two NaN at the same place count as equal, while NaN against 0 does not. Both lists need at
// least seven values.
bool sameParams(const QList<double> &a, const QList<double> &b)
{
    for (int i = 0; i < 7; i++) {
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) {
            return false;
        }
    }
    return true;
}
} // namespace

// QtTest calls this after every test function and after every data row, so a row starts with an
// empty list.
void MissionSectionsTest::cleanup()
{
    qDeleteAll(_items);
    // Clearing must follow the deletion, or the next test would find dangling pointers and delete
    // them again.
    _items.clear();
}

void MissionSectionsTest::speedAvailability_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("available");
    QTest::newRow("multi-rotor") << int(MAV_TYPE_QUADROTOR) << true;
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << true;
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << false;
    QTest::newRow("submarine") << int(MAV_TYPE_SUBMARINE) << false;
}

void MissionSectionsTest::speedAvailability()
{
    QFETCH(int, type);
    QFETCH(bool, available);
    TestPlan plan(static_cast<MAV_TYPE>(type));
    SpeedSection section(plan.controller.get());
    // A request only: for the rover and the submarine the section stays unavailable in spite of
    // it.
    section.setAvailable(true);
    QCOMPARE(section.available(), available);
    section.setAvailable(false);
    QCOMPARE(section.available(), available); // only ever turned on
}

void MissionSectionsTest::speedAppend()
{
    TestPlan plan;
    SpeedSection section(plan.controller.get());
    QSignalSpy count(&section, &Section::itemCountChanged);
    int seqNum = 5;
    // With no speed specified nothing is appended and the sequence number must stay at 5, which
    // the checks after the second call rely on.
    section.appendSectionItems(_items, nullptr, seqNum);
    QVERIFY(_items.isEmpty());
    section.setSpecifyFlightSpeed(true);
    section.flightSpeed()->setRawValue(8);
    // The signal carries the new item count as its argument, here 1 for the single speed item.
    QCOMPARE(count.last().first().toInt(), 1);
    QVERIFY(section.dirty());
    section.appendSectionItems(_items, nullptr, seqNum);
    // The number is passed by reference and moved past what was appended: the item takes 5 and the
    // caller goes on with 6.
    QCOMPARE(seqNum, 6);
    QCOMPARE(_items.count(), 1);
    QCOMPARE(_items[0]->command(), MAV_CMD_DO_CHANGE_SPEED);
    QCOMPARE(_items[0]->frame(), MAV_FRAME_MISSION);
    QCOMPARE(_items[0]->sequenceNumber(), 5);
    // Parameter 1 is the speed type, 1 for ground speed, then comes the speed of 8. The -1 in the
    // third place leaves the throttle unchanged.
    QCOMPARE(params(_items[0]), (QList<double>{1, 8, -1, 0, 0, 0, 0}));

    TestPlan fixedWing(MAV_TYPE_FIXED_WING);
    SpeedSection airspeed(fixedWing.controller.get());
    airspeed.setSpecifyFlightSpeed(true);
    airspeed.appendSectionItems(_items, nullptr, seqNum);
    // Index 1, because the multirotor's item is still at index 0. A fixed wing gets speed type 0,
    // which is airspeed.
    QCOMPARE(_items[1]->param1(), 0.0);
}

void MissionSectionsTest::speedScan_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("param1");
    QTest::addColumn<double>("param3");
    QTest::addColumn<bool>("taken");
    QTest::newRow("multi-rotor ground speed") << int(MAV_TYPE_QUADROTOR) << 1.0 << -1.0 << true;
    QTest::newRow("fixed-wing airspeed") << int(MAV_TYPE_FIXED_WING) << 0.0 << -1.0 << true;
    // Only -1, no throttle change, is accepted in param3. A real throttle value could not be kept
    // by the section, so the item has to stay in the mission.
    QTest::newRow("throttle given") << int(MAV_TYPE_QUADROTOR) << 1.0 << 0.0 << false;
    // The speed type must fit the vehicle: the same item with type 1 is taken for a multirotor in
    // the first row.
    QTest::newRow("fixed wing with ground speed") << int(MAV_TYPE_FIXED_WING) << 1.0 << -1.0 << false;
}

void MissionSectionsTest::speedScan()
{
    QFETCH(int, type);
    QFETCH(double, param1);
    QFETCH(double, param3);
    QFETCH(bool, taken);
    TestPlan plan(static_cast<MAV_TYPE>(type));
    SpeedSection section(plan.controller.get());
    section.setAvailable(true);
    QmlObjectListModel list;
    // 7.3 has no exact binary form, so the detour through float changes it and shows whether the
    // scan copes with that.
    _items.append(raw(MAV_CMD_DO_CHANGE_SPEED, param1, 7.3, param3, 0));
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, true /* through float */);
    QSignalSpy specified(&section, &SpeedSection::specifyFlightSpeedChanged);
    QCOMPARE(section.scanForSection(&list, 0), taken);
    // A taken item leaves the list, a refused one stays as an item of its own.
    QCOMPARE(list.count(), taken ? 0 : 1);
    QCOMPARE(section.specifyFlightSpeed(), taken);
    if (taken) {
        QCOMPARE(specified.count(), 1);
        // The expected value is the rounded one, about 7.3000002, and comparing with 7.3 itself
        // would fail.
        QCOMPARE(section.flightSpeed()->rawValue().toDouble(), double(7.3f));
        QVERIFY(section.dirty());
        // A second matching item while a speed is specified: taken without a new specify signal.
        list.append(new SimpleMissionItem(plan.controller.get(), false, *_items[0]));
        QSignalSpy speed(&section, &SpeedSection::specifiedFlightSpeedChanged);
        QVERIFY(section.scanForSection(&list, 0));
        QCOMPARE(specified.count(), 1);
        QCOMPARE(speed.count(), 1);
    }
    // Frees the item left behind in the rows where the scan refuses it.
    list.clearAndDeleteContents();
}

void MissionSectionsTest::speedChangesWhileUnspecified()
{
    TestPlan plan;
    SpeedSection section(plan.controller.get());
    QSignalSpy speed(&section, &SpeedSection::specifiedFlightSpeedChanged);
    // The value alone does not count as a change of the mission: until a speed is specified there
    // is no item for it, so neither the signal nor the dirty flag may react.
    section.flightSpeed()->setRawValue(12);
    QVERIFY(speed.isEmpty());
    QVERIFY(!section.dirty());
}

void MissionSectionsTest::cameraNothingSpecified()
{
    TestPlan plan;
    CameraSection section(plan.controller.get());
    int seqNum = 0;
    section.appendSectionItems(_items, nullptr, seqNum);
    QCOMPARE(section.itemCount(), 0);
    QVERIFY(_items.isEmpty());
    QVERIFY(!section.settingsSpecified());
}

void MissionSectionsTest::cameraRoundTrip_data()
{
    // The last column lists the command numbers in the order they must be generated: camera mode,
    // then gimbal, then the camera action.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("gimbal");
    QTest::addColumn<bool>("mode");
    QTest::addColumn<QList<int>>("commands");
    QTest::newRow("mode, gimbal, photos by time")
        << int(CameraSection::TakePhotosIntervalTime) << true << true << QList<int>{530, 205, 2000};
    // Stopping photos takes two items, a distance trigger (206) and a stop of the image capture
    // (2001). The next row also uses 206, so the scan has to look at both items to tell the two
    // actions apart.
    QTest::newRow("stop photos") << int(CameraSection::StopTakingPhotos) << false << false << QList<int>{206, 2001};
    QTest::newRow("photos by distance") << int(CameraSection::TakePhotoIntervalDistance) << true << false
                                        << QList<int>{205, 206};
    QTest::newRow("video") << int(CameraSection::TakeVideo) << false << true << QList<int>{530, 2500};
    QTest::newRow("stop video") << int(CameraSection::StopTakingVideo) << false << false << QList<int>{2501};
    QTest::newRow("single photo") << int(CameraSection::TakePhoto) << false << false << QList<int>{2000};
}

void MissionSectionsTest::cameraRoundTrip()
{
    QFETCH(int, action);
    QFETCH(bool, gimbal);
    QFETCH(bool, mode);
    QFETCH(QList<int>, commands);
    TestPlan plan;
    CameraSection section(plan.controller.get());
    section.setSpecifyCameraMode(mode);
    // The values are set in every row, whether or not they are switched on. The command list then
    // proves that unspecified ones produce no item.
    section.cameraMode()->setRawValue(1);
    section.setSpecifyGimbal(gimbal);
    section.gimbalPitch()->setRawValue(-45);
    section.gimbalYaw()->setRawValue(90);
    section.cameraAction()->setRawValue(action);
    section.cameraPhotoIntervalTime()->setRawValue(5);
    section.cameraPhotoIntervalDistance()->setRawValue(12.3);
    // The count is announced before anything is generated and must agree with what
    // appendSectionItems() then delivers, since sequence numbers are planned from it.
    QCOMPARE(section.itemCount(), commands.count());

    int seqNum = 3;
    section.appendSectionItems(_items, nullptr, seqNum);
    QCOMPARE(seqNum, 3 + commands.count());
    QList<int> generated;
    for (int i = 0; i < _items.count(); i++) {
        generated.append(int(_items[i]->command()));
        QCOMPARE(_items[i]->sequenceNumber(), 3 + i);
        QCOMPARE(_items[i]->frame(), MAV_FRAME_MISSION);
    }
    QCOMPARE(generated, commands);
    const double nan = qQNaN();
    if (mode) {
        // The camera mode is in param2, and the unused parameters are NaN rather than 0.
        QVERIFY(sameParams(params(_items[0]), {0, 1, nan, nan, nan, nan, nan}));
    }
    if (gimbal) {
        // Pitch goes into param1 and yaw into param3, while the closing 2 is the gimbal mode that
        // the scan also asks for. The item comes second when a camera mode item precedes it.
        QVERIFY(sameParams(params(_items[mode ? 1 : 0]), {-45, 0, 90, 0, 0, 0, 2}));
    }
    if (action == CameraSection::TakePhotosIntervalTime) {
        // The interval of 5 seconds is in param2, and the 0 after it sets no limit on the number
        // of photos.
        QVERIFY(sameParams(params(_items.last()), {0, 5, 0, nan, nan, nan, nan}));
    }

    // Read back from a vehicle into a fresh section, behind a foreign item that stays.
    _items.append(raw(MAV_CMD_NAV_LAND, 0, 0, 0, 0));
    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, true /* through float */);
    CameraSection loaded(plan.controller.get());
    // A section that was not made available scans nothing, see cameraUnavailableScansNothing().
    loaded.setAvailable(true);
    QSignalSpy specified(&loaded, &Section::settingsSpecifiedChanged);
    QVERIFY(loaded.scanForSection(&list, 0));
    QCOMPARE(list.count(), 1);
    QCOMPARE(specified.last().first().toBool(), true);
    QCOMPARE(loaded.cameraAction()->rawValue().toInt(), action);
    QCOMPARE(loaded.specifyGimbal(), gimbal);
    QCOMPARE(loaded.specifyCameraMode(), mode);
    if (gimbal) {
        // -45, 90 and 5 are exact in single precision and come back unchanged. The distance of
        // 12.3 is not, so it is compared with its float value further down.
        QCOMPARE(loaded.gimbalPitch()->rawValue().toDouble(), -45.0);
        QCOMPARE(loaded.specifiedGimbalYaw(), 90.0);
    }
    if (mode) {
        QCOMPARE(loaded.cameraMode()->rawValue().toInt(), 1);
    }
    if (action == CameraSection::TakePhotosIntervalTime) {
        QCOMPARE(loaded.cameraPhotoIntervalTime()->rawValue().toInt(), 5);
    }
    if (action == CameraSection::TakePhotoIntervalDistance) {
        QCOMPARE(loaded.cameraPhotoIntervalDistance()->rawValue().toDouble(), double(12.3f));
    }
    list.clearAndDeleteContents();
}

// The section itself counts its single photos: param4 runs 0, 1, 2 over the three calls although
// the sequence number starts at 0 each time.
void MissionSectionsTest::cameraSinglePhotoSequence()
{
    TestPlan plan;
    CameraSection section(plan.controller.get());
    section.cameraAction()->setRawValue(int(CameraSection::TakePhoto));
    for (int i = 0; i < 3; i++) {
        int seqNum = 0;
        section.appendSectionItems(_items, nullptr, seqNum);
        QCOMPARE(_items.last()->param4(), double(i));
    }
}

// A zero distance trigger means stop only together with the item that stops the capture. Alone it
// is read as photos by distance with a distance of 0.
void MissionSectionsTest::cameraLoneZeroTrigger()
{
    TestPlan plan;
    _items.append(raw(MAV_CMD_DO_SET_CAM_TRIGG_DIST, 0, 0, 0, 0));
    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, false);
    CameraSection section(plan.controller.get());
    section.setAvailable(true);
    QVERIFY(section.scanForSection(&list, 0));
    QCOMPARE(section.cameraAction()->rawValue().toInt(), int(CameraSection::TakePhotoIntervalDistance));
    QCOMPARE(section.cameraPhotoIntervalDistance()->rawValue().toDouble(), 0.0);
    // The raw item has to go first, so that index 0 below is the newly generated one.
    qDeleteAll(_items);
    _items.clear();
    int seqNum = 0;
    section.appendSectionItems(_items, nullptr, seqNum);
    // Not a plain copy of what was read: param3 was 0 in the received item and is written as 1.
    QCOMPARE(params(_items[0]), (QList<double>{0, 0, 1, 0, 0, 0, 0}));
}

// Near misses of the items that the sections generate themselves. Each must stay in the mission
// unchanged, as taking it would lose the value that does not fit.
void MissionSectionsTest::cameraNotRecognised_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<double>>("values");
    const double nan = qQNaN();
    QTest::newRow("camera mode 3") << 530 << QList<double>{0, 3, nan, nan, nan, nan, nan};
    // The 5 stands where a generated camera mode item has NaN.
    QTest::newRow("camera mode with param3") << 530 << QList<double>{0, 1, 5, nan, nan, nan, nan};
    QTest::newRow("video frequency 0.3") << 2500 << QList<double>{0, 0.3, nan, nan, nan, nan, nan};
    // Same angles as in the round trip, but the last parameter is 3 instead of 2.
    QTest::newRow("gimbal in another mode") << 205 << QList<double>{-45, 0, 90, 0, 0, 0, 3};
    QTest::newRow("photos by time below 1 s") << 2000 << QList<double>{0, 0.5, 0, nan, nan, nan, nan};
    // The second half of the stop pair, without the distance trigger that has to come before it.
    QTest::newRow("stop photos alone") << 2001 << QList<double>{0, nan, nan, nan, nan, nan, nan};
    QTest::newRow("NaN distance") << 206 << QList<double>{nan, 0, 1, 0, 0, 0, 0};
}

void MissionSectionsTest::cameraNotRecognised()
{
    QFETCH(int, command);
    QFETCH(QList<double>, values);
    TestPlan plan;
    // Reads seven values, so every row above must supply that many.
    _items.append(raw(static_cast<MAV_CMD>(command), values[0], values[1], values[2], values[3], values[4], values[5],
                      values[6]));
    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, false);
    CameraSection section(plan.controller.get());
    section.setAvailable(true);
    QVERIFY(!section.scanForSection(&list, 0));
    QCOMPARE(list.count(), 1);
    list.clearAndDeleteContents();
}

// One section holds one gimbal setting. The scan takes the first item and stops at the second, so
// the pitch stays -10 instead of being overwritten with -30.
void MissionSectionsTest::cameraSecondGimbalEndsScan()
{
    TestPlan plan;
    _items.append(raw(MAV_CMD_DO_MOUNT_CONTROL, -10, 0, 20, 0, 0, 0, 2));
    _items.append(raw(MAV_CMD_DO_MOUNT_CONTROL, -30, 0, 40, 0, 0, 0, 2));
    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, false);
    CameraSection section(plan.controller.get());
    section.setAvailable(true);
    QVERIFY(section.scanForSection(&list, 0));
    QCOMPARE(list.count(), 1);
    QCOMPARE(section.gimbalPitch()->rawValue().toDouble(), -10.0);
    list.clearAndDeleteContents();
}

void MissionSectionsTest::cameraUnavailableScansNothing()
{
    TestPlan plan;
    _items.append(raw(MAV_CMD_DO_MOUNT_CONTROL, -10, 0, 20, 0, 0, 0, 2));
    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, false);
    // setAvailable() is left out on purpose here: the same gimbal item is taken in the previous
    // test, so only the availability can explain the refusal.
    CameraSection section(plan.controller.get());
    QSignalSpy specified(&section, &Section::settingsSpecifiedChanged);
    QVERIFY(!section.scanForSection(&list, 0));
    QCOMPARE(list.count(), 1);
    QVERIFY(specified.isEmpty());
    list.clearAndDeleteContents();
}

void MissionSectionsTest::cameraModeSupported()
{
    TestPlan px4;
    CameraSection section(px4.controller.get());
    const bool listed = px4.vehicle->firmwarePlugin()
                            ->supportedMissionCommands(ZvtMAVLink::VehicleClassGeneric)
                            .contains(MAV_CMD_SET_CAMERA_MODE);
    // Without a specified mode the answer comes straight from the firmware's command list for the
    // generic vehicle class.
    QCOMPARE(section.cameraModeSupported(), listed);
    section.setSpecifyCameraMode(true);
    // Once a mode is specified the answer is true whatever the firmware lists, so a setting
    // already in the plan stays supported.
    QVERIFY(section.cameraModeSupported());
}

void MissionSectionsTest::itemScansSections()
{
    // A waypoint, its gimbal item and a speed change, read back through float: both sections take theirs.
    TestPlan plan;
    SimpleMissionItem source(plan.controller.get(), false, false);
    source.setCoordinate(QGeoCoordinate(47.1, 8.2));
    source.cameraSection()->setSpecifyGimbal(true);
    source.cameraSection()->gimbalPitch()->setRawValue(-22.5);
    source.speedSection()->setSpecifyFlightSpeed(true);
    source.speedSection()->flightSpeed()->setRawValue(6.7);
    source.appendMissionItems(_items, nullptr);
    // The waypoint itself plus one item from each section.
    QCOMPARE(_items.count(), 3);

    QmlObjectListModel list;
    PlanItemTest::appendReceived(list, plan.controller.get(), _items, true);
    auto *loaded = list.value<SimpleMissionItem *>(0);
    // The scan starts at 1, just behind the item that owns the sections.
    QVERIFY(loaded->scanForSections(&list, 1));
    QCOMPARE(list.count(), 1);
    QVERIFY(loaded->cameraSection()->specifyGimbal());
    // -22.5 is exact in single precision, the speed of 6.7 is not.
    QCOMPARE(loaded->specifiedGimbalPitch(), -22.5);
    QVERIFY(loaded->speedSection()->specifyFlightSpeed());
    QCOMPARE(loaded->specifiedFlightSpeed(), double(6.7f));
    // The loaded item has number 0, and its two section items use 1 and 2 although they are no
    // longer in the list.
    QCOMPARE(loaded->lastSequenceNumber(), 2);
    list.clearAndDeleteContents();
}

ZVT_VEHICLE_TEST_MAIN(MissionSectionsTest)
#include "MissionSectionsTest.moc"
