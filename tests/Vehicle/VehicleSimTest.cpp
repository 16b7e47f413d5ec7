/*
 * Drives the station's real connection, command and link-loss code against a simulated vehicle and
 * checks both ends. A test starts the vehicle with options that script its behaviour, waits for
 * the station to make a Vehicle for it, then compares the station's state and signals with the
 * messages the vehicle recorded. That record arrives over a pipe of its own, apart from the UDP
 * link, so a test must wait or synchronise before it counts messages. Tests that sit out a
 * time-out shorten the timer scale before they start the vehicle. The station's singletons and
 * settings outlive each test, so init and cleanup put back the shared state that tests change.
 */
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "MissionItem.h"
#include "MultiVehicleManager.h"
#include "PlanManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "StandardModes.h"
#include "UDPConfiguration.h"
#include "Fact.h"
#include "Vehicle.h"
#include "VehicleBatteryFactGroup.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The station's real plan transfer engines for the vehicles, as the core plug-in makes them.
class PlanManagerHooks : public ZvtVehicleHooks
{
public:
    // Without this hook installed no PlanManager is made, so tests that expect plan requests on
    // the wire set it before the vehicle appears. The instance is a local of the test and must be
    // taken out again before that test returns.
    QObject *createPlanManager(Vehicle *vehicle, int planType) override { return PlanManager::create(vehicle, planType); }
};

} // namespace

// The station against the simulated vehicle over UDP on 127.0.0.1, as it meets a real one: what goes on the
// wire is read from the simulated vehicle's record.
class VehicleSimTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, and cleanup also
    // after a failed check. A test may therefore return early through QVERIFY and still have its
    // link and vehicle closed.
    void init();
    void cleanup();

    void heartbeatMakesOneVehicle();
    void gcsHeartbeatOnTheWire();
    void gcsHeartbeatSwitchedOff();
    void ignoredKinds_data();
    void ignoredKinds();
    void connectSequenceOrder_data();
    void connectSequenceOrder();
    void connectSequenceThroughThePlans();
    void autopilotVersionNeverAnswered();
    void protocolVersionNeverSent_data();
    void protocolVersionNeverSent();
    void commandAcceptedAndDuplicate();
    void commandResentThenGivenUp();
    void commandInProgress();
    void linkLossAndReturn();
    void removedLinkRemovesVehicle();
    void armModeAndTelemetry();
    void rebootWithoutAnswer();

private:
    /// Starts the vehicle on UDP with these options and opens the station's link to it.
    bool _start(const QStringList &options);
    // Gives null if the application object is of another class, and the callers use the result
    // unchecked, so the test's main has to create a ZvtTestApplication.
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static bool _isRequest(const ZvtSimVehicle::Message &message, int msgid)
    {
        // The id of the wanted message travels in param1 of the generic request command. A request
        // for AUTOPILOT_VERSION is thus command 512 with param1 148, and the command number alone
        // can't tell two requests apart.
        return message.name == QLatin1String("COMMAND_LONG") && int(message.number("command")) == MAV_CMD_REQUEST_MESSAGE &&
               int(message.number("param1")) == msgid;
    }
    // Positions in the vehicle's record stand for the order of arrival. Since a missing message
    // gives -1, a chain such as b > a with a >= 0 proves both that b was received and that it came
    // later.
    int _firstIndex(const std::function<bool(const ZvtSimVehicle::Message &)> &match) const;
    int _countCommands(int command) const;

    // Made by _start and handed to closeSimVehicle in cleanup. A second _start in one test would
    // overwrite the pointer to the first vehicle, so call it once per test.
    ZvtSimVehicle *_sim = nullptr;
    // Null when the link could not be opened. Tests reach the station's end of the link through
    // it, to write markers or to disconnect.
    SharedLinkConfigurationPtr _config;
};

// The default of no telemetry comes first and the test's own options follow, so that a test can
// give another rate, as armModeAndTelemetry does with 10.
bool VehicleSimTest::_start(const QStringList &options)
{
    // Stored before the connection is tried, so that cleanup has the vehicle to close even when
    // connecting fails and the test ends at its first check.
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options);
    return bool(_config);
}

// Scans from the start of the record, so it finds the first of several equal messages: a repeated
// request counts from its first send.
int VehicleSimTest::_firstIndex(const std::function<bool(const ZvtSimVehicle::Message &)> &match) const
{
    for (int i = 0; i < _sim->received().size(); ++i) {
        if (match(_sim->received().at(i))) {
            return i;
        }
    }
    return -1;
}

// Counts sends, not distinct commands, so a command sent three times gives 3. Commands that arrive
// as another message, such as COMMAND_INT, are not counted.
int VehicleSimTest::_countCommands(int command) const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        count += int(m.number("command")) == command ? 1 : 0;
    }
    return count;
}

void VehicleSimTest::init()
{
    // gcsHeartbeatSwitchedOff leaves this setting off, and the heartbeat tests that follow need it
    // on.
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    // Tests read the last message or require that there be none, so messages left by an earlier
    // test would decide the result.
    _app()->clearAppMessages();
}

void VehicleSimTest::cleanup()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    // The signed row of protocolVersionNeverSent changes this setting, which would otherwise carry
    // over into the next test. It is reset after the link is closed.
    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(QString());
}

void VehicleSimTest::heartbeatMakesOneVehicle()
{
    QVERIFY(_start({}));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    // Several messages have to arrive before the vehicles are counted: a station that made a
    // vehicle for each message would still show one after the first.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->messagesReceived() >= 3, ZvtTest::scaledMs(10000));
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);
    // The spy is created after _start, which may already have let the first heartbeat in. The
    // count is then 0, otherwise 1; 2 would mean a second vehicle.
    QVERIFY(added.count() <= 1);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
}

void VehicleSimTest::gcsHeartbeatOnTheWire()
{
    QVERIFY(_start({}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    // Tests the sender alone. The message name is matched separately, by waitForMessage here and
    // by the count over the record further down.
    const auto isGcsHeartbeat = [](const ZvtSimVehicle::Message &m) { return m.sysid == 255 && m.compid == 190; };
    const auto first = _sim->waitForMessage(QStringLiteral("HEARTBEAT"), 5000, isGcsHeartbeat);
    QVERIFY(first);
    QCOMPARE(first->number("type"), double(MAV_TYPE_GCS));
    QCOMPARE(first->number("autopilot"), double(MAV_AUTOPILOT_INVALID));
    // 192 is 128 + 64, the MAVLink base mode flags for safety armed and manual input enabled.
    QCOMPARE(first->number("base_mode"), 192.0);
    QCOMPARE(first->number("custom_mode"), 0.0);
    QCOMPARE(first->number("system_status"), double(MAV_STATE_ACTIVE));
    QCOMPARE(first->number("mavlink_version"), 3.0);

    // Once a second: the station's heartbeat timer repeats at a second (never scaled), and each of its run-outs
    // puts one beat on the link. Counted between two markers on the link, written with no event handled between
    // them and the counts of run-outs, not timed by the vehicle's receive times, which a loaded machine bunches.
    const QTimer *timer = MultiVehicleManager::instance()->gcsHeartbeatTimer();
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(timer->interval(), MultiVehicleManager::gcsHeartbeatRateMSecs);
    // Connected directly before the first marker is written. An event handled between the two
    // could put a beat on one side of the marker and its run-out on the other side of the count.
    QSignalSpy ranOut(timer, &QTimer::timeout);
    const int from = VehicleTest::syncSimVehicle(*_sim, _config->link());
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(ranOut.count() >= 5, ZvtTest::scaledMs(10000));
    // Copied before the second marker because the spy goes on counting while syncSimVehicle waits.
    // If a sixth beat goes out during that wait, the spy holds 6 while only 5 beats lie between
    // the markers.
    const qsizetype runOuts = ranOut.count();
    const int to = VehicleTest::syncSimVehicle(*_sim, _config->link());
    QVERIFY(to > from);
    const QList<ZvtSimVehicle::Message> &record = _sim->received();
    // Looks at the half-open range from the first marker's position up to the second's; the check
    // that to is greater than from keeps it from being empty or reversed.
    const qsizetype beats = std::count_if(record.cbegin() + from, record.cbegin() + to,
                                          [&](const ZvtSimVehicle::Message &m) {
                                              return m.name == QLatin1String("HEARTBEAT") && isGcsHeartbeat(m);
                                          });
    QCOMPARE(beats, runOuts);
    QVERIFY(timer->isActive());
}

void VehicleSimTest::gcsHeartbeatSwitchedOff()
{
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(false);
    QVERIFY(_start({}));
    QVERIFY(VehicleTest::waitForVehicle(1, 10000));
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 5000)); // the station talks to it
    // Two beats of the timer.
    QTest::qWait(2 * MultiVehicleManager::gcsHeartbeatRateMSecs + 500);
    // Looks at the whole record since the start, from whatever sender. The COMMAND_LONG seen
    // before shows that the way to the vehicle works, so an empty result can't come from a dead
    // link.
    QVERIFY(_sim->received(QStringLiteral("HEARTBEAT")).isEmpty());
}

void VehicleSimTest::ignoredKinds_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("ground station") << QStringList{"--type", "6"};
    QTest::newRow("onboard controller") << QStringList{"--type", "18"};
    QTest::newRow("gimbal") << QStringList{"--type", "26"};
    QTest::newRow("ADS-B receiver") << QStringList{"--type", "27"};
    // This row leaves the vehicle type at its default, so the component id alone must make the
    // station ignore it.
    QTest::newRow("component 2") << QStringList{"--compid", "2"};
}

void VehicleSimTest::ignoredKinds()
{
    // The wait is for its heartbeats: at the short scale they come faster, and no vehicle runs a timer.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QFETCH(QStringList, options);
    // Created before the vehicle starts, so that no heartbeat is missed while the link opens.
    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QVERIFY(_start(options));
    // Two of its heartbeats reach the station and make no vehicle.
    const auto heartbeatsHeard = [&messages]() {
        // The spy records every MAVLink message, so the heartbeats are picked out by message id
        // from the signal's second argument, the decoded message.
        int count = 0;
        for (const QList<QVariant> &arguments : std::as_const(messages)) {
            count += arguments.at(1).value<mavlink_message_t>().msgid == MAVLINK_MSG_ID_HEARTBEAT ? 1 : 0;
        }
        return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heartbeatsHeard() >= 2, ZvtTest::scaledMs(10000));
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 0);
    // Nothing but the station's own heartbeat goes back, up to one the station sent after them.
    const auto isGcsHeartbeat = [](const ZvtSimVehicle::Message &m) { return m.sysid == 255 && m.compid == 190; };
    // The current record length is the starting point, so only a heartbeat that arrives from now
    // on ends the wait. By then the station has had time to answer the vehicle's heartbeats, and
    // the absence of commands checked below means something.
    QVERIFY(_sim->waitForMessage(QStringLiteral("HEARTBEAT"), ZvtTest::scaledMs(3 * MultiVehicleManager::gcsHeartbeatRateMSecs),
                                 isGcsHeartbeat, _sim->receivedCount()));
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 0);
    QVERIFY(_sim->received(QStringLiteral("COMMAND_LONG")).isEmpty());
}

void VehicleSimTest::connectSequenceOrder_data()
{
    QTest::addColumn<QString>("autopilot");
    QTest::newRow("PX4") << QStringLiteral("px4");
    QTest::newRow("ArduPilot") << QStringLiteral("ardupilot");
}

void VehicleSimTest::connectSequenceOrder()
{
    QFETCH(QString, autopilot);
    const bool px4 = autopilot == QLatin1String("px4");
    QVERIFY(_start({"--autopilot", autopilot}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(20000));
    // The sequence can be complete at the station before the vehicle's record of it has come
    // through the pipe, so the last messages are waited for separately.
    QTRY_VERIFY(_sim->received(QStringLiteral("SYSTEM_TIME")).size() >= 2);

    // The first such request may be the one made for the new link rather than the sequence's own,
    // as autopilotVersionNeverAnswered counts both.
    const int autopilotVersion = _firstIndex([](const ZvtSimVehicle::Message &m) { return _isRequest(m, MAVLINK_MSG_ID_AUTOPILOT_VERSION); });
    const int protocolVersion = _firstIndex([](const ZvtSimVehicle::Message &m) { return _isRequest(m, MAVLINK_MSG_ID_PROTOCOL_VERSION); });
    const int modes = _firstIndex([](const ZvtSimVehicle::Message &m) { return _isRequest(m, MAVLINK_MSG_ID_AVAILABLE_MODES); });
    // At least two SYSTEM_TIME messages are in the record by now, so the element after the first
    // one exists when it is read below.
    const int time = _firstIndex([](const ZvtSimVehicle::Message &m) { return m.name == QLatin1String("SYSTEM_TIME"); });
    QVERIFY(autopilotVersion >= 0);
    QVERIFY(modes > autopilotVersion);
    QVERIFY(time > modes);
    if (px4) {
        // If PROTOCOL_VERSION was never requested its index is -1, which fails the first half of
        // this check. For ArduPilot that same -1 is the expected result.
        QVERIFY(protocolVersion > autopilotVersion && protocolVersion < modes);
    } else {
        QCOMPARE(protocolVersion, -1);
    }
    // The two SYSTEM_TIME messages come back to back.
    QCOMPARE(_sim->received().at(time + 1).name, QStringLiteral("SYSTEM_TIME"));
    // Every request comes from the station's identity.
    const ZvtSimVehicle::Message request = _sim->received().at(autopilotVersion);
    QCOMPARE(request.sysid, 255);
    QCOMPARE(request.compid, 190);
    QCOMPARE(request.number("target_system"), 1.0);
    QCOMPARE(request.number("target_component"), 1.0);

    QVERIFY(vehicle->capabilitiesKnown());
    QVERIFY(vehicle->capabilityBits() != 0);
    QVERIFY(vehicle->firmwareMajorVersion() >= 0);
    // The simulated PX4 vehicle describes its modes itself; the ArduPilot one refuses the request.
    QCOMPARE(!vehicle->standardModes()->modes().isEmpty(), px4);
    // No PlanManagerHooks is installed in this test, and the sequence must still report the plan
    // step as done.
    QVERIFY(vehicle->initialPlanRequestComplete());
    // A load from the parameter cache animates the progress for a moment.
    QTRY_COMPARE(vehicle->loadProgress(), 0.0);
}

void VehicleSimTest::connectSequenceThroughThePlans()
{
    // The whole connection sequence with the plan transfer engines: parameters, then the mission, the geofence
    // and the rally points read from the vehicle, in that order, before the sequence completes.
    PlanManagerHooks hooks;
    ZvtVehicleHooks::setInstance(&hooks);
    QTemporaryDir dir;
    QFile plans(dir.filePath(QStringLiteral("plans.json")));
    // Latitude and longitude are written as integers in units of 1e-7 degrees, as MAVLink does:
    // 47.4 becomes 474000000. Even 180 degrees gives 1800000000, which fits a 32-bit int.
    const auto item = [](int command, double param1, double latitude, double longitude, double altitude) {
        return QJsonObject{{"command", command}, {"frame", int(MAV_FRAME_GLOBAL)}, {"param1", param1}, {"param2", 0},
                           {"param3", 0}, {"param4", 0}, {"x", qRound(latitude * 1e7)}, {"y", qRound(longitude * 1e7)},
                           {"z", altitude}, {"autocontinue", 1}};
    };
    // One fence item and two rally points, the numbers compared after the download. The mission's
    // items come from the --mission-items option instead.
    const QByteArray plansJson = QJsonDocument(QJsonObject{
        {"fence", QJsonArray{item(MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION, 300, 47.4, 8.5, 0)}},
        {"rally", QJsonArray{item(MAV_CMD_NAV_RALLY_POINT, 0, 47.41, 8.51, 30), item(MAV_CMD_NAV_RALLY_POINT, 0, 47.42, 8.52, 30)}}})
                                     .toJson();
    QVERIFY(plans.open(QIODevice::WriteOnly) && plans.write(plansJson) == plansJson.size());
    // Closing flushes the text to disk, so that the vehicle's process finds the whole file when it
    // starts.
    plans.close();

    // From here to the reset of the hook, results go into variables instead of checks, because a
    // failed QVERIFY returns at once and would leave the instance pointing at the local hooks.
    const bool started = _start({"--with", "mission", "--mission-items", "3", "--mission-plans", plans.fileName()});
    Vehicle *vehicle = started ? VehicleTest::waitForVehicle(1, 10000) : nullptr;
    const bool complete = vehicle && QTest::qWaitFor([vehicle]() { return vehicle->isInitialConnectComplete(); },
                                                     ZvtTest::scaledMs(30000));
    // The hook is needed only while the vehicle is being made: its managers are still there to be
    // read below.
    ZvtVehicleHooks::setInstance(nullptr);
    QVERIFY(vehicle && complete);
    QVERIFY(vehicle->initialPlanRequestComplete());

    // The casts give null for any other kind of manager, so the check after them shows that the
    // hook's engines were the ones used.
    auto *mission = qobject_cast<PlanManager *>(vehicle->missionManager());
    auto *fence = qobject_cast<PlanManager *>(vehicle->geoFenceManager());
    auto *rally = qobject_cast<PlanManager *>(vehicle->rallyPointManager());
    QVERIFY(mission && fence && rally);
    QVERIFY(mission->missionItems().size() >= 3);
    QCOMPARE(fence->missionItems().size(), 1);
    QCOMPARE(rally->missionItems().size(), 2);
    QCOMPARE(rally->missionItems().at(1)->command(), MAV_CMD_NAV_RALLY_POINT);

    const int parameters = _firstIndex([](const ZvtSimVehicle::Message &m) { return m.name == QLatin1String("PARAM_REQUEST_LIST"); });
    // The three plan types are requested with the same message and differ only in mission_type, so
    // the type has to be part of the match.
    const auto listRequest = [this](int missionType) {
        return _firstIndex([missionType](const ZvtSimVehicle::Message &m) {
            return m.name == QLatin1String("MISSION_REQUEST_LIST") && int(m.number("mission_type")) == missionType;
        });
    };
    const int missionList = listRequest(MAV_MISSION_TYPE_MISSION);
    const int fenceList = listRequest(MAV_MISSION_TYPE_FENCE);
    const int rallyList = listRequest(MAV_MISSION_TYPE_RALLY);
    QVERIFY(parameters >= 0);
    // Each comparison also proves that the later request exists, since a missing one is -1. On
    // failure the four positions are printed.
    QVERIFY2(missionList > parameters && fenceList > missionList && rallyList > fenceList,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(parameters).arg(missionList).arg(fenceList).arg(rallyList)));
}

void VehicleSimTest::autopilotVersionNeverAnswered()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_start({"--no-autopilot-version"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    // Three tries, each waiting the full time for an answer, then the assumed capabilities.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->capabilitiesKnown(), VehicleTest::protocolDeadline(4 * Vehicle::mavCommandAckTimeoutMsecs));
    // 0xC00C is 0x8000 + 0x4000 + 8 + 4: rally points, geofence, COMMAND_INT and MISSION_INT in
    // the MAVLink capability bits. The MAVLink 2 bit, 0x2000, is not among them.
    QCOMPARE(vehicle->capabilityBits(), uint64_t(0xC00C));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(15000));
    // _countCommands would not do here: it would add the requests for other messages, which use
    // the same command.
    int requests = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        requests += _isRequest(m, MAVLINK_MSG_ID_AUTOPILOT_VERSION) ? 1 : 0;
    }
    QCOMPARE(requests, 4); // the new link's board identity request and the sequence's three tries
}

void VehicleSimTest::protocolVersionNeverSent_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("version");

    // The request is acknowledged and PROTOCOL_VERSION never sent.
    const QStringList ackOnly{"--request-message", "PROTOCOL_VERSION=ack-only"};
    QTest::newRow("signed, MAVLink 2 capability") << ackOnly + QStringList{"--signing-key", "abc"} << "abc" << 2;
    // The capabilities leave out MAVLink 2, so the station can conclude version 2 only from the
    // frames it receives.
    QTest::newRow("MAVLink 2 frames alone")
        << ackOnly + QStringList{"--capabilities", "MISSION_INT|COMMAND_INT|MISSION_FENCE|MISSION_RALLY|PARAM_ENCODE_BYTEWISE"}
        << QString() << 2;
    QTest::newRow("MAVLink 1 vehicle") << QStringList{"--mavlink1-only", "--request-message", "PROTOCOL_VERSION=ack-only"}
                                       << QString() << 1;
}

void VehicleSimTest::protocolVersionNeverSent()
{
    QFETCH(QStringList, options);
    QFETCH(QString, key);
    QFETCH(int, version);
    // The wait for PROTOCOL_VERSION runs out.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()->setRawValue(key);
    PlanManagerHooks hooks;
    ZvtVehicleHooks::setInstance(&hooks);
    // Declared after the hooks and so destroyed before them: whichever check ends the test, the
    // instance is cleared while the object it points to still exists.
    const auto noHooks = qScopeGuard([]() { ZvtVehicleHooks::setInstance(nullptr); });
    QVERIFY(_start(options + QStringList{"--with", "mission"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(20000));
    // The vehicle holds the version times one hundred, so 2 is expected as 200 and 1 as 100.
    QCOMPARE(vehicle->maxProtoVersion(), version * 100);

    // What the station sends once it gave up waiting: the parameter and plan requests, and its heartbeats.
    const int parameters = _firstIndex([](const ZvtSimVehicle::Message &m) { return m.name == QLatin1String("PARAM_REQUEST_LIST"); });
    QVERIFY(parameters >= 0);
    // Counting starts after the parameter request is found, so the two further heartbeats lie
    // behind it in the record and are covered by the loop.
    const int heartbeats = _sim->received(QStringLiteral("HEARTBEAT")).size();
    QTRY_VERIFY_WITH_TIMEOUT(_sim->received(QStringLiteral("HEARTBEAT")).size() >= heartbeats + 2, ZvtTest::scaledMs(10000));
    QStringList seen;
    for (int i = parameters; i < _sim->received().size(); ++i) {
        const ZvtSimVehicle::Message &m = _sim->received().at(i);
        // A MAVLink 1 frame has a single byte for the message id, so larger ids can't be sent in
        // it and would fail the version comparison in the MAVLink 1 row.
        if (m.msgid > 255) {
            continue; // always MAVLink 2
        }
        const bool isSigned = m.raw.value(QStringLiteral("signed")).toBool();
        QVERIFY2(m.version == version && isSigned == !key.isEmpty(),
                 qPrintable(QStringLiteral("%1: MAVLink %2, %3").arg(m.name).arg(m.version).arg(isSigned ? "signed" : "unsigned")));
        QVERIFY(!m.dropped);
        seen << m.name;
    }
    // The loop would also pass if it met nothing to check. These names make sure that the frame
    // version was really tested on a parameter request, a plan request and a heartbeat.
    QVERIFY(seen.contains(QStringLiteral("PARAM_REQUEST_LIST")));
    QVERIFY(seen.contains(QStringLiteral("MISSION_REQUEST_LIST")));
    QVERIFY(seen.contains(QStringLiteral("HEARTBEAT")));
}

void VehicleSimTest::commandAcceptedAndDuplicate()
{
    // Answered late, though well within the wait for it.
    QVERIFY(_start({"--command", QStringLiteral("COMPONENT_ARM_DISARM=delay=%1").arg(ZvtTimerScale::ms(300))}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QSignalSpy result(vehicle, &Vehicle::mavCommandResult);
    vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    // No event is handled between the two calls, so the first command is still waiting for its
    // answer when the second is made. The refusal is signalled from within the call itself, hence
    // no wait.
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(4).toInt(), int(Vehicle::MavCmdResultDuplicate));
    QCOMPARE(_app()->appMessages().last().second,
             QStringLiteral("Unable to send command: Waiting on previous response to same command.."));
    QTRY_COMPARE_WITH_TIMEOUT(result.count(), 2, VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(result.at(1).at(3).toInt(), int(MAV_RESULT_ACCEPTED));
    // The acknowledgement says nothing of the vehicle's record, which comes over its own pipe.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    QCOMPARE(_countCommands(MAV_CMD_COMPONENT_ARM_DISARM), 1);
    // The command is already in the record. Without a starting index waitForMessage also considers
    // what arrived before the call.
    const auto arm = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 1000, [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == MAV_CMD_COMPONENT_ARM_DISARM;
    });
    QVERIFY(arm);
    QCOMPARE(arm->sysid, 255);
    QCOMPARE(arm->compid, 190);
    QCOMPARE(arm->number("param1"), 1.0);
}

void VehicleSimTest::commandResentThenGivenUp()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The vehicle ignores more sends than the three the station makes, so none of them is
    // answered.
    QVERIFY(_start({"--command", "PREFLIGHT_STORAGE=drop=10"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    // The queue is checked at its interval (at the tests' timer scale), and a send is repeated once it has waited
    // longer than the ack time-out by the station's steady clock.
    const auto *check = vehicle->findChild<QTimer *>(QStringLiteral("mavCommandResponseCheckTimer"));
    // Found by its object name, so renaming the timer in the station makes this check fail.
    QVERIFY(check);
    QVERIFY(check->isActive());
    QVERIFY(!check->isSingleShot());
    QCOMPARE(check->interval(), ZvtTimerScale::ms(Vehicle::mavCommandResponseCheckTimeoutMsecs));
    QSignalSpy result(vehicle, &Vehicle::mavCommandResult);
    QElapsedTimer sinceQueued;
    qint64 gaveUpAfter = -1;
    // The handler writes to locals of this test, while the vehicle lives on until cleanup. Being
    // declared after those locals, this object is destroyed first and takes the connection with
    // it.
    const QObject context;
    (void)connect(vehicle, &Vehicle::mavCommandResult, &context, [&](int, int, int command) {
        if (command == MAV_CMD_PREFLIGHT_STORAGE && gaveUpAfter < 0) {
            gaveUpAfter = sinceQueued.elapsed();
        }
    });
    // Started before the command is queued, so that the measured time can't come out shorter than
    // the waits. A scaled time-out of 100 ms, for example, needs at least 300 ms here.
    sinceQueued.start();
    vehicle->sendMavCommand(1, MAV_CMD_PREFLIGHT_STORAGE, true, 1);
    QTRY_VERIFY_WITH_TIMEOUT(result.count() == 1, VehicleTest::protocolDeadline(4 * Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(result.at(0).at(4).toInt(), int(Vehicle::MavCmdResultNoResponse));
    QCOMPARE(_app()->appMessages().last().second,
             QStringLiteral("Vehicle did not respond to command: MAV_CMD(%1)").arg(int(MAV_CMD_PREFLIGHT_STORAGE)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    QCOMPARE(_countCommands(MAV_CMD_PREFLIGHT_STORAGE), 3);
    // Three sends, each of which waited out the time-out before the next or the give-up: by the same steady clock
    // the queue reads, from before the command was queued, so only a lower bound, which load can only lengthen.
    // Not timed by the vehicle's receive times, which a loaded machine bunches.
    const int ackTimeout = ZvtTimerScale::ms(Vehicle::mavCommandAckTimeoutMsecs);
    QVERIFY2(gaveUpAfter >= 3 * ackTimeout, qPrintable(QString::number(gaveUpAfter)));
}

void VehicleSimTest::commandInProgress()
{
    // At product length: the progress report must come within the first send's wait, or the command is sent again.
    QVERIFY(_start({"--command", "PREFLIGHT_STORAGE=never,progress=1"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QSignalSpy result(vehicle, &Vehicle::mavCommandResult);
    vehicle->sendMavCommand(1, MAV_CMD_PREFLIGHT_STORAGE, false, 1);
    QTRY_VERIFY_WITH_TIMEOUT(result.count() == 1, VehicleTest::protocolDeadline(2 * Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(result.at(0).at(4).toInt(), int(Vehicle::MavCmdResultNoResponse));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, vehicle));
    // One send, against three for a vehicle that stays silent: a progress report ends the
    // repeating, but with no final answer the command still ends as unanswered.
    QCOMPARE(_countCommands(MAV_CMD_PREFLIGHT_STORAGE), 1);
}

void VehicleSimTest::linkLossAndReturn()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_start({}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    // The vehicle only stops sending. The link stays open, so the loss has to be noticed from
    // missing heartbeats and not from a disconnect.
    QVERIFY(_sim->silence());
    QTRY_VERIFY_WITH_TIMEOUT(links->communicationLost(),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QVERIFY(_sim->resume());
    QTRY_VERIFY_WITH_TIMEOUT(!links->communicationLost(), ZvtTest::scaledMs(5000));
    // Exactly one entry: the vehicle came back on the link it had, and no second one was added.
    QCOMPARE(links->linkStatuses(), QStringList{QString()});
}

void VehicleSimTest::removedLinkRemovesVehicle()
{
    QVERIFY(_start({}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    // Turns null when the vehicle is destroyed. The removal signal can come before the deletion,
    // so the two are waited for separately, and the plain pointer must not be used after the
    // disconnect.
    const QPointer<Vehicle> guard(vehicle);
    QSignalSpy removed(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleRemoved);
    _config->link()->disconnect();
    QTRY_COMPARE(removed.count(), 1);
    QTRY_VERIFY(!MultiVehicleManager::instance()->activeVehicle());
    QVERIFY(!MultiVehicleManager::instance()->activeVehicleAvailable());
    QTRY_VERIFY(guard.isNull());
}

void VehicleSimTest::armModeAndTelemetry()
{
    QVERIFY(_start({"--telemetry", "GLOBAL_POSITION_INT,GPS_RAW_INT,BATTERY_STATUS,SYS_STATUS,RADIO_STATUS,HOME_POSITION",
                    "--rate", "10", "--home", "47.5,8.25,400"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(20000));

    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), ZvtTest::scaledMs(5000));
    // The position travels in steps of 1e-7 degrees, so a tolerance of 1e-6 leaves room for
    // rounding and still means about 11 cm of latitude.
    QVERIFY(qAbs(vehicle->coordinate().latitude() - 47.5) < 1e-6);
    QTRY_VERIFY(vehicle->homePosition().isValid());
    QTRY_COMPARE(vehicle->batteries()->count(), 1);
    auto *battery = vehicle->batteries()->value<VehicleBatteryFactGroup *>(0);
    QTRY_VERIFY(qAbs(battery->voltage()->rawValue().toDouble() - 16.2) < 0.01);
    QTRY_COMPARE(vehicle->gpsFactGroup()->count()->rawValue().toInt(), 14);
    QTRY_VERIFY(vehicle->telemetryLRSSI() != 0);
    QTRY_VERIFY(vehicle->sensorsPresentBits() & MAV_SYS_STATUS_SENSOR_GPS);

    vehicle->setArmed(true, true);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), ZvtTest::scaledMs(5000));
    vehicle->setFlightMode(QStringLiteral("Position"));
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->flightMode(), QStringLiteral("Position"), ZvtTest::scaledMs(5000));
    const auto setMode = _sim->waitForMessage(QStringLiteral("SET_MODE"), 1000);
    QVERIFY(setMode);
    // PX4 keeps its main mode in the third byte of custom_mode: 0x30000 is 3 shifted left by 16,
    // main mode 3 (position control) with sub mode 0.
    QCOMPARE(int(setMode->number("custom_mode")), 0x30000);
    vehicle->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->armed(), ZvtTest::scaledMs(5000));
}

void VehicleSimTest::rebootWithoutAnswer()
{
    // The vehicle restarts without answering: the station drops it and takes it back when it talks again.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_start({"--command", "PREFLIGHT_REBOOT_SHUTDOWN=never"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(20000));
    // Cleared only once the connection sequence is done, so that the check for no messages below
    // speaks of the reboot alone.
    _app()->clearAppMessages();
    const QPointer<Vehicle> rebooted(vehicle);
    vehicle->rebootVehicle();
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 5000, [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN;
    }));
    QTRY_VERIFY_WITH_TIMEOUT(rebooted.isNull(), VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs));
    // commandResentThenGivenUp shows that an unanswered command normally produces a message. A
    // reboot must not, since silence is expected of it.
    QVERIFY(_app()->appMessages().isEmpty());
    // The returning vehicle has the same system id but is a new object. The wait above for the old
    // one to be destroyed keeps this call from finding the old one.
    Vehicle *back = VehicleTest::waitForVehicle(1, VehicleTest::protocolDeadline(MultiVehicleManager::autoReconnectAttemptMSecs));
    QVERIFY(back);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), back);
    QVERIFY(!MultiVehicleManager::instance()->reconnectInProgress());
}

// The test class is declared in a source file, so its moc output has to be included below; without
// it the Q_OBJECT class would not link.
ZVT_VEHICLE_TEST_MAIN(VehicleSimTest)

#include "VehicleSimTest.moc"
