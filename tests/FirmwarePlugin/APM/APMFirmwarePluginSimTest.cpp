/*
 * Connects one simulated copter for the whole run, drives it through the Vehicle interface and
 * checks which messages the simulator received. A case notes receivedCount() before it acts, so
 * its later searches see only what was sent from that point on. Because the cases share one
 * connection, the vehicle's mode, arming and learned command support carry over from one to the
 * next. Cases that depend on a starting mode or arming state therefore set it first, while init()
 * and cleanup() clear pending commands, operator messages and ignored modes in between.
 */
#include "Fact.h"
#include "LinkManager.h"
#include "APMFirmwarePlugin.h"
#include "FactGroup.h"
#include "FirmwarePlugin.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleStateWaiter.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ScopedTimerScale.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <optional>

#include "APMSimTestSupport.h"

using namespace APMSimTest;

// The ArduPilot copter plug-in against one simulated ArduPilot copter: its modes and the guided actions on the wire.
class APMFirmwarePluginSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void copterModes_data();
    void copterModes();
    void takeoff();
    void laterActionCancelsTakeoff_data();
    void laterActionCancelsTakeoff();
    void goToLearnsReposition();
    void changeAltitudeHeadingSpeed();
    void startMissionArmedOnGround();

private:
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    std::optional<Message> _command(int command, int from, int timeoutMs = 5000);
    void _disarm();

    SimConnection _copter;
};

// The empty name leaves the choice to the predicate, so a command is found whether it travelled as
// COMMAND_LONG (the mode change) or as COMMAND_INT (the reposition). Searching from an index means
// that a command which arrived before this call still counts. The result is empty when the time
// runs out, so callers verify it before they read its fields.
std::optional<Message> APMFirmwarePluginSimTest::_command(int command, int from, int timeoutMs)
{
    return _copter.sim->waitForMessage(QString(), timeoutMs,
                                       [command](const Message &m) { return isCommand(m, command); }, from);
}

void APMFirmwarePluginSimTest::_disarm()
{
    if (_copter.vehicle->armed()) {
        _copter.vehicle->setArmed(false, true);
        QTRY_VERIFY_WITH_TIMEOUT(!_copter.vehicle->armed(), 5000);
    }
}

void APMFirmwarePluginSimTest::initTestCase()
{
    // Later cases depend on both values. PILOT_TKOFF_ALT is in centimetres, so 250 gives the 2.5 m
    // that takeoff() expects, and 45 comes back as the turn rate in changeAltitudeHeadingSpeed().
    QVERIFY(connectReadyCopter(_copter, {"--param", "PILOT_TKOFF_ALT=250:REAL32", "--param", "ATC_RATE_Y_MAX=45:REAL32"}));
}

void APMFirmwarePluginSimTest::cleanupTestCase()
{
    QVERIFY(closeAll({&_copter}));
}

void APMFirmwarePluginSimTest::cleanup()
{
    if (_copter.vehicle) {
        // QtTest calls this after a failed case too, so a Guided mode that
        // laterActionCancelsTakeoff() told the simulator to ignore is accepted again in the next
        // case.
        QVERIFY(_copter.sim->setConfig(QJsonObject{{"ignoreModes", QJsonArray{}}}));
    }
}

void APMFirmwarePluginSimTest::init()
{
    if (_copter.vehicle) {
        // Commands of one kind go out one at a time, so a request still open from the previous
        // case could hold back the first one of the next case.
        QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 10000);
    }
    // takeoff() and laterActionCancelsTakeoff() compare the whole message list, so a text left by
    // an earlier case would fail them.
    _app()->clearAppMessages();
}

void APMFirmwarePluginSimTest::copterModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("customMode");
    // Stabilize closes the table as well as opening it, so the last row is a real change out of
    // Turtle and the vehicle is left in a plain mode.
    const QList<QPair<const char *, int>> table = {
        {"Stabilize", 0}, {"Acro", 1}, {"Altitude Hold", 2}, {"Auto", 3}, {"Guided", 4}, {"Loiter", 5},
        {"RTL", 6}, {"Circle", 7}, {"Land", 9}, {"Drift", 11}, {"Sport", 13}, {"Position Hold", 16},
        {"Brake", 17}, {"Smart RTL", 21}, {"Follow", 23}, {"Turtle", 28}, {"Stabilize", 0},
    };
    for (int i = 0; i < table.size(); ++i) {
        // The index keeps the row names unique although Stabilize occurs twice: "0 Stabilize" and
        // "16 Stabilize".
        QTest::addRow("%d %s", i, table.at(i).first) << QString::fromLatin1(table.at(i).first) << table.at(i).second;
    }
}

void APMFirmwarePluginSimTest::copterModes()
{
    QFETCH(QString, name);
    QFETCH(int, customMode);
    const int from = _copter.sim->receivedCount();
    _copter.vehicle->setFlightMode(name);
    const auto setMode = _command(MAV_CMD_DO_SET_MODE, from);
    QVERIFY(setMode);
    QCOMPARE(setMode->name, QStringLiteral("COMMAND_LONG"));
    // The 1 is MAVLink's custom-mode flag, which makes the vehicle read param2 as ArduPilot's own
    // mode number.
    QCOMPARE(setMode->number(QStringLiteral("param1")), 1.0);
    QCOMPARE(int(setMode->number(QStringLiteral("param2"))), customMode);
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->flightMode(), name, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);
}

void APMFirmwarePluginSimTest::takeoff()
{
    // Starting disarmed and in Stabilize forces the plug-in to do every step itself: ask for
    // Guided, arm, then take off. From Guided or armed, the checks for those requests below would
    // prove nothing.
    _disarm();
    _copter.vehicle->setFlightMode(QStringLiteral("Stabilize"));
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->flightMode(), QStringLiteral("Stabilize"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);
    const int from = _copter.sim->receivedCount();
    // Below the vehicle's own take-off altitude (PILOT_TKOFF_ALT 250 cm): the floor is sent.
    _copter.vehicle->guidedModeTakeoff(1);
    // The mode request and the arming come before the take-off command, so once that has arrived
    // the checks below can read the log without waiting.
    const auto takeoff = _command(MAV_CMD_NAV_TAKEOFF, from, 10000);
    QVERIFY(takeoff);
    QCOMPARE(takeoff->number(QStringLiteral("param7")), 2.5);
    const QList<Message> modes = commandsFrom(*_copter.sim, MAV_CMD_DO_SET_MODE, from);
    QVERIFY(!modes.isEmpty());
    // Mode 4 is Guided, as in the table of copterModes_data().
    QCOMPARE(int(modes.first().number(QStringLiteral("param2"))), 4);
    QVERIFY(!commandsFrom(*_copter.sim, MAV_CMD_COMPONENT_ARM_DISARM, from).isEmpty());
    QVERIFY(_copter.vehicle->armed());
    QVERIFY(_copter.vehicle->guidedMode());
    QVERIFY(_app()->appMessageTexts().isEmpty());
}

// The mode column is the one the vehicle must end in. It is Stabilize, the starting mode, for the
// two actions that do not bring about another mode.
void APMFirmwarePluginSimTest::laterActionCancelsTakeoff_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("mode");
    QTest::newRow("return to launch") << "rtl" << "RTL";
    QTest::newRow("flight mode chosen") << "mode" << "Land";
    QTest::newRow("disarm") << "disarm" << "Stabilize";
    QTest::newRow("another take-off") << "takeoff" << "Stabilize";
}

// A take-off whose vehicle does not take Guided keeps asking for it; what the operator does next ends that: no
// later Guided request, no arming, no take-off.
void APMFirmwarePluginSimTest::laterActionCancelsTakeoff()
{
    QFETCH(QString, action);
    QFETCH(QString, mode);
    // The second take-off's wait runs out, at the short factor; the first's period stays at product length
    // (a waiter takes it when it is made), so the first asks again for nothing before the second replaces it.
    std::optional<ScopedTimerScale> shorter;
    _disarm();
    _copter.vehicle->setFlightMode(QStringLiteral("Stabilize"));
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->flightMode(), QStringLiteral("Stabilize"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);
    // With mode 4 (Guided) ignored, the vehicle stays in Stabilize and the take-off is held in its
    // wait for the mode.
    QVERIFY(_copter.sim->setConfig(QJsonObject{{"ignoreModes", QJsonArray{4}}}));

    const int from = _copter.sim->receivedCount();
    _copter.vehicle->guidedModeTakeoff(5);
    QVERIFY(_command(MAV_CMD_DO_SET_MODE, from));
    // The request is answered (one command of a kind at a time) and the wait goes on.
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);
    QCOMPARE(VehicleStateWaiter::pendingCount(_copter.vehicle), 1);

    if (action == QLatin1String("rtl")) {
        _copter.vehicle->guidedModeRTL(false);
    } else if (action == QLatin1String("mode")) {
        _copter.vehicle->setFlightMode(mode);
    } else if (action == QLatin1String("disarm")) {
        _copter.vehicle->setArmed(false, false);
    } else {
        // The optional keeps the short factor in force until the case returns, which covers the
        // whole of the second take-off's wait.
        shorter.emplace(ScopedTimerScale::shortFactor());
        _copter.vehicle->guidedModeTakeoff(5);
    }
    const bool secondWaits = action == QLatin1String("rtl") || action == QLatin1String("takeoff");
    // Only the second action's own wait, if it has one, is left.
    QCOMPARE(VehicleStateWaiter::pendingCount(_copter.vehicle), secondWaits ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->flightMode(), mode, 5000);
    QStringList messages;
    if (action == QLatin1String("takeoff")) {
        // The second take-off is the one waiting; it is given up on after its own three requests.
        messages << QStringLiteral("Unable to takeoff: Vehicle failed to change to Guided mode.");
        QTRY_COMPARE_WITH_TIMEOUT(_app()->appMessageTexts(), messages, 20000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(VehicleStateWaiter::pendingCount(_copter.vehicle), 0, 10000);
    // Compared again once no wait is left, so that a message raised by a cancelled wait as it
    // ended would show.
    QCOMPARE(_app()->appMessageTexts(), messages);
    int guidedRequests = 0;
    for (const Message &setMode : commandsFrom(*_copter.sim, MAV_CMD_DO_SET_MODE, from)) {
        guidedRequests += int(setMode.number(QStringLiteral("param2"))) == 4 ? 1 : 0;
    }
    // One request from the first take-off plus three from the second make 4. For the other actions
    // only the first one's request remains; the mode numbers of RTL (6) and Land (9) are not
    // counted.
    QCOMPARE(guidedRequests, action == QLatin1String("takeoff") ? 4 : 1);
    for (const Message &arm : commandsFrom(*_copter.sim, MAV_CMD_COMPONENT_ARM_DISARM, from)) {
        // A disarm request, with param1 0, is allowed here; param1 1 would mean that the cancelled
        // take-off still tried to arm.
        QCOMPARE(arm.number(QStringLiteral("param1")), 0.0);
    }
    QVERIFY(commandsFrom(*_copter.sim, MAV_CMD_NAV_TAKEOFF, from).isEmpty());
    QVERIFY(!_copter.vehicle->armed());
}

void APMFirmwarePluginSimTest::goToLearnsReposition()
{
    const QGeoCoordinate target(47.501, 8.251);
    int from = _copter.sim->receivedCount();
    _copter.vehicle->guidedModeGotoLocation(target, 30);
    const auto reposition = _command(MAV_CMD_DO_REPOSITION, from);
    QVERIFY(reposition);
    QCOMPARE(reposition->name, QStringLiteral("COMMAND_INT"));
    QCOMPARE(int(reposition->number(QStringLiteral("frame"))), int(MAV_FRAME_GLOBAL));
    // In MAVLink's terms -1 keeps the default speed, the flag 1 lets the vehicle change to Guided
    // by itself, and param3 is the loiter radius. That flag is why a separate mode request is not
    // needed once the command is known to work.
    QCOMPARE(reposition->number(QStringLiteral("param1")), -1.0);
    QCOMPARE(reposition->number(QStringLiteral("param2")), 1.0);
    QCOMPARE(reposition->number(QStringLiteral("param3")), 30.0);
    // COMMAND_INT carries degrees times 1e7 as integers: 47.501 becomes 475010000 and 8.251
    // becomes 82510000. Rounding matters, as a plain cast would lose one when the product falls
    // just below the whole number.
    QCOMPARE(int(reposition->number(QStringLiteral("x"))), int(std::lround(47.501 * 1e7)));
    QCOMPARE(int(reposition->number(QStringLiteral("y"))), int(std::lround(8.251 * 1e7)));
    // The acceptance is what the plug-in learns from, so it must be in before the second call.
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);

    // Accepted: from now on only the reposition goes.
    from = _copter.sim->receivedCount();
    _copter.vehicle->guidedModeGotoLocation(target, 30);
    QVERIFY(_command(MAV_CMD_DO_REPOSITION, from));
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->pendingCommandCount(), 0, 5000);
    QVERIFY(commandsFrom(*_copter.sim, MAV_CMD_DO_SET_MODE, from).isEmpty());
}

void APMFirmwarePluginSimTest::changeAltitudeHeadingSpeed()
{
    _copter.vehicle->setFlightMode(QStringLiteral("Guided"));
    QTRY_COMPARE_WITH_TIMEOUT(_copter.vehicle->flightMode(), QStringLiteral("Guided"), 5000);
    int from = _copter.sim->receivedCount();
    _copter.vehicle->guidedModeChangeAltitude(7.5, false);
    const auto target = _copter.sim->waitForMessage(QStringLiteral("SET_POSITION_TARGET_LOCAL_NED"), 5000, {}, from);
    QVERIFY(target);
    // Down is positive in this frame and the offset counts from the present position, so a climb
    // of 7.5 m is -7.5.
    QCOMPARE(target->number(QStringLiteral("z")), -7.5);
    // Only the three lowest bits are clear: the position is used, while velocity, acceleration and
    // yaw are ignored.
    QCOMPARE(int(target->number(QStringLiteral("type_mask"))), 0xFFF8);
    QCOMPARE(int(target->number(QStringLiteral("coordinate_frame"))), int(MAV_FRAME_LOCAL_OFFSET_NED));
    QCOMPARE(target->sysid, 255);
    QCOMPARE(target->compid, int(MAV_COMP_ID_MISSIONPLANNER));

    // Due west of the vehicle: the shorter turn from its heading, at the vehicle's yaw rate limit.
    from = _copter.sim->receivedCount();
    const QGeoCoordinate west = _copter.vehicle->coordinate().atDistanceAndAzimuth(100, 270);
    double turn = 270.0 - _copter.vehicle->heading()->rawValue().toDouble();
    // Brings the difference into -180 to 180. With a heading of 30 it is 240, which becomes -120:
    // 120 degrees to the left.
    turn = turn > 180 ? turn - 360 : (turn < -180 ? turn + 360 : turn);
    _copter.vehicle->guidedModeChangeHeading(west);
    const auto yaw = _command(MAV_CMD_CONDITION_YAW, from);
    QVERIFY(yaw);
    QVERIFY2(std::fabs(yaw->number(QStringLiteral("param1")) - std::fabs(turn)) < 1.0,
             qPrintable(QString::number(yaw->number(QStringLiteral("param1")))));
    // Param4 is 1 for a relative turn, so param1 holds only the size of the turn and param3 its
    // direction, 1 clockwise and -1 the other way.
    QCOMPARE(yaw->number(QStringLiteral("param2")), 45.0);
    QCOMPARE(yaw->number(QStringLiteral("param3")), turn > 0 ? 1.0 : -1.0);
    QCOMPARE(yaw->number(QStringLiteral("param4")), 1.0);

    from = _copter.sim->receivedCount();
    _copter.vehicle->guidedModeChangeGroundSpeedMetersSecond(6);
    const auto speed = _command(MAV_CMD_DO_CHANGE_SPEED, from);
    QVERIFY(speed);
    // Type 1 is ground speed, and -1 leaves the throttle unchanged.
    QCOMPARE(speed->number(QStringLiteral("param1")), 1.0);
    QCOMPARE(speed->number(QStringLiteral("param2")), 6.0);
    QCOMPARE(speed->number(QStringLiteral("param3")), -1.0);
}

void APMFirmwarePluginSimTest::startMissionArmedOnGround()
{
    _disarm();
    // Armed on the ground, and saying so in every report: an armed vehicle whose heartbeat says active counts
    // as flying until its next landed state says otherwise.
    QVERIFY(_copter.sim->setState(QJsonObject{{"relativeAlt", 0}, {"systemStatus", int(MAV_STATE_STANDBY)}}));
    _copter.vehicle->setArmed(true, true);
    // The simulated vehicle reports its new state with its next telemetry, late on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(_copter.vehicle->armed(), ZvtTest::scaledMs(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!_copter.vehicle->flying(), ZvtTest::scaledMs(20000));
    // Taken after the arming, so that only what startMission() sends is looked at.
    const int from = _copter.sim->receivedCount();
    _copter.vehicle->startMission();
    QVERIFY(_command(MAV_CMD_MISSION_START, from));
    QVERIFY(commandsFrom(*_copter.sim, MAV_CMD_DO_SET_MODE, from).isEmpty());
    // The simulator is shared, so the standby status set above is taken back and the vehicle
    // disarmed before the case ends.
    QVERIFY(_copter.sim->setState(QJsonObject{{"systemStatus", QJsonValue::Null}}));
    _disarm();
}

ZVT_VEHICLE_TEST_MAIN(APMFirmwarePluginSimTest)
#include "APMFirmwarePluginSimTest.moc"
