/*
 * Exercises plan editing, saving and loading on an offline vehicle, without a link or simulator. A
 * StartedPlan gives a test a fresh controller and vehicle; the test edits through the mission
 * controller, reads and writes files through the plan controller, and checks items, numbering,
 * file binding and logged messages. The file tests share one rule: a refused file leaves items,
 * vehicle and settings as they were, and an accepted file of an older format is bound to a new
 * name, so that saving does not overwrite it. The temporary folder, the message hooks and the
 * registered pattern type serve the whole class.
 */
#include "AppSettings.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MissionController.h"
#include "MissionItem.h"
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
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Collects the critical messages meant for the user, so that a test can compare them with the
// expected text. The list keeps growing from test to test, so a test that reads it has to clear it
// first.
class MessageHooks : public ZvtVehicleHooks
{
public:
    void showCriticalVehicleMessage(const QString &message) override { critical.append(message); }
    QStringList critical;
};

// A started Plan-view (or Fly-view) plan of an offline vehicle of the given kind.
struct StartedPlan {
    // The plan is ready to edit once this returns. The kind of view is set before start(), and
    // items() already has one entry, the settings item.
    explicit StartedPlan(MAV_TYPE type = MAV_TYPE_QUADROTOR, MAV_AUTOPILOT autopilot = MAV_AUTOPILOT_PX4,
                         bool flyView = false)
        : plan(type, autopilot)
    {
        plan.controller->setFlyView(flyView);
        plan.controller->start();
    }
    MissionController *mission() const { return plan.controller->missionController(); }
    QmlObjectListModel *items() const { return mission()->visualItems(); }
    // The index is a place in the visual list, with the settings item at 0. It equals the sequence
    // number only up to the first pattern, which takes one place but several numbers.
    VisualMissionItem *item(int i) const { return items()->value<VisualMissionItem *>(i); }
    SimpleMissionItem *simple(int i) const { return items()->value<SimpleMissionItem *>(i); }

    TestPlan plan;
};

// False if the file cannot be opened or if not all bytes were taken. Old content is replaced, so a
// test can use one path several times. The file is closed on return, before a plan reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Puts the log into one text, so a check does not depend on which entry holds the message, and a
// failing check can print everything that was logged.
QString joined(const ZvtTest::MessageLog &log)
{
    return log.messages().join(QLatin1Char('\n'));
}

// A valid file with twelve tab-separated fields per row. Row 0 is the home position, row 1 a
// takeoff (command 22), and rows 2 and 3 are waypoints (command 16). The latitude differs from row
// to row, so a test can tell which row an item came from.
const QByteArray kWaypoints110 = "Zvt WPL 110\n"
                                 "0\t1\t0\t16\t0\t0\t0\t0\t47.0\t8.0\t400\t1\n"
                                 "1\t0\t3\t22\t0\t0\t0\t0\t47.001\t8.001\t25\t1\n"
                                 "2\t0\t3\t16\t0\t0\t0\t0\t47.002\t8.002\t30\t1\n"
                                 "3\t0\t3\t16\t0\t0\t0\t0\t47.003\t8.003\t35\t1\n";

} // namespace

// The mission controller without a vehicle: editing, the insert flags, binding, plan files and the older
// mission files.
class MissionControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void newPlanAndFirstWaypoint();
    void patternNumbering();
    void landAndRoiInserts();
    void badRemovalsOnlyLog();
    void insertFlags();
    void startTwiceAndBinding();
    void planFileRoundTrip();
    void planWithoutHomeLoadsAgain();
    // Qt Test calls a slot ending in _data first and then runs the slot without that ending once
    // for each row it added.
    void planFileRefusals_data();
    void planFileRefusals();
    void failedSaveKeepsOldFile();
    void waypointFiles_data();
    void waypointFiles();
    void legacyFileBindsToFreePlanName_data();
    void legacyFileBindsToFreePlanName();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void unpositionedTakeoff();
    void jumpFixUpAndSkippedPattern();
    void legacyMergeNeverLoops();
    void preCheckWithoutVehicle();
    void badPlanAndMissionFiles_data();
    void badPlanAndMissionFiles();

private:
    MessageHooks *_hooks = nullptr;
    // Files stay here until the class is destroyed, so a later test still finds those of an
    // earlier one. New tests need file names of their own, because a name already taken changes
    // the one a loaded file is bound to.
    QTemporaryDir _dir;
};

void MissionControllerTest::initTestCase()
{
    _hooks = new MessageHooks;
    ZvtVehicleHooks::setInstance(_hooks);
    // Has to come before a test loads a pattern, since a kind that is not registered is left out
    // on load.
    TestPatternItem::registerType();
    QVERIFY(_dir.isValid());
}

void MissionControllerTest::cleanupTestCase()
{
    MissionController::unregisterComplexItemType(TestPatternItem::complexItemType);
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

// A new plan is not quite empty: it holds the settings item with sequence number 0, which
// containsItems() does not count.
void MissionControllerTest::newPlanAndFirstWaypoint()
{
    StartedPlan p;
    QCOMPARE(p.items()->count(), 1);
    QVERIFY(qobject_cast<MissionSettingsItem *>(p.item(0)));
    QCOMPARE(p.item(0)->sequenceNumber(), 0);
    QVERIFY(!p.mission()->containsItems());

    const QGeoCoordinate click(47.3, 8.5, 0);
    // Index -1 appends. The last argument makes the new item the current one, which the check of
    // the current sequence number below relies on.
    VisualMissionItem *wp = p.mission()->insertSimpleMissionItem(click, -1, true);
    QCOMPARE(wp->sequenceNumber(), 1);
    QVERIFY(p.mission()->containsItems());
    const QGeoCoordinate home = p.mission()->plannedHomePosition();
    QVERIFY(home.isValid());
    QCOMPARE(home.altitude(), 0.0);
    // Inserting the first waypoint also placed the planned home: 30 m due north (azimuth 0) of the
    // click, at altitude 0.
    QVERIFY(std::abs(click.distanceTo(home) - 30) < 0.1);
    QVERIFY(std::abs(click.azimuthTo(home)) < 0.1);
    QCOMPARE(p.mission()->currentPlanViewSeqNum(), 1);

    // A second waypoint copies the altitude of the one before it.
    p.simple(1)->altitude()->setRawValue(77);
    auto *second = qobject_cast<SimpleMissionItem *>(p.mission()->insertSimpleMissionItem(click, -1));
    QCOMPARE(second->altitude()->rawValue().toDouble(), 77.0);
}

// Sequence numbers count mission items and not visual ones, so inserting or removing a pattern
// renumbers what stands behind it.
void MissionControllerTest::patternNumbering()
{
    StartedPlan p;
    for (int i = 0; i < 4; i++) {
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47 + i * 1e-3, 8), -1);
    }
    auto *pattern = new TestPatternItem(p.plan.controller.get(), false, 16);
    // The four waypoints hold 1 to 4, so the sixteen pattern items hold 5 to 20 and the next
    // waypoint gets 21.
    p.mission()->insertComplexItem(pattern, QGeoCoordinate(), -1);
    QCOMPARE(pattern->sequenceNumber(), 5);
    QCOMPARE(pattern->lastSequenceNumber(), 20);
    VisualMissionItem *after = p.mission()->insertSimpleMissionItem(QGeoCoordinate(47.01, 8), -1);
    QCOMPARE(after->sequenceNumber(), 21);

    // The argument is a place in the list, hence the lookup. Sixteen numbers become free, and the
    // waypoint behind the pattern goes from 21 back to 5.
    p.mission()->removeVisualItem(p.items()->indexOf(pattern));
    QCOMPARE(after->sequenceNumber(), 5);
    QVERIFY(p.mission()->dirty());
}

// The command behind a land or ROI insert depends on the vehicle and its firmware, so the same
// calls are checked on a PX4 and on a generic vehicle.
void MissionControllerTest::landAndRoiInserts()
{
    StartedPlan p;
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    // For this quadrotor the land insert gives a return to launch, although a position is passed
    // in.
    auto *land = qobject_cast<SimpleMissionItem *>(p.mission()->insertLandItem(QGeoCoordinate(47.01, 8), -1));
    QVERIFY(land);
    QCOMPARE(land->command(), int(MAV_CMD_NAV_RETURN_TO_LAUNCH));

    // The expected commands are chosen by the firmware plugin's own list, so the test holds
    // whether or not PX4 lists the separate ROI commands.
    const QList<MAV_CMD> supported =
        p.plan.vehicle->firmwarePlugin()->supportedMissionCommands(ZvtMAVLink::VehicleClassMultiRotor);
    auto *roi = qobject_cast<SimpleMissionItem *>(p.mission()->insertROIMissionItem(QGeoCoordinate(47, 8.01), -1));
    auto *cancel = qobject_cast<SimpleMissionItem *>(p.mission()->insertCancelROIMissionItem(-1));
    if (supported.contains(MAV_CMD_DO_SET_ROI_LOCATION)) {
        QCOMPARE(roi->command(), int(MAV_CMD_DO_SET_ROI_LOCATION));
    } else {
        QCOMPARE(roi->command(), int(MAV_CMD_DO_SET_ROI));
        // DO_SET_ROI carries its mode in param1: 3 points at a location, 0 ends the ROI.
        QCOMPARE(roi->missionItem().param1(), 3.0);
    }
    if (supported.contains(MAV_CMD_DO_SET_ROI_NONE)) {
        QCOMPARE(cancel->command(), int(MAV_CMD_DO_SET_ROI_NONE));
    } else {
        QCOMPARE(cancel->command(), int(MAV_CMD_DO_SET_ROI));
        QCOMPARE(cancel->missionItem().param1(), 0.0);
    }

    // The generic firmware lists no commands: the ROI becomes DO_SET_ROI in both forms.
    StartedPlan generic(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_GENERIC);
    if (generic.plan.vehicle->firmwarePlugin()
            ->supportedMissionCommands(ZvtMAVLink::VehicleClassMultiRotor)
            .contains(MAV_CMD_DO_SET_ROI_LOCATION)) {
        // The PX4 checks have run by now. Only the fallback to DO_SET_ROI would go untested, as
        // this firmware would not use it.
        QSKIP("the generic firmware lists ROI_LOCATION");
    }
    roi = qobject_cast<SimpleMissionItem *>(generic.mission()->insertROIMissionItem(QGeoCoordinate(47, 8), -1));
    cancel = qobject_cast<SimpleMissionItem *>(generic.mission()->insertCancelROIMissionItem(-1));
    QCOMPARE(roi->command(), int(MAV_CMD_DO_SET_ROI));
    QCOMPARE(roi->missionItem().param1(), 3.0);
    QCOMPARE(cancel->command(), int(MAV_CMD_DO_SET_ROI));
    QCOMPARE(cancel->missionItem().param1(), 0.0);
    // Neither insert made its item current, so the plan still stands ahead of the ROI. The state
    // follows the current item and not the mere presence of an ROI: once the ROI item is current,
    // the ROI is active and begins there.
    QVERIFY(generic.mission()->isROIActive() == false);
    generic.mission()->setCurrentPlanViewSeqNum(roi->sequenceNumber(), true);
    QVERIFY(generic.mission()->isROIActive());
    QVERIFY(generic.mission()->isROIBeginCurrentItem());
}

void MissionControllerTest::badRemovalsOnlyLog()
{
    StartedPlan p;
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    // Inserting the waypoint made the plan dirty. Clearing that shows whether a refused removal
    // marks the plan as changed.
    p.mission()->setDirty(false);
    // With two entries in the list, index 0 is the settings item, which must stay, and 2 is one
    // past the end.
    for (int index : {0, 2}) {
        // A new log in each pass, so the message has to come from this very call.
        ZvtTest::MessageLog log;
        p.mission()->removeVisualItem(index);
        QVERIFY(joined(log).contains(QStringLiteral("removeVisualItem called with bad index")));
        QCOMPARE(p.items()->count(), 2);
        QVERIFY(!p.mission()->dirty());
    }
    // Removing the last item lets the vehicle follow the offline settings again and keeps the settings item.
    p.mission()->removeVisualItem(1);
    QCOMPARE(p.items()->count(), 1);
    QCOMPARE(p.mission()->currentPlanViewSeqNum(), 0);
}

// The answers depend on the current item and on what stands before and after it, so the test moves
// the current item and does not look at the plan's content alone.
void MissionControllerTest::insertFlags()
{
    StartedPlan p;
    // A vehicle that supports takeoff, takeoff required: only a takeoff on an empty plan.
    if (p.plan.vehicle->takeoffVehicleSupported()) {
        QVERIFY(p.mission()->onlyInsertTakeoffValid());
        QVERIFY(!p.mission()->isInsertLandValid());
        QVERIFY(!p.mission()->flyThroughCommandsAllowed());
    }
    QVERIFY(p.mission()->isInsertTakeoffValid());

    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);        // 1
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47.001, 8), -1);    // 2
    p.mission()->insertTakeoffItem(QGeoCoordinate(), -1);                    // 3
    // Item 2 stands before the takeoff at 3. As the plan has a takeoff, inserts are no longer
    // limited to one, but at this place a landing and fly-through commands are still refused.
    p.mission()->setCurrentPlanViewSeqNum(2, true);
    QVERIFY(!p.mission()->onlyInsertTakeoffValid());
    QVERIFY(!p.mission()->isInsertLandValid());
    QVERIFY(!p.mission()->flyThroughCommandsAllowed());
    // The settings item itself specifies a coordinate: no takeoff insert anywhere but at it.
    QVERIFY(!p.mission()->isInsertTakeoffValid());

    // PX4 allows no second landing.
    StartedPlan px4;
    px4.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    // The last argument makes the landing current, so the answer below is given for the place at
    // the landing.
    px4.mission()->insertLandItem(QGeoCoordinate(47.01, 8), -1, true);
    QVERIFY(px4.mission()->hasLandItem());
    QVERIFY(!px4.mission()->isInsertLandValid());
}

void MissionControllerTest::startTwiceAndBinding()
{
    // Fly view: losing the vehicle empties the plan and forgets its file.
    {
        StartedPlan p(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, true);
        PlanMasterController *controller = p.plan.controller.get();
        // StartedPlan has already called start(). The second call must have no effect of its own;
        // exactly one offlineChanged is expected further down.
        controller->start();
        Vehicle other(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
        // Triggers the vehicle change directly, by the slot's name. invokeMethod returns false if
        // the name or the argument type does not match, so a renamed slot fails here and does not
        // go unnoticed.
        QVERIFY(QMetaObject::invokeMethod(controller, "_activeVehicleChanged", Q_ARG(Vehicle *, &other)));
        QVERIFY(!controller->offline());
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
        const QString path = _dir.filePath(QStringLiteral("fly.plan"));
        controller->saveToFile(path);
        QCOMPARE(controller->currentPlanFile(), path);
        QSignalSpy offline(controller, &PlanMasterController::offlineChanged);
        // Also ends the tie to the local vehicle before that is destroyed at the end of the block.
        QVERIFY(QMetaObject::invokeMethod(controller, "_activeVehicleChanged", Q_ARG(Vehicle *, nullptr)));
        QCOMPARE(offline.count(), 1);
        QVERIFY(controller->offline());
        QCOMPARE(p.items()->count(), 1);
        QVERIFY(controller->currentPlanFile().isEmpty());
        // The vehicle that is already the manager vehicle changes nothing.
        QSignalSpy manager(controller, &PlanMasterController::managerVehicleChanged);
        QVERIFY(QMetaObject::invokeMethod(controller, "_activeVehicleChanged",
                                          Q_ARG(Vehicle *, controller->managerVehicle())));
        QCOMPARE(manager.count(), 0);
    }
    // The plan view's side of a vehicle change is the vehicle temp plans' (PlanTempPlansSimTest).
}

void MissionControllerTest::planFileRoundTrip()
{
    const QString base = _dir.filePath(QStringLiteral("flight"));
    QJsonObject saved;
    {
        StartedPlan p(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT_ARDUPILOTMEGA);
        p.mission()->setGlobalAltitudeMode(AltitudeMode::AltitudeModeAbsolute);
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
        p.mission()->insertComplexItem(new TestPatternItem(p.plan.controller.get(), false, 4), {}, -1);
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47.01, 8.01), -1);
        // Set after the inserts, because the first waypoint puts a planned home near itself if
        // there is none yet.
        p.mission()->setPlannedHomePosition(QGeoCoordinate(46.99, 7.99, 420));
        QVERIFY(p.plan.controller->dirty());
        p.plan.controller->saveToFile(base);
        // The name given has no extension, so .plan is added, and the plan is bound to the full
        // name.
        QCOMPARE(p.plan.controller->currentPlanFile(), base + QStringLiteral(".plan"));
        QVERIFY(!p.plan.controller->dirty());

        QFile file(base + QStringLiteral(".plan"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is written indented: a line break, four spaces, then a key.
        QVERIFY(bytes.contains("\n    \""));
        saved = QJsonDocument::fromJson(bytes).object();
    }
    // The keys come back sorted, so this compares the complete set of top-level keys.
    QCOMPARE(QStringList(saved.keys()), (QStringList{"fileType", "geoFence", "groundStation", "mission",
                                                     "rallyPoints", "version"}));
    QCOMPARE(saved["fileType"].toString(), QStringLiteral("Plan"));
    QCOMPARE(saved["version"].toInt(), 1);
    QCOMPARE(saved["groundStation"].toString(), QStringLiteral("Zavolta"));

    // Started on purpose as another vehicle than the saved one. That the plan is an ArduPilot
    // fixed wing after the load shows that the file decides the vehicle.
    StartedPlan loaded(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4);
    loaded.plan.controller->loadFromFile(base + QStringLiteral(".plan"));
    QCOMPARE(loaded.items()->count(), 4);
    QCOMPARE(loaded.item(1)->sequenceNumber(), 1);
    QVERIFY(dynamic_cast<TestPatternItem *>(loaded.item(2)));
    QCOMPARE(loaded.item(2)->sequenceNumber(), 2);
    // The pattern's four items hold 2 to 5, so the waypoint behind it is 6.
    QCOMPARE(loaded.item(3)->sequenceNumber(), 6);
    QCOMPARE(loaded.mission()->plannedHomePosition(), QGeoCoordinate(46.99, 7.99, 420));
    QCOMPARE(loaded.plan.vehicle->firmwareType(), int(MAV_AUTOPILOT_ARDUPILOTMEGA));
    QCOMPARE(loaded.plan.vehicle->vehicleType(), int(MAV_TYPE_FIXED_WING));
    QCOMPARE(loaded.mission()->globalAltitudeMode(), int(AltitudeMode::AltitudeModeAbsolute));
    QVERIFY(!loaded.plan.controller->dirty());

    // A name with a dot is written as it stands; with a vehicle bound, saving leaves the plan dirty.
    Vehicle other(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QVERIFY(QMetaObject::invokeMethod(loaded.plan.controller.get(), "_activeVehicleChanged",
                                      Q_ARG(Vehicle *, &other)));
    loaded.plan.controller->setDirty(true);
    loaded.plan.controller->saveToFile(base + QStringLiteral(".old"));
    QVERIFY(QFile::exists(base + QStringLiteral(".old")));
    QVERIFY(loaded.plan.controller->dirty());
}

void MissionControllerTest::planWithoutHomeLoadsAgain()
{
    // A plan saved before its home was known holds nulls there, and still loads.
    const QString path = _dir.filePath(QStringLiteral("nohome.plan"));
    {
        StartedPlan p;
        p.mission()->insertComplexItem(new TestPatternItem(p.plan.controller.get(), false, 4), {}, -1);
        p.plan.controller->saveToFile(path);
    }
    // The file is saved normally and then edited, so all but the home position is just what the
    // program writes.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject plan = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject mission = plan["mission"].toObject();
    // A default QJsonValue is null, so the file holds three nulls where the coordinates would be.
    mission["plannedHomePosition"] = QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()};
    plan["mission"] = mission;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(plan).toJson());
    file.close();

    StartedPlan loaded;
    loaded.plan.controller->loadFromFile(path);
    // The settings item and the pattern: the unknown home did not cost the plan its items.
    QCOMPARE(loaded.items()->count(), 2);
    QVERIFY(dynamic_cast<TestPatternItem *>(loaded.item(1)));
}

void MissionControllerTest::planFileRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The first two rows share these sections and differ only in the header, where the refusal has
    // to come from.
    const QByteArray sections = R"("mission":{"version":2,"plannedHomePosition":[1,2,3],"items":[],"firmwareType":12},)"
                                R"("geoFence":{},"rallyPoints":{})";
    QTest::newRow("newer") << QByteArray(R"({"fileType":"Plan","version":2,"groundStation":"x",)" + sections + "}")
                           << QStringLiteral("File version 2 is newer than current supported version 1");
    QTest::newRow("file type") << QByteArray(R"({"fileType":"Mission","version":1,"groundStation":"x",)" + sections
                                             + "}")
                               << QStringLiteral("Incorrect file type key expected:Plan actual:Mission");
    // The rallyPoints key is left out, and the message has to name it.
    QTest::newRow("no rally") << QByteArray(R"({"fileType":"Plan","version":1,"groundStation":"x",)"
                                            R"("mission":{"version":2,"plannedHomePosition":[1,2,3],"items":[],)"
                                            R"("firmwareType":12},"geoFence":{}})")
                              << QStringLiteral("rallyPoints");
    QTest::newRow("not json") << QByteArray("{\"fileType\":") << QString();
}

void MissionControllerTest::planFileRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    StartedPlan p;
    // Gives the plan something to lose. An empty plan could not show whether a refused load had
    // cleared it.
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    const QString path = _dir.filePath(QStringLiteral("refused.plan"));
    QVERIFY(writeFile(path, content));
    ZvtTest::MessageLog log;
    p.plan.controller->loadFromFile(path);
    const QString text = joined(log);
    QVERIFY2(text.contains(QStringLiteral("Error loading Plan file (%1).").arg(path)), qPrintable(text));
    QVERIFY2(text.contains(message), qPrintable(text));
    // Nothing loaded: the plan is as it was.
    QCOMPARE(p.items()->count(), 2);
    // The waypoint received an altitude when it was inserted. The expected value borrows it, so
    // only latitude and longitude are really compared.
    QCOMPARE(p.item(1)->coordinate(), QGeoCoordinate(47, 8, p.item(1)->coordinate().altitude()));
}

void MissionControllerTest::failedSaveKeepsOldFile()
{
    StartedPlan p;
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    // A path below a plain file cannot be opened; a directory in the target's place cannot be replaced.
    const QString blocker = _dir.filePath(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "keep"));
    const QString dirTarget = _dir.filePath(QStringLiteral("taken.plan"));
    // The subfolder makes the directory non-empty, so it cannot simply be removed to make room for
    // the file.
    QVERIFY(QDir().mkpath(dirTarget + QStringLiteral("/inside")));
    for (const QString &target : {blocker + QStringLiteral("/x.plan"), dirTarget}) {
        ZvtTest::MessageLog log;
        p.plan.controller->saveToFile(target);
        QVERIFY2(joined(log).contains(QStringLiteral("Plan save error %1 : ").arg(target)), qPrintable(joined(log)));
        // A failed save must not pass for a good one: the changes still count as unsaved, and the
        // plan is not bound to the target.
        QVERIFY(p.plan.controller->dirty());
        QVERIFY(p.plan.controller->currentPlanFile().isEmpty());
    }
    QFile kept(blocker);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
    QVERIFY(QFileInfo(dirTarget).isDir());
}

void MissionControllerTest::waypointFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("110") << kWaypoints110 << QString();
    // The row itself is complete with twelve fields, so the version in the header is the reason
    // for the refusal.
    QTest::newRow("130") << QByteArray("Zvt WPL 130\n0\t1\t0\t16\t0\t0\t0\t0\t47\t8\t0\t1\n")
                         << QStringLiteral("Mission: The mission file is not compatible with this version of %1.")
                                .arg(QCoreApplication::applicationName());
    // The last field is missing, so there are eleven and not twelve. Version 120 passes the header
    // check, and the fault is reported as a corrupted file.
    QTest::newRow("11 fields") << QByteArray("Zvt WPL 120\n0\t0\t3\t16\t0\t0\t0\t0\t47\t8\t20\n")
                               << QStringLiteral("Mission: The mission file is corrupted.");
    // The header is compared strictly: a second space is enough to make the file incompatible.
    QTest::newRow("two spaces") << QByteArray("Zvt  WPL 110\n") << QStringLiteral("not compatible");
}

void MissionControllerTest::waypointFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    StartedPlan p;
    // The tag is part of the name, so the rows do not meet each other's files, and the names stay
    // free for the check of the bound file.
    const QString path = _dir.filePath(QStringLiteral("wp%1.waypoints").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, content));
    ZvtTest::MessageLog log;
    p.plan.controller->loadFromFile(path);
    // Rows that name an error end here: only the settings item is left, and no file is bound.
    if (!error.isEmpty()) {
        QVERIFY2(joined(log).contains(error), qPrintable(joined(log)));
        QCOMPARE(p.items()->count(), 1);
        QVERIFY(p.plan.controller->currentPlanFile().isEmpty());
        return;
    }
    // Row 0 became the planned home, so the other three rows and the settings item make four.
    QCOMPARE(p.items()->count(), 4);
    // Command 22 in row 1 has to give a takeoff item and not a plain one.
    auto *takeoff = p.items()->value<TakeoffMissionItem *>(1);
    QVERIFY(takeoff);
    QCOMPARE(takeoff->coordinate().latitude(), 47.001);
    QCOMPARE(p.simple(2)->command(), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(p.simple(3)->coordinate().latitude(), 47.003);
    QCOMPARE(p.mission()->plannedHomePosition().latitude(), 47.0);
    QCOMPARE(p.mission()->plannedHomePosition().longitude(), 8.0);
    QCOMPARE(p.mission()->globalAltitudeMode(), int(AltitudeMode::AltitudeModeMixed));
    // The plan is bound to a .plan name beside the source, so a later save does not write plan
    // JSON into the waypoint file.
    QCOMPARE(p.plan.controller->currentPlanFile(),
             QDir::cleanPath(_dir.filePath(QStringLiteral("wp%1.plan").arg(QTest::currentDataTag()))));
}

void MissionControllerTest::legacyFileBindsToFreePlanName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("waypoints") << QStringLiteral("route.waypoints") << kWaypoints110;
    QByteArray plan;
    {
        StartedPlan p;
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
        // The same content as a normal plan file, so it is only the extension that sets this row
        // apart.
        plan = p.plan.controller->buildPlanJson().toJson();
    }
    // A plan file kept under another extension is no plan of the name route.plan either.
    QTest::newRow("plan under another extension") << QStringLiteral("route.json") << plan;
}

void MissionControllerTest::legacyFileBindsToFreePlanName()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    // A folder of its own, because the result depends on which names are taken: route.plan and
    // route(1).plan exist, so route(2).plan is the first free one.
    QTemporaryDir dir;
    const QString route = dir.filePath(fileName);
    QVERIFY(writeFile(route, content));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("route.plan")), "the user's own plan"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("route(1).plan")), "another"));
    StartedPlan p;
    p.plan.controller->loadFromFile(route);
    QCOMPARE(p.plan.controller->currentPlanFile(), QDir::cleanPath(dir.filePath(QStringLiteral("route(2).plan"))));
    // Writes to the bound name without asking for one, which is where a wrong binding would
    // destroy the user's own plan.
    p.plan.controller->saveToCurrent();
    QFile untouched(dir.filePath(QStringLiteral("route.plan")));
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("the user's own plan"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("route(2).plan"))));
}

void MissionControllerTest::failedLoadChangesNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // The readable first item matters: the load fails only at the second one, after the header
    // values and an item have been read. A loader that applied values as it went along would leave
    // traces.
    const QJsonObject waypoint{{"type", "SimpleItem"}, {"command", 16}, {"frame", 3}, {"autoContinue", true},
                               {"doJumpId", 1}, {"params", QJsonArray{0, 0, 0, 0, 47.1, 8.1, 20}}};
    // A mission for another vehicle, speeds and altitude mode, whose second item cannot be read.
    const QJsonObject mission{{"version", 2},
                              {"plannedHomePosition", QJsonArray{47, 8, 400}},
                              {"firmwareType", 3},
                              {"vehicleType", 1},
                              {"cruiseSpeed", 77},
                              {"hoverSpeed", 9},
                              {"globalPlanAltitudeMode", 2},
                              {"items", QJsonArray{waypoint, QJsonObject{{"type", "Unheard"}}}}};
    const QJsonObject plan{{"fileType", "Plan"}, {"version", 1}, {"groundStation", "x"}, {"mission", mission},
                           {"geoFence", QJsonObject()}, {"rallyPoints", QJsonObject{{"version", 2}, {"points", QJsonArray()}}}};
    QTest::newRow("plan") << QStringLiteral("other.plan") << QJsonDocument(plan).toJson();
    // The same mission as a file of its own, with the header keys placed in the mission object
    // itself.
    QJsonObject missionFile = mission;
    missionFile["fileType"] = "Mission";
    missionFile["groundStation"] = "x";
    QTest::newRow("mission") << QStringLiteral("other.mission") << QJsonDocument(missionFile).toJson();
    QTest::newRow("waypoints") << QStringLiteral("other.waypoints")
                               << QByteArray("Zvt WPL 120\n0\t0\t3\t16\t0\t0\t0\t0\t47\t8\t20\n");
}

void MissionControllerTest::failedLoadChangesNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    // These settings are shared by the whole application, and a mission can carry values for them,
    // so a refused file must not reach them either.
    AppSettings *app = SettingsManager::instance()->appSettings();
    StartedPlan p;
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
    p.mission()->setGlobalAltitudeMode(AltitudeMode::AltitudeModeRelative);
    // Read once the plan has been started and edited, so a difference found later can come only
    // from the load.
    const QVariant firmwareClass = app->offlineEditingFirmwareClass()->rawValue();
    const QVariant vehicleClass = app->offlineEditingVehicleClass()->rawValue();
    const QVariant cruiseSpeed = app->offlineEditingCruiseSpeed()->rawValue();
    const QVariant hoverSpeed = app->offlineEditingHoverSpeed()->rawValue();
    Vehicle *vehicle = p.plan.controller->controllerVehicle();
    // Kept as plain numbers, because the vehicle object itself is the one asked again after the
    // load.
    const int firmwareType = vehicle->firmwareType();
    const int vehicleType = vehicle->vehicleType();
    const QString path = _dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    ZvtTest::MessageLog log;
    p.plan.controller->loadFromFile(path);
    // Without this check, a file that was loaded but ignored would pass the comparisons below just
    // as well.
    QVERIFY2(joined(log).contains(QStringLiteral("Error loading Plan file")), qPrintable(joined(log)));

    QCOMPARE(p.items()->count(), 2);
    QCOMPARE(p.mission()->globalAltitudeMode(), int(AltitudeMode::AltitudeModeRelative));
    QCOMPARE(vehicle->firmwareType(), firmwareType);
    QCOMPARE(vehicle->vehicleType(), vehicleType);
    QCOMPARE(app->offlineEditingFirmwareClass()->rawValue(), firmwareClass);
    QCOMPARE(app->offlineEditingVehicleClass()->rawValue(), vehicleClass);
    QCOMPARE(app->offlineEditingCruiseSpeed()->rawValue(), cruiseSpeed);
    QCOMPARE(app->offlineEditingHoverSpeed()->rawValue(), hoverSpeed);
}

void MissionControllerTest::unpositionedTakeoff()
{
    // The hooks serve the whole class, so messages of earlier tests have to go before the list is
    // compared exactly.
    _hooks->critical.clear();
    StartedPlan p;
    const QString path = _dir.filePath(QStringLiteral("zero.waypoints"));
    // Row 1 is a takeoff at latitude 0 and longitude 0, while row 0 puts home at 47.5, 8.5.
    QVERIFY(writeFile(path, "Zvt WPL 110\n"
                            "0\t1\t0\t16\t0\t0\t0\t0\t47.5\t8.5\t400\t1\n"
                            "1\t0\t3\t22\t0\t0\t0\t0\t0\t0\t25\t1\n"
                            "2\t0\t3\t16\t0\t0\t0\t0\t47.502\t8.502\t30\t1\n"));
    p.plan.controller->loadFromFile(path);
    QCOMPARE(p.items()->count(), 3);
    auto *takeoff = p.items()->value<TakeoffMissionItem *>(1);
    // The takeoff has taken over the home position, and the user is told about it with one
    // message.
    QCOMPARE(takeoff->coordinate().latitude(), 47.5);
    QCOMPARE(takeoff->coordinate().longitude(), 8.5);
    QCOMPARE(_hooks->critical,
             QStringList{"The takeoff point's latitude and longitude were missing, but they've been automatically fixed."});
    // After the repair the plan differs from its file and has to count as changed. This may happen
    // only after loadFromFile has returned, hence the repeated check.
    QTRY_VERIFY(p.mission()->dirty());
}

void MissionControllerTest::jumpFixUpAndSkippedPattern()
{
    // Wraps the items in an otherwise complete plan, so the files of this test differ only in
    // their items.
    const auto section = [](const QJsonArray &items) {
        return QJsonObject{{"fileType", "Plan"},     {"version", 1},           {"groundStation", "x"},
                           {"geoFence", QJsonObject()},
                           {"rallyPoints", QJsonObject{{"version", 2}, {"points", QJsonArray()}}},
                           {"mission", QJsonObject{{"version", 2},
                                                   {"plannedHomePosition", QJsonArray{47, 8, 400}},
                                                   {"firmwareType", 12},
                                                   {"items", items}}}};
    };
    // For command 177, a jump, param1 is the doJumpId of the item to go to.
    const auto simple = [](int command, int jumpId, double param1) {
        return QJsonObject{{"type", "SimpleItem"}, {"command", command}, {"frame", 3}, {"autoContinue", true},
                           {"doJumpId", jumpId}, {"params", QJsonArray{param1, 0, 0, 0, 47.1, 8.1, 20}}};
    };
    const QString path = _dir.filePath(QStringLiteral("jump.plan"));

    // A jump to id 7 points at the item holding it; an unknown pattern kind is skipped.
    QVERIFY(writeFile(path, QJsonDocument(section({simple(16, 3, 0),
                                                    QJsonObject{{"type", "ComplexItem"}, {"complexItemType", "orbit"}},
                                                    simple(16, 7, 0), simple(177, 9, 7)}))
                                .toJson()));
    StartedPlan p;
    {
        ZvtTest::MessageLog skippedLog;
        p.plan.controller->loadFromFile(path);
        // What was left out is named, and the original is never written over with less than it holds.
        QVERIFY2(joined(skippedLog).contains(QStringLiteral("Unsupported complex item type: orbit")),
                 qPrintable(joined(skippedLog)));
    }
    // Settings item, the items with ids 3 and 7, and the jump; the orbit entry is gone.
    QCOMPARE(p.items()->count(), 4);
    QCOMPARE(p.item(2)->sequenceNumber(), 2);
    // The skipped entry takes no sequence number, so id 7 ends up as item 2, and the jump's target
    // is rewritten from 7 to 2.
    QCOMPARE(p.simple(3)->missionItem().param1(), 2.0);
    QCOMPARE(p.mission()->globalAltitudeMode(), int(AltitudeMode::AltitudeModeMixed));
    // The source itself holds the name jump.plan, so the plan is bound to jump(1).plan. Saving
    // there keeps the orbit entry in the original.
    QCOMPARE(p.plan.controller->currentPlanFile(), QDir::cleanPath(_dir.filePath(QStringLiteral("jump(1).plan"))));
    p.plan.controller->saveToCurrent();
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll().contains("orbit"));
    original.close();

    // Only ids 3 and 4 exist, but the jump asks for 7. The whole file is refused, as a jump
    // without a target could not be converted.
    QVERIFY(writeFile(path, QJsonDocument(section({simple(16, 3, 0), simple(177, 4, 7)})).toJson()));
    ZvtTest::MessageLog log;
    p.plan.controller->loadFromFile(path);
    QVERIFY2(joined(log).contains(QStringLiteral("Could not find doJumpId: 7")), qPrintable(joined(log)));
    // The plan was bound to jump(1).plan before this; a refused load ends that binding too.
    QVERIFY(p.plan.controller->currentPlanFile().isEmpty());
}

void MissionControllerTest::legacyMergeNeverLoops()
{
    // A version-1 mission whose pattern claims a sequence number the items never reach.
    const QJsonObject item{{"type", "SimpleItem"}, {"id", 1},        {"command", 16},       {"frame", 3},
                           {"autoContinue", true}, {"doJumpId", 1}, {"params", QJsonArray{0, 0, 0, 0, 47, 8, 20}}};
    // The pattern has id 9, while the only item has id 1. A merge that counted on the items
    // reaching 9 would not end, so the load has to stop with an error.
    const QJsonObject pattern{{"type", "ComplexItem"}, {"complexItemType", "testPattern"}, {"id", 9},
                              {"count", 2},            {"coordinate", QJsonArray{47, 8}},  {"altitude", 30}};
    // Patterns from version 1 files are created under the kind survey, so a factory for the test
    // pattern is registered under that name.
    MissionController::registerComplexItemType(QStringLiteral("survey"), [](PlanMasterController *m, bool fly) {
        return new TestPatternItem(m, fly);
    });
    const QJsonObject file{{"fileType", "Mission"}, {"version", 1},          {"groundStation", "x"},
                           {"MAV_AUTOPILOT", 12},   {"items", QJsonArray{item}}, {"complexItems", QJsonArray{pattern}},
                           {"plannedHomePosition", item}};
    const QString path = _dir.filePath(QStringLiteral("old.mission"));
    QVERIFY(writeFile(path, QJsonDocument(file).toJson()));
    StartedPlan p;
    ZvtTest::MessageLog log;
    p.plan.controller->loadFromFile(path);
    // Removed before the first check, because a failing check leaves the function at once and the
    // factory would stay registered for later tests.
    MissionController::unregisterComplexItemType(QStringLiteral("survey"));
    QVERIFY2(joined(log).contains(QStringLiteral("Error loading Plan file")), qPrintable(joined(log)));
    QCOMPARE(p.items()->count(), 1);

    // Without the stray pattern the same file loads.
    QJsonObject good = file;
    good["complexItems"] = QJsonArray();
    // The file type key is taken out as well, which shows that an older mission file loads without
    // it.
    good.remove("fileType");
    QVERIFY(writeFile(path, QJsonDocument(good).toJson()));
    p.plan.controller->loadFromFile(path);
    QCOMPARE(p.items()->count(), 2);
}

void MissionControllerTest::preCheckWithoutVehicle()
{
    StartedPlan p;
    QCOMPARE(p.mission()->sendToVehiclePreCheck(), MissionController::SendToVehiclePreCheckStateNoActiveVehicle);
    // With no vehicle to report a position in the mission, -1 stands for no current item.
    QCOMPARE(p.mission()->currentMissionIndex(), -1);
    QCOMPARE(p.mission()->resumeMissionIndex(), 0);
}

void MissionControllerTest::badPlanAndMissionFiles_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<uint>("randomSeed");
    QByteArray plan;
    {
        // The seed is a valid plan with waypoints, a takeoff and a pattern, so that changed copies
        // of it also reach the code that reads the items and not just the header check.
        StartedPlan p;
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47, 8), -1);
        p.mission()->insertTakeoffItem(QGeoCoordinate(), -1);
        p.mission()->insertComplexItem(new TestPatternItem(p.plan.controller.get(), false, 2), {}, -1);
        p.mission()->insertSimpleMissionItem(QGeoCoordinate(47.01, 8), -1);
        plan = p.plan.controller->buildPlanJson().toJson(QJsonDocument::Compact);
    }
    // The random seeds are fixed numbers, one for each row, so a failing input can be produced
    // again.
    QTest::newRow("plan") << QStringLiteral("plan") << plan << 0x91a7u;
    QTest::newRow("waypoints") << QStringLiteral("waypoints") << kWaypoints110 << 0x3b0du;
    QJsonObject mission = QJsonDocument::fromJson(plan).object()["mission"].toObject();
    mission["fileType"] = "Mission";
    mission["groundStation"] = "Zavolta";
    QTest::newRow("mission") << QStringLiteral("mission") << QJsonDocument(mission).toJson(QJsonDocument::Compact)
                             << 0x5e11u;
    // Version 1: patterns ("survey") merged between the items by their sequence numbers; items that fail after
    // a pattern was placed must not free it twice.
    const auto item = [](int id, double lat) {
        return QJsonObject{{"type", "SimpleItem"}, {"id", id},        {"command", 16},
                           {"frame", 3},           {"autoContinue", true}, {"doJumpId", id},
                           {"params", QJsonArray{0, 0, 0, 0, lat, 8, 20}}};
    };
    const QJsonObject pattern{{"type", "ComplexItem"}, {"complexItemType", "testPattern"}, {"id", 2},
                              {"count", 2},            {"coordinate", QJsonArray{47.05, 8}},  {"altitude", 30}};
    // The ids join without a gap: item 1, the pattern's two items at 2 and 3, then items 4 and 5.
    // The merge therefore places the pattern between items before a damaged later item can fail.
    const QJsonObject version1{{"fileType", "Mission"}, {"version", 1}, {"groundStation", "x"}, {"MAV_AUTOPILOT", 12},
                               {"items", QJsonArray{item(1, 47.01), item(4, 47.02), item(5, 47.03)}},
                               {"complexItems", QJsonArray{pattern}}, {"plannedHomePosition", item(0, 47)}};
    QTest::newRow("mission version 1") << QStringLiteral("mission")
                                       << QJsonDocument(version1).toJson(QJsonDocument::Compact) << 0x1e61u;
}

// An input has to be either refused without a trace or accepted as a usable plan. The first input
// that breaks this ends the row.
void MissionControllerTest::badPlanAndMissionFiles()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, seed);
    QFETCH(uint, randomSeed);
    // Version 1 files hold survey patterns.
    MissionController::registerComplexItemType(QStringLiteral("survey"), [](PlanMasterController *m, bool fly) {
        return new TestPatternItem(m, fly);
    });
    // A guard and not a call at the end, since a failing QVERIFY returns from the middle of the
    // function.
    const auto unregister = qScopeGuard([]() { MissionController::unregisterComplexItemType(QStringLiteral("survey")); });
    StartedPlan p;
    p.mission()->insertSimpleMissionItem(QGeoCoordinate(46.5, 7.5), -1);
    const QString path = _dir.filePath(QStringLiteral("bad.") + suffix);
    ZvtTest::BadInputRunner runner(QStringLiteral("planfile-")
                                   + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 400, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        // Each input starts from the same plan: one waypoint, not bound to a file.
        if (p.items()->count() != 2 || p.item(1)->coordinate().latitude() != 46.5) {
            p.plan.controller->removeAll();
            p.mission()->insertSimpleMissionItem(QGeoCoordinate(46.5, 7.5), -1);
        }
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        // Read again for each input, because a file accepted in an earlier round may have changed
        // the mode and the vehicle.
        const int altitudeMode = p.mission()->globalAltitudeMode();
        const int firmwareType = p.plan.controller->controllerVehicle()->firmwareType();
        const int vehicleType = p.plan.controller->controllerVehicle()->vehicleType();
        p.plan.controller->loadFromFile(path);
        // An accepted file leaves the plan bound to a name, while a refused one leaves it unbound,
        // so the binding tells the two outcomes apart.
        const bool accepted = !p.plan.controller->currentPlanFile().isEmpty();
        QString problem;
        // Only a refusal is compared with the state before the load. An accepted file may change
        // all of it, as long as the settings item still comes first.
        if (!accepted && (p.items()->count() != 2 || p.item(1)->coordinate().latitude() != 46.5)) {
            problem = QStringLiteral("refused file changed the plan");
        } else if (!accepted && (p.mission()->globalAltitudeMode() != altitudeMode
                                 || p.plan.controller->controllerVehicle()->firmwareType() != firmwareType
                                 || p.plan.controller->controllerVehicle()->vehicleType() != vehicleType)) {
            problem = QStringLiteral("refused file changed the altitude mode or the vehicle");
        } else if (accepted && !qobject_cast<MissionSettingsItem *>(p.item(0))) {
            problem = QStringLiteral("accepted file without a settings item");
        }
        // Receives the outcome together with the broken rule, if there is one, and returns the
        // text to fail with.
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(MissionControllerTest)
#include "MissionControllerTest.moc"
