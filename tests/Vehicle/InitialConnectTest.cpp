/*
 * Runs a new vehicle's connection sequence against a test peer that plays the vehicle, and checks
 * the requests sent, the reaction to refusals and silence, and the state left behind.
 * ScriptedVehicle listens to the messages the peer receives and answers through the same peer. Its
 * public members are set before connectVehicle(), because the requests start with the connection.
 * The tests then wait for the sequence to complete and compare the vehicle with the script, and
 * the peer's log with the expected steps, which _requests() and _order() extract from it.
 */
#include "FirmwarePlugin.h"
#include "InitialConnectStateMachine.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "StandardModes.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

namespace {

// One row of the mode list that ScriptedVehicle serves; _answer() copies the fields into an
// AVAILABLE_MODES message. A standardMode of 0 means the mode is not one of the MAVLink standard
// modes, so the name sent with it matters.
struct ModeEntry
{
    uint8_t standardMode;
    uint32_t customMode;
    uint32_t properties;
    const char *name;
};

} // namespace

// Answers the connection sequence's requests on a peer, as a vehicle would.
class ScriptedVehicle : public QObject
{
    Q_OBJECT

public:
    // The peer is borrowed. A script lives on the test function's stack and is gone before
    // cleanup() deletes _peer; a test with its own peer has to declare that peer before the
    // script.
    explicit ScriptedVehicle(VehicleTestPeer *peer)
        : _peer(peer)
    {
        (void)connect(peer, &VehicleTestPeer::messageReceived, this, &ScriptedVehicle::_answer);
    }

    /// Result for REQUEST_MESSAGE of a message id; MAV_RESULT_ACCEPTED alone means the acknowledgement without
    /// the message. Without an entry the request is accepted and the message sent, or refused as unsupported
    /// when this vehicle has no such message (component information).
    QHash<int, int> results;
    /// Every request is accepted and no message ever sent.
    bool ackOnly = false;
    // The position in this list is the mode's index on the wire, counted from 1: a request for
    // index 3 returns ORBIT. Tests may replace or shorten the list, and number_modes in the
    // replies follows its size.
    QList<ModeEntry> modes = {{MAV_STANDARD_MODE_POSITION_HOLD, 0x030000, 0, "POSCTL"},
                              {MAV_STANDARD_MODE_MISSION, 0x040400, 0, "AUTO MISSION"},
                              {MAV_STANDARD_MODE_ORBIT, 0x030300, 0, "ORBIT"},
                              {0, 0x010000, MAV_MODE_PROPERTY_ADVANCED, "MANUAL"}};
    // Differs from the 0xC00C that the tests expect when no AUTOPILOT_VERSION arrives, for example
    // in the MAVLink 2 bit, so capabilityBits() shows whether the reply or the assumed value was
    // used.
    uint64_t capabilities = MAV_PROTOCOL_CAPABILITY_MAVLINK2 | MAV_PROTOCOL_CAPABILITY_MISSION_FENCE |
                            MAV_PROTOCOL_CAPABILITY_MISSION_RALLY | MAV_PROTOCOL_CAPABILITY_MISSION_INT;
    int protocolVersion = 200;
    /// Every AVAILABLE_MODES reply carries this index instead of the one asked for (0: the one asked for).
    int fixedModeIndex = 0;

private slots:
    // Handles MAV_CMD_REQUEST_MESSAGE and ignores other traffic. The acknowledgement goes out
    // before the requested message, and three cases stop after it: ackOnly, a scripted
    // MAV_RESULT_ACCEPTED, and a mode index outside the list.
    void _answer(const mavlink_message_t &message)
    {
        if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
            return;
        }
        mavlink_command_long_t command;
        mavlink_msg_command_long_decode(&message, &command);
        if (command.command != MAV_CMD_REQUEST_MESSAGE) {
            return;
        }
        const int msgid = int(command.param1);
        const bool known = msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION || msgid == MAVLINK_MSG_ID_PROTOCOL_VERSION ||
                           msgid == MAVLINK_MSG_ID_AVAILABLE_MODES;
        // -1 means that no result is scripted and the request is accepted; 0 would not do, as it
        // is MAV_RESULT_ACCEPTED. Without an entry, 435 (AVAILABLE_MODES) gives -1, while 397
        // gives MAV_RESULT_UNSUPPORTED unless ackOnly is set. An entry takes precedence over
        // ackOnly, so a scripted refusal is still sent as a refusal.
        const int result = results.value(msgid, known || ackOnly ? -1 : int(MAV_RESULT_UNSUPPORTED));
        if (result >= 0 && result != MAV_RESULT_ACCEPTED) {
            _peer->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, uint8_t(result)));
            return;
        }
        _peer->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, MAV_RESULT_ACCEPTED));
        if (ackOnly || result == MAV_RESULT_ACCEPTED) {
            return;
        }
        switch (msgid) {
        case MAVLINK_MSG_ID_AUTOPILOT_VERSION: {
            mavlink_autopilot_version_t version{};
            version.capabilities = capabilities;
            // One byte each for major, minor, patch and type, from the highest down: 1.14.3
            // official, which requestsInOrder() reads back from the vehicle field by field.
            version.flight_sw_version = (1u << 24) | (14u << 16) | (3u << 8) | FIRMWARE_VERSION_TYPE_OFFICIAL;
            version.uid = 0x0123456789ABCDEFull;
            // Distinct, rising bytes make the byte order visible in the results: PX4 shows 1 to 8
            // reversed as the hash 0807060504030201, and its custom version 3.2.1 comes from the
            // first three bytes, also reversed.
            for (int i = 0; i < 8; ++i) {
                version.flight_custom_version[i] = uint8_t(i + 1);
            }
            for (int i = 0; i < 18; ++i) {
                version.uid2[i] = uint8_t(0xA0 + i);
            }
            _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_AUTOPILOT_VERSION, version));
            break;
        }
        case MAVLINK_MSG_ID_PROTOCOL_VERSION: {
            mavlink_protocol_version_t version{};
            version.version = uint16_t(protocolVersion);
            version.min_version = 100;
            version.max_version = 200;
            _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_PROTOCOL_VERSION, version));
            break;
        }
        case MAVLINK_MSG_ID_AVAILABLE_MODES: {
            const int index = int(command.param2);
            // The index counts from 1. With four modes, a request for 0 or 5 has already been
            // acknowledged at this point but gets no message, and modes.at() is never reached with
            // a bad index.
            if (index < 1 || index > modes.size()) {
                break;
            }
            const ModeEntry &entry = modes.at(index - 1);
            mavlink_available_modes_t mode{};
            mode.number_modes = uint8_t(modes.size());
            // The override changes the index alone; the other fields still describe the mode asked
            // for. With fixedModeIndex 1, a request for mode 2 returns the second entry labelled
            // as number 1.
            mode.mode_index = uint8_t(fixedModeIndex > 0 ? fixedModeIndex : index);
            mode.standard_mode = entry.standardMode;
            mode.custom_mode = entry.customMode;
            mode.properties = entry.properties;
            qstrncpy(mode.mode_name, entry.name, sizeof(mode.mode_name));
            _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_AVAILABLE_MODES, mode));
            break;
        }
        default:
            break;
        }
    }

private:
    VehicleTestPeer *_peer;
};

// The connection sequence of a new vehicle, its standard modes and its reactions to the parameters, against a
// scripted vehicle on a UDP link of the test.
class InitialConnectTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsInOrder();
    void autopilotVersionFallback_data();
    void autopilotVersionFallback();
    void arduPilotSkipsProtocolVersion();
    void highLatencyLinkSkips();
    void silentVehicleDoesNotStall();
    void progress();
    void gitHashAndSerialNumber();
    void standardModesNamesAndFlags();
    void standardModesRefused_data();
    void standardModesRefused();
    void standardModesMonitor();
    void standardModesRepeatedIndex();
    void parametersReadyOnlyOnce();

private:
    // One step of the sequence as seen by the peer. The index is the command's second parameter,
    // which is the mode number for AVAILABLE_MODES; SYSTEM_TIME is a plain message and not a
    // command, so it is entered with index 0.
    struct Request
    {
        int msgid;
        int index;
    };
    /// The REQUEST_MESSAGE commands (message id and index) and SYSTEM_TIME messages (id 2) in wire order.
    static QList<Request> _requests(VehicleTestPeer *peer);
    static QStringList _order(const QList<Request> &requests, int from);

    VehicleTestPeer *_peer = nullptr;
};

void InitialConnectTest::init()
{
    _peer = new VehicleTestPeer();
}

// Runs after a failed test as well. The peer has to be deleted before the wait, and the wait keeps
// a vehicle of one test from still being there when the next one connects its own vehicle with the
// same id.
void InitialConnectTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
}

QList<InitialConnectTest::Request> InitialConnectTest::_requests(VehicleTestPeer *peer)
{
    QList<Request> requests;
    for (const mavlink_message_t &message : peer->received()) {
        if (message.msgid == MAVLINK_MSG_ID_SYSTEM_TIME) {
            requests.append({int(MAVLINK_MSG_ID_SYSTEM_TIME), 0});
        }
        if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
            continue;
        }
        mavlink_command_long_t command;
        mavlink_msg_command_long_decode(&message, &command);
        if (command.command == MAV_CMD_REQUEST_MESSAGE) {
            requests.append({int(command.param1), int(command.param2)});
        }
    }
    return requests;
}

QStringList InitialConnectTest::_order(const QList<Request> &requests, int from)
{
    QStringList order;
    // Merges neighbours only: 435/1 435/1 435/2 becomes 435/1 435/2, but a 435/1 that comes after
    // 435/2 stays visible as a step out of order. SYSTEM_TIME is exempt because two of them are
    // expected in a row, and merging would hide a missing one.
    for (int i = from; i < requests.size(); ++i) {
        const QString request = QStringLiteral("%1/%2").arg(requests.at(i).msgid).arg(requests.at(i).index);
        // A request sent again because its answer came late (a busy machine) is the same step of the sequence.
        const bool repeat = requests.at(i).msgid != MAVLINK_MSG_ID_SYSTEM_TIME && !order.isEmpty() && order.last() == request;
        if (!repeat) {
            order << request;
        }
    }
    return order;
}

void InitialConnectTest::requestsInOrder()
{
    ScriptedVehicle script(_peer);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QSignalSpy done(vehicle, &Vehicle::initialConnectComplete);
    // The count is checked first because wait() returns true only for a further emission; if the
    // signal has already arrived, waiting for another one would run into the timeout.
    QVERIFY(done.count() == 1 || done.wait(10000));
    QVERIFY(vehicle->isInitialConnectComplete());
    // The last messages may still be on their way when the sequence reports completion, so the log
    // is polled until both are in. The checks of the request order below rely on this.
    QTRY_COMPARE(_peer->received(MAVLINK_MSG_ID_SYSTEM_TIME).size(), 2);

    // The board identity request of the new link first, then the sequence's own requests.
    const QList<Request> requests = _requests(_peer);
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.at(0).msgid, int(MAVLINK_MSG_ID_AUTOPILOT_VERSION));
    // By message id: AUTOPILOT_VERSION (148), PROTOCOL_VERSION (300), AVAILABLE_MODES (435) once
    // for each of the four modes, the component information requests 397 and 395, which the script
    // refuses, and two SYSTEM_TIME (2). The start at 1 leaves out the board identity request
    // checked above.
    QCOMPARE(_order(requests, 1).join(' '), QStringLiteral("148/0 300/0 435/1 435/2 435/3 435/4 397/0 395/0 2/0 2/0"));

    QCOMPARE(vehicle->capabilityBits(), script.capabilities);
    QVERIFY(vehicle->capabilitiesKnown());
    QCOMPARE(vehicle->maxProtoVersion(), 200);
    QCOMPARE(vehicle->firmwareMajorVersion(), 1);
    QCOMPARE(vehicle->firmwareMinorVersion(), 14);
    QCOMPARE(vehicle->firmwarePatchVersion(), 3);
    QCOMPARE(vehicle->firmwareVersionType(), int(FIRMWARE_VERSION_TYPE_OFFICIAL));
    QCOMPARE(vehicle->vehicleUID(), 0x0123456789ABCDEFull);
    QCOMPARE(vehicle->vehicleUIDStr(), QStringLiteral("EF:CD:AB:89:67:45:23:01"));
    QCOMPARE(vehicle->standardModes()->modes().size(), 4);
    // Fence and rally points are supported, but no transfer engine is built into these tests.
    QVERIFY(vehicle->initialPlanRequestComplete());
    QCOMPARE(vehicle->loadProgress(), 0.0);
    QVERIFY(vehicle->parameterManager()->parametersReady());
    QTRY_VERIFY(MultiVehicleManager::instance()->parameterReadyVehicleAvailable());

    // SYSTEM_TIME carries the station's clock.
    const auto time = _peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_SYSTEM_TIME; });
    mavlink_system_time_t systemTime;
    mavlink_msg_system_time_decode(&*time, &systemTime);
    QCOMPARE(systemTime.time_boot_ms, 0u);
    const qint64 nowUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    // Both sides are in microseconds. One minute of tolerance absorbs a slow run but still catches
    // a time sent in seconds or milliseconds.
    QVERIFY(qAbs(qint64(systemTime.time_unix_usec) - nowUs) < 60LL * 1000 * 1000);
}

void InitialConnectTest::autopilotVersionFallback_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("result");
    QTest::addColumn<quint64>("capabilities");
    QTest::addColumn<int>("maxProtoVersion");

    // The two refusals and the missing message have to lead to the same assumed capabilities for
    // PX4 and ArduPilot; the generic autopilot is assumed to have none.
    QTest::newRow("PX4, denied") << int(MAV_AUTOPILOT_PX4) << int(MAV_RESULT_DENIED) << quint64(0xC00C) << 200;
    QTest::newRow("PX4, never sent") << int(MAV_AUTOPILOT_PX4) << int(MAV_RESULT_ACCEPTED) << quint64(0xC00C) << 200;
    QTest::newRow("ArduPilot, unsupported") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_RESULT_UNSUPPORTED)
                                             << quint64(0xC00C) << 200;
    QTest::newRow("generic, unsupported") << int(MAV_AUTOPILOT_GENERIC) << int(MAV_RESULT_UNSUPPORTED) << quint64(0)
                                           << 200;
}

void InitialConnectTest::autopilotVersionFallback()
{
    QFETCH(int, autopilot);
    QFETCH(int, result);
    QFETCH(quint64, capabilities);
    QFETCH(int, maxProtoVersion);
    // The optional keeps the shorter timers alive until the end of the test function, but only in
    // the row where a wait has to run out. The refused rows are answered at once and keep the
    // normal timers, so a slow machine does not cause false timeouts there.
    std::optional<ScopedTimerScale> shorter;
    if (result == MAV_RESULT_ACCEPTED) {
        shorter.emplace(ScopedTimerScale::shortFactor()); // acknowledged, then never sent: the wait for it runs out
    }

    ScriptedVehicle script(_peer);
    script.results[MAVLINK_MSG_ID_AUTOPILOT_VERSION] = result;
    // With this refused as well, maxProtoVersion() cannot come from a PROTOCOL_VERSION reply.
    script.results[MAVLINK_MSG_ID_PROTOCOL_VERSION] = MAV_RESULT_UNSUPPORTED;
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1, uint8_t(autopilot));
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QCOMPARE(quint64(vehicle->capabilityBits()), capabilities);
    QVERIFY(vehicle->capabilitiesKnown());
    // The assumed capabilities count as known, but no firmware version is assumed with them: -1
    // stands for a version that was never received.
    QCOMPARE(vehicle->firmwareMajorVersion(), -1);
    // Without MAVLink 2 among the assumed capabilities and no protocol answer, the vehicle's MAVLink 2 frames
    // keep MAVLink 2 (a MAVLink 1 vehicle is in VehicleSimTest). ArduPilot is not asked for its protocol
    // version: it keeps the version its link runs.
    QCOMPARE(vehicle->maxProtoVersion(), maxProtoVersion);
}

void InitialConnectTest::arduPilotSkipsProtocolVersion()
{
    ScriptedVehicle script(_peer);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1, MAV_AUTOPILOT_ARDUPILOTMEGA);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    bool protocolRequested = false;
    for (const Request &request : _requests(_peer)) {
        protocolRequested = protocolRequested || request.msgid == MAVLINK_MSG_ID_PROTOCOL_VERSION;
    }
    QVERIFY(!protocolRequested);
    QCOMPARE(vehicle->capabilityBits(), script.capabilities);
    // ArduPilot shows its git hash as text.
    QCOMPARE(vehicle->gitHash(), QString::fromLatin1("\x01\x02\x03\x04\x05\x06\x07\x08"));
}

void InitialConnectTest::highLatencyLinkSkips()
{
    // This test uses its own peer, with the high-latency flag set, in place of the one from
    // init(). It is declared before the script so that it outlives it.
    VehicleTestPeer satellite(QStringLiteral("Satellite"), true);
    ScriptedVehicle script(&satellite);
    satellite.setCommandAnswer(MAV_RESULT_ACCEPTED); // the high-latency switch
    Vehicle *vehicle = VehicleTest::connectVehicle(&satellite, 1);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QTRY_COMPARE(satellite.received(MAVLINK_MSG_ID_SYSTEM_TIME).size(), 2);
    // The first request is the board identity request of the new link.
    // No component information over a high-latency link.
    QCOMPARE(_order(_requests(&satellite), 1).join(' '), QStringLiteral("435/1 435/2 435/3 435/4 2/0 2/0"));
    QVERIFY(vehicle->initialPlanRequestComplete());
    // The script answers the board identity request with an AUTOPILOT_VERSION too, but that reply
    // must not make the capabilities known; the sequence's own request for it is skipped on this
    // link.
    QVERIFY(!vehicle->capabilitiesKnown());
    // The link has to be closed here because cleanup() deletes only _peer and then waits for the
    // vehicles to go.
    satellite.closeLink();
}

void InitialConnectTest::silentVehicleDoesNotStall()
{
    // The vehicle accepts every request but never sends what was asked, nor anything else.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ScriptedVehicle script(_peer);
    // This also turns the component information requests, which the script otherwise refuses at
    // once, into waits that have to run out before the sequence can go on.
    script.ackOnly = true;
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QCOMPARE(vehicle->capabilityBits(), uint64_t(0xC00C));
    QCOMPARE(vehicle->maxProtoVersion(), 200); // its heartbeats came as MAVLink 2
    QVERIFY(vehicle->standardModes()->modes().isEmpty());
}

void InitialConnectTest::progress()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ScriptedVehicle script(_peer);
    // Holds the sequence in state 0 until the wait runs out, which leaves time for the checks of
    // the index and of the hand-made progress update below.
    script.results[MAVLINK_MSG_ID_AUTOPILOT_VERSION] = MAV_RESULT_ACCEPTED; // acknowledged, then never sent
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    InitialConnectStateMachine *machine = vehicle->initialConnectStateMachine();
    QCOMPARE(machine->stateIndex(), 0);
    QSignalSpy progress(machine, &InitialConnectStateMachine::progressUpdate);

    machine->gotProgressUpdate(0.5);
    // Progress is counted in units of 18 for the whole sequence: half of state 0 is 0.5/18, about
    // 0.028, so that state weighs one unit.
    QCOMPARE(progress.last().at(0).toFloat(), 0.5f / 18);
    // Divided as float and then widened, as the progress itself is a float; a division in double
    // would differ in the last digits and fail the comparison.
    QCOMPARE(vehicle->loadProgress(), double(0.5f / 18));
    // The parameter store's progress does not count while the sequence runs.
    emit vehicle->parameterManager()->loadProgressChanged(0.9f);
    QCOMPARE(vehicle->loadProgress(), double(0.5f / 18));

    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QList<float> values;
    for (const QList<QVariant> &arguments : std::as_const(progress)) {
        values << arguments.at(0).toFloat();
    }
    // The lookup compares floats exactly, so the expected values are written as the same float
    // division. 3/18 and 8/18 are levels the sequence has to report on its way.
    QVERIFY(values.contains(3.0f / 18));
    QVERIFY(values.contains(8.0f / 18));
    QCOMPARE(values.last(), 1.0f);
    // The list starts with the 0.5/18 sent by hand, so this also shows that the later steps do not
    // fall back below it.
    for (int i = 1; i < values.size(); ++i) {
        QVERIFY(values.at(i) >= values.at(i - 1));
    }
    // The sequence's last value is stored as 0; afterwards the parameter store drives the progress.
    QCOMPARE(vehicle->loadProgress(), 0.0);
    emit vehicle->parameterManager()->loadProgressChanged(0.25f);
    QCOMPARE(vehicle->loadProgress(), 0.25);
}

void InitialConnectTest::gitHashAndSerialNumber()
{
    const uint8_t custom[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // PX4 gives the eight bytes as hex in reverse order. ArduPilot's are text that ends at the
    // first zero byte, so the x, y, z and w after it are dropped.
    QCOMPARE(InitialConnectStateMachine::gitHash(MAV_AUTOPILOT_PX4, custom), QStringLiteral("0807060504030201"));
    const uint8_t text[8] = {'a', 'b', 'c', 0, 'x', 'y', 'z', 'w'};
    QCOMPARE(InitialConnectStateMachine::gitHash(MAV_AUTOPILOT_ARDUPILOTMEGA, text), QStringLiteral("abc"));

    QByteArray identity;
    for (int i = 0; i < 18; ++i) {
        identity.append(char(0xA0 + i));
    }
    // The identity runs from A0 to B1. PX4 uses its last nine bytes, A9 to B1, in order and in
    // lower case. ArduPilot uses the first twelve as three groups of four, each reversed and in
    // upper case: A0 A1 A2 A3 becomes A3A2A1A0.
    QCOMPARE(InitialConnectStateMachine::serialNumber(MAV_AUTOPILOT_PX4, identity),
             QStringLiteral("a9aaabacadaeafb0b1"));
    QCOMPARE(InitialConnectStateMachine::serialNumber(MAV_AUTOPILOT_ARDUPILOTMEGA, identity),
             QStringLiteral("A3A2A1A0 A7A6A5A4 ABAAA9A8"));

    // A simulated link builds the identity from the vehicle id and the simulation's start time.
    VehicleTestPeer peer(QStringLiteral("Sim"));
    peer.configuration()->setSimulation(true);
    peer.configuration()->setSimulationStartTime(QStringLiteral("2024-01-02 03:04:05"));
    const uint8_t uid2[18] = {};
    // The id 7 and the 14 digits of the start time make 15 characters, and three zero bytes fill
    // up the 18. The explicit length is needed because QByteArray would otherwise end the literal
    // at its first zero.
    QCOMPARE(VehicleLinkManager::boardIdentity(7, peer.configuration().get(), uid2),
             QByteArray("720240102030405\0\0\0", 18));

    ScriptedVehicle script(_peer);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QCOMPARE(vehicle->gitHash(), QStringLiteral("0807060504030201"));
    QCOMPARE(vehicle->firmwareCustomMajorVersion(), 3);
    QCOMPARE(vehicle->firmwareCustomMinorVersion(), 2);
    QCOMPARE(vehicle->firmwareCustomPatchVersion(), 1);
    QCOMPARE(vehicle->sn(), QStringLiteral("a9aaabacadaeafb0b1"));
}

void InitialConnectTest::standardModesNamesAndFlags()
{
    ScriptedVehicle script(_peer);
    // Three modes share the name Acro but differ in custom mode and flags: the first keeps the
    // name and the others become Acro (1) and Acro (2). The two standard modes show a name of
    // their own instead of the one sent, so AUTO MISSION becomes Mission.
    script.modes = {{MAV_STANDARD_MODE_MISSION, 0x040400, 0, "AUTO MISSION"},
                    {MAV_STANDARD_MODE_ORBIT, 0x030300, 0, "ORBIT"},
                    {0, 0x010000, MAV_MODE_PROPERTY_ADVANCED, "Acro"},
                    {0, 0x010001, MAV_MODE_PROPERTY_NOT_USER_SELECTABLE, "Acro"},
                    {0, 0x010002, 0, "Acro"}};
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QSignalSpy flightModes(vehicle, &Vehicle::flightModesChanged);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    // The list is announced once as a whole, not once for each of the five modes.
    QCOMPARE(flightModes.count(), 1);

    const QList<FirmwareFlightMode> modes = vehicle->standardModes()->modes();
    QCOMPARE(modes.size(), 5);
    QCOMPARE(modes.at(0).mode_name, QStringLiteral("Mission"));
    QVERIFY(modes.at(0).canBeSet);
    QCOMPARE(modes.at(1).mode_name, QStringLiteral("Orbit"));
    // Orbit was sent without any property flags, so it is the standard mode itself that makes it
    // unavailable for selection, unlike the second Acro, which carries the flag.
    QVERIFY(!modes.at(1).canBeSet);
    QCOMPARE(modes.at(2).mode_name, QStringLiteral("Acro"));
    QVERIFY(modes.at(2).advanced);
    QCOMPARE(modes.at(3).mode_name, QStringLiteral("Acro (1)"));
    QVERIFY(!modes.at(3).canBeSet);
    QCOMPARE(modes.at(4).mode_name, QStringLiteral("Acro (2)"));
    QVERIFY(modes.at(4).fixedWing && modes.at(4).multiRotor);

    // The firmware plug-in took the list over.
    FirmwarePlugin *plugin = vehicle->firmwarePlugin();
    QCOMPARE(plugin->flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x040400), QStringLiteral("Mission"));
    QCOMPARE(plugin->flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x010002), QStringLiteral("Acro (2)"));
}

void InitialConnectTest::standardModesRefused_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("result");
    QTest::newRow("PX4, denied") << int(MAV_AUTOPILOT_PX4) << int(MAV_RESULT_DENIED);
    QTest::newRow("ArduPilot, unsupported") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_RESULT_UNSUPPORTED);
}

void InitialConnectTest::standardModesRefused()
{
    QFETCH(int, autopilot);
    QFETCH(int, result);
    ScriptedVehicle script(_peer);
    script.results[MAVLINK_MSG_ID_AVAILABLE_MODES] = result;
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1, uint8_t(autopilot));
    QVERIFY(vehicle);
    QSignalSpy modesUpdated(vehicle->standardModes(), &StandardModes::modesUpdated);
    // The refusal is the answer: once it is handled the sequence has gone on, it waits for no message.
    constexpr int standardModesState = 2;
    // Stays -1 until the refusal is seen, so the comparison at the end also fails if no refusal
    // arrived.
    int stateAfterRefusal = -1;
    // Context object of the connection below. The lambda captures locals by reference and the
    // vehicle outlives this function; as the last one declared, the receiver is destroyed first
    // and ends the connection while those locals still exist.
    QObject receiver;
    (void)connect(vehicle, &Vehicle::mavlinkMessageReceived, &receiver, [&](const mavlink_message_t &message) {
        // Only the first match counts: the script refuses component information with
        // MAV_RESULT_UNSUPPORTED too, so in the ArduPilot row a later refusal would overwrite the
        // index with that of a later state.
        if (message.msgid != MAVLINK_MSG_ID_COMMAND_ACK || stateAfterRefusal >= 0) {
            return;
        }
        mavlink_command_ack_t ack;
        mavlink_msg_command_ack_decode(&message, &ack);
        if (ack.command == MAV_CMD_REQUEST_MESSAGE && ack.result == result) {
            stateAfterRefusal = vehicle->initialConnectStateMachine()->stateIndex();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QVERIFY(stateAfterRefusal > standardModesState);
    QCOMPARE(modesUpdated.count(), 0);
    QVERIFY(vehicle->standardModes()->modes().isEmpty());
}

void InitialConnectTest::standardModesRepeatedIndex()
{
    // A vehicle that answers every request with its first mode: the fetch ends at the repeat, and the
    // connection goes on to the parameters.
    ScriptedVehicle script(_peer);
    script.fixedModeIndex = 1;
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QSignalSpy modesUpdated(vehicle->standardModes(), &StandardModes::modesUpdated);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QVERIFY(!_peer->received(MAVLINK_MSG_ID_PARAM_REQUEST_LIST).isEmpty());
    QCOMPARE(modesUpdated.count(), 0);
    QVERIFY(!vehicle->standardModes()->requestActive());
    QStringList modeRequests;
    for (const Request &request : _requests(_peer)) {
        if (request.msgid == MAVLINK_MSG_ID_AVAILABLE_MODES) {
            modeRequests << QString::number(request.index);
        }
    }
    // Request 1 is answered with index 1 of 4, so mode 2 is asked for; its answer says 1 again and
    // ends the fetch. Modes 3 and 4 are not requested, and the incomplete list is not published.
    QCOMPARE(modeRequests, (QStringList{"1", "2"}));
}

void InitialConnectTest::standardModesMonitor()
{
    ScriptedVehicle script(_peer);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    StandardModes *modes = vehicle->standardModes();
    QSignalSpy completed(modes, &StandardModes::requestCompleted);

    // The argument is a position in the list returned by _requests(), not in the peer's full log.
    // Unlike _order(), this counts repeated requests too, so a second fetch cannot go unnoticed.
    const auto modeRequests = [this](int from) {
        int count = 0;
        for (const Request &request : _requests(_peer).mid(from)) {
            count += request.msgid == MAVLINK_MSG_ID_AVAILABLE_MODES ? 1 : 0;
        }
        return count;
    };

    // The same sequence number twice: one fetch, a request for each mode.
    int from = int(_requests(_peer).size());
    mavlink_available_modes_monitor_t monitor{};
    monitor.seq = 7;
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_AVAILABLE_MODES_MONITOR, monitor));
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_AVAILABLE_MODES_MONITOR, monitor));
    QVERIFY(completed.wait(ZvtTest::scaledMs(5000)));
    QVERIFY(!modes->requestActive());
    QVERIFY(_peer->sync());
    QCOMPARE(completed.count(), 1);
    // Four requests are one pass over the four modes; if the repeated sequence number had started
    // a fetch of its own, there would be more.
    QCOMPARE(modeRequests(from), 4);
    QCOMPARE(modes->modes().size(), 4);

    // A new start while a fetch runs restarts it once the outstanding request has answered.
    script.modes.removeLast();
    from = int(_requests(_peer).size());
    modes->requestAvailableModes();
    QVERIFY(modes->requestActive());
    modes->requestAvailableModes();
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, ZvtTest::scaledMs(5000));
    QVERIFY(!modes->requestActive());
    QVERIFY(_peer->sync());
    QCOMPARE(completed.count(), 2);
    // One request of the abandoned fetch, for mode 1, and then three of the restarted one. Both
    // starts together add a single completion, and the list shortened to three modes shows that
    // the result is the new one.
    QCOMPARE(modeRequests(from), 1 + 3);
    QCOMPARE(modes->modes().size(), 3);
}

void InitialConnectTest::parametersReadyOnlyOnce()
{
    ScriptedVehicle script(_peer);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(10000));
    QTRY_COMPARE(_peer->received(MAVLINK_MSG_ID_SYSTEM_TIME).size(), 2);

    // The two SYSTEM_TIME messages went out one after the other.
    int first = -1;
    for (int i = 0; i < _peer->received().size(); ++i) {
        if (_peer->received().at(i).msgid == MAVLINK_MSG_ID_SYSTEM_TIME) {
            first = i;
            break;
        }
    }
    // The wait above guarantees two SYSTEM_TIME messages in the log, so first is set and a message
    // follows it.
    QCOMPARE(_peer->received().at(first + 1).msgid, uint32_t(MAVLINK_MSG_ID_SYSTEM_TIME));

    // A second ready report changes nothing: the reaction ran once.
    QSignalSpy speedLimits(vehicle, &Vehicle::haveMRSpeedLimChanged);
    emit vehicle->parameterManager()->parametersReadyChanged(true);
    QVERIFY(_peer->sync());
    // A second run of the reaction would have sent further SYSTEM_TIME messages, so the total has
    // to stay at two.
    QCOMPARE(_peer->received(MAVLINK_MSG_ID_SYSTEM_TIME).size(), 2);
    QCOMPARE(speedLimits.count(), 0);
    QVERIFY(!vehicle->haveMRSpeedLimits());
    QVERIFY(!vehicle->autoDisarm());
}

// The moc include below is needed because the classes with Q_OBJECT are defined in this source
// file and not in a header.
ZVT_VEHICLE_TEST_MAIN(InitialConnectTest)

#include "InitialConnectTest.moc"
