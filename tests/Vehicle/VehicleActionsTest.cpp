/*
 * Calls a Vehicle's operations over a test link and checks which MAVLink messages reach the peer,
 * what their fields hold and which texts the user is shown. A test typically connects a vehicle
 * with _start, notes an index into the peer's received list, calls the operation and reads back
 * the frames from that index on. Frames arrive later than the calls that send them, so the reading
 * helpers first send a marker and wait for it, which also makes "nothing was sent" checkable. The
 * hooks installed before each test decide how gated actions and terrain queries are answered, and
 * outlive the vehicle.
 */
#include "Fact.h"
#include "FirmwarePluginInstanceData.h"
#include "FlyViewSettings.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtMAVLink.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Answers a terrain height query from the event loop, as the terrain service does.
class TerrainAnswer : public QObject
{
    Q_OBJECT

public:
    // The zero timer puts the signal off until the event loop runs again, so the caller has time
    // to connect to the returned object. Emitting here in the constructor would reach nobody. The
    // object has no parent and deletes itself after its single answer.
    TerrainAnswer(bool success, double height)
    {
        QTimer::singleShot(0, this, [this, success, height]() {
            emit terrainDataReceived(success, QList<double>{height});
            deleteLater();
        });
    }

signals:
    void terrainDataReceived(bool success, QList<double> heights);
};

// Stands in for the core plug-in's gates and the terrain service.
class TestHooks : public ZvtVehicleHooks
{
public:
    // Records the question before deciding, so a test can also prove that the gate was never
    // asked. Arm and StartMission follow their own flags and return early; putting those two kinds
    // into the refused set has no effect.
    bool isActionAllowed(Vehicle * /*vehicle*/, const VehicleGatedAction &action) override
    {
        asked.append(action);
        if (action.kind == VehicleGatedAction::Arm) {
            return armAllowed;
        }
        if (action.kind == VehicleGatedAction::StartMission) {
            return missionAllowed;
        }
        return !refused.contains(action.kind);
    }
    // A null return stands for "no terrain service for this place"; the height is then not used.
    // Otherwise each query gets its own answer object, so two queries in a row give two
    // independent answers.
    QObject *requestTerrainHeight(const QGeoCoordinate & /*coordinate*/) override
    {
        return terrainAvailable ? new TerrainAnswer(true, terrainHeight) : nullptr;
    }
    bool armAllowed = true;
    bool missionAllowed = true;
    QSet<int> refused;
    // The questions in the order they were put. The gate test reads the first entry, so it clears
    // the list before each round.
    QList<VehicleGatedAction> asked;
    bool terrainAvailable = true;
    double terrainHeight = 0;
};

// Stream id that identifies the marker request in _sentSince. It must differ from any stream a
// vehicle asks for in these tests, or the wait for the marker would end too early.
constexpr int kMarkerStream = 99;

// Returns a decoded copy, so the result stays valid when the peer's list of received messages
// grows.
mavlink_command_long_t commandLong(const mavlink_message_t &message)
{
    mavlink_command_long_t command;
    mavlink_msg_command_long_decode(&message, &command);
    return command;
}

} // namespace

// The vehicle's operations as the vehicle sees them on its link: arming, modes, mission control, guided actions,
// reboot and maintenance, calibration and service commands, operator control, rates and joystick output.
class VehicleActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arming();
    void flightModePx4();
    void flightModeArduPilot();
    void currentMissionSequence_data();
    void currentMissionSequence();
    void missionSequenceFallsBackToMessage();
    void vtolTransition();
    void commandResultTexts_data();
    void commandResultTexts();
    void guidedWithoutCapability();
    void goToLocation();
    void commandSendersMeetTheGate_data();
    void commandSendersMeetTheGate();
    void orbitAndRoi();
    void rebootOutcome_data();
    void rebootOutcome();
    void rebootNotSent();
    void systemIdChangeRefused();
    void systemIdChange_data();
    void systemIdChange();
    void setupSigning();
    void bootloaderOnlyArduPilot();
    void calibration_data();
    void calibration();
    void serviceCommands();
    void setHome_data();
    void setHome();
    void setHomeTwice();
    void estimatorOrigin();
    void operatorControl_data();
    void operatorControl();
    void messageRate_data();
    void messageRate();
    void paramMapRC();
    void joystickOutput();

private:
    void _start(uint8_t autopilot = MAV_AUTOPILOT_PX4, uint8_t type = MAV_TYPE_QUADROTOR, bool highLatency = false);
    /// Everything of msgid the vehicle received from index `from` up to a marker sent now.
    QList<mavlink_message_t> _sentSince(int from, uint32_t msgid);
    // Same as _sentSince, but narrowed to COMMAND_LONG frames with this command number. A command
    // that leaves as COMMAND_INT is not found here.
    QList<mavlink_command_long_t> _commandsSince(int from, int command);
    // Index that the next received frame will get. Take it right before the operation under test:
    // a later mark can miss frames, an earlier one counts older traffic.
    int _mark() const { return int(_peer->received().size()); }
    QStringList _messages() const;
    // Hands the message straight to the vehicle as if it had come in on the peer's link. No socket
    // or event loop is involved, so the effect can be checked on the next line.
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }

    VehicleTestPeer *_peer = nullptr;
    // Not owned: the vehicle goes away when its link does, so the pointer is dropped and never
    // deleted here.
    Vehicle *_vehicle = nullptr;
    TestHooks *_hooks = nullptr;
};

// Only the hooks are set up here. The tests call _start themselves because they need different
// autopilots, vehicle types and links, and one of them uses a vehicle without a link.
void VehicleActionsTest::init()
{
    qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
    _hooks = new TestHooks;
    ZvtVehicleHooks::setInstance(_hooks);
}

// The order matters. Deleting the peer takes the link away, the wait lets the vehicle disappear,
// and only then are the hooks deleted, since a vehicle that is still closing may ask them. A test
// that never made a peer leaves a null pointer, which delete accepts.
void VehicleActionsTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    delete _hooks;
    _hooks = nullptr;
}

// Brings up vehicle 1 to a quiet state: connected, nothing pending and no texts left. Being a
// helper, a failed check in here returns from _start only; the calling test goes on to its next
// statement.
void VehicleActionsTest::_start(uint8_t autopilot, uint8_t type, bool highLatency)
{
    _peer = new VehicleTestPeer(QStringLiteral("VehicleTestLink"), highLatency);
    // Commands the vehicle sends on its own while connecting are refused, so they don't depend on
    // the answer a test sets later.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1, autopilot, type);
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->isInitialConnectComplete(), 10000);
    // An initial command still waiting for its answer would otherwise spill over into the test's
    // own count of pending commands.
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    // From here on commands are accepted by default. Tests that need another result set it after
    // _start, because a value set before would be overwritten here.
    _peer->setCommandAnswer(MAV_RESULT_ACCEPTED);
    // Texts caused by connecting are thrown away, so _messages() holds just what the test itself
    // provokes and can be compared as a whole list.
    qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

// Sends a marker through the vehicle and waits until the peer has it. Frames on the link keep
// their order, so what was sent before the marker is in the list by then. Calling it several times
// with the same index is fine; each call sends a new marker.
QList<mavlink_message_t> VehicleActionsTest::_sentSince(int from, uint32_t msgid)
{
    // The wait starts at this index, not at `from`, because a marker of an earlier call may lie
    // between the two and would end the wait at once.
    const int before = _mark();
    _vehicle->requestDataStream(kMarkerStream, 1, false);
    const auto marker = _peer->waitFor(
        [](const mavlink_message_t &message) {
            return message.msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM &&
                   mavlink_msg_request_data_stream_get_req_stream_id(&message) == kMarkerStream;
        },
        5000, before);
    // After a timeout the returned list is empty, just as when nothing was sent. The warning in
    // the log tells the two cases apart.
    if (!marker) {
        qWarning() << "marker never arrived";
        return {};
    }
    // Everything sent before the marker has arrived with it.
    QList<mavlink_message_t> found;
    const QList<mavlink_message_t> &all = _peer->received();
    for (int i = from; i < all.size(); ++i) {
        // Markers of this and earlier calls can lie in the searched range. They are left out, so
        // asking for REQUEST_DATA_STREAM itself gives only the vehicle's real requests.
        const bool isMarker = all.at(i).msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM &&
                              mavlink_msg_request_data_stream_get_req_stream_id(&all.at(i)) == kMarkerStream;
        if (all.at(i).msgid == msgid && !isMarker) {
            found.append(all.at(i));
        }
    }
    return found;
}

// Counts frames, not calls: a command that is sent again because no answer came would appear
// twice. The tests that expect exactly one therefore rely on the peer answering.
QList<mavlink_command_long_t> VehicleActionsTest::_commandsSince(int from, int command)
{
    QList<mavlink_command_long_t> commands;
    for (const mavlink_message_t &message : _sentSince(from, MAVLINK_MSG_ID_COMMAND_LONG)) {
        const mavlink_command_long_t decoded = commandLong(message);
        if (decoded.command == command) {
            commands.append(decoded);
        }
    }
    return commands;
}

// Takes the second element of each stored pair, which is the text, and keeps the order in which
// the texts were shown.
QStringList VehicleActionsTest::_messages() const
{
    QStringList texts;
    for (const auto &message : qobject_cast<ZvtTestApplication *>(qApp)->appMessages()) {
        texts << message.second;
    }
    return texts;
}

// Goes through the ways to arm and disarm, which all use one command number and differ only in
// their parameters. A refused arm must leave no frame at all, not a frame that the vehicle turns
// down.
void VehicleActionsTest::arming()
{
    _start();
    _hooks->armAllowed = false;
    int from = _mark();
    _vehicle->setArmed(true, true);
    QVERIFY(_commandsSince(from, MAV_CMD_COMPONENT_ARM_DISARM).isEmpty());

    // Disarming is never gated.
    from = _mark();
    _vehicle->setArmed(false, true);
    auto commands = _commandsSince(from, MAV_CMD_COMPONENT_ARM_DISARM);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().param1, 0.0f);

    // The next sends use the same command number, so each is waited out before the next one
    // starts. That keeps them separate and in a known order for the checks by index below.
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);

    _hooks->armAllowed = true;
    from = _mark();
    // Set through the property system, the way QML would do it, so the property's write function
    // is covered as well.
    _vehicle->setProperty("armed", true);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    _vehicle->forceArm();
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    _vehicle->emergencyStop();
    commands = _commandsSince(from, MAV_CMD_COMPONENT_ARM_DISARM);
    // Three frames in the order of the calls: the plain arm, the forced arm, which is recognised
    // by its param2, and the emergency stop, which is a disarm (param1 is 0) with a different
    // param2.
    QCOMPARE(commands.size(), 3);
    QCOMPARE(float(commands.at(0).param1), 1.0f); // packed fields: compared by value
    QCOMPARE(float(commands.at(1).param2), 2989.0f);
    QCOMPARE(float(commands.at(2).param1), 0.0f);
    QCOMPARE(float(commands.at(2).param2), 21196.0f);
}

// Whoever sends a command through the vehicle's senders (an action button, a script), what arms or moves the
// vehicle meets the gate: refused, nothing leaves; the rest is never asked about.
void VehicleActionsTest::commandSendersMeetTheGate_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<float>("param1");
    QTest::addColumn<int>("kind"); // -1: never gated
    QTest::addColumn<double>("latitude");

    const int none = -1;
    QTest::newRow("arm") << int(MAV_CMD_COMPONENT_ARM_DISARM) << 1.0f << int(VehicleGatedAction::Arm) << 0.0;
    QTest::newRow("disarm") << int(MAV_CMD_COMPONENT_ARM_DISARM) << 0.0f << none << 0.0;
    QTest::newRow("takeoff") << int(MAV_CMD_NAV_TAKEOFF) << 0.0f << int(VehicleGatedAction::Takeoff) << 0.0;
    QTest::newRow("reposition") << int(MAV_CMD_DO_REPOSITION) << -1.0f << int(VehicleGatedAction::Goto) << 47.4;
    // The same command belongs to two kinds. With latitude 47.4 it moves the vehicle and counts as
    // Goto; with a latitude that is not a number it only changes the height, so the gate must be
    // asked about ChangeAltitude.
    QTest::newRow("reposition without position") << int(MAV_CMD_DO_REPOSITION) << -1.0f
                                                 << int(VehicleGatedAction::ChangeAltitude) << double(qQNaN());
    QTest::newRow("orbit") << int(MAV_CMD_DO_ORBIT) << 50.0f << int(VehicleGatedAction::Orbit) << 47.4;
    QTest::newRow("waypoint") << int(MAV_CMD_NAV_WAYPOINT) << 0.0f << int(VehicleGatedAction::Goto) << 47.4;
    QTest::newRow("change altitude") << int(MAV_CMD_DO_CHANGE_ALTITUDE) << 30.0f << int(VehicleGatedAction::ChangeAltitude)
                                     << 0.0;
    QTest::newRow("mission start") << int(MAV_CMD_MISSION_START) << 0.0f << int(VehicleGatedAction::StartMission) << 0.0;
    // Here param1 decides: 1 continues the mission and is gated, 0 pauses and must pass without a
    // question. Arm and disarm above are split the same way.
    QTest::newRow("continue") << int(MAV_CMD_DO_PAUSE_CONTINUE) << 1.0f << int(VehicleGatedAction::ContinueMission) << 0.0;
    QTest::newRow("pause") << int(MAV_CMD_DO_PAUSE_CONTINUE) << 0.0f << none << 0.0;
    QTest::newRow("current item") << int(MAV_CMD_DO_SET_MISSION_CURRENT) << 2.0f << int(VehicleGatedAction::SetCurrentItem)
                                  << 0.0;
    QTest::newRow("return") << int(MAV_CMD_NAV_RETURN_TO_LAUNCH) << 0.0f << none << 0.0;
    QTest::newRow("land") << int(MAV_CMD_NAV_LAND) << 0.0f << none << 0.0;
}

void VehicleActionsTest::commandSendersMeetTheGate()
{
    QFETCH(int, command);
    QFETCH(float, param1);
    QFETCH(int, kind);
    QFETCH(double, latitude);
    _start();
    // Sends the command through both senders and returns how many COMMAND_LONG frames came out of
    // the two together. The callers ask for none or for at least one, not for an exact number.
    // Clearing the list first makes asked.first() belong to this round.
    const auto send = [&]() {
        _hooks->asked.clear();
        const int from = _mark();
        // Latitude 0.0 in a row means that the command has no position, so the longitude is 0 too.
        // A NaN latitude is not equal to 0.0, so that row goes out with longitude 8.5, and the
        // latitude alone has to tell that there is no position.
        _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD(command), false, param1, 0, 0, 0,
                                 float(latitude), float(latitude == 0.0 ? 0.0 : 8.5), 20);
        _vehicle->sendCommand(_vehicle->defaultComponentId(), command, false, param1, 0, 0, 0, latitude,
                              latitude == 0.0 ? 0.0 : 8.5, 20);
        return _commandsSince(from, command).size();
    };

    // Refused: nothing leaves, whichever sender.
    _hooks->armAllowed = false;
    _hooks->missionAllowed = false;
    // Refuses each kind from Arm to MissionUpload, which needs the enumerators to run on without
    // gaps. A kind added after MissionUpload would not be refused here. Arm and StartMission are
    // covered by the two flags above.
    for (int k = VehicleGatedAction::Arm; k <= VehicleGatedAction::MissionUpload; ++k) {
        _hooks->refused.insert(k);
    }
    const qsizetype refusedSent = send();
    // These rows run with everything refused: the command must still leave, and the gate must not
    // even be asked. There is no second round for them, as nothing depends on the hooks.
    if (kind == -1) {
        QVERIFY(_hooks->asked.isEmpty());
        QVERIFY(refusedSent >= 1);
        QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
        return;
    }
    QCOMPARE(refusedSent, 0);
    QVERIFY(!_hooks->asked.isEmpty());
    QCOMPARE(int(_hooks->asked.first().kind), kind);
    // A refused command must not wait in the queue either, where it could be sent or time out
    // later.
    QCOMPARE(_vehicle->pendingCommandCount(), 0);
    if (kind == VehicleGatedAction::Goto || kind == VehicleGatedAction::Orbit) {
        // The first question comes from sendMavCommand, which got the latitude as a float. 47.4
        // then reads back as about 47.4000015, so the expected value takes the same way through
        // float.
        QCOMPARE(_hooks->asked.first().target.latitude(), double(float(latitude)));
    }
    if (kind == VehicleGatedAction::Orbit) {
        QCOMPARE(_hooks->asked.first().radius, 50.0);
    }

    // Allowed: it goes out.
    _hooks->armAllowed = true;
    _hooks->missionAllowed = true;
    _hooks->refused.clear();
    QVERIFY(send() >= 1);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
}

void VehicleActionsTest::flightModePx4()
{
    _start();
    int from = _mark();
    _vehicle->setFlightMode(QStringLiteral("Position"));
    // An unknown mode name must send nothing, so the single frame found below belongs to the first
    // call.
    _vehicle->setFlightMode(QStringLiteral("No such mode"));
    QList<mavlink_message_t> setModes = _sentSince(from, MAVLINK_MSG_ID_SET_MODE);
    QCOMPARE(setModes.size(), 1);
    mavlink_set_mode_t setMode;
    mavlink_msg_set_mode_decode(&setModes.first(), &setMode);
    // PX4 keeps the main mode in bits 16 to 23 and the sub mode in the top byte. Position is main
    // mode 3 without a sub mode; the mission mode checked further down is main mode 4 with sub
    // mode 4.
    QCOMPARE(setMode.custom_mode, 0x00030000u);
    QCOMPARE(setMode.target_system, uint8_t(1));
    QVERIFY(setMode.base_mode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED);

    // The no-fly-zone gate keeps the vehicle out of the mission mode.
    _hooks->missionAllowed = false;
    from = _mark();
    // Both ways into the mission mode are tried, by the mode's name and by startMission. One check
    // after the two is enough, since neither may send a frame.
    _vehicle->setFlightMode(_vehicle->missionFlightMode());
    _vehicle->startMission();
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_SET_MODE).isEmpty());

    _hooks->missionAllowed = true;
    from = _mark();
    _vehicle->startMission();
    setModes = _sentSince(from, MAVLINK_MSG_ID_SET_MODE);
    QCOMPARE(setModes.size(), 1);
    QCOMPARE(mavlink_msg_set_mode_get_custom_mode(&setModes.first()), 0x04040000u);
}

void VehicleActionsTest::flightModeArduPilot()
{
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    const int from = _mark();
    _vehicle->setFlightMode(QStringLiteral("Guided"));
    const auto commands = _commandsSince(from, MAV_CMD_DO_SET_MODE);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().param1, 1.0f);
    QCOMPARE(commands.first().param2, 4.0f);
    // The mode goes out as a command that gets an answer, and must not be sent a second time as
    // the plain SET_MODE message that the PX4 test expects.
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_SET_MODE).isEmpty());
}

void VehicleActionsTest::currentMissionSequence_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<bool>("byMessage");
    QTest::addColumn<int>("sent");
    // PX4 is known to take the current item only as MISSION_SET_CURRENT.
    QTest::newRow("PX4 leaves out home, by message") << int(MAV_AUTOPILOT_PX4) << true << 4;
    // The caller counts home as item 0. ArduPilot does so too and gets 5 unchanged; PX4 has no
    // home item in its list, so 5 becomes 4.
    QTest::newRow("ArduPilot counts home, by command") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << false << 5;
}

void VehicleActionsTest::currentMissionSequence()
{
    QFETCH(int, autopilot);
    QFETCH(bool, byMessage);
    QFETCH(int, sent);
    _start(uint8_t(autopilot));
    const int from = _mark();
    _vehicle->setCurrentMissionSequence(5);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    // Both forms are collected, so the test proves that the expected one was sent and also that
    // the other one was not.
    const auto commands = _commandsSince(from, MAV_CMD_DO_SET_MISSION_CURRENT);
    const QList<mavlink_message_t> messages = _sentSince(from, MAVLINK_MSG_ID_MISSION_SET_CURRENT);
    QCOMPARE(commands.size(), byMessage ? 0 : 1);
    QCOMPARE(messages.size(), byMessage ? 1 : 0);
    if (byMessage) {
        QCOMPARE(int(mavlink_msg_mission_set_current_get_seq(&messages.first())), sent);
    } else {
        QCOMPARE(commands.first().param1, float(sent));
    }
    QCOMPARE(_vehicle->firmwarePluginInstanceData()->commandSupported(MAV_CMD_DO_SET_MISSION_CURRENT),
             byMessage ? FirmwarePluginInstanceData::CommandNotSupported : FirmwarePluginInstanceData::CommandSupported);
}

void VehicleActionsTest::missionSequenceFallsBackToMessage()
{
    // ArduPilot's support is learned from the answer.
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    // The peer now answers that it doesn't know the command. The vehicle must then send the same
    // item as a MISSION_SET_CURRENT message, so one call produces two frames: the command and then
    // the message.
    _peer->setCommandAnswer(MAV_RESULT_UNSUPPORTED);
    int from = _mark();
    _vehicle->setCurrentMissionSequence(3);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    QCOMPARE(_commandsSince(from, MAV_CMD_DO_SET_MISSION_CURRENT).size(), 1);
    QList<mavlink_message_t> messages = _sentSince(from, MAVLINK_MSG_ID_MISSION_SET_CURRENT);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(mavlink_msg_mission_set_current_get_seq(&messages.first()), uint16_t(3));
    QCOMPARE(_vehicle->firmwarePluginInstanceData()->commandSupported(MAV_CMD_DO_SET_MISSION_CURRENT),
             FirmwarePluginInstanceData::CommandNotSupported);

    // The refusal has been remembered, so the second call skips the command and sends the message
    // directly. The user sees no text in either case, because the fallback did the job.
    from = _mark();
    _vehicle->setCurrentMissionSequence(4);
    QCOMPARE(_sentSince(from, MAVLINK_MSG_ID_MISSION_SET_CURRENT).size(), 1);
    QVERIFY(_commandsSince(from, MAV_CMD_DO_SET_MISSION_CURRENT).isEmpty());
    QVERIFY(_messages().isEmpty());
}

void VehicleActionsTest::vtolTransition()
{
    _start(MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TILTROTOR);
    const int from = _mark();
    // The vehicle isn't in forward flight, so asking for that state changes nothing and sends
    // nothing. Only the second call, which asks for a change, accounts for the single command.
    _vehicle->setVtolInFwdFlight(false);
    _vehicle->setVtolInFwdFlight(true);
    const auto commands = _commandsSince(from, MAV_CMD_DO_VTOL_TRANSITION);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().param1, float(MAV_VTOL_STATE_FW));
    // Sending the request does not set the flag; it still reads false after the command has gone
    // out.
    QVERIFY(!_vehicle->vtolInFwdFlight());
}

void VehicleActionsTest::commandResultTexts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("temporarily rejected") << int(MAV_RESULT_TEMPORARILY_REJECTED)
                                          << QStringLiteral("MAV_CMD(3000) command temporarily rejected");
    QTest::newRow("denied") << int(MAV_RESULT_DENIED) << QStringLiteral("MAV_CMD(3000) command denied");
    QTest::newRow("unsupported") << int(MAV_RESULT_UNSUPPORTED) << QStringLiteral("MAV_CMD(3000) command not supported");
    QTest::newRow("failed") << int(MAV_RESULT_FAILED) << QStringLiteral("MAV_CMD(3000) command failed");
    // The empty text means that no message at all is expected, not a message without words; the
    // comparison below turns it into an empty list.
    QTest::newRow("cancelled") << int(MAV_RESULT_CANCELLED) << QString();
}

void VehicleActionsTest::commandResultTexts()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    _start(MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TILTROTOR);
    // Replaces the accepting answer that _start has set, so it has to come after it.
    _peer->setCommandAnswer(result);
    _vehicle->setVtolInFwdFlight(true);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    QCOMPARE(_messages(), text.isEmpty() ? QStringList() : QStringList{text});
}

void VehicleActionsTest::guidedWithoutCapability()
{
    // The generic plug-in can do none of the guided actions.
    _start(MAV_AUTOPILOT_GENERIC);
    const int from = _mark();
    _vehicle->guidedModeLand();
    _vehicle->guidedModeOrbit(QGeoCoordinate(47, 8), 50, 500);
    _vehicle->guidedModeROI(QGeoCoordinate());
    _vehicle->guidedModeROI(QGeoCoordinate(47, 8, 10));
    _vehicle->guidedModeChangeHeading(QGeoCoordinate(47, 8));
    _vehicle->pauseVehicle();
    // Six calls but five texts: of the two ROI calls, one of them with an invalid coordinate, only
    // one text may come.
    QCOMPARE(_messages(), (QStringList{QStringLiteral("Guided mode not supported by Vehicle."),
                                      QStringLiteral("Orbit mode not supported by Vehicle."),
                                      QStringLiteral("ROI mode not supported by Vehicle."),
                                      QStringLiteral("Change Heading not supported by Vehicle."),
                                      QStringLiteral("Pause not supported by vehicle.")}));
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_COMMAND_LONG).isEmpty());
}

void VehicleActionsTest::goToLocation()
{
    _start();
    // No position yet: nothing at all.
    _vehicle->guidedModeGotoLocation(QGeoCoordinate(47, 8));
    QVERIFY(_messages().isEmpty());

    mavlink_global_position_int_t position{};
    // Positions in this message are in degrees times 10^7, so this is latitude 47 and longitude 8.
    // The fields not set here are zero from the initialiser.
    position.lat = 470000000;
    position.lon = 80000000;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position));
    // Read from the settings instead of written as a number, so the test follows the setting's
    // current value.
    const double limit = SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble();
    const QGeoCoordinate here = _vehicle->coordinate();

    // The targets lie 1 cm beyond and 1 mm inside the limit, not exactly on it. Computing a point
    // from a distance and measuring it back doesn't give exactly the same number, so a point on
    // the limit could fall on either side.
    _vehicle->guidedModeGotoLocation(here.atDistanceAndAzimuth(limit + 0.01, 90));
    QCOMPARE(_messages(), QStringList{QStringLiteral("New location is too far. Must be less than %1 m.").arg(qRound(limit))});

    // At the limit the go-to reaches the firmware plug-in.
    qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
    _vehicle->guidedModeGotoLocation(here.atDistanceAndAzimuth(limit - 0.001, 90));
    // Only the distance text is ruled out. Whatever else the firmware plug-in may report about the
    // go-to is not this test's subject.
    QVERIFY(!_messages().join(QString()).contains(QLatin1String("too far")));
}

void VehicleActionsTest::orbitAndRoi()
{
    _start();
    // Without this capability the orbit has to go out as COMMAND_LONG, whichever capabilities the
    // vehicle got while connecting.
    _vehicle->setCapabilities(_vehicle->capabilityBits() & ~uint64_t(MAV_PROTOCOL_CAPABILITY_COMMAND_INT));
    int from = _mark();
    _vehicle->guidedModeOrbit(QGeoCoordinate(47.123456789, 8.5), 50, 500);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    auto orbits = _commandsSince(from, MAV_CMD_DO_ORBIT);
    QCOMPARE(orbits.size(), 1);
    QCOMPARE(orbits.first().param1, 50.0f);
    // NaN compares unequal to everything, itself included, so it needs isnan instead of a
    // comparison.
    QVERIFY(std::isnan(orbits.first().param2));
    QCOMPARE(orbits.first().param3, 5.0f);
    // COMMAND_LONG carries the position as a float. Near 47 degrees its steps are about 0.0000038
    // degrees, some 40 cm on the ground, so the expected value is rounded the same way.
    QCOMPARE(orbits.first().param5, float(47.123456789));
    QCOMPARE(orbits.first().param7, 500.0f);

    QSignalSpy roi(_vehicle, &Vehicle::roiCoordChanged);
    from = _mark();
    _vehicle->guidedModeROI(QGeoCoordinate(47, 8, 20));
    // The coordinate signal comes during the call itself, while isROIEnabled is waited for.
    // Stopping before it turns true would test a stop without an active ROI.
    QCOMPARE(roi.count(), 1);
    QTRY_VERIFY(_vehicle->isROIEnabled());
    _vehicle->stopGuidedModeROI();
    QTRY_VERIFY(!_vehicle->isROIEnabled());
    auto rois = _commandsSince(from, MAV_CMD_DO_SET_ROI_LOCATION);
    QCOMPARE(rois.size(), 1);
    QCOMPARE(rois.first().param7, 20.0f);
    QCOMPARE(_commandsSince(from, MAV_CMD_DO_SET_ROI_NONE).size(), 1);

    // With COMMAND_INT the orbit's position goes in degrees times 10^7.
    _vehicle->setCapabilities(_vehicle->capabilityBits() | MAV_PROTOCOL_CAPABILITY_COMMAND_INT);
    from = _mark();
    _vehicle->guidedModeOrbit(QGeoCoordinate(47.123456789, 8.5), 50, 500);
    const QList<mavlink_message_t> ints = _sentSince(from, MAVLINK_MSG_ID_COMMAND_INT);
    QCOMPARE(ints.size(), 1);
    // 47.123456789 times 10^7 is 471234567.89. The fraction is cut off, not rounded, or the last
    // digit would be 8.
    QCOMPARE(mavlink_msg_command_int_get_x(&ints.first()), 471234567);
    QCOMPARE(mavlink_msg_command_int_get_frame(&ints.first()), uint8_t(MAV_FRAME_GLOBAL));
}

void VehicleActionsTest::rebootOutcome_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reconnects");
    QTest::newRow("accepted") << int(MAV_RESULT_ACCEPTED) << true;
    // Autopilots restart before they answer.
    QTest::newRow("no answer") << -1 << true;
    QTest::newRow("denied") << int(MAV_RESULT_DENIED) << false;
}

void VehicleActionsTest::rebootOutcome()
{
    QFETCH(int, answer);
    QFETCH(bool, reconnects);
    _start();
    _peer->setCommandAnswer(answer);
    _vehicle->rebootVehicle();
    QVERIFY(_peer->waitForCommand(MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1));
    if (reconnects) {
        // The vehicle closes its links and goes; the manager waits for it to come back.
        QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->reconnectInProgress(),
                                 VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs));
        QTRY_VERIFY(!MultiVehicleManager::instance()->getVehicleById(1));
        QVERIFY(_messages().isEmpty());
        // Ends the manager's wait for the vehicle, which would otherwise last into the next test.
        MultiVehicleManager::instance()->cancelAutoReconnect();
        _vehicle = nullptr;
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!_messages().isEmpty(), VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(_messages(), QStringList{QStringLiteral("Vehicle reboot failed.")});
    // After a denied reboot the same vehicle object must still be there with its link, and nobody
    // may wait for a reconnect.
    QCOMPARE(MultiVehicleManager::instance()->getVehicleById(1), _vehicle);
    QVERIFY(!MultiVehicleManager::instance()->reconnectInProgress());
}

void VehicleActionsTest::rebootNotSent()
{
    // Without a link the command never leaves: a failure, not a vehicle that restarts without answering.
    Vehicle offline(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    offline.setOfflineEditingDefaultComponentId(1);
    QVERIFY(!offline.vehicleLinkManager()->primaryLink());
    offline.rebootVehicle();
    // Checked without waiting: the failure has to be reported during the call, not after an answer
    // timeout.
    QCOMPARE(_messages(), QStringList{QStringLiteral("Vehicle reboot failed.")});
    QVERIFY(!MultiVehicleManager::instance()->reconnectInProgress());
}

void VehicleActionsTest::systemIdChangeRefused()
{
    _start();
    const int from = _mark();
    // The first list holds link indices, the second the new ids, and they must match in length.
    // Two links with one id, empty lists and index 7 on a vehicle with one link are all dropped
    // without a text.
    _vehicle->modifySysID({0, 1}, {uint8_t(5)});
    _vehicle->modifySysID({}, {});
    _vehicle->modifySysID({7}, {uint8_t(5)});
    QVERIFY(_messages().isEmpty());
    // Here the request is well formed and only the id is out of range, so this is the one call
    // that tells the user something.
    _vehicle->modifySysID({0}, {uint8_t(0)});
    QCOMPARE(_messages(), QStringList{QStringLiteral("System id must be between 1 and 255.")});
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    QVERIFY(_commandsSince(from, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN).isEmpty());
}

void VehicleActionsTest::systemIdChange_data()
{
    QTest::addColumn<bool>("simulation");
    QTest::newRow("vehicle") << false;
    QTest::newRow("simulation") << true;
}

void VehicleActionsTest::systemIdChange()
{
    QFETCH(bool, simulation);
    _start();
    // A second link: only the chosen one (index 1) gets the new id.
    VehicleTestPeer second(QStringLiteral("Second"));
    second.setCommandAnswer(MAV_RESULT_ACCEPTED);
    second.configuration()->setSimulation(simulation);
    // A heartbeat with the system id of the existing vehicle adds this link to it instead of
    // creating a second vehicle.
    second.send(VehicleTest::heartbeat(1));
    QTRY_COMPARE(_vehicle->vehicleLinkManager()->linkConfigurations().size(), 2);
    // modifySysID selects links by their place in this list, so the test makes sure that index 1
    // really is the second link.
    QCOMPARE(_vehicle->vehicleLinkManager()->linkConfigurations().at(1), second.configuration());
    const int from = _mark();
    const int secondFrom = int(second.received().size());

    _vehicle->modifySysID({1}, {uint8_t(7)});
    QTRY_COMPARE(second.received(MAVLINK_MSG_ID_PARAM_SET).size(), 3);
    QStringList names;
    for (const mavlink_message_t &message : second.received(MAVLINK_MSG_ID_PARAM_SET)) {
        mavlink_param_set_t set;
        mavlink_msg_param_set_decode(&message, &set);
        // A parameter name may fill the whole field without a terminating zero, so its length is
        // limited by the size of the field.
        names << QString::fromLatin1(set.param_id, int(qstrnlen(set.param_id, sizeof(set.param_id))));
        QCOMPARE(set.target_system, uint8_t(1));
        QCOMPARE(set.target_component, uint8_t(1));
        QCOMPARE(set.param_type, uint8_t(MAV_PARAM_TYPE_UINT8));
        // The id in the value's first byte, zero in the others.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&set.param_value), 4), QByteArray("\x07\0\0\0", 4));
    }
    QCOMPARE(names, (QStringList{"SYSID_THISMAV", "MAV_SYSID", "MAV_SYS_ID"}));

    // The reboot goes under the new id, then the old one, and the link is dropped: the vehicle stays on the other.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->vehicleLinkManager()->containsLink(second.link()),
                             ZvtTest::scaledMs(Vehicle::sysIdChangeRebootDelayMsecs + 5000));
    // Lists the target system of each reboot command the second link received since secondFrom, in
    // order of arrival. Frames from the time when the link was joining are left out.
    const auto rebootTargets = [&second, secondFrom]() {
        QList<int> targets;
        const QList<mavlink_message_t> &onSecond = second.received();
        for (int i = secondFrom; i < onSecond.size(); ++i) {
            if (onSecond.at(i).msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
                continue;
            }
            const mavlink_command_long_t command = commandLong(onSecond.at(i));
            if (command.command == MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN && command.param1 == 1.0f &&
                command.target_component == 1) {
                targets << command.target_system;
            }
        }
        return targets;
    };
    // Waited for, because the last frames may be read after the link has been dropped. A link
    // marked as simulation gets the new id but no reboot command, so its list stays empty.
    QTRY_COMPARE(rebootTargets(), simulation ? QList<int>() : (QList<int>{7, 1}));
    // The first link must see neither the parameter nor the reboot; otherwise the vehicle would
    // also change its id there.
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    QVERIFY(_commandsSince(from, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN).isEmpty());
    QCOMPARE(MultiVehicleManager::instance()->getVehicleById(1), _vehicle);
}

void VehicleActionsTest::setupSigning()
{
    _start();
    const auto sentKeys = [this](int from) {
        QList<QByteArray> keys;
        for (const mavlink_message_t &message : _sentSince(from, MAVLINK_MSG_ID_SETUP_SIGNING)) {
            mavlink_setup_signing_t setup;
            mavlink_msg_setup_signing_decode(&message, &setup);
            // One frame addressed to another target empties the whole result, so the comparisons
            // by the callers fail instead of passing over it.
            if (setup.target_system != 1 || setup.target_component != 1) {
                return QList<QByteArray>{};
            }
            keys << QByteArray(reinterpret_cast<const char *>(setup.secret_key), sizeof(setup.secret_key));
        }
        return keys;
    };
    const QByteArray zeroKey(32, '\0');

    // A channel without signing hands over zero bytes, which turn signing off on the vehicle, twice.
    int from = _mark();
    _vehicle->sendSetupSigning();
    QCOMPARE(sentKeys(from), (QList<QByteArray>{zeroKey, zeroKey}));

    // Also over a link that reaches beyond this machine.
    auto *udp = qobject_cast<UDPConfiguration *>(_peer->configuration().get());
    QVERIFY(udp);
    const quint16 remotePort = VehicleTest::freePort();
    from = _mark();
    udp->addHost(QStringLiteral("0.0.0.0"), remotePort);
    QCOMPARE(udp->targetHosts().size(), 2);
    // The vehicle's own counter is used here, as it can be compared right after the call, before
    // the peer has read anything. It goes up by two for the two frames.
    const uint sentBefore = _vehicle->messagesSent();
    _vehicle->sendSetupSigning();
    QCOMPARE(_vehicle->messagesSent(), sentBefore + 2);
    QVERIFY(_messages().isEmpty());

    // A real key is refused there, and goes over the local link.
    const auto channel = static_cast<mavlink_channel_t>(_peer->link()->mavlinkChannel());
    QVERIFY(MAVLinkSigning::initSigning(channel, "secret", MAVLinkSigning::acceptUnsignedCallback));
    _vehicle->sendSetupSigning();
    QCOMPARE(_vehicle->messagesSent(), sentBefore + 2);
    QCOMPARE(_messages(), QStringList{QStringLiteral("The signing key is only sent over a USB or local link.")});
    udp->removeHost(QStringLiteral("0.0.0.0"), remotePort);
    QCOMPARE(udp->targetHosts().size(), 1);
    // `from` still points to before the second host was added. The two frames found are those of
    // the call before signing was set up; the refused call has added none.
    QCOMPARE(sentKeys(from), (QList<QByteArray>{zeroKey, zeroKey}));
    from = _mark();
    _vehicle->sendSetupSigning();
    const QList<QByteArray> keys = sentKeys(from);
    // Reset before the checks, not after them: a failing check returns from the test and would
    // leave signing switched on for this channel. It has to come after sentKeys, which still sends
    // its marker.
    MAVLinkSigning::resetChannel(channel);
    QCOMPARE(keys.size(), 2);
    QVERIFY(keys.first() != zeroKey);
    QCOMPARE(keys.last(), keys.first());
}

// The counterpart of serviceCommands: there the same two calls on an ArduPilot vehicle send a
// command each, here on PX4 they must send none.
void VehicleActionsTest::bootloaderOnlyArduPilot()
{
    _start();
    int from = _mark();
    _vehicle->flashBootloader();
    _vehicle->motorInterlock(true);
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_COMMAND_LONG).isEmpty());
}

void VehicleActionsTest::calibration_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("calibration");
    QTest::addColumn<QList<float>>("params");
    const int quad = MAV_TYPE_QUADROTOR;
    // Even "none" sends the command, with all seven parameters zero.
    QTest::newRow("none") << quad << int(ZvtMAVLink::CalibrationNone) << QList<float>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("radio") << quad << int(ZvtMAVLink::CalibrationRadio) << QList<float>{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("level") << quad << int(ZvtMAVLink::CalibrationLevel) << QList<float>{0, 0, 0, 0, 2, 0, 0};
    QTest::newRow("esc") << quad << int(ZvtMAVLink::CalibrationEsc) << QList<float>{0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("accel simple") << quad << int(ZvtMAVLink::CalibrationAPMAccelSimple)
                                  << QList<float>{0, 0, 0, 0, 4, 0, 0};
    // The same calibration depends on the vehicle type: param1 is 1 for the multirotor and 0 for
    // the fixed wing in the next row, while param3 is 1 for both.
    QTest::newRow("preflight multirotor") << quad << int(ZvtMAVLink::CalibrationAPMPreFlight)
                                          << QList<float>{1, 0, 1, 0, 0, 0, 0};
    QTest::newRow("preflight fixed wing") << int(MAV_TYPE_FIXED_WING) << int(ZvtMAVLink::CalibrationAPMPreFlight)
                                          << QList<float>{0, 0, 1, 0, 0, 0, 0};
}

void VehicleActionsTest::calibration()
{
    QFETCH(int, type);
    QFETCH(int, calibration);
    QFETCH(QList<float>, params);
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA, uint8_t(type));
    const int from = _mark();
    _vehicle->startCalibration(calibration);
    const auto commands = _commandsSince(from, MAV_CMD_PREFLIGHT_CALIBRATION);
    QCOMPARE(commands.size(), 1);
    const mavlink_command_long_t &command = commands.first();
    // The seven parameters are compared as one list, so a value in the wrong place shows up as
    // well as a missing one.
    QCOMPARE((QList<float>{command.param1, command.param2, command.param3, command.param4, command.param5,
                           command.param6, command.param7}),
             params);
    QCOMPARE(command.target_component, uint8_t(1));
}

void VehicleActionsTest::serviceCommands()
{
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    const int from = _mark();
    // The invalid option must send nothing, so the one gripper command found below comes from the
    // next call.
    _vehicle->sendGripperAction(ZvtMAVLink::Invalid_option);
    _vehicle->sendGripperAction(ZvtMAVLink::Gripper_grab);
    _vehicle->landingGearRetract();
    _vehicle->motorTest(2, 30, 5, false);
    _vehicle->motorInterlock(true);
    _vehicle->triggerSimpleCamera();
    _vehicle->beginUavcanConfiguration();
    _vehicle->flashBootloader();
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);

    const auto gripper = _commandsSince(from, MAV_CMD_DO_GRIPPER);
    QCOMPARE(gripper.size(), 1);
    QCOMPARE(gripper.first().param2, 1.0f);
    const auto gear = _commandsSince(from, MAV_CMD_AIRFRAME_CONFIGURATION);
    QCOMPARE(gear.size(), 1);
    QCOMPARE(gear.first().param1, -1.0f);
    QCOMPARE(gear.first().param2, 1.0f);
    const auto motor = _commandsSince(from, MAV_CMD_DO_MOTOR_TEST);
    QCOMPARE(motor.size(), 1);
    // motorTest(2, 30, 5, false) puts its 2 into param1, 30 into param3 and 5 into param4; param2
    // and param6 are fixed here, and param5 is not compared.
    QCOMPARE((QList<float>{motor.first().param1, motor.first().param2, motor.first().param3, motor.first().param4,
                           motor.first().param6}),
             (QList<float>{2, 0, 30, 5, 2}));
    const auto interlock = _commandsSince(from, MAV_CMD_DO_AUX_FUNCTION);
    QCOMPARE(interlock.size(), 1);
    QCOMPARE(interlock.first().param1, 32.0f);
    QCOMPARE(interlock.first().param2, 2.0f);
    QCOMPARE(_commandsSince(from, MAV_CMD_DO_DIGICAM_CONTROL).first().param5, 1.0f);
    QCOMPARE(_commandsSince(from, MAV_CMD_PREFLIGHT_UAVCAN).first().param1, 1.0f);
    QCOMPARE(_commandsSince(from, MAV_CMD_FLASH_BOOTLOADER).first().param5, 290876.0f);
}

void VehicleActionsTest::setHome_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("sent");
    // Both ends of the allowed range count as valid: -500 and 10000 are sent, -500.1 is not.
    QTest::newRow("lowest") << true << -500.0 << true;
    QTest::newRow("highest") << true << 10000.0 << true;
    QTest::newRow("too low") << true << -500.1 << false;
    QTest::newRow("no terrain") << false << 0.0 << false;
}

void VehicleActionsTest::setHome()
{
    QFETCH(bool, available);
    QFETCH(double, height);
    QFETCH(bool, sent);
    _start();
    _hooks->terrainAvailable = available;
    _hooks->terrainHeight = height;
    const int from = _mark();
    // An invalid coordinate has to be dropped without a command or a text, so the counts below
    // belong to the next call alone.
    _vehicle->doSetHome(QGeoCoordinate());
    _vehicle->doSetHome(QGeoCoordinate(47.5, 8.25));
    // The terrain answer comes from the event loop. Without this pass nothing would be pending
    // yet, and the wait on the next line would end before the command had been created.
    QTest::qWait(0);
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    const auto commands = _commandsSince(from, MAV_CMD_DO_SET_HOME);
    QCOMPARE(commands.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(commands.first().param5, 47.5f);
        QCOMPARE(commands.first().param6, 8.25f);
        QCOMPARE(commands.first().param7, float(height));
        QVERIFY(std::isnan(commands.first().param4));
    }
    // A height outside the range is dropped silently; only missing terrain data gives a text.
    QCOMPARE(_messages(), available ? QStringList()
                                    : QStringList{QStringLiteral(
                                          "Set Home failed, terrain data not available for selected coordinate")});
}

void VehicleActionsTest::setHomeTwice()
{
    _start();
    const int from = _mark();
    _vehicle->doSetHome(QGeoCoordinate(47.5, 8.25));
    _vehicle->doSetHome(QGeoCoordinate(46.5, 7.25));
    // The second call replaces the first while its terrain answer is still outstanding. The
    // command sent must carry the second latitude, 46.5, and the late answer for 47.5 must have no
    // effect.
    QTRY_COMPARE(_commandsSince(from, MAV_CMD_DO_SET_HOME).size(), 1);
    QCOMPARE(_commandsSince(from, MAV_CMD_DO_SET_HOME).first().param5, 46.5f);
}

void VehicleActionsTest::estimatorOrigin()
{
    _start();
    const int from = _mark();
    _vehicle->setEstimatorOrigin(QGeoCoordinate(47.12345678, -8.5, 488.2569));
    const QList<mavlink_message_t> origins = _sentSince(from, MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN);
    QCOMPARE(origins.size(), 1);
    mavlink_set_gps_global_origin_t origin;
    mavlink_msg_set_gps_global_origin_decode(&origins.first(), &origin);
    // Fractions are cut off: 471234567.8 becomes 471234567, and 488.2569 m becomes 488256 mm, not
    // 488257.
    QCOMPARE(origin.latitude, 471234567);
    QCOMPARE(origin.longitude, -85000000);
    QCOMPARE(origin.altitude, 488256);
    QCOMPARE(origin.target_system, uint8_t(1));

    // A map click has no altitude: it goes as 0. A coordinate without a position goes nowhere.
    const int second = _mark();
    _vehicle->setEstimatorOrigin(QGeoCoordinate(-33.5, 151.25));
    _vehicle->setEstimatorOrigin(QGeoCoordinate());
    const QList<mavlink_message_t> flat = _sentSince(second, MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN);
    QCOMPARE(flat.size(), 1);
    mavlink_msg_set_gps_global_origin_decode(&flat.first(), &origin);
    QCOMPARE(origin.latitude, -335000000);
    QCOMPARE(origin.longitude, 1512500000);
    QCOMPARE(origin.altitude, 0);
}

void VehicleActionsTest::operatorControl_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<float>("sent");
    QTest::addColumn<int>("waitSecs");
    // The vehicle gets a time within the setting's range; the station waits the time it was asked for.
    QTest::newRow("no wait") << 0 << 10.0f << 0;
    QTest::newRow("in range") << 20 << 20.0f << 20;
    // A time outside the range is replaced by 10, not moved to the nearest limit: 100 and 2 both
    // go out as 10, while the station still waits 100 or 2 seconds.
    QTest::newRow("too long") << 100 << 10.0f << 100;
    QTest::newRow("too short") << 2 << 10.0f << 2;
}

void VehicleActionsTest::operatorControl()
{
    QFETCH(int, timeout);
    QFETCH(float, sent);
    QFETCH(int, waitSecs);
    _start();
    const int from = _mark();
    _vehicle->requestOperatorControl(true, timeout);
    // Read before anything runs the event loop; the waits below would use up part of the remaining
    // time.
    const int remaining = _vehicle->requestOperatorControlRemainingMsecs();
    QTRY_COMPARE(_vehicle->pendingCommandCount(), 0);
    const auto commands = _commandsSince(from, MAV_CMD_REQUEST_OPERATOR_CONTROL);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().param2, 1.0f);
    QCOMPARE(commands.first().param3, 1.0f);
    QCOMPARE(commands.first().param4, sent);
    // While the wait runs no further request is allowed. With a timeout of 0 there is no wait, so
    // the next request is allowed at once.
    QCOMPARE(_vehicle->sendControlRequestAllowed(), waitSecs == 0);
    if (waitSecs > 0) {
        // Read right after the request: the whole wait, less what a coarse timer may round off.
        QVERIFY2(remaining <= waitSecs * 1050 && remaining >= waitSecs * 900, qPrintable(QString::number(remaining)));
        mavlink_control_status_t status{};
        status.flags = 0x02;
        // A control status with this flag ends the wait early, so the request is allowed again
        // long before the time is up.
        _inject(VehicleTest::pack(MAVLINK_MSG_ID_CONTROL_STATUS, status));
        QVERIFY(_vehicle->sendControlRequestAllowed());
    } else {
        // -1 says that no wait is running; 0 would look like one that is just ending.
        QCOMPARE(remaining, -1);
    }
}

void VehicleActionsTest::messageRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("interval");
    QTest::newRow("default") << 0 << 0.0f;
    QTest::newRow("stop") << -1 << -1.0f;
    // A positive rate becomes an interval in microseconds: 1000000 / 4 = 250000. The values 0 and
    // -1 in the rows above are passed on as they are.
    QTest::newRow("4 Hz") << 4 << 250000.0f;
}

void VehicleActionsTest::messageRate()
{
    QFETCH(int, rate);
    QFETCH(float, interval);
    _start();
    const int from = _mark();
    _vehicle->requestMessageRate(1, MAVLINK_MSG_ID_ATTITUDE, rate);
    const auto commands = _commandsSince(from, MAV_CMD_SET_MESSAGE_INTERVAL);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().param1, float(MAVLINK_MSG_ID_ATTITUDE));
    QCOMPARE(commands.first().param2, interval);
}

void VehicleActionsTest::paramMapRC()
{
    _start();
    const int from = _mark();
    _vehicle->sendParamMapRC(QStringLiteral("MPC_XY_VEL_P_ACC_LONG"), 0.5, 1.5, 1, 0.1, 3.0);
    _vehicle->clearAllParamMapRC();
    const QList<mavlink_message_t> maps = _sentSince(from, MAVLINK_MSG_ID_PARAM_MAP_RC);
    // One frame for the mapping and three from clearAllParamMapRC, one for each of the channels 0
    // to 2.
    QCOMPARE(maps.size(), 4);
    mavlink_param_map_rc_t map;
    mavlink_msg_param_map_rc_decode(&maps.first(), &map);
    // The name is cut to the 16 characters of the field, which leaves no room for a terminating
    // zero; the length is therefore given here.
    QCOMPARE(QByteArray(map.param_id, 16), QByteArray("MPC_XY_VEL_P_ACC"));
    QCOMPARE(map.param_index, int16_t(-1));
    QCOMPARE(map.target_component, uint8_t(1));
    QCOMPARE(map.param_value0, 1.5f);
    QCOMPARE(map.scale, 0.5f);
    QCOMPARE(map.parameter_rc_channel_index, uint8_t(1));
    for (int i = 1; i < 4; ++i) {
        mavlink_msg_param_map_rc_decode(&maps.at(i), &map);
        QCOMPARE(map.param_index, int16_t(-2));
        QCOMPARE(map.parameter_rc_channel_index, uint8_t(i - 1));
    }
}

void VehicleActionsTest::joystickOutput()
{
    _start();
    int from = _mark();
    // Stick values are multiplied by 1000 and cut off, so 0.9999 gives 999, not 1000. Of the
    // buttons only the low 16 bits fit the message: 0x10003 arrives as 3.
    _vehicle->sendJoystickDataThreadSafe(0.9999f, -1.0f, 0.5f, 0.25f, 0x10003);
    _vehicle->setJoystickEnabled(true);
    // With the joystick enabled the on-screen sticks are ignored. The values 0.1 must not appear,
    // which leaves two frames: the joystick's and the one sent after disabling it.
    _vehicle->virtualTabletJoystickValue(0.1, 0.1, 0.1, 0.1);
    _vehicle->setJoystickEnabled(false);
    _vehicle->virtualTabletJoystickValue(0.2, 0.3, 0.4, 0.5);
    const QList<mavlink_message_t> controls = _sentSince(from, MAVLINK_MSG_ID_MANUAL_CONTROL);
    QCOMPARE(controls.size(), 2);
    mavlink_manual_control_t control;
    mavlink_msg_manual_control_decode(&controls.first(), &control);
    // The first argument goes to y and the second to x, the third to r and the fourth to z. Four
    // different values make a swap visible.
    QCOMPARE(control.y, int16_t(999));
    QCOMPARE(control.x, int16_t(-1000));
    QCOMPARE(control.r, int16_t(500));
    QCOMPARE(control.z, int16_t(250));
    QCOMPARE(control.buttons, uint16_t(3));
    QCOMPARE(control.target, uint8_t(1));
    mavlink_msg_manual_control_decode(&controls.last(), &control);
    QCOMPARE(control.x, int16_t(300));
    QCOMPARE(control.buttons, uint16_t(0));
    // The first vehicle has to be gone before _start connects another one with the same id.
    delete _peer;
    _peer = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());

    // Nothing on a high-latency link.
    _start(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR, true);
    from = _mark();
    _vehicle->sendJoystickDataThreadSafe(0.5f, 0.5f, 0.5f, 0.5f, 0);
    QVERIFY(_sentSince(from, MAVLINK_MSG_ID_MANUAL_CONTROL).isEmpty());
}

// The .moc file is included below because the classes with Q_OBJECT are defined in a .cpp file;
// without it their meta-object code would be missing at link time.
ZVT_VEHICLE_TEST_MAIN(VehicleActionsTest)

#include "VehicleActionsTest.moc"
