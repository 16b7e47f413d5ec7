/*
 * Stores landing runs on a simulated vehicle, downloads them into a new plan and checks which runs
 * the mission controller folds into a FixedWingLandingComplexItem and which stay plain items. A
 * test calls _start to launch and connect the simulator, then _download for a mission, and reads
 * the result through patternsOf. The firmware is chosen in two places that have to agree: the
 * option passed to _start and the _arduPilot flag, which _download reads. The expected counts
 * include the settings item that the controller puts at index 0 ahead of the downloaded items.
 */
#include "FixedWingLandingComplexItem.h"
#include "MissionController.h"
#include "MultiVehicleManager.h"
#include "PlanMasterController.h"
#include "PlanTestHooks.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Upper limit for the waits that use it, not a delay: they return as soon as their condition
// holds.
const int kWaitMs = ZvtTest::scaledMs(60000);

// One item as the simulated vehicle stores it; a NaN parameter is JSON null.
QJsonObject item(int command, int frame, double p1, double p2, double p3, QJsonValue p4, double lat = 0,
                 double lon = 0, double alt = 0)
{
    // Positions are stored as whole numbers of 1e-7 degrees, so latitude 47.001 becomes 470010000,
    // while the altitude stays in metres. p4 is a QJsonValue rather than a double because a
    // default-constructed one is JSON null, which kWaypoint uses for an unset yaw.
    return QJsonObject{{"command", command}, {"frame", frame}, {"param1", p1}, {"param2", p2}, {"param3", p3},
                       {"param4", p4}, {"x", qRound(lat * 1e7)}, {"y", qRound(lon * 1e7)}, {"z", alt},
                       {"autocontinue", 1}};
}

// The commands and frames are MAVLink numbers. Frame 2 marks a command without a position, and
// frame 3 a position whose altitude is relative to home.
const QJsonObject kLandStart = item(189, 2, 0, 0, 0, 0);
// For this command param1 is the heading-required flag and param2 the radius, whose sign gives the
// direction: 75 is clockwise, and the -80 used further down is counter-clockwise.
const QJsonObject kLoiter = item(31, 3, 1, 75, 0, 1, 47.001, 8.005, 40);
const QJsonObject kLand = item(21, 3, 0, 0, 0, 0, 47.0, 8.0, 0);
const QJsonObject kWaypoint = item(16, 3, 0, 0, 0, QJsonValue(), 47.01, 8.01, 50);

// Keeps mission order, so first() and last() in the tests are the earliest and latest pattern. The
// pointers belong to the mission, so the plan has to outlive the returned list.
QList<FixedWingLandingComplexItem *> patternsOf(MissionController *mission)
{
    QList<FixedWingLandingComplexItem *> patterns;
    for (int i = 0; i < mission->visualItems()->count(); i++) {
        // Items of another type give null here and are skipped.
        if (auto *pattern = mission->visualItems()->value<FixedWingLandingComplexItem *>(i)) {
            patterns.append(pattern);
        }
    }
    return patterns;
}

} // namespace

// Landing runs in missions downloaded from the simulated vehicle come back as landing patterns.
class LandingPatternSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void px4Downloads();
    void arduPilotDownloads();

private:
    // Returns true only once the vehicle has finished its initial connection and is the active
    // one. A false return can leave the simulator running, which cleanup then closes.
    bool _start(const QStringList &options);
    /// Stores items on the vehicle and downloads them into a new plan.
    std::unique_ptr<PlanMasterController> _download(const QJsonArray &items);

    PlanTestHooks *_hooks = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    std::unique_ptr<QTemporaryDir> _root;
    // Makes _download add the home item. It does not select the simulator's firmware, so a test
    // sets it along with the option for _start.
    bool _arduPilot = false;
};

void LandingPatternSimTest::initTestCase()
{
    _hooks = new PlanTestHooks;
    // The hooks go in before the first simulator is started and stay for the whole run, shared by
    // the tests.
    ZvtVehicleHooks::setInstance(_hooks);
}

void LandingPatternSimTest::cleanupTestCase()
{
    // The global pointer is cleared before the delete, so that it does not refer to a destroyed
    // object.
    ZvtVehicleHooks::setInstance(nullptr);
    delete _hooks;
}

// Qt Test runs this after each test function, also after one that failed halfway.
void LandingPatternSimTest::cleanup()
{
    // The vehicle pointer is dropped before the link closes, because it must not be used once the
    // connection is gone. The directory goes last, since it is the simulator's FTP root.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _root.reset();
}

bool LandingPatternSimTest::_start(const QStringList &options)
{
    // Created before the simulator starts, because its path is one of the arguments.
    _root = std::make_unique<QTemporaryDir>();
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim,
        QStringList{"--rate", "0", "--type", "fixedwing", "--with", "mission", "--ftp-root", _root->path()} + options,
        QStringLiteral("LandingSimLink"));
    if (!_config) {
        return false;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    // The wait is skipped if the connection is already complete: a spy sees only later signals, so
    // waiting for one that has passed would run into the timeout.
    if (_vehicle && !_vehicle->isInitialConnectComplete()) {
        QSignalSpy complete(_vehicle, &Vehicle::initialConnectComplete);
        if (!complete.wait(kWaitMs)) {
            return false;
        }
    }
    // A plan follows the active vehicle, which the manager picks a moment after the vehicle appears.
    return _vehicle
           && QTest::qWaitFor([this]() { return MultiVehicleManager::instance()->activeVehicle() == _vehicle; },
                              kWaitMs);
}

// Returns null if the simulator refuses the mission or no items arrive in time. The caller owns
// the plan.
std::unique_ptr<PlanMasterController> LandingPatternSimTest::_download(const QJsonArray &items)
{
    QJsonArray stored = items;
    if (_arduPilot) {
        // ArduPilot keeps the home position as item 0.
        stored.prepend(item(16, 0, 0, 0, 0, 0, 47.0, 8.0, 400));
    }
    if (!_sim->command(QStringLiteral("set-plan mission %1")
                           .arg(QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))))) {
        return nullptr;
    }
    // A new plan for each download, so no items remain from an earlier one.
    auto plan = std::make_unique<PlanMasterController>();
    plan->setFlyView(false);
    plan->start();
    // The spy is made before the load is requested, so a signal sent during the call itself is
    // counted. For the same reason the check below looks at the spy first and waits only if it is
    // empty.
    QSignalSpy done(plan->missionController(), &MissionController::newItemsFromVehicle);
    plan->loadFromVehicle();
    if (!(!done.isEmpty() || done.wait(kWaitMs))) {
        return nullptr;
    }
    (void)QTest::qWaitFor([&plan]() { return !plan->syncInProgress(); }, kWaitMs);
    return plan;
}

void LandingPatternSimTest::px4Downloads()
{
    QVERIFY(_start({}));
    {
        // The basic run: land start, loiter, land.
        auto plan = _download({kWaypoint, kLandStart, kLoiter, kLand});
        // The enclosing block destroys this plan before the next download from the same vehicle
        // begins.
        QVERIFY(plan);
        MissionController *mission = plan->missionController();
        const auto patterns = patternsOf(mission);
        QCOMPARE(patterns.count(), 1);
        FixedWingLandingComplexItem *pattern = patterns.first();
        // Settings item, waypoint and pattern: the three landing commands have become one item.
        QCOMPARE(mission->visualItems()->count(), 3);
        QVERIFY(pattern->altitudesAreRelative());
        QVERIFY(pattern->useLoiterToAlt()->rawValue().toBool());
        QVERIFY(!pattern->useDoChangeSpeed()->rawValue().toBool());
        QVERIFY(!pattern->stopTakingPhotos()->rawValue().toBool());
        QVERIFY(!pattern->stopTakingVideo()->rawValue().toBool());
        // The settings item is 0 and the waypoint 1, so the pattern starts at 2 and its three
        // commands take 2, 3 and 4.
        QCOMPARE(pattern->sequenceNumber(), 2);
        QCOMPARE(pattern->lastSequenceNumber(), 4);
        // The tolerance is one step of the stored integer position.
        QVERIFY(std::abs(pattern->landingCoordinate().latitude() - 47.0) < 1e-7);
        QVERIFY(!plan->dirty());
    }
    {
        // The full run with all three options, then a second, counter-clockwise run; a land start with a
        // coordinate between them stays plain.
        const QJsonArray items = {kLandStart, item(178, 2, 0, 12.9, -1, 0), item(206, 2, 0, 0, 0, 0),
                                  item(2001, 2, 0, 0, 0, 0), item(2501, 2, 0, 0, 0, 0), kLoiter, kLand,
                                  kWaypoint,
                                  item(189, 3, 0, 0, 0, 0, 47.001, 8.005, 40), kLoiter, kLand,
                                  kLandStart, item(31, 3, 1, -80, 0, 1, 47.02, 8.03, 60), item(21, 3, 0, 0, 0, 0, 47.03, 8.03, 0)};
        auto plan = _download(items);
        QVERIFY(plan);
        MissionController *mission = plan->missionController();
        const auto patterns = patternsOf(mission);
        QCOMPARE(patterns.count(), 2);
        // settings, pattern, waypoint, three plain items, pattern
        QCOMPARE(mission->visualItems()->count(), 7);
        FixedWingLandingComplexItem *first = patterns.first();
        QVERIFY(first->useDoChangeSpeed()->rawValue().toBool());
        QVERIFY(first->stopTakingPhotos()->rawValue().toBool());
        QVERIFY(first->stopTakingVideo()->rawValue().toBool());
        // The speed travels as a 32-bit float, so the expected value is 12.9 rounded to float and
        // widened again; comparing with the double 12.9 would fail.
        QCOMPARE(first->finalApproachSpeed()->rawValue().toDouble(), double(12.9f));
        // Seven commands make up this run: land start, speed change, three camera commands, loiter
        // and land. The last one is therefore six after the first.
        QCOMPARE(first->lastSequenceNumber(), first->sequenceNumber() + 6);
        FixedWingLandingComplexItem *second = patterns.last();
        // The stored -80 is split into a positive radius and a direction flag.
        QCOMPARE(second->loiterRadius()->rawValue().toDouble(), 80.0);
        QVERIFY(!second->loiterClockwise()->rawValue().toBool());
        // Index 3 follows the settings item, the first pattern and the waypoint, so it is the land
        // start that carries a coordinate.
        QCOMPARE(qobject_cast<SimpleMissionItem *>(mission->visualItems()->get(3))->command(),
                 int(MAV_CMD_DO_LAND_START));
    }
    {
        // PX4 takes neither a loiter with param1 0 nor a waypoint approach with a yaw.
        auto plan = _download({kLandStart, item(31, 3, 0, 75, 0, 1, 47.001, 8.005, 40), kLand, kLandStart,
                               item(16, 3, 0, 0, 0, 90, 47.01, 8.01, 50), kLand});
        QVERIFY(plan);
        QVERIFY(patternsOf(plan->missionController()).isEmpty());
        // The settings item plus the six downloaded commands, none of them folded.
        QCOMPARE(plan->missionController()->visualItems()->count(), 7);
    }
}

void LandingPatternSimTest::arduPilotDownloads()
{
    _arduPilot = true;
    QVERIFY(_start({"--autopilot", "ardupilot"}));
    // The same two runs that stay plain on PX4 are both accepted here, the first with a loiter and
    // the second with a waypoint approach.
    auto plan = _download({kLandStart, item(31, 3, 0, 75, 0, 1, 47.001, 8.005, 40), kLand, kLandStart,
                           item(16, 3, 0, 0, 0, 90, 47.01, 8.01, 50), kLand});
    // Cleared before the checks below, because a failing QVERIFY returns from the function and
    // would skip it.
    _arduPilot = false;
    QVERIFY(plan);
    const auto patterns = patternsOf(plan->missionController());
    QCOMPARE(patterns.count(), 2);
    QVERIFY(patterns.first()->useLoiterToAlt()->rawValue().toBool());
    QVERIFY(!patterns.last()->useLoiterToAlt()->rawValue().toBool());
    // The settings item and two patterns; the home position stored as item 0 does not show up as
    // an item of its own.
    QCOMPARE(plan->missionController()->visualItems()->count(), 3);
}

ZVT_VEHICLE_TEST_MAIN(LandingPatternSimTest)
#include "LandingPatternSimTest.moc"
