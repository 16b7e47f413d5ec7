/*
 * Drives one simulated PX4 vehicle over a real link and checks both ends: the messages the
 * simulator recorded and the state the station's Vehicle shows afterwards. The connection is made
 * once and shared, so a test takes the number of messages received so far as a mark, acts, and
 * looks only at what came after it. Simulator settings changed by a test are put back, by the test
 * itself or in cleanup(). Waiting is done by polling with the event loop running, because modes,
 * arming and command answers arrive asynchronously. The last test closes the connection for good.
 */
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "GCSMotionReport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleStateWaiter.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ScopedTimerScale.h"
#include "ZvtTimerScale.h"

#include <algorithm>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QtMath>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>

namespace {

using Message = ZvtSimVehicle::Message;

const QString kMission = QStringLiteral("Mission");
// Compared word for word with the message list, so it has to follow the plug-in's text.
const QString kNotChangingToMission =
    QStringLiteral("Unable to start mission: Vehicle not changing to Mission flight mode.");

// Accepts both command messages, as the plug-in picks one by command and by the vehicle's
// capabilities. Tests that care check the name too.
bool isCommand(const Message &message, int command)
{
    return (message.name == QLatin1String("COMMAND_LONG") || message.name == QLatin1String("COMMAND_INT")) &&
           int(message.number(QStringLiteral("command"))) == command;
}

// A parameter that the vehicle sent as NaN ("keep the current value") is recorded as null.
bool isNaN(const Message &message, const char *field)
{
    // A field the message does not have is undefined, not null, and gives false. Asking a
    // COMMAND_INT for "param5" therefore fails instead of passing as NaN.
    return message.fields.value(QLatin1String(field)).isNull();
}

} // namespace

// The PX4 plug-in against the simulated PX4 vehicle: every mode of the table encoded in SET_MODE and named from
// the HEARTBEAT the vehicle sends back, and the guided actions as they go on the wire.
class PX4FirmwarePluginSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void modeOnTheWire_data();
    void modeOnTheWire();
    void takeoffThenArm();
    void landAndReturn();
    void pause();
    void goToLocation();
    void orbit();
    void changeAltitude();
    void changeAltitudeWhenPauseRefused();
    void changeHeading();
    void changeSpeed();
    void startMissionAndTakeoff_data();
    void startMissionAndTakeoff();
    void waitsDoNotBlock();
    void laterActionCancelsStart_data();
    void laterActionCancelsStart();
    void laterActionCancelsTakeoffArming();
    void armingRefused();
    void followTarget();
    void parameterAnswers();
    // Has to stay last: it closes the link and clears _vehicle, and init() refuses to start a test
    // without a vehicle.
    void vehicleGoneDuringWait();

private:
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static QStringList _messages() { return _app()->appMessageTexts(); }
    // Taken before the action under test. Used as a start index, it keeps traffic of earlier tests
    // out of the search.
    int _mark() const { return _sim->receivedCount(); }
    /// The first command of that id the vehicle received from index `from` on, waiting for it.
    std::optional<Message> _command(int command, int from, int timeoutMs = 5000);
    // Looks at what is recorded now and does not wait, so callers first wait for something that
    // shows the exchange is over.
    QList<Message> _commands(int command, int from) const;
    QList<Message> _setModes(int from) const;
    void _disarm();

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Not owned here. It is set to null once the link is closed, and cleanup() and init() check
    // it.
    Vehicle *_vehicle = nullptr;
};

std::optional<Message> PX4FirmwarePluginSimTest::_command(int command, int from, int timeoutMs)
{
    // The empty name lets any message reach the predicate. On timeout the result is empty, so
    // callers verify it before they read it.
    return _sim->waitForMessage(QString(), timeoutMs, [command](const Message &m) { return isCommand(m, command); },
                                from);
}

QList<Message> PX4FirmwarePluginSimTest::_commands(int command, int from) const
{
    QList<Message> found;
    for (int i = from; i < _sim->received().size(); ++i) {
        if (isCommand(_sim->received().at(i), command)) {
            found.append(_sim->received().at(i));
        }
    }
    return found;
}

// Keeps the order of arrival, which lets callers take the first entry as the first request.
QList<Message> PX4FirmwarePluginSimTest::_setModes(int from) const
{
    QList<Message> found;
    for (int i = from; i < _sim->received().size(); ++i) {
        if (_sim->received().at(i).name == QLatin1String("SET_MODE")) {
            found.append(_sim->received().at(i));
        }
    }
    return found;
}

// Does nothing for a vehicle that is already disarmed. A wait that fails marks the test as failed
// but returns from this helper alone, so the caller goes on.
void PX4FirmwarePluginSimTest::_disarm()
{
    if (_vehicle->armed()) {
        _vehicle->setArmed(false, true);
        QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->armed(), 5000);
    }
}

void PX4FirmwarePluginSimTest::initTestCase()
{
    // The values given here are what later tests expect: the home altitude of 400 in
    // changeAltitude(), the parameters in parameterAnswers().
    _sim = new ZvtSimVehicle();
    // The vehicle reports no mode list of its own: the plug-in keeps its built-in table.
    _config = VehicleTest::connectSimVehicle(
        *_sim, {"--modes", "none", "--rate", "5", "--telemetry", "GLOBAL_POSITION_INT,HOME_POSITION,SYS_STATUS",
                "--home", "47.5,8.25,400", "--param", "LND_FLIGHT_T_HI=0:INT32", "--param",
                "LND_FLIGHT_T_LO=3723000000:INT32", "--param", "MPC_XY_VEL_MAX=12:REAL32", "--param",
                "PD_GRIPPER_EN=1:INT32", "--param", "FW_AIRSPD_MIN=10:REAL32", "--param", "FW_AIRSPD_MAX=22:REAL32"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->isInitialConnectComplete(), 20000);
    // The altitude is NaN until a position has been reported. Take-off and go-to build their
    // target from it, and a sum with NaN would be NaN.
    QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(_vehicle->altitudeAMSL()->rawValue().toDouble()), 5000);
    // changeAltitude() adds to the home altitude, so the home position has to be known as well.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->homePosition().isValid(), 5000);
    // Commands left from connecting would otherwise mix with those of the first test.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);
}

void PX4FirmwarePluginSimTest::cleanupTestCase()
{
    // After vehicleGoneDuringWait() this is the second call for the same pair, so
    // closeSimVehicle() has to accept one that is already closed.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void PX4FirmwarePluginSimTest::cleanup()
{
    // Without a vehicle the simulator has been closed too, and there is nothing to configure.
    if (_vehicle) {
        // Resets what the tests of cancelled actions change and leave. The other settings are put
        // back inside the tests that use them.
        QVERIFY(_sim->setConfig(QJsonObject{{"ignoreModes", QJsonArray{}}, {"commands", QJsonObject{{"NAV_TAKEOFF", "accepted"}}}}));
    }
}

void PX4FirmwarePluginSimTest::init()
{
    QVERIFY(_vehicle);
    // Waits before clearing: a command still open could report its outcome later and put a message
    // into the next test's list.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 10000);
    _app()->clearAppMessages();
}

void PX4FirmwarePluginSimTest::modeOnTheWire_data()
{
    QTest::addColumn<QString>("name");
    // The whole number has to match, since modes share parts of it: Hold 0x3040000 and Mission
    // 0x4040000 differ in the top byte alone, as do Position 0x30000 and Orbit 0x1030000.
    QTest::addColumn<uint>("customMode");
    // The whole table, settable or not; the vehicle takes whatever it is asked for.
    const QList<QPair<const char *, uint>> table = {
        {"Manual", 0x10000},        {"Stabilized", 0x70000},      {"Acro", 0x50000},
        {"Rattitude", 0x80000},     {"Altitude", 0x20000},        {"Offboard", 0x60000},
        {"Simple", 0x90000},        {"Position", 0x30000},        {"Orbit", 0x1030000},
        {"Hold", 0x3040000},        {"Mission", 0x4040000},       {"Return", 0x5040000},
        {"Land", 0x6040000},        {"Precision Land", 0x9040000}, {"Ready", 0x1040000},
        {"Return to Groundstation", 0x7040000}, {"Takeoff", 0x2040000}, {"Manual", 0x10000},
    };
    // The index goes into the row name because "Manual" is listed twice and row names should
    // differ.
    for (qsizetype i = 0; i < table.size(); ++i) {
        QTest::addRow("%lld %s", qlonglong(i), table.at(i).first)
            << QString::fromLatin1(table.at(i).first) << table.at(i).second;
    }
}

void PX4FirmwarePluginSimTest::modeOnTheWire()
{
    QFETCH(QString, name);
    QFETCH(uint, customMode);
    const int from = _mark();
    _vehicle->setFlightMode(name);
    // The first SET_MODE after the mark; the vehicle must not have been asked for another mode in
    // between.
    const auto setMode = _sim->waitForMessage(QStringLiteral("SET_MODE"), 5000, {}, from);
    QVERIFY(setMode);
    QCOMPARE(uint(setMode->number(QStringLiteral("custom_mode"))), customMode);
    // Without this bit the base mode does not announce a custom mode, and custom_mode would carry
    // no meaning.
    QVERIFY(int(setMode->number(QStringLiteral("base_mode"))) & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED);
    QCOMPARE(int(setMode->number(QStringLiteral("target_system"))), 1);
    // The sender must be the station's own system and component, not those of the vehicle
    // addressed.
    QCOMPARE(setMode->sysid, 255);
    QCOMPARE(setMode->compid, int(MAV_COMP_ID_MISSIONPLANNER));
    // The vehicle reports the custom mode in its HEARTBEAT; the station names it.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->customMode(), customMode, 5000);
    // Needs no wait of its own: the name is derived from the custom mode that has just arrived.
    QCOMPARE(_vehicle->flightMode(), name);
}

void PX4FirmwarePluginSimTest::takeoffThenArm()
{
    // An armed vehicle would get no arm command, and that is the second half of what is checked
    // here.
    _disarm();
    // Read before the command, because the vehicle climbs once it has accepted.
    const double amsl = _vehicle->altitudeAMSL()->rawValue().toDouble();
    const int from = _mark();
    _vehicle->guidedModeTakeoff(12.5);
    const auto takeoff = _command(MAV_CMD_NAV_TAKEOFF, from);
    QVERIFY(takeoff);
    QCOMPARE(takeoff->name, QStringLiteral("COMMAND_LONG"));
    QCOMPARE(takeoff->number(QStringLiteral("param1")), -1.0);
    QCOMPARE(takeoff->number(QStringLiteral("param2")), 0.0);
    QCOMPARE(takeoff->number(QStringLiteral("param3")), 0.0);
    // NaN leaves yaw, latitude and longitude to the vehicle: it takes off where it stands.
    QVERIFY(isNaN(*takeoff, "param4") && isNaN(*takeoff, "param5") && isNaN(*takeoff, "param6"));
    // The altitude above sea level is sent, not the height asked for: from 400 m a take-off to
    // 12.5 gives 412.5. Compared as float because the message carries floats.
    QCOMPARE(float(takeoff->number(QStringLiteral("param7"))), float(amsl + 12.5));

    // Accepted: the station arms the vehicle, which then climbs in the take-off mode.
    const auto arm = _command(MAV_CMD_COMPONENT_ARM_DISARM, from);
    QVERIFY(arm);
    QCOMPARE(arm->number(QStringLiteral("param1")), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Takeoff"), 5000);
    QVERIFY(_vehicle->guidedMode());
    // A little below the 12.5 asked for, so the test does not depend on the exact end of the
    // climb.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->altitudeRelative()->rawValue().toDouble() > 12, 5000);

    // Armed already: a second take-off sends no arm command.
    const int again = _mark();
    _vehicle->guidedModeTakeoff(5);
    QVERIFY(_command(MAV_CMD_NAV_TAKEOFF, again));
    // Arming follows the acceptance of the take-off, so the absence of an arm command means
    // something only after the answer is in.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);
    QVERIFY(_commands(MAV_CMD_COMPONENT_ARM_DISARM, again).isEmpty());
    QVERIFY(_messages().isEmpty());
    _disarm();
}

void PX4FirmwarePluginSimTest::landAndReturn()
{
    int from = _mark();
    _vehicle->guidedModeLand();
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Land"), 5000);
    // value(0) gives a default Message if no SET_MODE was recorded, where at(0) would read out of
    // range.
    QCOMPARE(uint(_setModes(from).value(0).number(QStringLiteral("custom_mode"))), 0x6040000u);

    from = _mark();
    _vehicle->guidedModeRTL(true);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Return"), 5000);
    QCOMPARE(uint(_setModes(from).value(0).number(QStringLiteral("custom_mode"))), 0x5040000u);

    // Guided mode on: the go-to mode; off: a pause.
    _vehicle->setGuidedMode(true);
    // Hold follows Return here, so the mode really changed and is not left over from an earlier
    // step.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Hold"), 5000);
    QVERIFY(_messages().isEmpty());
}

void PX4FirmwarePluginSimTest::pause()
{
    // Starts from a mode other than Hold; otherwise the final check would pass without any effect
    // of the pause.
    _vehicle->setFlightMode(QStringLiteral("Position"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Position"), 5000);
    const int from = _mark();
    _vehicle->pauseVehicle();
    const auto reposition = _command(MAV_CMD_DO_REPOSITION, from);
    QVERIFY(reposition);
    QCOMPARE(reposition->name, QStringLiteral("COMMAND_LONG"));
    QCOMPARE(reposition->number(QStringLiteral("param1")), -1.0);
    // In MAVLink this flag allows a reposition to change the flight mode, which is why Hold
    // follows.
    QCOMPARE(reposition->number(QStringLiteral("param2")), 1.0);
    QCOMPARE(reposition->number(QStringLiteral("param3")), 0.0);
    // With yaw, position and altitude all NaN, the reposition has no target but the present place:
    // that makes it a pause. The field name is passed on so that a failure tells which one had a
    // value.
    for (const char *field : {"param4", "param5", "param6", "param7"}) {
        QVERIFY2(isNaN(*reposition, field), field);
    }
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Hold"), 5000);
    QVERIFY(_vehicle->guidedMode());
}

void PX4FirmwarePluginSimTest::goToLocation()
{
    const QGeoCoordinate target = _vehicle->coordinate().atDistanceAndAzimuth(120, 45);
    int from = _mark();
    // The vehicle may still be moving from a case before: its altitude is the one at the command.
    double amsl = _vehicle->altitudeAMSL()->rawValue().toDouble();
    // The altitude sent is the vehicle's own above sea level at this moment, so a go-to moves it
    // sideways and keeps its height.
    _vehicle->guidedModeGotoLocation(target);
    auto reposition = _command(MAV_CMD_DO_REPOSITION, from);
    QVERIFY(reposition);
    QCOMPARE(reposition->name, QStringLiteral("COMMAND_INT"));
    QCOMPARE(int(reposition->number(QStringLiteral("frame"))), int(MAV_FRAME_GLOBAL));
    QCOMPARE(reposition->number(QStringLiteral("param1")), -1.0);
    QCOMPARE(reposition->number(QStringLiteral("param2")), 1.0);
    QCOMPARE(reposition->number(QStringLiteral("param3")), 0.0);
    QVERIFY(isNaN(*reposition, "param4"));
    // Degrees x 1e7, to the last unit.
    QVERIFY(qAbs(reposition->number(QStringLiteral("x")) - target.latitude() * 1e7) <= 1);
    // One unit of tolerance for the conversion to integer: 8.25 degrees is 82500000 on the wire.
    QVERIFY(qAbs(reposition->number(QStringLiteral("y")) - target.longitude() * 1e7) <= 1);
    QCOMPARE(float(reposition->number(QStringLiteral("z"))), float(amsl));
    // The next go-to uses the same command id, so the first must be answered before it is sent.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);

    // A vehicle without COMMAND_INT gets the position as floats in COMMAND_LONG.
    const uint64_t capabilities = _vehicle->capabilityBits();
    // Clearing this one bit is enough to make the plug-in choose COMMAND_LONG.
    _vehicle->setCapabilities(capabilities & ~uint64_t(MAV_PROTOCOL_CAPABILITY_COMMAND_INT));
    from = _mark();
    amsl = _vehicle->altitudeAMSL()->rawValue().toDouble();
    _vehicle->guidedModeGotoLocation(target, 80);
    reposition = _command(MAV_CMD_DO_REPOSITION, from);
    // Restored before the checks, which return on failure; orbit() reads "x" and "z", fields that
    // COMMAND_LONG does not have.
    _vehicle->setCapabilities(capabilities);
    QVERIFY(reposition);
    QCOMPARE(reposition->name, QStringLiteral("COMMAND_LONG"));
    QVERIFY(isNaN(*reposition, "param4"));
    // Compared as float, since that is all the message can hold: near 47.5 degrees neighbouring
    // floats are about 0.000004 degrees apart, where COMMAND_INT resolves 0.0000001.
    QCOMPARE(float(reposition->number(QStringLiteral("param5"))), float(target.latitude()));
    QCOMPARE(float(reposition->number(QStringLiteral("param6"))), float(target.longitude()));
    QCOMPARE(float(reposition->number(QStringLiteral("param7"))), float(amsl));
    QVERIFY(_messages().isEmpty());
}

void PX4FirmwarePluginSimTest::orbit()
{
    QVERIFY(_vehicle->orbitModeSupported());
    const QGeoCoordinate center = _vehicle->coordinate().atDistanceAndAzimuth(60, 180);
    const int from = _mark();
    // The radius and the altitude come back unchanged in param1 and z: 450 is taken as it is,
    // without the home altitude of 400 added.
    _vehicle->guidedModeOrbit(center, 40, 450);
    const auto orbit = _command(MAV_CMD_DO_ORBIT, from);
    QVERIFY(orbit);
    QCOMPARE(orbit->number(QStringLiteral("param1")), 40.0);
    QVERIFY(qAbs(orbit->number(QStringLiteral("x")) - center.latitude() * 1e7) <= 1);
    QCOMPARE(orbit->number(QStringLiteral("z")), 450.0);
}

void PX4FirmwarePluginSimTest::changeAltitude()
{
    const double homeAltitude = _vehicle->homePosition().altitude();
    QCOMPARE(homeAltitude, 400.0);
    // The change counts from the height above home at the time of the call, read here just before
    // it.
    const double relative = _vehicle->altitudeRelative()->rawValue().toDouble();

    int from = _mark();
    _vehicle->guidedModeChangeAltitude(7.5, false);
    QVERIFY(_command(MAV_CMD_DO_REPOSITION, from));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);
    // Collected again after the answer, so that a second command sent on acceptance would be
    // counted too.
    QList<Message> sent = _commands(MAV_CMD_DO_REPOSITION, from);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().number(QStringLiteral("param2")), 1.0);
    QVERIFY(isNaN(sent.first(), "param4") && isNaN(sent.first(), "param5") && isNaN(sent.first(), "param6"));
    // Home altitude plus present height plus change: at 12.5 m above home this gives 400 + 12.5 +
    // 7.5 = 420.
    QCOMPARE(float(sent.first().number(QStringLiteral("param7"))), float(homeAltitude + relative + 7.5));

    // With a pause first: the altitude follows the accepted pause, from the altitude the vehicle reports then
    // (the first change moves it, and the report of that may come before or after the pause).
    QList<double> altitudes{_vehicle->altitudeRelative()->rawValue().toDouble()};
    // Collects each height reported while the pause and the change are under way, as any of them
    // may be the one the plug-in started from.
    const QMetaObject::Connection reports = connect(_vehicle->altitudeRelative(), &Fact::rawValueChanged, this,
                                                    [&altitudes](const QVariant &value) { altitudes << value.toDouble(); });
    from = _mark();
    _vehicle->guidedModeChangeAltitude(-2, true);
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_DO_REPOSITION, from).size(), 2, 5000);
    // The lambda refers to the local list, while the receiver is the test object, which outlives
    // this function; the connection has to end here.
    disconnect(reports);
    sent = _commands(MAV_CMD_DO_REPOSITION, from);
    // The first of the two is the pause, known by its missing altitude; the second carries the
    // target.
    QVERIFY(isNaN(sent.at(0), "param7"));
    const float target = float(sent.at(1).number(QStringLiteral("param7")));
    // Passes if one of the reported heights explains the target: a report of 20 m would give 400 +
    // 20 - 2 = 418.
    QVERIFY2(std::any_of(altitudes.cbegin(), altitudes.cend(),
                         [&](double altitude) { return qFuzzyCompare(target, float(homeAltitude + altitude - 2)); }),
             qPrintable(QStringLiteral("%1 is no reported altitude less 2").arg(target)));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);
    QVERIFY(_messages().isEmpty());
}

void PX4FirmwarePluginSimTest::changeAltitudeWhenPauseRefused()
{
    // The pause and the altitude change use the same command, so this refuses whichever comes
    // first.
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"DO_REPOSITION", "denied"}}}}));
    const int from = _mark();
    _vehicle->guidedModeChangeAltitude(3, true);
    // Exactly one message, the one about the pause; by then the plug-in has dealt with the
    // refusal.
    QTRY_COMPARE_WITH_TIMEOUT(_messages(), QStringList{QStringLiteral("Unable to pause vehicle.")}, 5000);
    // cleanup() does not reset this answer, and later tests need reposition to work.
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"DO_REPOSITION", "accepted"}}}}));
    // Only the refused pause went out.
    QCOMPARE(_commands(MAV_CMD_DO_REPOSITION, from).size(), 1);
}

void PX4FirmwarePluginSimTest::changeHeading()
{
    const QGeoCoordinate toward = _vehicle->coordinate().atDistanceAndAzimuth(100, 135);
    // Measured again from the vehicle's position, as the plug-in has to do, instead of relying on
    // the 135 used to place the point.
    const double azimuth = _vehicle->coordinate().azimuthTo(toward);
    const int from = _mark();
    _vehicle->guidedModeChangeHeading(toward);
    const auto reposition = _command(MAV_CMD_DO_REPOSITION, from);
    QVERIFY(reposition);
    QCOMPARE(reposition->number(QStringLiteral("param1")), -1.0);
    QCOMPARE(reposition->number(QStringLiteral("param2")), 1.0);
    // The heading goes out in radians: 135 degrees is about 2.356.
    QCOMPARE(float(reposition->number(QStringLiteral("param4"))), float(qDegreesToRadians(azimuth)));
    // Position and altitude stay NaN, so the vehicle turns on the spot.
    QVERIFY(isNaN(*reposition, "param5") && isNaN(*reposition, "param6") && isNaN(*reposition, "param7"));
}

void PX4FirmwarePluginSimTest::changeSpeed()
{
    const int from = _mark();
    _vehicle->guidedModeChangeGroundSpeedMetersSecond(4.5);
    // Both speed changes use one command id; the first has to be answered before the second is
    // sent.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 5000);
    _vehicle->guidedModeChangeEquivalentAirspeedMetersSecond(17);
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_DO_CHANGE_SPEED, from).size(), 2, 5000);
    const QList<Message> sent = _commands(MAV_CMD_DO_CHANGE_SPEED, from);
    // param1 is the kind of speed, 1 for ground speed and 0 for airspeed; param2 the speed itself;
    // -1 in param3 leaves the throttle alone.
    const double expected[2][4] = {{1, 4.5, -1, 0}, {0, 17, -1, 0}};
    for (int i = 0; i < 2; ++i) {
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(sent.at(i).number(QStringLiteral("param%1").arg(p + 1)), expected[i][p]);
        }
        QVERIFY(isNaN(sent.at(i), "param5") && isNaN(sent.at(i), "param6") && isNaN(sent.at(i), "param7"));
    }
}

void PX4FirmwarePluginSimTest::startMissionAndTakeoff_data()
{
    QTest::addColumn<bool>("mission");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<uint>("customMode");
    QTest::newRow("mission") << true << "Mission" << 0x4040000u;
    QTest::newRow("takeoff") << false << "Takeoff" << 0x2040000u;
}

void PX4FirmwarePluginSimTest::startMissionAndTakeoff()
{
    QFETCH(bool, mission);
    QFETCH(QString, mode);
    QFETCH(uint, customMode);
    // Disarmed and in Manual, the vehicle needs both steps, a new mode and arming, and neither can
    // be skipped.
    _disarm();
    _vehicle->setFlightMode(QStringLiteral("Manual"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Manual"), 5000);

    const int from = _mark();
    if (mission) {
        _vehicle->startMission();
    } else {
        _vehicle->startTakeoff();
    }
    // First the mode, then arming.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), 5000);
    // No wait here on purpose: arming comes after the mode, so an armed vehicle has to be in it
    // already.
    QCOMPARE(_vehicle->flightMode(), mode);
    const QList<Message> setModes = _setModes(from);
    // A single request: the repeats are meant for a vehicle that does not follow.
    QCOMPARE(setModes.size(), 1);
    QCOMPARE(uint(setModes.first().number(QStringLiteral("custom_mode"))), customMode);
    const auto arm = _command(MAV_CMD_COMPONENT_ARM_DISARM, from);
    QVERIFY(arm);
    // n orders the messages as the simulator received them, which shows the sequence independently
    // of the station's view.
    QVERIFY(arm->n > setModes.first().n);
    QVERIFY(_messages().isEmpty());

    // Already there: nothing is sent at all.
    const int again = _mark();
    if (mission) {
        _vehicle->startMission();
    } else {
        _vehicle->startTakeoff();
    }
    // Checked straight after the call, before the event loop could complete a command and hide it.
    QCOMPARE(_vehicle->pendingCommandCount(), 0);
    // Goes to the simulator once more before its record is read, so the empty lists below are not
    // read right after the call.
    QVERIFY(_sim->command(QStringLiteral("heartbeat")));
    QVERIFY(_setModes(again).isEmpty());
    QVERIFY(_commands(MAV_CMD_COMPONENT_ARM_DISARM, again).isEmpty());
    _disarm();
}

void PX4FirmwarePluginSimTest::waitsDoNotBlock()
{
    // The mode wait runs out after its three requests.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _vehicle->setFlightMode(QStringLiteral("Manual"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Manual"), 5000);
    // The simulator now leaves its mode alone whatever SET_MODE asks for, so the wait for Mission
    // cannot succeed.
    QVERIFY(_sim->setConfig(QJsonObject{{"ignoreSetMode", true}}));

    const int from = _mark();
    _vehicle->startMission();
    // The call returns while the wait goes on: no outcome yet, and the later requests still to come.
    QVERIFY(_messages().isEmpty());
    // At most the first of the three requests may be recorded by now; more would mean that
    // startMission() had waited inside.
    QVERIFY(_setModes(from).size() <= 1);

    // The message marks the end of the wait, so the number of requests is final from here on.
    QTRY_COMPARE_WITH_TIMEOUT(_messages(), QStringList{kNotChangingToMission}, 10000);
    QVERIFY(_sim->setConfig(QJsonObject{{"ignoreSetMode", false}}));
    QVERIFY(_sim->command(QStringLiteral("heartbeat")));
    const QList<Message> setModes = _setModes(from);
    QCOMPARE(setModes.size(), 3);
    for (const Message &setMode : setModes) {
        QCOMPARE(uint(setMode.number(QStringLiteral("custom_mode"))), 0x4040000u);
    }
    // The mode was not reached, so the second step, arming, must not have been tried.
    QVERIFY(_commands(MAV_CMD_COMPONENT_ARM_DISARM, from).isEmpty());
    QVERIFY(!_vehicle->armed());
}

void PX4FirmwarePluginSimTest::laterActionCancelsStart_data()
{
    QTest::addColumn<QString>("action");
    // The mode the vehicle ends up in after the action.
    QTest::addColumn<QString>("mode");
    QTest::newRow("return") << "rtl" << "Return";
    QTest::newRow("flight mode chosen") << "mode" << "Hold";
    // Disarming chooses no mode, and the mission mode is refused, so the vehicle stays in Manual.
    QTest::newRow("disarm") << "disarm" << "Manual";
}

// A mission start whose vehicle does not take the mission mode keeps asking for it; what the operator does next
// ends that: no later request for the mission mode and no arming.
void PX4FirmwarePluginSimTest::laterActionCancelsStart()
{
    QFETCH(QString, action);
    QFETCH(QString, mode);
    _disarm();
    _vehicle->setFlightMode(QStringLiteral("Manual"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Manual"), 5000);
    // Refuses the mission mode alone. Return and Hold must still work, which ignoreSetMode would
    // prevent.
    QVERIFY(_sim->setConfig(QJsonObject{{"ignoreModes", QJsonArray{0x4040000}}}));

    const int from = _mark();
    _vehicle->startMission();
    // Makes sure the start is under way, with its first request delivered, before it is
    // interrupted.
    QVERIFY(_sim->waitForMessage(QStringLiteral("SET_MODE"), 5000, {}, from));
    QCOMPARE(VehicleStateWaiter::pendingCount(_vehicle), 1);
    if (action == QLatin1String("rtl")) {
        _vehicle->guidedModeRTL(false);
    } else if (action == QLatin1String("mode")) {
        _vehicle->setFlightMode(mode);
    } else {
        _vehicle->setArmed(false, false);
    }
    // For "rtl" the old wait is replaced by the one for Return, so the count is 1 again; the other
    // two actions end the wait without starting one.
    QCOMPARE(VehicleStateWaiter::pendingCount(_vehicle), action == QLatin1String("rtl") ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), mode, 5000);
    // With no wait left, no repeat can follow, and the counts below are final.
    QTRY_COMPARE_WITH_TIMEOUT(VehicleStateWaiter::pendingCount(_vehicle), 0, 10000);

    int missionRequests = 0;
    for (const Message &setMode : _setModes(from)) {
        missionRequests += uint(setMode.number(QStringLiteral("custom_mode"))) == 0x4040000u ? 1 : 0;
    }
    // The one sent before the action. A second would come from a wait that had not been cancelled.
    QCOMPARE(missionRequests, 1);
    // The disarm action sends this command itself, with 0 in param1; what must not appear is a 1,
    // which arms.
    for (const Message &arm : _commands(MAV_CMD_COMPONENT_ARM_DISARM, from)) {
        QCOMPARE(arm.number(QStringLiteral("param1")), 0.0);
    }
    QVERIFY(!_vehicle->armed());
    QVERIFY(_messages().isEmpty());
}

// A take-off still in progress when the operator asks for Return no longer arms the vehicle once accepted.
void PX4FirmwarePluginSimTest::laterActionCancelsTakeoffArming()
{
    _disarm();
    // Progress reports keep the command open long enough for the return to be asked for before the
    // acceptance comes.
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"NAV_TAKEOFF", "progress=3,interval=200"}}}}));
    const int from = _mark();
    _vehicle->guidedModeTakeoff(10);
    // The return has to come while the take-off is already with the vehicle, not before it was
    // sent.
    QVERIFY(_command(MAV_CMD_NAV_TAKEOFF, from));
    _vehicle->guidedModeRTL(false);
    // The take-off's acceptance arrives after the return was chosen.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, 10000);
    // The return has a wait of its own; once it is over, nothing is left that could send an arm
    // command.
    QTRY_COMPARE_WITH_TIMEOUT(VehicleStateWaiter::pendingCount(_vehicle), 0, 10000);
    QVERIFY(_commands(MAV_CMD_COMPONENT_ARM_DISARM, from).isEmpty());
    QVERIFY(!_vehicle->armed());
}

void PX4FirmwarePluginSimTest::armingRefused()
{
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _disarm();
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"COMPONENT_ARM_DISARM", "denied"}}}}));
    const int from = _mark();
    _vehicle->startMission();
    // The mode is taken, so the failure that follows belongs to the arming step and has its own
    // message.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), kMission, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_messages(), QStringList{QStringLiteral("Unable to start mission: Vehicle rejected arming.")},
                              10000);
    // Put back here, as cleanup() leaves this answer alone and the later tests go through
    // _disarm().
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"COMPONENT_ARM_DISARM", "accepted"}}}}));
    // One arm request, without the vehicle's own error display.
    QCOMPARE(_commands(MAV_CMD_COMPONENT_ARM_DISARM, from).size(), 1);
    QVERIFY(!_vehicle->armed());
}

void PX4FirmwarePluginSimTest::followTarget()
{
    GCSMotionReport report;
    // Degrees x 1e7, so 47.5000123. The odd last digits would be lost if the value passed through
    // a float.
    report.lat_int = 475000123;
    report.lon_int = 82500456;
    report.altMetersAMSL = 412.5;
    report.headingDegrees = 90;
    report.vxMetersPerSec = 1.5;
    report.vyMetersPerSec = -2.25;
    report.vzMetersPerSec = 0.5;
    report.pos_std_dev[0] = 3;
    report.pos_std_dev[1] = 4;
    report.pos_std_dev[2] = 6;
    const int from = _mark();
    // The three flags add up to 19, the est_capabilities expected below.
    _vehicle->firmwarePlugin()->sendGCSMotionReport(_vehicle, report, 1 | 2 | 16);
    const auto follow = _sim->waitForMessage(QStringLiteral("FOLLOW_TARGET"), 5000, {}, from);
    QVERIFY(follow);
    QCOMPARE(follow->sysid, 255);
    QCOMPARE(follow->compid, int(MAV_COMP_ID_MISSIONPLANNER));
    QCOMPARE(qint64(follow->number(QStringLiteral("lat"))), qint64(475000123));
    QCOMPARE(qint64(follow->number(QStringLiteral("lon"))), qint64(82500456));
    QCOMPARE(follow->number(QStringLiteral("alt")), 412.5);
    QCOMPARE(int(follow->number(QStringLiteral("est_capabilities"))), 19);
    // The inputs all differ, so a swapped field would show. Of the velocity the first two parts
    // are expected, of the deviations the first and the third; the other places stay 0.
    QCOMPARE(follow->fields.value(QStringLiteral("vel")).toArray(), (QJsonArray{1.5, -2.25, 0}));
    QCOMPARE(follow->fields.value(QStringLiteral("position_cov")).toArray(), (QJsonArray{3, 0, 6}));
    QCOMPARE(follow->fields.value(QStringLiteral("acc")).toArray(), (QJsonArray{0, 0, 0}));
    // The heading of 90 degrees set above is not passed on as an attitude.
    QCOMPARE(follow->fields.value(QStringLiteral("attitude_q")).toArray(), (QJsonArray{0, 0, 0, 0}));
    QVERIFY(follow->number(QStringLiteral("timestamp")) > 0);
}

void PX4FirmwarePluginSimTest::parameterAnswers()
{
    // The answers come from the parameters given to the simulator at the start and can be read
    // only once all are loaded.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), 10000);
    FirmwarePlugin *plugin = _vehicle->firmwarePlugin();
    // The flight time is split into a high and a low word, in microseconds: 0 and 3723000000 make
    // 3723 s, or 1 h 2 min 3 s. The low word has to be read as unsigned, as it exceeds 2147483647.
    QCOMPARE(plugin->hobbsMeter(_vehicle), QStringLiteral("0001:02:03"));
    QCOMPARE(_vehicle->hobbsMeterString(), QStringLiteral("0001:02:03"));
    QCOMPARE(plugin->maximumHorizontalSpeedMultirotor(_vehicle), 12.0);
    QCOMPARE(plugin->maximumEquivalentAirspeed(_vehicle), 22.0);
    // Minimum and maximum differ, so mixing up the two airspeed parameters would be noticed.
    QCOMPARE(plugin->minimumEquivalentAirspeed(_vehicle), 10.0);
    QVERIFY(plugin->hasGripper(_vehicle));
    QVERIFY(plugin->haveMRSpeedLimits(_vehicle));
    QVERIFY(plugin->haveFWSpeedLimits(_vehicle));
}

void PX4FirmwarePluginSimTest::vehicleGoneDuringWait()
{
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _disarm();
    _vehicle->setFlightMode(QStringLiteral("Manual"));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->flightMode(), QStringLiteral("Manual"), 5000);
    // Not put back afterwards, because the simulator is closed within this test.
    QVERIFY(_sim->setConfig(QJsonObject{{"ignoreSetMode", true}}));
    _vehicle->startMission();
    // The link is closed while the mission start still waits for its mode and has requests left to
    // send.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    // The pointer must not be used any more; as null it also makes cleanup() skip the simulator.
    _vehicle = nullptr;
    // The wait went with the vehicle: no outcome is reported after the time it would have taken (three requests,
    // each followed by its checks).
    QTest::qWait(ZvtTimerScale::ms(5000));
    // The messages belong to the application, so they can be read after the vehicle is gone.
    QVERIFY(_messages().isEmpty());
}

ZVT_VEHICLE_TEST_MAIN(PX4FirmwarePluginSimTest)
#include "PX4FirmwarePluginSimTest.moc"
