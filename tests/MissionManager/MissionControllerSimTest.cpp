/*
 * Runs plan uploads and downloads over a link to a simulated vehicle and checks both ends: the
 * messages and mission the vehicle got, and the items a second plan rebuilds from them. A test
 * starts the simulator with _start, makes plans with _plan, and moves them with _send and _load,
 * which wait until the whole sync has ended. The simulator's list of received messages serves as
 * the timeline: a test notes its length, acts, and looks for messages from that point on. The
 * vehicle, link and file folder are shared members that cleanup tears down after a test.
 */
#include "AppSettings.h"
#include "CameraSection.h"
#include "CameraCalc.h"
#include "ComplexMissionItemNames.h"
#include "Fact.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanTestHooks.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "SurveyComplexItem.h"
#include "TestPatternItem.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const int kWaitMs = ZvtTest::scaledMs(60000);
// PX4's auto mode with its mission sub mode.
constexpr int kPx4MissionMode = (4 << 16) | (4 << 24);

// Tells a restored pattern from the plain items it expands to. Both give the same mission on the
// vehicle, so the class of the visual item is what counts.
bool hasPattern(MissionController *mission)
{
    for (int i = 0; i < mission->visualItems()->count(); i++) {
        if (dynamic_cast<TestPatternItem *>(mission->visualItems()->get(i))) {
            return true;
        }
    }
    return false;
}

} // namespace

// The mission controller against the simulated vehicle: uploads with and without the pattern snapshot, the
// snapshot's restore on download and when it no longer holds, the pre-check and the fly view's indexes.
class MissionControllerSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after a test function has run; preCheckAndFlyViewIndex also calls it
    // itself, between its two vehicles.
    void cleanup();

    void snapshotRoundTripPx4();
    void plainPlanSendsAtOnce();
    void failedSnapshotUploadStillSends();
    void arduPilotHomeSkipped();
    void preCheckAndFlyViewIndex();
    void surveyRoundTrip();

private:
    Vehicle *_start(const QStringList &options);
    std::unique_ptr<PlanMasterController> _plan(bool flyView = false);
    bool _send(PlanMasterController *plan);
    bool _load(PlanMasterController *plan);
    static void _buildPatternPlan(PlanMasterController *plan);
    QJsonArray _vehicleMission();
    bool _setVehicleMission(const QJsonArray &items);
    bool _otherStationUploads(const QJsonArray &items);
    int _firstReceived(const QString &name, int from) const;

    PlanTestHooks *_hooks = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // The simulator gets this folder as its FTP root, so a test can read or overwrite the stored
    // snapshot directly on disk.
    std::unique_ptr<QTemporaryDir> _root;
};

void MissionControllerSimTest::initTestCase()
{
    _hooks = new PlanTestHooks;
    ZvtVehicleHooks::setInstance(_hooks);
    // The type has to be registered before a snapshot is loaded, or its pattern could not be
    // created again.
    TestPatternItem::registerType();
}

void MissionControllerSimTest::cleanupTestCase()
{
    MissionController::unregisterComplexItemType(TestPatternItem::complexItemType);
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

void MissionControllerSimTest::cleanup()
{
    // The order matters: the pointer is dropped before the link closes, and the folder is removed
    // only after the simulator that serves it has been closed.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _root.reset();
}

// Returns null if the link cannot be made, if no vehicle appears, or if the initial connect does
// not finish in time. The folder is created first because its path is one of the simulator's
// options; the caller's options follow the fixed ones.
Vehicle *MissionControllerSimTest::_start(const QStringList &options)
{
    _root = std::make_unique<QTemporaryDir>();
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--rate", "0", "--with", "mission", "--ftp-root", _root->path()} + options,
        QStringLiteral("PlanSimLink"));
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    // A connect that is already complete sends no further signal, so the state is read first.
    // Waiting regardless would run into the timeout.
    if (_vehicle && !_vehicle->isInitialConnectComplete()) {
        QSignalSpy complete(_vehicle, &Vehicle::initialConnectComplete);
        if (!complete.wait(kWaitMs)) {
            return nullptr;
        }
    }
    return _vehicle;
}

// A plan that does not get the vehicle in time is still returned, with only a warning in the log.
// If _start has not set a vehicle, there is nothing to wait for.
std::unique_ptr<PlanMasterController> MissionControllerSimTest::_plan(bool flyView)
{
    auto plan = std::make_unique<PlanMasterController>();
    plan->setFlyView(flyView);
    plan->start();
    // The vehicle becomes active a moment after it connects: until the plan has it, its items are built for an
    // offline vehicle of no firmware.
    if (_vehicle && !QTest::qWaitFor([&plan, this] { return plan->managerVehicle() == _vehicle; }, ZvtTest::scaledMs(5000))) {
        qWarning() << "The plan did not take the vehicle";
    }
    return plan;
}

// True only if the mission went out without an error and the geofence and rally steps ended as
// well. Needs a connected vehicle, since the result is taken from its mission manager.
bool MissionControllerSimTest::_send(PlanMasterController *plan)
{
    auto *manager = qobject_cast<MissionManager *>(_vehicle->missionManager());
    // The spy is in place before the send, so a completion reported at once is caught too. For the
    // same reason its entries are checked before wait(), which sees only later signals.
    QSignalSpy done(manager, &PlanManager::sendComplete);
    plan->sendToVehicle();
    // The signal's first argument is true on an error. After a timeout the left side is already
    // true, so first() is not called on an empty list.
    if (!(!done.isEmpty() || done.wait(kWaitMs)) || done.first().first().toBool()) {
        return false;
    }
    // The geofence and rally points follow the mission.
    (void)QTest::qWaitFor([plan]() { return !plan->syncInProgress(); }, kWaitMs);
    return !plan->syncInProgress();
}

// Watches this plan's own controller, because several plans can be bound to the same vehicle. True
// means that items arrived and the sync is over, not that they are the expected ones.
bool MissionControllerSimTest::_load(PlanMasterController *plan)
{
    QSignalSpy done(plan->missionController(), &MissionController::newItemsFromVehicle);
    plan->loadFromVehicle();
    if (!(!done.isEmpty() || done.wait(kWaitMs))) {
        return false;
    }
    // The geofence and rally points follow the mission.
    (void)QTest::qWaitFor([plan]() { return !plan->syncInProgress(); }, kWaitMs);
    return !plan->syncInProgress();
}

// Gives five mission items: a waypoint, three from the pattern and a waypoint. The plan shows four
// visual items, since the settings item stands in front and the pattern counts once. The tests
// below rely on both numbers.
void MissionControllerSimTest::_buildPatternPlan(PlanMasterController *plan)
{
    MissionController *mission = plan->missionController();
    mission->insertSimpleMissionItem(QGeoCoordinate(47.1, 8.09), -1);
    mission->insertComplexItem(new TestPatternItem(plan, false, 3, QGeoCoordinate(47.1, 8.1), 40), {}, -1);
    mission->insertSimpleMissionItem(QGeoCoordinate(47.11, 8.11), -1);
}

// Asks the simulator itself, so the answer does not pass through the plan code under test. A reply
// without a result array gives an empty list, which then fails the count checks.
QJsonArray MissionControllerSimTest::_vehicleMission()
{
    return _sim->control(QStringLiteral("plan mission")).value(QStringLiteral("result")).toArray();
}

// Replaces the mission inside the simulator without an upload from a plan; the tests load again to
// see the effect. Compact JSON has no line breaks, so the list stays within one command.
bool MissionControllerSimTest::_setVehicleMission(const QJsonArray &items)
{
    return _sim->command(QStringLiteral("set-plan mission %1")
                             .arg(QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
}

// Uploads from a separate node process through the simulator's port, so the plans here take no
// part in the change. Success needs a normal exit with code 0.
bool MissionControllerSimTest::_otherStationUploads(const QJsonArray &items)
{
    QProcess station;
    station.start(QStringLiteral("node"),
                  {ZvtTest::supportDir() + QStringLiteral("/simvehicle/other-station.js"),
                   QString::number(_sim->port(0)), QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))});
    // Only the start is waited for in a blocking way. The wait for the end uses qWaitFor, which
    // keeps this process's event loop running while the script works.
    if (!station.waitForStarted(10000)) {
        return false;
    }
    (void)QTest::qWaitFor([&station]() { return station.state() == QProcess::NotRunning; }, kWaitMs);
    return station.exitStatus() == QProcess::NormalExit && station.exitCode() == 0;
}

// Returns the index of the first message with this name at or after the given one, or -1. Messages
// marked as dropped are passed over. Since the list grows in order of arrival, a lower index means
// an earlier message.
int MissionControllerSimTest::_firstReceived(const QString &name, int from) const
{
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (int i = from; i < received.count(); i++) {
        if (received[i].name == name && !received[i].dropped) {
            return i;
        }
    }
    return -1;
}

// Takes one mission through the life of its snapshot: stored before the upload, read before the
// items, accepted within the altitude tolerance, and ignored once the vehicle's mission or the
// snapshot's own plan no longer fits.
void MissionControllerSimTest::snapshotRoundTripPx4()
{
    QVERIFY(_start({}));
    auto plan = _plan();
    _buildPatternPlan(plan.get());

    const int before = _sim->receivedCount();
    QVERIFY(_send(plan.get()));
    const int count = _firstReceived(QStringLiteral("MISSION_COUNT"), before);
    const int firstFtp = _firstReceived(QStringLiteral("FILE_TRANSFER_PROTOCOL"), before);
    QVERIFY(count > 0);
    // The file transfer lies wholly before MISSION_COUNT: it starts earlier, and no file message
    // follows the count. The mission is thus not announced until the snapshot is done.
    QVERIFY(firstFtp >= 0 && firstFtp < count);
    QCOMPARE(_firstReceived(QStringLiteral("FILE_TRANSFER_PROTOCOL"), count), -1);
    // Sent: the vehicle has the plan.
    QVERIFY(!plan->dirty());

    QFile stored(QDir(_root->path()).filePath(MissionController::snapshotFileName));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QJsonObject snapshot = QJsonDocument::fromJson(stored.readAll()).object();
    // QJsonObject returns its keys sorted, so the list can be compared as a whole.
    QCOMPARE(QStringList(snapshot.keys()), (QStringList{"mission", "missionItems"}));
    // One more than the vehicle's five items, because the home item is stored in front of them.
    QCOMPARE(snapshot["missionItems"].toArray().count(), 6);
    stored.close();
    // The local copies live in this process's own temporary folder (removed at exit), never in the shared one.
    const QString local = MissionController::snapshotTempFolder();
    QCOMPARE(local, sharedTempDirPath());
    QVERIFY(QDir(local) != QDir(QDir::tempPath()));
    QVERIFY(!QDir(local).entryList({"mrv_complex_snapshot*.json"}, QDir::Files).isEmpty());

    // A second Plan view reads the snapshot before the items and gets the pattern back.
    auto reader = _plan();
    const int loadStart = _sim->receivedCount();
    QVERIFY(_load(reader.get()));
    const int ftp = _firstReceived(QStringLiteral("FILE_TRANSFER_PROTOCOL"), loadStart);
    const int list = _firstReceived(QStringLiteral("MISSION_REQUEST_LIST"), loadStart);
    QVERIFY(ftp >= 0 && list > ftp);
    QVERIFY(hasPattern(reader->missionController()));
    QCOMPARE(reader->missionController()->visualItems()->count(), 4);
    QVERIFY(!reader->dirty());

    // The pattern holds while the vehicle's altitudes stay within half a metre or so.
    const QJsonArray original = _vehicleMission();
    QCOMPARE(original.count(), 5);
    for (const auto &[offset, restored] : {std::pair{0.5, true}, std::pair{0.7, false}}) {
        // A fresh copy in each round, so the offsets do not add up. Indexes 1 to 3 are the
        // pattern's items, so index 2 is the middle one.
        QJsonArray moved = original;
        QJsonObject item = moved[2].toObject();
        item["z"] = item["z"].toDouble() + offset;
        moved[2] = item;
        QVERIFY(_setVehicleMission(moved));
        QVERIFY(_load(reader.get()));
        QCOMPARE(hasPattern(reader->missionController()), restored);
    }

    // Another station changes the mission: plain items.
    QVERIFY(_setVehicleMission(original));
    QVERIFY(_load(reader.get()));
    QVERIFY(hasPattern(reader->missionController()));
    QJsonArray changed;
    for (int i = 0; i < 2; i++) {
        // Positions are integers in units of 1e-7 degrees: 471000000 is 47.1, and the second item,
        // 1000 higher, is 47.1001.
        changed.append(QJsonObject{{"command", 16}, {"frame", 3}, {"x", 471000000 + i * 1000}, {"y", 81000000},
                                   {"z", 25}});
    }
    QVERIFY(_otherStationUploads(changed));
    QVERIFY(_load(reader.get()));
    QVERIFY(!hasPattern(reader->missionController()));
    // The settings item and the two uploaded waypoints.
    QCOMPARE(reader->missionController()->visualItems()->count(), 3);

    // A snapshot whose item list was made to match but whose plan gives other items is not trusted.
    QJsonObject forged = snapshot;
    QJsonArray forgedItems;
    // Keeps the home entry and adds the two uploaded waypoints, converted back to degrees, so that
    // the list agrees with the vehicle. The mission key still describes the pattern plan, which
    // gives five items and not two.
    forgedItems.append(snapshot["missionItems"].toArray().first());
    for (const QJsonValue &value : changed) {
        const QJsonObject v = value.toObject();
        forgedItems.append(QJsonObject{{"type", "SimpleItem"}, {"command", 16}, {"frame", 3}, {"autoContinue", true},
                                       {"doJumpId", 1},
                                       {"params", QJsonArray{0, 0, 0, 0, v["x"].toDouble() / 1e7,
                                                             v["y"].toDouble() / 1e7, 25}}});
    }
    forged["missionItems"] = forgedItems;
    QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written into the simulator's FTP folder, where the next load finds it in place of the real
    // snapshot.
    stored.write(QJsonDocument(forged).toJson(QJsonDocument::Compact));
    stored.close();
    QVERIFY(_load(reader.get()));
    QVERIFY(!hasPattern(reader->missionController()));
}

// A plan without a pattern needs no snapshot, so not a single file transfer message may follow the
// mark.
void MissionControllerSimTest::plainPlanSendsAtOnce()
{
    QVERIFY(_start({}));
    auto plan = _plan();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(47.1, 8.1), -1);
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(47.2, 8.1), -1);
    // Taken after the connect, so that file transfers made while connecting do not count.
    const int before = _sim->receivedCount();
    QVERIFY(_send(plan.get()));
    QVERIFY(_firstReceived(QStringLiteral("MISSION_COUNT"), before) >= 0);
    QCOMPARE(_firstReceived(QStringLiteral("FILE_TRANSFER_PROTOCOL"), before), -1);
    QCOMPARE(_vehicleMission().count(), 2);
}

// A failed file creation may cost the snapshot but not the mission: the error is logged, all five
// items arrive, and the transfer does not stay marked as running.
void MissionControllerSimTest::failedSnapshotUploadStillSends()
{
    QVERIFY(_start({"--ftp-fault", "create=nak=2"}));
    auto plan = _plan();
    _buildPatternPlan(plan.get());
    ZvtTest::MessageLog log;
    QVERIFY(_send(plan.get()));
    QVERIFY(log.messages().join('\n').contains(QStringLiteral("Complex snapshot upload finished with error:")));
    QCOMPARE(_vehicleMission().count(), 5);
    QVERIFY(!plan->missionController()->snapshotTransferInProgress());
}

// Here the simulated mission holds a home item, as ArduPilot's does. The reader must still end
// with four visual items; a home taken for a waypoint would make five.
void MissionControllerSimTest::arduPilotHomeSkipped()
{
    QVERIFY(_start({"--autopilot", "ardupilot", "--mission-ardupilot-home"}));
    auto plan = _plan();
    _buildPatternPlan(plan.get());
    QVERIFY(_send(plan.get()));
    auto reader = _plan();
    QVERIFY(_load(reader.get()));
    QVERIFY(hasPattern(reader->missionController()));
    QCOMPARE(reader->missionController()->visualItems()->count(), 4);
}

void MissionControllerSimTest::preCheckAndFlyViewIndex()
{
    for (const bool ardupilot : {false, true}) {
        QStringList options{"--armed"};
        if (ardupilot) {
            options << "--autopilot" << "ardupilot" << "--mission-items" << "8";
        } else {
            // The mode is (4 << 16) | (4 << 24), passed in decimal as 67371008. With the armed
            // option it makes the vehicle report a mission in progress.
            options << "--custom-mode" << QString::number(kPx4MissionMode) << "--mission-items" << "8";
        }
        QVERIFY(_start(options));
        auto plan = _plan();
        if (!ardupilot) {
            // The mode comes in with the vehicle's messages, so the pre-check is asked only once
            // it has arrived.
            QTRY_VERIFY_WITH_TIMEOUT(_vehicle->flightMode() == _vehicle->missionFlightMode(), 20000);
            QCOMPARE(plan->missionController()->sendToVehiclePreCheck(),
                     MissionController::SendToVehiclePreCheckStateActiveMission);
        } else {
            // A plan made for PX4 on an ArduPilot vehicle.
            const QString path = _root->filePath(QStringLiteral("px4.plan"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // In MAVLink's numbering firmware type 12 is PX4 and vehicle type 2 a quadrotor.
            file.write(R"({"fileType":"Plan","version":1,"groundStation":"x","geoFence":{"version":2,"polygons":[],"circles":[]},)"
                       R"("rallyPoints":{"version":2,"points":[]},)"
                       R"("mission":{"version":2,"plannedHomePosition":[47,8,0],"items":[],"firmwareType":12,)"
                       R"("vehicleType":2}})");
            file.close();
            plan->loadFromFile(path);
            // Applies to the next comparison alone and lets the test go on after it. Qt Test
            // reports an unexpected pass as a failure, so a change of this behaviour would show up
            // here.
            QEXPECT_FAIL("", "a plan view bound to a vehicle now takes the vehicle's type after a load", Continue);
            QCOMPARE(plan->missionController()->sendToVehiclePreCheck(),
                     MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
        }

        // The offset follows the plan's own (controller) vehicle, which follows the offline-editing firmware.
        Fact *firmware = SettingsManager::instance()->appSettings()->offlineEditingFirmwareClass();
        // The setting belongs to the whole application, so its value is kept and put back for the
        // next pass and the other tests.
        const QVariant previousFirmware = firmware->rawValue();
        firmware->setRawValue(ardupilot ? MAV_AUTOPILOT_ARDUPILOTMEGA : MAV_AUTOPILOT_PX4);
        auto fly = _plan(true);
        // No load is called: the fly view fetches the mission on its own. More than one entry
        // means that something besides the settings item has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(fly->missionController()->visualItems()->count() > 1, kWaitMs);
        QSignalSpy current(fly->missionController(), &MissionController::currentMissionIndexChanged);
        QVERIFY(_sim->send(QStringLiteral("MISSION_CURRENT"), QJsonObject{{"seq", 5}, {"total", 8}}));
        // The plan counts home as item 0. ArduPilot does the same, so 5 stays 5; PX4's list begins
        // after home, so its 5 is the plan's 6.
        QTRY_COMPARE_WITH_TIMEOUT(fly->missionController()->currentMissionIndex(), ardupilot ? 5 : 6, 20000);
        firmware->setRawValue(previousFirmware);
        // Needed between the passes, as the next _start overwrites the link, simulator and folder
        // members.
        cleanup();
    }
}

void MissionControllerSimTest::surveyRoundTrip()
{
    QVERIFY(_start({}));
    auto plan = _plan();
    MissionController *mission = plan->missionController();
    mission->insertSimpleMissionItem(QGeoCoordinate(47.0, 7.999), -1);
    auto *survey = qobject_cast<SurveyComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::survey, QGeoCoordinate(47.001, 8.001), -1, false));
    QVERIFY(survey);
    survey->cameraCalc()->cameraName()->setRawValue(CameraCalc::manualCameraName());
    // Fixed footprints and a fixed angle give the transects known inputs, and the restored survey
    // must end up with the same points.
    survey->cameraCalc()->adjustedFootprintSide()->setRawValue(40);
    survey->cameraCalc()->adjustedFootprintFrontal()->setRawValue(30);
    survey->gridAngle()->setRawValue(15);
    const QGeoCoordinate sw(47.0, 8.0);
    // The area is a square with sides of 200 m, its corners given in order around the edge: sw,
    // nw, ne, se.
    const QGeoCoordinate nw = sw.atDistanceAndAzimuth(200, 0);
    survey->surveyAreaPolygon()->appendVertices(
        QList<QGeoCoordinate>{sw, nw, nw.atDistanceAndAzimuth(200, 90), sw.atDistanceAndAzimuth(200, 90)});
    // Makes sure that there is a real grid, so the comparison of transects at the end means
    // something.
    QVERIFY(survey->visualTransectPoints().count() > 4);
    // The insertion switches the camera to survey mode: that item carries no position and still goes.
    QVERIFY(mission->settingsItem()->cameraSection()->specifyCameraMode());
    QVERIFY(_send(plan.get()));
    const int sent = int(_vehicleMission().count());
    // Without the home item, which PX4 does not take.
    QCOMPARE(sent, survey->lastSequenceNumber());

    // Another Plan view gets the survey back, with its area, angle and transects.
    auto reader = _plan();
    QVERIFY(_load(reader.get()));
    QmlObjectListModel *items = reader->missionController()->visualItems();
    // Settings item, waypoint and survey. The camera mode command was sent as a mission item but
    // does not come back as a visual item of its own.
    QCOMPARE(items->count(), 3);
    auto *restored = qobject_cast<SurveyComplexItem *>(items->get(2));
    QVERIFY(restored);
    QCOMPARE(restored->surveyAreaPolygon()->count(), 4);
    QCOMPARE(restored->gridAngle()->rawValue().toDouble(), 15.0);
    QCOMPARE(restored->visualTransectPoints(), survey->visualTransectPoints());
    QCOMPARE(restored->lastSequenceNumber(), survey->lastSequenceNumber());
    QVERIFY(!reader->dirty());
}

ZVT_VEHICLE_TEST_MAIN(MissionControllerSimTest)
#include "MissionControllerSimTest.moc"
