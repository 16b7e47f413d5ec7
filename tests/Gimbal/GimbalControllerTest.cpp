/*
 * Runs the station's gimbal controller against a simulated vehicle and checks both the state it
 * shows and the commands it sends back. A hook makes the controller for each vehicle, _connect
 * brings vehicle and gimbal up, and the tests then steer the simulator with JSON "gimbal" commands
 * and read its record of received messages. Tests with default options share one connection, which
 * _connect resets to a known state before reuse; other options get a connection of their own.
 * Checks that something was not sent or not changed come after a sync, since a message still under
 * way would make them pass for nothing.
 */
#include "Fact.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The hook the core plug-in answers in the assembled station.
class GimbalHooks : public ZvtVehicleHooks
{
public:
    // The controller made here is what _controller() later casts back from the vehicle. Nothing in
    // this class keeps the pointer.
    QObject *createGimbalController(Vehicle *vehicle) override { return new GimbalController(vehicle); }
};

// Component id that the simulated gimbal manager sends from and that commands to it must target.
// discovery() also expects it inside the fact group name.
constexpr int managerCompid = 154;

// A quaternion (w, x, y, z) of these Euler angles in degrees (yaw, pitch, roll applied in that order).
QJsonArray quaternion(double rollDeg, double pitchDeg, double yawDeg)
{
    // Quaternions are built from half angles. For quaternion(0, -60, 0) the pitch half is -30
    // degrees, so cp is 0.866 and sp is -0.5, which gives {0.866, 0, -0.5, 0}.
    const double r = qDegreesToRadians(rollDeg) / 2, p = qDegreesToRadians(pitchDeg) / 2, y = qDegreesToRadians(yawDeg) / 2;
    const double cr = std::cos(r), sr = std::sin(r), cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y);
    return {cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
            cr * cp * sy - sr * sp * cy};
}

// The compact form has no line breaks, so the object stays one line of text when it is put into a
// simulator command.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

float raw(Fact *fact)
{
    return fact->rawValue().toFloat();
}

// Looks only at the command number and the target component, not at the message name. Callers must
// have picked out COMMAND_LONG first, by the name given to waitForMessage or by a test of their
// own.
bool isCommand(const ZvtSimVehicle::Message &m, int command)
{
    return m.number(QStringLiteral("command")) == command && m.number(QStringLiteral("target_component")) == managerCompid;
}

} // namespace

// Qt Test runs the slots in the order declared here, and that order matters:
// ignoredBeforeParameters waits until no vehicle is left, so it has to come before attitude, the
// first test that keeps the shared connection open.
class GimbalControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void productValues();
    void ignoredBeforeParameters();
    void discovery_data();
    void discovery();
    void statusRequests();
    void attitude_data();
    void attitude();
    void control_data();
    void control();
    void pointing();
    void rates();
    void takingControl();
    void rateTakenOver();
    void attitudeRatesMessage();
    void badInput_data();
    void badInput();

private:
    /// Starts the simulated vehicle with its gimbal and waits for the vehicle with its parameters; with
    /// waitForGimbal also for the active gimbal.
    Vehicle *_connect(const QStringList &options, bool waitForGimbal = true);
    // Usable only once _connect has set _vehicle. Gives null while the vehicle has no controller,
    // which _connect allows for in its wait.
    GimbalController *_controller() const { return qobject_cast<GimbalController *>(_vehicle->gimbalController()); }
    /// Sets the gimbal's primary control and waits until the station has taken it in.
    bool _setPrimary(int sysid, int compid);
    /// Index after the last record entry: later waits look only at what comes after.
    int _mark() const { return _sim->receivedCount(); }
    QList<ZvtSimVehicle::Message> _commands(int command, int from) const;

    // Registered by address for the whole run, so it must outlive each vehicle: cleanupTestCase
    // closes the connection before it unregisters the hook.
    GimbalHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    bool _shared = false; ///< the connection with the default options, kept from one test to the next
};

void GimbalControllerTest::initTestCase()
{
    // Has to be in place before the first vehicle appears, as the vehicle gets its gimbal
    // controller through this hook.
    ZvtVehicleHooks::setInstance(&_hooks);
}

void GimbalControllerTest::cleanupTestCase()
{
    // With the flag still set, cleanup() would leave the shared vehicle open while its hook is
    // taken away.
    _shared = false;
    cleanup();
    ZvtVehicleHooks::unregister(&_hooks);
}

void GimbalControllerTest::cleanup()
{
    // Qt Test calls this after each test and each data row. A shared connection stays open for the
    // next one; any other is closed here. A test that opened neither, such as
    // ignoredBeforeParameters, passes straight through.
    if ((_sim || _config) && !_shared) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
        _vehicle = nullptr;
    }
}

Vehicle *GimbalControllerTest::_connect(const QStringList &options, bool waitForGimbal)
{
    // Only the plain case may be reused: other options change the simulator itself, and without
    // the wait the gimbal may not be there yet.
    const bool shared = options.isEmpty() && waitForGimbal;
    if (_sim && _shared && shared) {
        // Back to the gimbal's first state: streaming, nobody in control, no flags.
        const QJsonObject initial{{"status", true}, {"attitude", true}, {"information", true}, {"flags", 12},
                                  {"primary", QJsonArray{0, 0}}, {"q", QJsonArray{1, 0, 0, 0}}};
        // The order counts. The simulator takes the new state first, then commands left from the
        // last test get their answers, so they can't block the same command in the next one. The
        // sync comes last, so that the station has the reset state before the test looks at it.
        // The vehicle's heading is not reset; attitude() sets its own.
        if (!_sim->command(QStringLiteral("gimbal %1").arg(json(initial)))
            || !QTest::qWaitFor([this]() { return _vehicle->pendingCommandCount() == 0; }, ZvtTest::scaledMs(5000))
            || !VehicleTest::syncFromSimVehicle(*_sim, _vehicle)) {
            return nullptr;
        }
        return _vehicle;
    }
    if (_sim || _config) {
        // Cleared before closing, so that a connection whose close fails is not taken for a
        // reusable one by a later call.
        _shared = false;
        if (!VehicleTest::closeSimVehicle(_config, _sim)) {
            return nullptr;
        }
    }
    // Read by cleanup(), which closes the connection after this test when the flag is false.
    _shared = shared;
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--with", "gimbal"} + options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    if (!_vehicle || !QTest::qWaitFor([this]() { return _vehicle->parameterManager()->parametersReady(); },
                                      ZvtTest::scaledMs(10000))) {
        return nullptr;
    }
    // The controller is tested first because it may still be null during the wait. statusRequests
    // skips this step, since its gimbal never becomes active.
    if (waitForGimbal
        && !QTest::qWaitFor([this]() { return _controller() && _controller()->activeGimbal(); },
                            VehicleTest::protocolDeadline(5000))) {
        return nullptr;
    }
    return _vehicle;
}

// Ids 0 and 0 mean that nobody is in control. Because of the closing sync, callers can compare the
// control flags at once, without a wait of their own.
bool GimbalControllerTest::_setPrimary(int sysid, int compid)
{
    if (!_sim->command(QStringLiteral("gimbal %1").arg(json({{"primary", QJsonArray{sysid, compid}}})))) {
        return false;
    }
    return VehicleTest::syncFromSimVehicle(*_sim, _vehicle);
}

// Commands of this number sent to the gimbal manager, in order of arrival, from record index from
// onwards; 0 takes the whole record. It doesn't wait, so callers that expect an empty list sync
// first.
QList<ZvtSimVehicle::Message> GimbalControllerTest::_commands(int command, int from) const
{
    QList<ZvtSimVehicle::Message> found;
    const auto &all = _sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("COMMAND_LONG") && isCommand(all[i], command)) {
            found << all[i];
        }
    }
    return found;
}

// The other tests work out their waits from these constants, so a changed interval would stretch
// the waits along with it and go unnoticed. Only the plain numbers here pin them down.
void GimbalControllerTest::productValues()
{
    QCOMPARE(GimbalController::statusRequestIntervalMs, 1000);
    QCOMPARE(GimbalController::rateSendIntervalMs, 500);
    QCOMPARE(GimbalController::managerRequestRetries, 6);
}

void GimbalControllerTest::ignoredBeforeParameters()
{
    // A peer that never answers the parameter list: the vehicle's parameters stay not ready.
    VehicleTestPeer peer;
    peer.setAnswerParameters(false);
    peer.setRefuseCommands(true);
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    auto *controller = qobject_cast<GimbalController *>(vehicle->gimbalController());
    QVERIFY(controller);

    // The three messages agree on device 1 and carry a valid identity quaternion, so together they
    // describe a complete gimbal. If it is ignored, that is due to the parameters and not to a gap
    // in the data.
    mavlink_gimbal_manager_information_t information{};
    information.gimbal_device_id = 1;
    mavlink_gimbal_manager_status_t status{};
    status.gimbal_device_id = 1;
    mavlink_gimbal_device_attitude_status_t attitude{};
    attitude.gimbal_device_id = 1;
    attitude.q[0] = 1;
    const int from = int(peer.received().size());
    peer.send(VehicleTest::heartbeat(1, managerCompid, MAV_TYPE_GIMBAL, MAV_AUTOPILOT_INVALID));
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION, information, 1, managerCompid));
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS, status, 1, managerCompid));
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS, attitude, 1, managerCompid));
    // Both syncs have to come before the checks. These look for things that did not happen, and
    // would hold trivially if the messages or the station's reaction were still on the way.
    QVERIFY(peer.syncFrom(vehicle));
    QVERIFY(peer.sync());
    // Checked after the messages were handled: had the parameters become ready meanwhile, the rest
    // would prove nothing.
    QVERIFY(!vehicle->parameterManager()->parametersReady());
    QCOMPARE(controller->gimbals()->count(), 0);
    QVERIFY(!controller->activeGimbal());
    // Commands to other components are allowed, as the vehicle has its own business with the
    // autopilot. Only one aimed at the gimbal manager fails the test.
    for (qsizetype i = from; i < peer.received().size(); ++i) {
        const mavlink_message_t &message = peer.received()[i];
        if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
            QVERIFY(mavlink_msg_command_long_get_target_component(&message) != managerCompid);
        }
    }
    // The peer is system 1, the same id that _connect waits for, so its vehicle must be gone
    // before the next test starts.
    peer.closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
}

void GimbalControllerTest::discovery_data()
{
    QTest::addColumn<QString>("autopilot");
    QTest::newRow("px4") << "px4";
    QTest::newRow("ardupilot") << "ardupilot";
}

void GimbalControllerTest::discovery()
{
    QFETCH(QString, autopilot);
    QVERIFY(_connect({"--autopilot", autopilot}));
    GimbalController *controller = _controller();
    QCOMPARE(controller->gimbals()->count(), 1);
    Gimbal *gimbal = controller->activeGimbal();
    // Compares pointers: the active gimbal is the listed object itself, not a second one for the
    // same device.
    QCOMPARE(controller->gimbals()->get(0), gimbal);
    QCOMPARE(gimbal->managerCompid()->rawValue().toInt(), managerCompid);
    QCOMPARE(gimbal->deviceId()->rawValue().toInt(), 1);
    QVERIFY(gimbal->supportsRetract());
    QVERIFY(gimbal->supportsYawLock());
    // The group name is the manager's component id followed by the device id: 154 and 1 give
    // "gimbal1541".
    QCOMPARE(_vehicle->getFactGroup(QStringLiteral("gimbal1541")), gimbal);
    // Message 280 is GIMBAL_MANAGER_INFORMATION. The request went out while _connect was still
    // waiting for the gimbal, so no start index is given here.
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 1000, [](const ZvtSimVehicle::Message &m) {
        return isCommand(m, MAV_CMD_REQUEST_MESSAGE) && m.number(QStringLiteral("param1")) == 280;
    }));
}

void GimbalControllerTest::statusRequests()
{
    // The waits are for the periods between status requests.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    // Without status messages the gimbal stays incomplete, so waiting for an active one would only
    // run into the timeout.
    QVERIFY(_connect({"--gimbal-no-status"}, false));
    const auto isStatusRequest = [](const ZvtSimVehicle::Message &m) {
        return isCommand(m, MAV_CMD_SET_MESSAGE_INTERVAL) && m.number(QStringLiteral("param1")) == 281;
    };
    // Six requests span five periods; eight leave room for the connect and a slow machine.
    const int deadline = VehicleTest::protocolDeadline(8 * GimbalController::statusRequestIntervalMs);
    const auto statusRequestCount = [this, isStatusRequest]() {
        const auto all = _commands(MAV_CMD_SET_MESSAGE_INTERVAL, 0);
        return std::count_if(all.cbegin(), all.cend(), isStatusRequest);
    };
    QTRY_VERIFY_WITH_TIMEOUT(statusRequestCount() >= 6, deadline);
    // Taken before the extra wait below. Those three periods would otherwise count towards the
    // five that the spacing check demands, and hide requests sent too close together.
    const qint64 sixthBy = sinceConnect.elapsed();
    // Long enough for a seventh to have gone, had it been allowed.
    QTest::qWait(ZvtTimerScale::ms(3 * GimbalController::statusRequestIntervalMs));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));

    QList<ZvtSimVehicle::Message> requests;
    for (const auto &m : _commands(MAV_CMD_SET_MESSAGE_INTERVAL, 0)) {
        if (isStatusRequest(m)) {
            requests << m;
        }
    }
    QCOMPARE(requests.size(), 6);
    // The interval is in microseconds, and 0 asks for the default rate. The first four requests
    // leave the rate to the gimbal, the last two ask for one status every 5 seconds.
    const QList<double> intervals{0, 0, 0, 0, 5000000, 5000000};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(requests[i].number(QStringLiteral("param2")), intervals[i]);
        QCOMPARE(requests[i].number(QStringLiteral("param7")), 0.0);
    }
    // Spread over the periods, not sent at once: each goes more than a period after the one before, so the sixth
    // came at least five periods after the connect began, by this process's clock (the vehicle's arrival times
    // bunch on a loaded machine).
    QVERIFY2(sixthBy >= 5 * ZvtTimerScale::ms(GimbalController::statusRequestIntervalMs),
             qPrintable(QString::number(sixthBy)));
    QCOMPARE(_controller()->gimbals()->count(), 0);
    QVERIFY(!_controller()->activeGimbal());
}

void GimbalControllerTest::attitude_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("roll");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("yaw");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("expectedRoll");
    QTest::addColumn<double>("expectedPitch");
    QTest::addColumn<double>("expectedBodyYaw");
    QTest::addColumn<double>("expectedAbsoluteYaw");
    // In the earth frame the body yaw is the yaw less the heading: 10 - 20 = -10, while the
    // absolute yaw stays 10.
    QTest::newRow("earth frame") << 64 << 5.0 << -20.0 << 10.0 << 20.0 << 5.0 << -20.0 << -10.0 << 10.0;
    // Neither frame flag is set here, so the yaw lock alone decides for the earth frame. The body
    // yaw also has to wrap: -170 - 20 = -190, which becomes 170.
    QTest::newRow("yaw lock is earth frame") << 16 << 0.0 << 0.0 << -170.0 << 20.0 << 0.0 << 0.0 << 170.0 << -170.0;
    // The other way round: the yaw is relative to the vehicle, so the absolute yaw is 170 + 20 =
    // 190, wrapped to -170.
    QTest::newRow("vehicle frame") << 32 << 0.0 << 0.0 << 170.0 << 20.0 << 0.0 << 0.0 << 170.0 << -170.0;
    // At a pitch of -90 roll and yaw turn about the same axis, so the quaternion no longer tells
    // them apart. The row sends a roll of 30 but expects roll and body yaw 0, and the heading, 20,
    // as absolute yaw.
    QTest::newRow("straight down") << 32 << 30.0 << -90.0 << 0.0 << 20.0 << 0.0 << -90.0 << 0.0 << 20.0;
}

void GimbalControllerTest::attitude()
{
    QFETCH(int, flags);
    QFETCH(double, roll);
    QFETCH(double, pitch);
    QFETCH(double, yaw);
    QFETCH(double, heading);
    QFETCH(double, expectedRoll);
    QFETCH(double, expectedPitch);
    QFETCH(double, expectedBodyYaw);
    QFETCH(double, expectedAbsoluteYaw);

    QVERIFY(_connect({}));
    // The station truncates the attitude's yaw to whole degrees.
    QVERIFY(_sim->setState({{"heading", heading + 0.5}}));
    // Body and absolute yaw differ by the heading, so it has to be in before the gimbal's attitude
    // is judged.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->heading()->rawValue().toDouble(), heading,
                              VehicleTest::protocolDeadline(1000));
    QVERIFY(_sim->command(QStringLiteral("gimbal %1").arg(json({{"flags", flags}, {"q", quaternion(roll, pitch, yaw)}}))));
    Gimbal *gimbal = _controller()->activeGimbal();
    // A plain difference without wrapping: -179.95 and 180 would count as far apart. The expected
    // angles therefore keep clear of 180.
    const auto near = [](float value, double expected) { return std::fabs(value - expected) < 0.1; };
    // Two waits, because one alone may hold too early. In the yaw lock row the expected pitch is
    // 0, which the reset has already left there; only the body yaw of 170 shows that the new
    // attitude has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(near(raw(gimbal->absolutePitch()), expectedPitch), VehicleTest::protocolDeadline(1000));
    QTRY_VERIFY_WITH_TIMEOUT(near(raw(gimbal->bodyYaw()), expectedBodyYaw), VehicleTest::protocolDeadline(1000));
    QVERIFY2(near(raw(gimbal->absoluteRoll()), expectedRoll), qPrintable(QString::number(raw(gimbal->absoluteRoll()))));
    QVERIFY2(near(raw(gimbal->absoluteYaw()), expectedAbsoluteYaw), qPrintable(QString::number(raw(gimbal->absoluteYaw()))));
    QCOMPARE(gimbal->yawLock(), bool(flags & 16));
}

void GimbalControllerTest::control_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<bool>("have");
    QTest::addColumn<bool>("others");
    // The station is in control only if both ids match its own: its system id and component 190.
    // The next row has the right system but component 191, and counts as somebody else.
    QTest::newRow("station") << MAVLinkProtocol::getSystemId() << 190 << true << false;
    QTest::newRow("station, other component") << MAVLinkProtocol::getSystemId() << 191 << false << true;
    QTest::newRow("another station") << 2 << 1 << false << true;
    QTest::newRow("nobody") << 0 << 0 << false << false;
    // Both ids must be nonzero for anyone to be in control, so system 2 with component 0 counts as
    // nobody.
    QTest::newRow("half set") << 2 << 0 << false << false;
}

void GimbalControllerTest::control()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(bool, have);
    QFETCH(bool, others);
    QVERIFY(_connect({}));
    Gimbal *gimbal = _controller()->activeGimbal();
    // From the opposite state, so that each flag has to change.
    QVERIFY(_setPrimary(have ? 0 : MAVLinkProtocol::getSystemId(), have ? 0 : 190));
    QVERIFY(_setPrimary(sysid, compid));
    QCOMPARE(gimbal->gimbalHaveControl(), have);
    QCOMPARE(gimbal->gimbalOthersHaveControl(), others);
}

void GimbalControllerTest::pointing()
{
    QVERIFY(_connect({}));
    // With the station already in control, each call should send its angles alone, without first
    // taking control.
    QVERIFY(_setPrimary(MAVLinkProtocol::getSystemId(), 190));
    GimbalController *controller = _controller();

    struct Case
    {
        const char *name;
        std::function<void()> call;
        double p1, p2, p5;
    };
    // Absolute yaw is wrapped into -180 to 180: 200 - 360 = -160 and -200 + 360 = 160. The flags
    // in param5 are MAVLink bits: 44 is 32 + 8 + 4, yaw in the vehicle frame with roll and pitch
    // locked; 92 is 64 + 16 + 8 + 4, yaw in the earth frame with yaw locked too.
    const QList<Case> cases{
        {"absolute, yaw above 180", [controller]() { controller->sendPitchAbsoluteYaw(-30, 200); }, -30, -160, 92},
        {"absolute, yaw below -180", [controller]() { controller->sendPitchAbsoluteYaw(-30, -200); }, -30, 160, 92},
        {"body yaw", [controller]() { controller->sendPitchBodyYaw(-45, 30); }, -45, 30, 44},
        {"centre", [controller]() { controller->centerGimbal(); }, 0, 0, 44},
    };
    for (const Case &c : cases) {
        // The cases all send command 1000, and the station refuses a command while the same one
        // still waits for its answer.
        QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
        // Marked just before the call, so that the command of the case before can't pass for this
        // one's.
        const int from = _mark();
        c.call();
        const auto sent = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                               [](const ZvtSimVehicle::Message &m) { return isCommand(m, 1000); }, from);
        QVERIFY2(sent, c.name);
        QCOMPARE(sent->number("param1"), c.p1);
        QCOMPARE(sent->number("param2"), c.p2);
        QCOMPARE(sent->number("param5"), c.p5);
        QCOMPARE(sent->number("param7"), 1.0);
        // Command 1001 is the one that takes control; it would be out of place here.
        QVERIFY2(_commands(1001, from).isEmpty(), c.name);
    }
}

void GimbalControllerTest::rates()
{
    // The waits are for ticks of the rate timer.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({}));
    QVERIFY(_setPrimary(MAVLinkProtocol::getSystemId(), 190));
    GimbalController *controller = _controller();
    Gimbal *gimbal = controller->activeGimbal();

    const int from = _mark();
    // The station's own clock bounds how many sends fit: the vehicle's receive times carry the loopback's jitter.
    QElapsedTimer sending;
    sending.start();
    // The argument gives the direction, and the rate that results is -20. The start sends it once,
    // then the timer repeats it.
    controller->gimbalPitchStart(-1);
    QCOMPARE(gimbal->pitchRate(), -20.0f);
    // The exact comparison works because -20 and 0 have exact float values.
    const auto isRate = [](const ZvtSimVehicle::Message &m, double p3) {
        return m.name == QLatin1String("COMMAND_LONG") && isCommand(m, 1000) && m.number("param3") == p3;
    };
    const auto count = [this, from, isRate](double p3) {
        int n = 0;
        for (qsizetype i = from; i < _sim->received().size(); ++i) {
            n += isRate(_sim->received()[i], p3) ? 1 : 0;
        }
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(count(-20) >= 3, VehicleTest::protocolDeadline(4 * GimbalController::rateSendIntervalMs));
    // Between two sends: no rate command waits for its answer, so the stop is not refused as a duplicate.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(1000));
    controller->gimbalPitchStop();
    const qint64 sentFor = sending.elapsed();
    QCOMPARE(gimbal->pitchRate(), 0.0f);
    QTRY_COMPARE_WITH_TIMEOUT(count(0), 1, VehicleTest::protocolDeadline(1000));
    // Counted once the zero rate has arrived, so the repeats sent before the stop are in.
    const int stopped = count(-20);
    // One at the start, then one a period (a coarse timer may fire up to 5 % early).
    const double period = 0.95 * ZvtTimerScale::ms(GimbalController::rateSendIntervalMs);
    // With the unscaled period of 500 ms, period is 475; a stop after 1200 ms then allows 1 +
    // int(2.5) = 3 sends.
    QVERIFY2(stopped <= 1 + int(sentFor / period), qPrintable(QStringLiteral("%1 in %2 ms").arg(stopped).arg(sentFor)));
    // A timer still running would add several sends in this time, of either rate.
    QTest::qWait(ZvtTimerScale::ms(3 * GimbalController::rateSendIntervalMs));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(count(0), 1);
    QCOMPARE(count(-20), stopped);
}

void GimbalControllerTest::takingControl()
{
    QVERIFY(_connect({}));
    GimbalController *controller = _controller();
    QSignalSpy popup(controller, &GimbalController::showAcquireGimbalControlPopup);

    // Nobody in control: the station takes it and points at once.
    QVERIFY(_setPrimary(0, 0));
    int from = _mark();
    controller->sendPitchBodyYaw(-10, 5);
    const auto angles = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                             [](const ZvtSimVehicle::Message &m) { return isCommand(m, 1000); }, from);
    QVERIFY(angles);
    // The angles have arrived by now, so a configure command sent ahead of them is already in the
    // record and no wait is needed. It must be the earlier of the two, as the gimbal takes angles
    // from whoever is in control.
    const QList<ZvtSimVehicle::Message> configure = _commands(1001, from);
    QCOMPARE(configure.size(), 1);
    QVERIFY(configure[0].n < angles->n);
    QCOMPARE(configure[0].number("param1"), double(MAVLinkProtocol::getSystemId()));
    QCOMPARE(configure[0].number("param2"), 190.0);
    // -1 leaves the secondary control as it is; only the primary control changes hands.
    QCOMPARE(configure[0].number("param3"), -1.0);
    QCOMPARE(configure[0].number("param4"), -1.0);
    QCOMPARE(configure[0].number("param7"), 1.0);
    QCOMPARE(popup.count(), 0);

    // Another station in control: nothing goes, the user is asked.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    QVERIFY(_setPrimary(2, 1));
    from = _mark();
    controller->centerGimbal();
    controller->gimbalPitchStart(1);
    // Each refused call asks for itself, the centring as well as the rate.
    QCOMPARE(popup.count(), 2);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(_commands(1000, from).isEmpty());
    QVERIFY(_commands(1001, from).isEmpty());

    // Giving control up.
    controller->releaseGimbalControl();
    const auto release = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                              [](const ZvtSimVehicle::Message &m) { return isCommand(m, 1001); }, from);
    QVERIFY(release);
    QCOMPARE(release->number("param1"), -3.0);
    QCOMPARE(release->number("param2"), -3.0);
}

// A held rate whose control another station takes: one question, then nothing repeats, not even on release.
void GimbalControllerTest::rateTakenOver()
{
    // The waits are for ticks of the rate timer.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({}));
    QVERIFY(_setPrimary(MAVLinkProtocol::getSystemId(), 190));
    GimbalController *controller = _controller();
    QSignalSpy popup(controller, &GimbalController::showAcquireGimbalControlPopup);
    controller->gimbalPitchStart(-1);
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                 [](const ZvtSimVehicle::Message &m) { return isCommand(m, 1000); }));
    QVERIFY(_setPrimary(2, 1));
    // The loss is noticed at a tick of the rate timer, not by a new call from the user, hence a
    // deadline of some periods.
    QTRY_COMPARE_WITH_TIMEOUT(popup.count(), 1, VehicleTest::protocolDeadline(4 * GimbalController::rateSendIntervalMs));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Marked after the question and a sync, so that rates sent while the station still had control
    // don't count.
    const int from = _mark();
    QTest::qWait(ZvtTimerScale::ms(3 * GimbalController::rateSendIntervalMs));
    // In rates() a stop sends one zero rate. Here it must stay silent, because the gimbal now
    // belongs to another station.
    controller->gimbalPitchStop();
    QTest::qWait(ZvtTimerScale::ms(2 * GimbalController::rateSendIntervalMs));
    QCOMPARE(popup.count(), 1);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(_commands(1000, from).isEmpty());
}

void GimbalControllerTest::attitudeRatesMessage()
{
    QVERIFY(_connect({}));
    QVERIFY(_setPrimary(MAVLinkProtocol::getSystemId(), 190));
    GimbalController *controller = _controller();

    for (const bool yawLock : {false, true}) {
        QVERIFY(_sim->command(QStringLiteral("gimbal %1").arg(json({{"flags", yawLock ? 16 : 0}}))));
        QTRY_COMPARE_WITH_TIMEOUT(controller->activeGimbal()->yawLock(), yawLock, VehicleTest::protocolDeadline(1000));
        // The stop of the round before has arrived: it is no answer to this round.
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
        const int from = _mark();
        // Rates go in as degrees per second and out as radians: 10 becomes 0.17453292 and -20
        // becomes -0.34906584. The flags are 44 as for body yaw, plus 16 when the yaw lock is on:
        // 60.
        controller->sendGimbalRate(10, -20);
        const auto sent = _sim->waitForMessage(QStringLiteral("GIMBAL_MANAGER_SET_ATTITUDE"),
                                               VehicleTest::protocolDeadline(1000), {}, from);
        QVERIFY(sent);
        QCOMPARE(sent->sysid, MAVLinkProtocol::getSystemId());
        QCOMPARE(sent->compid, 190);
        QCOMPARE(sent->number("flags"), yawLock ? 60.0 : 44.0);
        QCOMPARE(sent->number("target_component"), double(managerCompid));
        QCOMPARE(sent->number("gimbal_device_id"), 1.0);
        QVERIFY(std::fabs(sent->number("angular_velocity_y") - 0.17453292) < 1e-5);
        QVERIFY(std::fabs(sent->number("angular_velocity_z") + 0.34906584) < 1e-5);
        // Zero rates end the repeated sending, so the next round starts without a held rate.
        controller->sendGimbalRate(0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(_vehicle->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    }
}

void GimbalControllerTest::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<int>("compid");
    // JSON has no NaN, so nulls take its place in the message fields.
    const QJsonArray nanQ{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()};
    QTest::newRow("NaN quaternion") << "GIMBAL_DEVICE_ATTITUDE_STATUS"
                                    << QJsonObject{{"gimbal_device_id", 1}, {"q", nanQ}} << managerCompid;
    // The pitch of -60 is far from the level pose that the reset leaves, so an attitude wrongly
    // taken in would show.
    QTest::newRow("attitude of device 7") << "GIMBAL_DEVICE_ATTITUDE_STATUS"
                                          << QJsonObject{{"gimbal_device_id", 7}, {"q", quaternion(0, -60, 0)}}
                                          << managerCompid;
    QTest::newRow("attitude of device 255") << "GIMBAL_DEVICE_ATTITUDE_STATUS"
                                            << QJsonObject{{"gimbal_device_id", 255}, {"q", quaternion(0, -60, 0)}}
                                            << managerCompid;
    // With device id 0 the sender's own component id names the device, here 77, which no manager
    // has announced.
    QTest::newRow("self-reporting unknown device") << "GIMBAL_DEVICE_ATTITUDE_STATUS"
                                                   << QJsonObject{{"gimbal_device_id", 0}, {"q", quaternion(0, -60, 0)}}
                                                   << 77;
    QTest::newRow("information for device 0") << "GIMBAL_MANAGER_INFORMATION"
                                               << QJsonObject{{"gimbal_device_id", 0}, {"cap_flags", 1}} << managerCompid;
    // If it were taken in, control by station 2 would show up in gimbalOthersHaveControl().
    QTest::newRow("status for device 0") << "GIMBAL_MANAGER_STATUS"
                                         << QJsonObject{{"gimbal_device_id", 0}, {"primary_control_sysid", 2},
                                                        {"primary_control_compid", 1}}
                                         << managerCompid;
    // Device 1 is known, but under manager 154. Manager 155 must neither add a second gimbal nor
    // take over the first.
    QTest::newRow("status from another manager, same device")
        << "GIMBAL_MANAGER_STATUS" << QJsonObject{{"gimbal_device_id", 1}} << 155;
}

void GimbalControllerTest::badInput()
{
    QFETCH(QString, name);
    QFETCH(QJsonObject, fields);
    QFETCH(int, compid);
    QVERIFY(_connect({}));
    // The gimbal's own stream stops, so only the row's message can change it.
    QVERIFY(_sim->command(QStringLiteral("gimbal %1").arg(json({{"status", false}, {"attitude", false}}))));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    GimbalController *controller = _controller();
    Gimbal *gimbal = controller->activeGimbal();
    const float pitch = raw(gimbal->absolutePitch());

    QVERIFY(_sim->send(name, fields, {{"compid", compid}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(controller->gimbals()->count(), 1);
    QCOMPARE(controller->activeGimbal(), gimbal);
    QCOMPARE(gimbal->deviceId()->rawValue().toInt(), 1);
    QCOMPARE(gimbal->managerCompid()->rawValue().toInt(), managerCompid);
    QVERIFY(!gimbal->gimbalOthersHaveControl());
    // Leaves out just the NaN row, the only attitude addressed to the known device. Nothing is
    // asked of its pitch, only that the gimbal stays and still takes the good attitude below.
    if (name != QLatin1String("GIMBAL_DEVICE_ATTITUDE_STATUS") || fields["gimbal_device_id"].toInt() != 1) {
        QCOMPARE(raw(gimbal->absolutePitch()), pitch);
    }

    // Still answering: a good attitude is taken in.
    QVERIFY(_sim->command(QStringLiteral("gimbal %1").arg(json({{"attitude", true}, {"flags", 32}, {"q", quaternion(0, -45, 0)}}))));
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(raw(gimbal->absolutePitch()) + 45) < 0.1, VehicleTest::protocolDeadline(1000));
}

ZVT_VEHICLE_TEST_MAIN(GimbalControllerTest)

#include "GimbalControllerTest.moc"
