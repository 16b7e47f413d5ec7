/*
 * Drives a real PlanMasterController against a vehicle on a link and checks both ends: the
 * controllers' dirty and match state, and what the vehicle received and stored. A test usually
 * calls _start to connect a ZvtSimVehicle and wait out its first plan load, then _plan for an
 * editor, then notes receivedCount() before it acts. That index is what _uploads and
 * _waitForUploads later count from, so it must be taken before the send. Absence of traffic is
 * checked after a sync with the vehicle, because messages still under way would otherwise be
 * missed. The simulator, link configuration and vehicle pointer are shared members that cleanup()
 * handles after each test function or data row.
 */
#include "ComplexMissionItemNames.h"
#include "GeoFenceController.h"
#include "GeoFenceManager.h"
#include "ParameterManager.h"
#include "MissionController.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "PlanMasterController.h"
#include "PlanSimTestSupport.h"
#include "PlanTestHooks.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "RallyPointManager.h"
#include "StructureScanComplexItem.h"
#include "Vehicle.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// An upper bound, not a delay: the waits that use it end as soon as their condition or signal
// comes.
const int kWaitMs = ZvtTest::scaledMs(60000);

QJsonObject rallyItem(double lat, double lon, double alt)
{
    // The command and frame are the same ones that wholePlanInOrder expects from the station's own
    // upload, so points placed here look like uploaded ones.
    return QJsonObject{{"command", 5100}, {"frame", 3}, {"x", qRound(lat * 1e7)}, {"y", qRound(lon * 1e7)}, {"z", alt}};
}

} // namespace

// Whole plans against the simulated vehicle: the order of the sections, the sections a vehicle cannot take, a
// refused section, links that must not carry a plan, and whether the editor holds the vehicle's plan.
class PlanTransferSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void wholePlanInOrder();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // per row, with cleanup() after each row.
    void skippedSections_data();
    void skippedSections();
    void refusedMissionStillSendsTheRest();
    void linksThatCarryNoPlan();
    void oversizePlanSendsNothing();
    void editorMatchFollowsVehicle();
    void unrequestedLoadKeepsEdits();
    void fenceCirclesMatchWithinTolerance();
    void arduPilotCircularFence_data();
    void arduPilotCircularFence();
    void swarmOnOneLink();

private:
    Vehicle *_start(const QStringList &options = {});
    // The caller owns the controller. Held in a local variable of the test, it is destroyed before
    // cleanup() closes the link.
    std::unique_ptr<PlanMasterController> _plan(bool flyView = false);
    /// The plan types of the uploads the vehicle saw start since `from`.
    QList<int> _uploads(int from) const;
    /// Waits until uploads of exactly these types started since `from` and no transfer runs any more, and the
    /// vehicle has seen everything the station sent.
    bool _waitForUploads(PlanMasterController *plan, int from, const QList<int> &types);
    QJsonArray _vehiclePlan(const QString &type);
    bool _setVehiclePlan(const QString &type, const QJsonArray &items);
    bool _loadRallyManager();

    PlanTestHooks *_hooks = nullptr;
    // Set by _start and by swarmOnOneLink and handed to closeSimVehicle in cleanup().
    // linksThatCarryNoPlan uses a peer of its own instead.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Borrowed, not owned. It stays unset in the tests that do not go through _start, so the
    // helpers that use it belong after a successful _start.
    Vehicle *_vehicle = nullptr;
};

// The hooks supply the plan managers a vehicle works with, so they have to be in place before the
// first vehicle connects.
void PlanTransferSimTest::initTestCase()
{
    _hooks = new PlanTestHooks;
    ZvtVehicleHooks::setInstance(_hooks);
}

void PlanTransferSimTest::cleanupTestCase()
{
    // The instance is unset before the delete, so nothing can reach the hooks through a dangling
    // pointer.
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

// Qt Test also calls this when a QVERIFY has ended a test early, so the link of a failed test does
// not leak into the next one.
void PlanTransferSimTest::cleanup()
{
    // Cleared first, as the vehicle does not outlast its closed connection.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Returns null if the link, the vehicle or its first plan load fails, which is why tests wrap the
// call in QVERIFY. The members set up to that point stay set, so cleanup() can close a half-made
// connection. Extra options are appended after the defaults.
Vehicle *PlanTransferSimTest::_start(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0", "--with", "mission"} + options,
                                             QStringLiteral("PlanTransferLink"));
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    // The plan load that belongs to connecting has to be over first. Otherwise a test's own
    // transfer could meet one that is still running.
    return _vehicle && PlanSimTest::waitForInitialPlans(_vehicle) ? _vehicle : nullptr;
}

std::unique_ptr<PlanMasterController> PlanTransferSimTest::_plan(bool flyView)
{
    auto plan = std::make_unique<PlanMasterController>();
    // The mode is set before start(), so the controller starts in the view it is meant to serve.
    plan->setFlyView(flyView);
    plan->start();
    return plan;
}

// Reads the upload order from the MISSION_COUNT messages, which open an upload. Neighbouring
// counts of one type are folded, so a resent count adds nothing: types 0, 0, 1, 2 give {0, 1, 2}.
// Two uploads of the same type in a row therefore also show as one, while 0, 1, 0 stays three
// entries.
QList<int> PlanTransferSimTest::_uploads(int from) const
{
    QList<int> types;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (int i = from; i < received.count(); i++) {
        // A message marked as dropped was lost on the simulated link, so it started no upload at
        // the vehicle.
        if (received[i].name == QLatin1String("MISSION_COUNT") && !received[i].dropped) {
            const int type = int(received[i].number(QStringLiteral("mission_type")));
            if (types.isEmpty() || types.last() != type) {
                types.append(type);
            }
        }
    }
    return types;
}

// The result of the first wait is ignored on purpose: after a timeout the comparison further down
// fails and prints both lists, which tells more than a bare false. The sync in between brings in
// whatever was still on its way, so a surplus upload is caught as well as a missing one.
bool PlanTransferSimTest::_waitForUploads(PlanMasterController *plan, int from, const QList<int> &types)
{
    (void)QTest::qWaitFor([&]() { return _uploads(from) == types && !plan->syncInProgress(); }, kWaitMs);
    // Nothing more follows.
    if (!VehicleTest::syncToSimVehicle(*_sim, _vehicle)) {
        return false;
    }
    if (_uploads(from) != types) {
        qWarning() << "uploads" << _uploads(from) << "expected" << types;
        return false;
    }
    return !plan->syncInProgress();
}

// Asks the simulator directly instead of loading through the station, so the check does not rest
// on the code under test. A reply without a result also gives an empty array; an empty answer
// alone does not prove that the vehicle holds no items.
QJsonArray PlanTransferSimTest::_vehiclePlan(const QString &type)
{
    return _sim->control(QStringLiteral("plan %1").arg(type)).value(QStringLiteral("result")).toArray();
}

// Changes the vehicle's plan behind the station's back; the station learns of it with the next
// load. Both placeholders are filled by one arg() call, so a percent sign inside the JSON is not
// taken for a placeholder.
bool PlanTransferSimTest::_setVehiclePlan(const QString &type, const QJsonArray &items)
{
    return _sim->command(
        QStringLiteral("set-plan %1 %2").arg(type, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
}

// Loads through the vehicle's manager, not through an editor's controller, so to the editors this
// is a load they did not ask for. The tests also use it to set off a fresh evaluation of
// editorMatchesVehicle() without replacing what the plan view holds.
bool PlanTransferSimTest::_loadRallyManager()
{
    auto *manager = qobject_cast<RallyPointManager *>(_vehicle->rallyPointManager());
    // The spy exists before the load starts, so the completion cannot slip by unseen.
    QSignalSpy loaded(manager, &RallyPointManager::loadComplete);
    manager->loadFromVehicle();
    return loaded.wait(kWaitMs);
}

void PlanTransferSimTest::wholePlanInOrder()
{
    QVERIFY(_start());
    auto plan = _plan();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.53, 6.58));
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.54, 6.59));
    GeoFenceController *fence = plan->geoFenceController();
    fence->addInclusionPolygon(QGeoCoordinate(46.53, 6.56), QGeoCoordinate(46.51, 6.58));
    // Three corners against the four of the first polygon, so that mixed-up vertex counts or
    // polygon boundaries would show in the stored items.
    auto *triangle = new ZvtFencePolygon(true, fence);
    triangle->appendVertex(QGeoCoordinate(46.50, 6.55));
    triangle->appendVertex(QGeoCoordinate(46.56, 6.55));
    triangle->appendVertex(QGeoCoordinate(46.56, 6.61));
    fence->polygons()->append(triangle);
    fence->circles()->append(new ZvtFenceCircle(QGeoCoordinate(46.52, 6.57), 120, true, fence));
    fence->circles()->append(new ZvtFenceCircle(QGeoCoordinate(46.525, 6.575), 40, false, fence));
    fence->setBreachReturnPoint(QGeoCoordinate(46.521, 6.571, 10));
    // Edited after the point was set with an altitude of 10, so the value that must reach the
    // vehicle is 35.
    fence->breachReturnAltitude()->setRawValue(35.0);
    QVERIFY(plan->dirty());
    QVERIFY(!plan->editorMatchesVehicle());

    const int from = _sim->receivedCount();
    plan->sendToVehicle();
    // Still dirty while the vehicle has not taken the plan.
    QVERIFY(plan->dirty());
    QVERIFY(_waitForUploads(plan.get(), from, {MAV_MISSION_TYPE_MISSION, MAV_MISSION_TYPE_FENCE, MAV_MISSION_TYPE_RALLY}));
    QVERIFY(!plan->dirty());
    QVERIFY(plan->editorMatchesVehicle());

    const QJsonArray rally = _vehiclePlan(QStringLiteral("rally"));
    QCOMPARE(rally.count(), 2);
    for (const QJsonValue &item : rally) {
        QCOMPARE(item.toObject()[QStringLiteral("command")].toInt(), 5100);
        QCOMPARE(item.toObject()[QStringLiteral("frame")].toInt(), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    }
    // The second point's latitude, 46.54 degrees times 1e7: the points keep their order in the
    // editor.
    QCOMPARE(rally[1].toObject()[QStringLiteral("x")].toInt(), 465400000);

    // The fence: the polygon's vertices with their count, the circle with its radius, the return point with
    // the altitude as edited.
    const QJsonArray stored = _vehiclePlan(QStringLiteral("fence"));
    QList<int> commands;
    for (const QJsonValue &item : stored) {
        commands << item.toObject()[QStringLiteral("command")].toInt();
    }
    // Ten items in editor order: four vertices at 0 to 3, the triangle at 4 to 6, the circles at 7
    // and 8, and the return point last at 9. The indexes in the checks below follow from this
    // layout.
    QCOMPARE(commands, (QList<int>{5002, 5002, 5002, 5002, 5001, 5001, 5001, 5003, 5004, 5000}));
    // Param1 of a vertex is the vertex count of its own polygon, not of the whole fence: 4 at item
    // 0 and 3 at item 4, where the triangle begins.
    QCOMPARE(stored[0].toObject()[QStringLiteral("param1")].toDouble(), 4.0);
    QCOMPARE(stored[4].toObject()[QStringLiteral("param1")].toDouble(), 3.0);
    QCOMPARE(stored[6].toObject()[QStringLiteral("x")].toInt(), 465600000);
    QCOMPARE(stored[7].toObject()[QStringLiteral("param1")].toDouble(), 120.0);
    QCOMPARE(stored[8].toObject()[QStringLiteral("param1")].toDouble(), 40.0);
    QCOMPARE(stored[9].toObject()[QStringLiteral("z")].toDouble(), 35.0);
    QVERIFY(!fence->dirty());
    QVERIFY(!_vehiclePlan(QStringLiteral("mission")).isEmpty());

    // A transfer while one runs is refused.
    ZvtTest::MessageLog log;
    // The new item makes the plan dirty again, so the final wait can tell that the first of the
    // two sends really completed.
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.525, 6.575), -1);
    plan->sendToVehicle();
    // No event loop turns between the two calls, so the first transfer cannot have finished when
    // the second one comes.
    plan->sendToVehicle();
    QVERIFY(log.warnings().join('\n').contains(QStringLiteral("PlanMasterController::sendToVehicle called while syncInProgress")));
    // Shows that the refused call did not disturb the running transfer, and lets that transfer end
    // before the controller is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!plan->syncInProgress() && !plan->dirty(), kWaitMs);
}

void PlanTransferSimTest::skippedSections_data()
{
    QTest::addColumn<QStringList>("options");
    // The expected plan types in sending order, as MAV_MISSION_TYPE values: {0, 2} is the mission
    // followed by the rally points, with the fence left out.
    QTest::addColumn<QList<int>>("uploads");
    QTest::addColumn<bool>("fence");
    QTest::addColumn<bool>("rally");
    QTest::newRow("no fence") << QStringList{"--no-fence"} << QList<int>{0, 2} << false << true;
    QTest::newRow("no rally") << QStringList{"--no-rally"} << QList<int>{0, 1} << true << false;
    QTest::newRow("neither") << QStringList{"--no-fence", "--no-rally"} << QList<int>{0} << false << false;
    // The mission_type field is a MAVLink 2 extension. Without it a vehicle cannot tell fence or
    // rally items from mission items, so just the mission can go out.
    QTest::newRow("MAVLink 1 only") << QStringList{"--mavlink1-only"} << QList<int>{0} << false << false;
}

void PlanTransferSimTest::skippedSections()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, uploads);
    QFETCH(bool, fence);
    QFETCH(bool, rally);

    QVERIFY(_start(options));
    auto plan = _plan();
    QCOMPARE(plan->geoFenceController()->supported(), fence);
    QCOMPARE(plan->rallyPointController()->supported(), rally);
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    // Added in the rows without rally support too: the skipped section holds an edit, yet the plan
    // must end up clean and matching.
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.53, 6.58));

    ZvtTest::MessageLog log(QStringLiteral("PlanMasterControllerLog"));
    const int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploads(plan.get(), from, uploads));
    const QStringList lines = log.messages();
    QCOMPARE(lines.filter(QStringLiteral("GeoFence not supported skipping")).count(), fence ? 0 : 1);
    QCOMPARE(lines.filter(QStringLiteral("Rally Points not support skipping")).count(), rally ? 0 : 1);
    // Expected once in every row: a skipped rally section still passes through the completion step
    // that ends the whole upload.
    QCOMPARE(lines.filter(QStringLiteral("Rally Point send complete")).count(), 1);
    QVERIFY(plan->editorMatchesVehicle());
    QVERIFY(!plan->dirty());
}

void PlanTransferSimTest::refusedMissionStillSendsTheRest()
{
    QVERIFY(_start());
    auto plan = _plan();
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.53, 6.58));
    int from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploads(plan.get(), from, {0, 1, 2}));
    // The baseline: with the match true before the refusal, the next step can show that a refused
    // upload does not turn it false.
    QVERIFY(plan->editorMatchesVehicle());

    // The key is the mission's plan type, so the fence and the rally points are still accepted.
    // The setting stays in force for both sends below.
    QVERIFY(_sim->setConfig(QJsonObject{{"mission", QJsonObject{{"nacks", QJsonObject{{"0", 1}}}}}}));
    // A clean plan sent again: the refusal leaves the editor match as it was.
    {
        ZvtTest::MessageLog log;
        from = _sim->receivedCount();
        plan->sendToVehicle();
        QVERIFY(_waitForUploads(plan.get(), from, {0, 1, 2}));
        QVERIFY(plan->editorMatchesVehicle());
        QVERIFY(log.warnings().join('\n').contains(QStringLiteral("completed with error, keeping edited marker")));
    }

    // An edited plan: the refused mission stays dirty, the rally points the vehicle took turn clean.
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.525, 6.575), -1);
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.535, 6.585));
    QVERIFY(!plan->editorMatchesVehicle());
    from = _sim->receivedCount();
    plan->sendToVehicle();
    QVERIFY(_waitForUploads(plan.get(), from, {0, 1, 2}));
    // Dirtiness is kept per section. The mission's edit alone is enough to keep the whole plan
    // dirty and the match false, although the vehicle has taken the new rally point.
    QVERIFY(plan->missionController()->dirty());
    QVERIFY(!plan->rallyPointController()->dirty());
    QVERIFY(plan->dirty());
    QVERIFY(!plan->editorMatchesVehicle());
    QCOMPARE(_vehiclePlan(QStringLiteral("rally")).count(), 2);
}

void PlanTransferSimTest::linksThatCarryNoPlan()
{
    // No vehicle: no primary link, so nothing at all happens.
    {
        auto offline = _plan();
        ZvtTest::MessageLog log;
        qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
        offline->sendToVehicle();
        offline->loadFromVehicle();
        QVERIFY2(log.warnings().isEmpty(), qPrintable(log.warnings().join('\n')));
        QVERIFY(qobject_cast<ZvtTestApplication *>(qApp)->appMessages().isEmpty());
    }

    VehicleTestPeer peer(QStringLiteral("HighLatencyPlanLink"), true /* highLatency */);
    QVERIFY(peer.isOpen());
    // The peer answers commands with a refusal, and the connection is expected to come up all the
    // same.
    peer.setRefuseCommands(true);
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    auto plan = _plan();
    // Until the controller has taken this vehicle over, the calls below would meet the offline
    // case above and give no message.
    QTRY_COMPARE_WITH_TIMEOUT(plan->managerVehicle(), vehicle, ZvtTest::scaledMs(5000));
    plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52, 6.57), -1);
    // What the station sent so far is in, and out of the way.
    QVERIFY(peer.syncFrom(vehicle));
    peer.clearReceived();
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    plan->sendToVehicle();
    plan->loadFromVehicle();
    // Whatever the two calls may have sent has arrived by now, so the empty lists below do prove
    // that no transfer was started.
    QVERIFY(peer.syncFrom(vehicle));
    // The vehicle's refusals of the connection's own commands may be told meanwhile: only the plan's count.
    QCOMPARE(app->appMessageTexts().filter(QStringLiteral("supported on high latency")),
             (QStringList{QStringLiteral("Upload not supported on high latency links."),
                          QStringLiteral("Download not supported on high latency links.")}));
    QVERIFY(peer.received(MAVLINK_MSG_ID_MISSION_COUNT).isEmpty());
    QVERIFY(peer.received(MAVLINK_MSG_ID_MISSION_REQUEST_LIST).isEmpty());
    // The controller goes before the link and the vehicle it works with.
    plan.reset();
    peer.closeLink();
    // This test made its own connection, so it also waits for the vehicle to be gone. A leftover
    // one could be mistaken for the next test's vehicle.
    QVERIFY(VehicleTest::waitForNoVehicles(10000));
}

void PlanTransferSimTest::oversizePlanSendsNothing()
{
    QVERIFY(_start());
    auto plan = _plan();
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    // A structure scan at its layer cap makes more items than a mission holds.
    auto *scan = qobject_cast<StructureScanComplexItem *>(plan->missionController()->insertComplexMissionItem(
        ComplexMissionItemNames::structureScan, QGeoCoordinate(46.52, 6.57), -1));
    QVERIFY(scan);
    // A square of 0.0002 degrees a side, about 22 by 15 metres here. The item count has to come
    // from the layers, not from a large outline.
    scan->structurePolygon()->appendVertices({QGeoCoordinate(46.5201, 6.5699), QGeoCoordinate(46.5201, 6.5701),
                                              QGeoCoordinate(46.5199, 6.5701), QGeoCoordinate(46.5199, 6.5699)});
    // A footprint close to zero asks for a huge number of layers, which the scan holds at
    // maxLayers. The next check makes sure the cap was really reached.
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(1e-6);
    QCOMPARE(scan->layers()->rawValue().toInt(), StructureScanComplexItem::maxLayers);
    // A section that would fit on its own. It must stay behind too, since a plan is refused as a
    // whole.
    plan->rallyPointController()->addPoint(QGeoCoordinate(46.53, 6.58));
    const qint64 items = plan->missionController()->vehicleItemCount();
    // MISSION_COUNT carries the count in 16 bits, which is where the 65535 in the message comes
    // from.
    QVERIFY(items > MissionItem::maxListCount);

    // Refused before anything goes out: no pattern snapshot, no section, and the user is told why.
    app->clearAppMessages();
    const int from = _sim->receivedCount();
    plan->sendToVehicle();
    // Checked without turning the event loop: the refusal happens inside sendToVehicle() itself.
    QVERIFY(!plan->syncInProgress());
    QCOMPARE(app->appMessageTexts(),
             QStringList{QStringLiteral("The plan's mission makes %1 items, more than the 65535 a vehicle can hold. "
                                        "Nothing was sent.").arg(items)});
    QVERIFY(plan->dirty());
    // (Gone before the event loop turns: its tens of thousands of flight-path legs are not what is tested here.)
    plan.reset();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // MISSION_COUNT would open a section and FILE_TRANSFER_PROTOCOL would carry the snapshot.
    // Other traffic, such as heartbeats, may go on.
    for (int i = from; i < _sim->received().count(); i++) {
        QVERIFY2(_sim->received()[i].name != QLatin1String("MISSION_COUNT")
                     && _sim->received()[i].name != QLatin1String("FILE_TRANSFER_PROTOCOL"),
                 qPrintable(_sim->received()[i].name));
    }
}

void PlanTransferSimTest::editorMatchFollowsVehicle()
{
    QVERIFY(_start());
    QVERIFY(_setVehiclePlan(QStringLiteral("rally"), {rallyItem(46.53, 6.58, 30), rallyItem(46.54, 6.59, 40)}));
    auto plan = _plan();
    RallyPointController *rally = plan->rallyPointController();
    QSignalSpy loaded(rally, &RallyPointController::loadComplete);
    plan->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(rally->points()->count(), 2);
    // Waited for, because the answer is worked out some time after the load has completed.
    QTRY_VERIFY_WITH_TIMEOUT(plan->editorMatchesVehicle(), ZvtTest::scaledMs(5000));

    auto *first = rally->points()->value<RallyPoint *>(0);
    const QGeoCoordinate original = first->coordinate();
    // Edits make it false at once; the evaluation after a vehicle load compares within 1e-7 degrees.
    first->setCoordinate(original.atDistanceAndAzimuth(0.001, 0)); // about 1e-8 degrees
    QVERIFY(!plan->editorMatchesVehicle());
    // Drops the edited mark but leaves the moved point where it is, so the load that follows
    // compares the new position with the vehicle's.
    plan->setDirty(false);
    QVERIFY(_loadRallyManager());
    QTRY_VERIFY_WITH_TIMEOUT(plan->editorMatchesVehicle(), ZvtTest::scaledMs(5000));

    // Three times the tolerance of 1e-7 degrees, so this shift must count as a difference. It also
    // shows that the load leaves the editor's point alone; had it been replaced, the match would
    // come back true.
    first->setCoordinate(QGeoCoordinate(original.latitude() + 3e-7, original.longitude(), original.altitude()));
    plan->setDirty(false);
    QVERIFY(_loadRallyManager());
    // The edit has already made the match false, so a check for false would pass before anything
    // was compared. This waits for the evaluation itself.
    QVERIFY(PlanSimTest::waitForEditorMatch(plan.get()));
    QVERIFY(!plan->editorMatchesVehicle());

    first->setCoordinate(original);
    plan->setDirty(false);
    QVERIFY(_loadRallyManager());
    QTRY_VERIFY_WITH_TIMEOUT(plan->editorMatchesVehicle(), ZvtTest::scaledMs(5000));

    // The vehicle's points change, but a transfer runs when the evaluation comes: the last answer stays. The
    // vehicle's acknowledgements are lost, so the mission upload started right after the load keeps running.
    QVERIFY(_setVehiclePlan(QStringLiteral("rally"), {rallyItem(46.6, 6.6, 30)}));
    QVERIFY(_sim->setConfig(QJsonObject{{"loss", 1}, {"lossMessages", QJsonArray{"MISSION_ACK"}}}));
    auto *rallyManager = qobject_cast<RallyPointManager *>(_vehicle->rallyPointManager());
    MissionController *mission = plan->missionController();
    // The upload starts from within the load's completion signal, which puts it ahead of the
    // evaluation that follows the load.
    const QMetaObject::Connection startUpload =
        connect(rallyManager, &RallyPointManager::loadComplete, this, [mission]() { mission->sendToVehicle(); });
    QVERIFY(_loadRallyManager());
    // Otherwise the load further down would start another mission upload and the evaluation would
    // again find a transfer running.
    disconnect(startUpload);
    QVERIFY(PlanSimTest::waitForEditorMatch(plan.get()));
    QVERIFY(plan->syncInProgress());
    // True is the old answer here: the vehicle now holds one point at 46.6, the editor still its
    // two.
    QVERIFY(plan->editorMatchesVehicle());
    // With acknowledgements coming through again the upload can finish, and the next load gets a
    // real comparison.
    QVERIFY(_sim->setConfig(QJsonObject{{"loss", 0}}));
    QTRY_VERIFY_WITH_TIMEOUT(!plan->syncInProgress(), kWaitMs);
    QVERIFY(_loadRallyManager());
    QVERIFY(PlanSimTest::waitForEditorMatch(plan.get()));
    QVERIFY(!plan->editorMatchesVehicle());
}

void PlanTransferSimTest::unrequestedLoadKeepsEdits()
{
    QVERIFY(_start());
    QVERIFY(_setVehiclePlan(QStringLiteral("rally"), {rallyItem(46.53, 6.58, 30)}));
    auto planView = _plan(false);
    auto flyView = _plan(true);
    // Two points here against one on the vehicle, so the count alone tells whose points a view
    // holds.
    planView->rallyPointController()->addPoint(QGeoCoordinate(46.9, 6.9));
    planView->rallyPointController()->addPoint(QGeoCoordinate(46.91, 6.91));

    QVERIFY(_loadRallyManager());
    QCOMPARE(planView->rallyPointController()->points()->count(), 2);
    // The fly view has no edits of its own to protect and follows the vehicle.
    QCOMPARE(flyView->rallyPointController()->points()->count(), 1);

    QSignalSpy loaded(planView->rallyPointController(), &RallyPointController::loadComplete);
    // This time the editor's own controller asks, so the vehicle's single point replaces both
    // edits and the section is clean.
    planView->rallyPointController()->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(planView->rallyPointController()->points()->count(), 1);
    QVERIFY(!planView->rallyPointController()->dirty());
}

void PlanTransferSimTest::fenceCirclesMatchWithinTolerance()
{
    QVERIFY(_start());
    QVERIFY(_setVehiclePlan(QStringLiteral("fence"),
                            {QJsonObject{{"command", 5004}, {"frame", 0}, {"param1", 100}, {"x", 465200000}, {"y", 65700000}}}));
    auto plan = _plan();
    GeoFenceController *fence = plan->geoFenceController();
    QSignalSpy loaded(fence, &GeoFenceController::loadComplete);
    QSignalSpy rallyLoaded(plan->rallyPointController(), &RallyPointController::loadComplete);
    plan->loadFromVehicle();
    // The rally points are the last section of a load, so their signal means that the fence has
    // arrived as well.
    QVERIFY(rallyLoaded.wait(kWaitMs));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(fence->circles()->count(), 1);
    QVERIFY(!fence->dirty());
    QTRY_VERIFY_WITH_TIMEOUT(plan->editorMatchesVehicle(), ZvtTest::scaledMs(5000));

    auto *circle = fence->circles()->value<ZvtFenceCircle *>(0);
    // A shift of 1e-8 degrees and a radius 0.05 larger both stay within tolerance, while the
    // radius of 100.2 further down does not. The limit for the radius lies somewhere between 0.05
    // and 0.2 and is not pinned down here.
    circle->setCenter(QGeoCoordinate(46.52 + 1e-8, 6.57 + 1e-8));
    circle->radius()->setRawValue(100.05);
    QVERIFY(fence->dirty());
    QVERIFY(!plan->editorMatchesVehicle());
    plan->setDirty(false);
    QVERIFY(!fence->dirty());
    // A rally load is enough to have the whole plan compared again, the fence included.
    QVERIFY(_loadRallyManager());
    QTRY_VERIFY_WITH_TIMEOUT(plan->editorMatchesVehicle(), ZvtTest::scaledMs(5000));

    circle->radius()->setRawValue(100.2);
    plan->setDirty(false);
    QVERIFY(_loadRallyManager());
    QVERIFY(PlanSimTest::waitForEditorMatch(plan.get()));
    QVERIFY(!plan->editorMatchesVehicle());

    // A fence the vehicle reports on its own leaves the edited one; one asked for replaces it.
    QVERIFY(_setVehiclePlan(QStringLiteral("fence"), {}));
    auto *manager = qobject_cast<GeoFenceManager *>(_vehicle->geoFenceManager());
    QSignalSpy managerLoaded(manager, &GeoFenceManager::loadComplete);
    manager->loadFromVehicle();
    QVERIFY(managerLoaded.wait(kWaitMs));
    QCOMPARE(fence->circles()->count(), 1);
    fence->loadFromVehicle();
    QVERIFY(loaded.wait(kWaitMs));
    // An empty fence from the vehicle is a valid answer and clears the editor's circle.
    QCOMPARE(fence->circles()->count(), 0);
}

void PlanTransferSimTest::arduPilotCircularFence_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("radius");
    // FENCE_TYPE is a bit mask in which 2 stands for the circle. 3 contains it and gives the
    // radius; 1 does not, so 0 is expected although FENCE_RADIUS is 300 in both rows.
    QTest::newRow("circle fence") << 3 << 300.0;
    QTest::newRow("altitude fence only") << 1 << 0.0;
}

void PlanTransferSimTest::arduPilotCircularFence()
{
    QFETCH(int, type);
    QFETCH(double, radius);
    QVERIFY(_start({"--autopilot", "ardupilot", "--param", "FENCE_ENABLE=1:INT8", "--param",
                    QStringLiteral("FENCE_TYPE=%1:INT8").arg(type), "--param", "FENCE_RADIUS=300"}));
    // The fence radius comes from the vehicle's parameters and is compared without a wait, so they
    // must be complete before the controller is made.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), kWaitMs);
    auto plan = _plan();
    QCOMPARE(plan->geoFenceController()->paramCircularFence(), radius);
    QVERIFY(plan->geoFenceController()->supported());
}

void PlanTransferSimTest::swarmOnOneLink()
{
    // Fifty vehicles behind one UDP port, as a router forwards a swarm, each streaming telemetry.
    constexpr int count = 50;
    // Set up by hand, since _start waits for vehicle 1 alone. _vehicle stays unset here.
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--swarm", QString::number(count), "--rate", "10", "--telemetry",
                                                     "ATTITUDE,GLOBAL_POSITION_INT,SYS_STATUS"},
                                             QStringLiteral("SwarmLink"));
    QVERIFY(_config);
    QCOMPARE(LinkManager::instance()->links().size(), 1);

    // The station keeps its heartbeat going on the link all the while: at the end of each phase its timer still
    // runs at its second, and every run-out of it so far has put a beat at the vehicle. Counted against the
    // run-outs, not timed by the vehicle's receive times, which a loaded machine bunches.
    const QTimer *heartbeat = MultiVehicleManager::instance()->gcsHeartbeatTimer();
    const auto gcsBeats = [this]() {
        const QList<ZvtSimVehicle::Message> all = _sim->received(QStringLiteral("HEARTBEAT"));
        // System id 255 is the station; the simulated vehicles use 1 to 50.
        return std::count_if(all.cbegin(), all.cend(), [](const ZvtSimVehicle::Message &m) { return m.sysid == 255; });
    };
    // Taken before the run-outs are counted. A beat already on its way at this moment can only add
    // to the beats, so it cannot cause a false shortage.
    const qsizetype beatsBefore = gcsBeats();
    QSignalSpy ranOut(heartbeat, &QTimer::timeout);
    // Returns an empty string when the heartbeat is in order, otherwise the reason for the failure
    // message. It can be called again after a later phase, as both counts run from the start.
    const auto keptBeating = [&]() -> QString {
        if (!heartbeat->isActive() || heartbeat->interval() != MultiVehicleManager::gcsHeartbeatRateMSecs) {
            return QStringLiteral("heartbeat timer stopped or changed: %1 ms").arg(heartbeat->interval());
        }
        // Read before the sync, so the beat of each counted run-out has had time to arrive. Beats
        // sent during the sync are surplus: 13 beats for 12 run-outs pass, 11 do not.
        const qsizetype runOuts = ranOut.count();
        if (VehicleTest::syncSimVehicle(*_sim, _config->link()) < 0) {
            return QStringLiteral("no sync with the vehicle");
        }
        const qsizetype beats = gcsBeats() - beatsBefore;
        return beats >= runOuts ? QString() : QStringLiteral("%1 beats for %2 run-outs").arg(beats).arg(runOuts);
    };

    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    QTRY_COMPARE_WITH_TIMEOUT(vehicles->count(), count, ZvtTest::scaledMs(20000));
    QString beating = keptBeating();
    QVERIFY2(beating.isEmpty(), qPrintable(beating));
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        ids << vehicles->value<Vehicle *>(i)->id();
    }
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids.first(), 1);
    QCOMPARE(ids.last(), count);
    // Fifty different ids with 1 as the lowest and 50 as the highest leave no room for a gap.
    QCOMPARE(QSet<int>(ids.cbegin(), ids.cend()).size(), count);

    const auto allConnected = [vehicles]() {
        for (int i = 0; i < vehicles->count(); ++i) {
            if (!vehicles->value<Vehicle *>(i)->isInitialConnectComplete()) {
                return false;
            }
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allConnected(), ZvtTest::scaledMs(60000));
    // allConnected() looks at the vehicles present and would hold for an empty list too, so the
    // count is checked again.
    QCOMPARE(vehicles->count(), count);
    beating = keptBeating();
    QVERIFY2(beating.isEmpty(), qPrintable(beating));

    // Every vehicle was asked, from the station's identity, for its autopilot version, then its parameters, then
    // its mission.
    const QList<ZvtSimVehicle::Message> &record = _sim->received();
    for (int id = 1; id <= count; ++id) {
        // Gives the position in the receive record of the first matching message from the station
        // to this vehicle, or -1 if there is none. Positions stand in for times, so a larger index
        // means a later arrival.
        const auto first = [&record, id](const std::function<bool(const ZvtSimVehicle::Message &)> &match) {
            for (int i = 0; i < record.size(); ++i) {
                const ZvtSimVehicle::Message &m = record.at(i);
                if (m.sysid == 255 && m.compid == 190 && int(m.number("target_system")) == id && match(m)) {
                    return i;
                }
            }
            return -1;
        };
        const int autopilotVersion = first([](const ZvtSimVehicle::Message &m) { return m.name == QLatin1String("COMMAND_LONG") && int(m.number("command")) == MAV_CMD_REQUEST_MESSAGE &&
                   int(m.number("param1")) == MAVLINK_MSG_ID_AUTOPILOT_VERSION; });
        const int parameters = first([](const ZvtSimVehicle::Message &m) { return m.name == QLatin1String("PARAM_REQUEST_LIST"); });
        const auto planRequest = [&first](int type) {
            return first([type](const ZvtSimVehicle::Message &m) {
                return m.name == QLatin1String("MISSION_REQUEST_LIST") && int(m.number("mission_type")) == type;
            });
        };
        const int mission = planRequest(MAV_MISSION_TYPE_MISSION);
        const QByteArray tag = "vehicle " + QByteArray::number(id);
        // Just the first index needs a check against -1. A missing later request has index -1 and
        // fails the greater-than comparison by itself.
        QVERIFY2(autopilotVersion >= 0, tag.constData());
        QVERIFY2(parameters > autopilotVersion, tag.constData());
        QVERIFY2(mission > parameters, tag.constData());
    }

    QVERIFY(gcsBeats() > 0);
    // And it still answers: a command to the last vehicle is acknowledged.
    Vehicle *lastVehicle = MultiVehicleManager::instance()->getVehicleById(count);
    QVERIFY(lastVehicle);
    QSignalSpy result(lastVehicle, &Vehicle::mavCommandResult);
    lastVehicle->sendMavCommand(1, MAV_CMD_PREFLIGHT_STORAGE, false, 1);
    // The deadline spans three acknowledgement timeouts, so one late answer on the busy link does
    // not fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(result.count() == 1, VehicleTest::protocolDeadline(3 * Vehicle::mavCommandAckTimeoutMsecs));
    // Argument 3 of the signal is the vehicle's result code. The signal also has to report
    // acceptance, not merely arrive.
    QCOMPARE(result.at(0).at(3).toInt(), int(MAV_RESULT_ACCEPTED));
}

ZVT_VEHICLE_TEST_MAIN(PlanTransferSimTest)
#include "PlanTransferSimTest.moc"
