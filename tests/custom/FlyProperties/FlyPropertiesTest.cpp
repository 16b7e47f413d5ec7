// The fly-properties plug-in against the simulated vehicle over UDP on 127.0.0.1: the speed, altitude, loiter
// radius, cruise speed and home commands as the vehicle receives them, and the per-vehicle airspeed calibration
// with the vehicle's acknowledgements (its --command policies) and the banners it shows.
#include "Fact.h"
#include "FlyCalibration.h"
#include "FlyProperties.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

// Runs one FlyProperties object, made in initTestCase and shared by the tests, against simulated
// vehicles. A test that needs a vehicle connects its own through _fx, with options that fix the
// autopilot, type and parameters, and cleanup closes it again. Most of these tests follow one
// path: sync with the simulator, note how many messages it has received, call the plug-in, then
// look only at messages from that mark on. The sync has to come before the mark, or traffic from
// connecting could be taken for the plug-in's own. The _data slots supply the rows for the test of
// the same name.
class FlyPropertiesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identity();
    void noVehicle();
    void setSpeed();
    void speedAboveMaximum_data();
    void speedAboveMaximum();
    void setAltitude_data();
    void setAltitude();
    void parameters_data();
    void parameters();
    void updateHome();
    void calibration_data();
    void calibration();
    void calibrationFollowsItsVehicle();

private:
    Vehicle *_connect(const QStringList &options) { return _fx.connect(options, 30000); }
    // Messages called name from index from on, in order of arrival. It syncs with the simulator
    // first, so a message the vehicle link has already sent is counted and an empty list means not
    // sent rather than not yet arrived.
    QList<ZvtSimVehicle::Message> _received(const QString &name, int from) const;

    SimVehicleFixture _fx;
    FlyProperties *_plugin = nullptr;
};

void FlyPropertiesTest::initTestCase()
{
    _plugin = new FlyProperties(this);
    QCOMPARE(FlyProperties::instance(), _plugin);
    // The initialisation hook is called by hand, once, before the first test connects a vehicle.
    _plugin->_onAppInitialized();
}

void FlyPropertiesTest::init()
{
    // The banner list belongs to the application and outlives a test. calibration() compares the
    // whole list, so a banner left from an earlier row would fail it.
    _fx.app()->clearBannerMessages();
}

void FlyPropertiesTest::cleanup()
{
    // Qt Test calls this after each test function and data row, also after a failed one, so the
    // next connect starts without the old vehicle.
    QVERIFY(_fx.close());
}

QList<ZvtSimVehicle::Message> FlyPropertiesTest::_received(const QString &name, int from) const
{
    (void)VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle);
    QList<ZvtSimVehicle::Message> found;
    // Starts at the caller's mark, not at 0, which keeps the messages exchanged while connecting
    // out of the result.
    for (int i = from; i < _fx.sim->receivedCount(); i++) {
        if (_fx.sim->received().at(i).name == name) {
            found.append(_fx.sim->received().at(i));
        }
    }
    return found;
}

void FlyPropertiesTest::identity()
{
    QCOMPARE(_plugin->pluginName(), QStringLiteral("FlyProperties"));
    QCOMPARE(PluginsBase::defaultTypeName(_plugin->pluginName()), QStringLiteral("FlyPropertiesPlugin"));
    QCOMPARE(_plugin->displayName(), QStringLiteral("固定翼/垂起实时属性插件"));
    QCOMPARE(_plugin->description(),
             QStringLiteral("这是一个用于垂起或者固定翼调整空速、高度、半径、空速校准、起始点设置的插件"));
    // calibration() derives its deadline from this same constant, so a changed value would go
    // unnoticed there; the literal here pins it.
    QCOMPARE(FlyCalibration::timeoutMs, 10000);
    // Paths starting with :/ are Qt resources built into the program, so a file dropped from the
    // resource list fails here, with its path as the message.
    for (const char *file : {":/Plugins/FlyProperties/qml/MrvFlyProperties.qml", ":/Plugins/FlyProperties/qml/MrvFlyButton.qml",
                             ":/Plugins/FlyProperties/img/instruments.svg", ":/Plugins/FlyProperties/img/airspeed_zero.png",
                             ":/Plugins/FlyProperties/img/home.png"}) {
        QVERIFY2(QFile::exists(QString::fromLatin1(file)), file);
    }
}

void FlyPropertiesTest::noVehicle()
{
    // With a null vehicle there is nothing to receive a command; the calls pass by returning
    // without a crash.
    _plugin->setSpeed(nullptr, 20);
    _plugin->setCruiseSpeed(nullptr, 20);
    _plugin->setAltitude(nullptr, 20);
    _plugin->setLoiterRadius(nullptr, 20);
    _plugin->updateHome(nullptr);
    QVERIFY(!_plugin->getCalibration(nullptr));
    // Without a vehicle startAirspeed leaves the object enabled, unlike in calibration(), where
    // the same call disables it at once.
    FlyCalibration calibration;
    QVERIFY(calibration.enabled());
    calibration.startAirspeed();
    QVERIFY(calibration.enabled());
}

void FlyPropertiesTest::setSpeed()
{
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing"}));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    _plugin->setSpeed(_fx.vehicle, 23.5);
    // COMMAND_LONG carries many different commands, so the message name is not enough and the
    // predicate picks out the speed change.
    const auto sent = _fx.sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == MAV_CMD_DO_CHANGE_SPEED;
    }, mark);
    QVERIFY(sent);
    // Index i holds param i+1, so 23.5 is expected in param2. The values are compared exactly,
    // which works because 23.5 has an exact 32-bit float form, the type these parameters have on
    // the wire.
    const QList<double> expected{0, 23.5, -1, 0, 0, 0, 0};
    for (int i = 0; i < 7; i++) {
        QCOMPARE(sent->number(QStringLiteral("param%1").arg(i + 1)), expected.at(i));
    }
    QCOMPARE(int(sent->number("target_component")), _fx.vehicle->defaultComponentId());
}

void FlyPropertiesTest::speedAboveMaximum_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("above");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ArduPilot plane") << QStringList{"--autopilot", "ardupilot", "--type", "fixedwing", "--param",
                                                    "AIRSPEED_MIN=10:REAL32", "--param", "AIRSPEED_MAX=22:REAL32"}
                                     << 22.0 << 22.1 << "The speed must be between 10 and 22 m/s";
    QTest::newRow("PX4 plane") << QStringList{"--autopilot", "px4", "--type", "fixedwing", "--param",
                                              "FW_AIRSPD_MIN=10:REAL32", "--param", "FW_AIRSPD_MAX=22:REAL32"}
                               << 22.0 << 22.1 << "The speed must be between 10 and 22 m/s";
    // WPNAV_SPEED is in cm/s, the limit in m/s: 500 gives 5, so 5.0 passes and 5.1 is refused. The
    // PX4 parameter below is already in m/s and is taken as it is. Copters have 0 as the lower
    // end, while the planes take theirs from the minimum parameter.
    QTest::newRow("ArduPilot copter") << QStringList{"--autopilot", "ardupilot", "--type", "quadrotor", "--param",
                                                     "WPNAV_SPEED=500:REAL32"}
                                      << 5.0 << 5.1 << "The speed must be between 0 and 5 m/s";
    QTest::newRow("PX4 copter") << QStringList{"--autopilot", "px4", "--type", "quadrotor", "--param",
                                               "MPC_XY_VEL_MAX=12:REAL32"}
                                << 12.0 << 12.1 << "The speed must be between 0 and 12 m/s";
}

void FlyPropertiesTest::speedAboveMaximum()
{
    // A finite speed just above the vehicle's maximum is refused with the range and never sent; the maximum is sent.
    QFETCH(QStringList, options);
    QFETCH(double, maximum);
    QFETCH(double, above);
    QFETCH(QString, reason);
    QVERIFY(_connect(QStringList{"--rate", "0"} + options));
    QCOMPARE(_plugin->speedError(_fx.vehicle, above), reason);
    // The range includes its upper end, and an empty text means the speed is accepted.
    QCOMPARE(_plugin->speedError(_fx.vehicle, maximum), QString());
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    _plugin->setSpeed(_fx.vehicle, above);
    // The accepted speed follows the refused one so that there is a message to wait for. Once it
    // has arrived, a refused 22.1 sent before it would be in the list too and fail the comparison
    // with 22.
    _plugin->setSpeed(_fx.vehicle, maximum);
    const auto isSpeed = [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == MAV_CMD_DO_CHANGE_SPEED; };
    QVERIFY(_fx.sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000), isSpeed, mark));
    for (const ZvtSimVehicle::Message &m : _received("COMMAND_LONG", mark)) {
        if (isSpeed(m)) {
            QCOMPARE(m.number("param2"), maximum);
        }
    }
}

void FlyPropertiesTest::setAltitude_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("guidedChange");
    QTest::newRow("multirotor at 100 m") << "quadrotor" << true;
    QTest::newRow("plane at 100 m") << "fixedwing" << false;
}

void FlyPropertiesTest::setAltitude()
{
    QFETCH(QString, type);
    QFETCH(bool, guidedChange);
    QVERIFY(_connect({"--rate", "10", "--telemetry", "GLOBAL_POSITION_INT", "--autopilot", "ardupilot", "--type", type,
                      "--armed", "--set", "state.relativeAlt=100"}));
    // The altitude change is worked out from the current height, so the 100 m must have arrived by
    // telemetry before the call.
    QTRY_COMPARE_WITH_TIMEOUT(_fx.vehicle->altitudeRelative()->rawValue().toDouble(), 100.0, ZvtTest::scaledMs(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    _plugin->setAltitude(_fx.vehicle, 120);
    const auto item = _fx.sim->waitForMessage("MISSION_ITEM", ZvtTest::scaledMs(5000), {}, mark);
    QVERIFY(item);
    // Id 39 is MISSION_ITEM, whose x and y are floats, as opposed to MISSION_ITEM_INT. Frame 3 is
    // relative to home, so z is the requested 120 itself and not the difference from 100; x and y
    // stay 0.
    QCOMPARE(int(item->msgid), 39);
    QCOMPARE(int(item->number("seq")), 0);
    QCOMPARE(int(item->number("command")), 16);
    QCOMPARE(int(item->number("frame")), 3);
    QCOMPARE(int(item->number("current")), 3);
    QCOMPARE(int(item->number("autocontinue")), 1);
    QCOMPARE(item->number("z"), 120.0);
    QCOMPARE(item->number("x"), 0.0);
    QCOMPARE(item->number("y"), 0.0);
    QCOMPARE(int(item->number("target_component")), _fx.vehicle->defaultComponentId());
    // The ground station's own system and component ids; calibrationFollowsItsVehicle() addresses
    // its acknowledgement to the same pair.
    QCOMPARE(item->sysid, 255);
    QCOMPARE(item->compid, 190);
    if (guidedChange) {
        const auto target = _fx.sim->waitForMessage("SET_POSITION_TARGET_LOCAL_NED", ZvtTest::scaledMs(5000), {}, mark);
        QVERIFY(target);
        // Local NED counts z downwards: climbing from 100 to 120 m is 20 m up, hence -20.
        QCOMPARE(target->number("z"), -20.0);
    } else {
        QVERIFY(_received("SET_POSITION_TARGET_LOCAL_NED", mark).isEmpty());
    }
}

void FlyPropertiesTest::parameters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cruise");  // the parameter setCruiseSpeed writes, "" for none
    QTest::addColumn<bool>("loiter");     // setLoiterRadius writes WP_LOITER_RAD
    QTest::newRow("plane") << "fixedwing" << "TRIM_ARSPD_CM" << true;
    QTest::newRow("multirotor") << "quadrotor" << "WPNAV_SPEED" << false;
    // Both setters are called for a rover as well, and neither may write anything.
    QTest::newRow("rover") << "rover" << "" << false;
}

void FlyPropertiesTest::parameters()
{
    QFETCH(QString, type);
    QFETCH(QString, cruise);
    QFETCH(bool, loiter);
    // Each type is offered all three parameters, so a missing write is due to the vehicle type and
    // not to a parameter the vehicle lacks.
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", type, "--param", "TRIM_ARSPD_CM=1500",
                      "--param", "WPNAV_SPEED=500", "--param", "WP_LOITER_RAD=60:INT16"}));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    // The number goes out unchanged: 1750 is expected in PARAM_SET for the plane and the
    // multirotor alike, with no conversion from m/s.
    _plugin->setCruiseSpeed(_fx.vehicle, 1750);
    _plugin->setLoiterRadius(_fx.vehicle, 80);
    QStringList expected;
    if (!cruise.isEmpty()) {
        expected << cruise;
    }
    if (loiter) {
        expected << "WP_LOITER_RAD";
    }
    // _received syncs on each try, so for the rover, where 0 writes are expected, the first try
    // already proves that none was sent.
    QTRY_COMPARE_WITH_TIMEOUT(_received("PARAM_SET", mark).size(), expected.size(), ZvtTest::scaledMs(5000));
    QStringList names;
    for (const ZvtSimVehicle::Message &m : _received("PARAM_SET", mark)) {
        names << m.text("param_id");
        QCOMPARE(m.number("param_value"), m.text("param_id") == QLatin1String("WP_LOITER_RAD") ? 80.0 : 1750.0);
    }
    // Also checks the order, cruise speed before loiter radius, as the setters were called.
    QCOMPARE(names, expected);
}

void FlyPropertiesTest::updateHome()
{
    QVERIFY(_connect({"--rate", "10", "--telemetry", "GLOBAL_POSITION_INT", "--autopilot", "ardupilot", "--type",
                      "fixedwing", "--set", "state.lat=47.3977", "--set", "state.lon=8.5456", "--set", "state.alt=488"}));
    // The home position is taken from the vehicle's coordinate, which is invalid until the first
    // position message arrives.
    QTRY_VERIFY_WITH_TIMEOUT(_fx.vehicle->coordinate().isValid(), ZvtTest::scaledMs(5000));
    const QGeoCoordinate position = _fx.vehicle->coordinate();
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    _plugin->updateHome(_fx.vehicle);
    const auto sent = _fx.sim->waitForMessage("COMMAND_INT", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == MAV_CMD_DO_SET_HOME;
    }, mark);
    QVERIFY(sent);
    QCOMPARE(int(sent->number("frame")), 0);
    QCOMPARE(sent->number("param1"), 1.0);
    QCOMPARE(sent->number("param2"), 0.0);
    QCOMPARE(sent->number("param3"), 0.0);
    QCOMPARE(sent->number("param4"), 0.0);
    // COMMAND_INT carries degrees times 1e7 as integers: 47.3977 becomes 473977000. Rounding
    // matters, since the product of doubles can fall just below the whole number and truncation
    // would then be off by one.
    QCOMPARE(qint64(sent->number("x")), qRound64(position.latitude() * 1e7));
    QCOMPARE(qint64(sent->number("y")), qRound64(position.longitude() * 1e7));
    // z is a 32-bit float on the wire, so both sides are narrowed before they are compared.
    QCOMPARE(float(sent->number("z")), float(position.altitude()));
}

void FlyPropertiesTest::calibration_data()
{
    QTest::addColumn<QString>("autopilot");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("ArduPilot accepted") << "ardupilot" << "accepted" << "Sensor calibration succeed";
    QTest::newRow("PX4 accepted") << "px4" << "accepted" << "Sensor calibration succeed";
    QTest::newRow("denied") << "ardupilot" << "denied" << "Sensor calibration failed";
    QTest::newRow("no answer") << "px4" << "never" << "Sensor calibration timeout";
    // In progress neither ends the request nor stops its time-out.
    QTest::newRow("in progress only") << "ardupilot" << "never,progress=1" << "Sensor calibration timeout";
}

void FlyPropertiesTest::calibration()
{
    QFETCH(QString, autopilot);
    QFETCH(QString, policy);
    QFETCH(QString, outcome);
    // The vehicle's calibration takes its time-out when the vehicle comes.
    std::optional<ScopedTimerScale> shorter;
    if (outcome == QLatin1String("Sensor calibration timeout")) {
        // Has to happen before _connect, and the optional lives to the end of the function, so the
        // wait and its deadline below run at the same short scale. The rows with an answer keep
        // the full length.
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    // 241 is MAV_CMD_PREFLIGHT_CALIBRATION, so the policy applies to the calibration request.
    QVERIFY(_connect({"--rate", "0", "--autopilot", autopilot, "--type", "fixedwing", "--command", "241=" + policy}));
    FlyCalibration *calibration = _plugin->getCalibration(_fx.vehicle);
    QVERIFY(calibration);
    // The vehicle is the QObject parent, so the calibration object is destroyed with it.
    QCOMPARE(calibration->parent(), _fx.vehicle);
    QCOMPARE(calibration->vehicle(), _fx.vehicle);
    QVERIFY(calibration->enabled());
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    QSignalSpy enabled(calibration, &FlyCalibration::enabledChanged);
    calibration->startAirspeed();
    QVERIFY(!calibration->enabled());
    // A second start while the first is pending is ignored: it adds no signal and no command to
    // the counts below.
    calibration->startAirspeed();
    QTRY_VERIFY_WITH_TIMEOUT(calibration->enabled(), VehicleTest::protocolDeadline(FlyCalibration::timeoutMs));
    // One change to disabled at the start and one back to enabled at the end.
    QCOMPARE(enabled.size(), 2);
    // Exactly one banner, the final outcome; the progress answer shows none of its own.
    QCOMPARE(_fx.app()->bannerMessages(), QStringList{QStringLiteral("Vehicle[1]: ") + outcome});
    QList<ZvtSimVehicle::Message> sent;
    for (const ZvtSimVehicle::Message &m : _received("COMMAND_LONG", mark)) {
        if (int(m.number("command")) == MAV_CMD_PREFLIGHT_CALIBRATION) {
            sent << m;
        }
    }
    // Holds for the unanswered rows too: the request is not sent again before the time-out.
    QCOMPARE(sent.size(), 1);
    const bool apm = autopilot == QLatin1String("ardupilot");
    // The two autopilots are asked through different parameters: ArduPilot gets 1 in param3, PX4
    // gets 1 in param6, and the other one stays 0.
    QCOMPARE(sent.first().number("param3"), apm ? 1.0 : 0.0);
    QCOMPARE(sent.first().number("param6"), apm ? 0.0 : 1.0);
    QCOMPARE(sent.first().number("param1"), 0.0);
}

void FlyPropertiesTest::calibrationFollowsItsVehicle()
{
    // The vehicle never answers, so the request is still pending when the vehicle is taken away.
    QVERIFY(_connect({"--rate", "0", "--autopilot", "ardupilot", "--type", "fixedwing", "--command", "241=never"}));
    FlyCalibration calibration(_fx.vehicle);
    QSignalSpy vehicleChanged(&calibration, &FlyCalibration::vehicleChanged);
    calibration.startAirspeed();
    QVERIFY(!calibration.enabled());
    // Another vehicle (none here): enabled again, the old vehicle's answers no longer count.
    calibration.setVehicle(nullptr);
    QVERIFY(calibration.enabled());
    QCOMPARE(vehicleChanged.size(), 1);
    // Setting the same vehicle again, here null, emits nothing.
    calibration.setVehicle(nullptr);
    QCOMPARE(vehicleChanged.size(), 1);
    // A late acceptance of the old request (result 0), which would show the success banner if it
    // still counted. The sync after it makes sure it has been handled before the banners are
    // checked.
    QVERIFY(_fx.sim->send("COMMAND_ACK", {{"command", 241}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle));
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
    // The plug-in's object goes with its vehicle.
    QPointer<FlyCalibration> own(_plugin->getCalibration(_fx.vehicle));
    QVERIFY(own);
    // Kept only as the key for the lookup after the close; the test does not read through it.
    Vehicle *gone = _fx.vehicle;
    // Closed by hand in mid-test, so _fx.vehicle is set to null afterwards and cleanup does not
    // meet the old pointer.
    QVERIFY(VehicleTest::closeSimVehicle(_fx.config, _fx.sim));
    _fx.vehicle = nullptr;
    QVERIFY(!_plugin->getCalibration(gone));
    // The lookup gives null straight after the close, but the object itself may be deleted a
    // little later, so the QPointer is polled until it clears.
    QTRY_VERIFY_WITH_TIMEOUT(!own, ZvtTest::scaledMs(5000));
}

ZVT_VEHICLE_TEST_MAIN(FlyPropertiesTest)
#include "FlyPropertiesTest.moc"
