/*
 * Checks how a vehicle turns telemetry messages into its own facts: units, rounding, values that
 * are not numbers, and which message wins when several carry the same value. Each test gets a new
 * offline vehicle, builds messages with the static helpers, passes them to the vehicle with
 * _handle and reads the facts by name with _value. Order matters within a test, because the group
 * remembers things between messages, such as the first altitude or that a quaternion has come.
 * Change signals are immediate except in the last test, which checks that they are gathered.
 */
#include "Fact.h"
#include "FactMetaData.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QtMath>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The vehicle's own telemetry group, fed with messages directly. The vehicle is an offline-editing one: its
// system id and default component are 0, so the test's messages come from system 0, component 0.
class VehicleFactGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factsInOrderWithMetadata();
    void startValues();
    void attitude_data();
    void attitude();
    void attitudeFromOtherComponentIsIgnored();
    void quaternionTakesOverForGood();
    void quaternionOffset();
    void vfrHud();
    void vfrHudFirstAltitudeNotANumber();
    void timeToHome();
    void navControllerOutput();
    void altitudeMessage();
    void rangefinderAndImu();
    void changeSignalsAreBatched();

private:
    // Goes straight to the fact handling, with no link involved. The vehicle passes as its own
    // argument because it is itself the fact group under test.
    void _handle(const mavlink_message_t &message) { _vehicle->handleMessage(_vehicle, message); }
    // The fact must exist, as the pointer is used unchecked. Only for numeric facts: text such as
    // that of hobbs would read as 0.
    double _value(const char *name) { return _vehicle->getFact(QString::fromLatin1(name))->rawValue().toDouble(); }
    static mavlink_message_t _attitude(float roll, float pitch, float yaw, uint8_t compid = 0);
    static mavlink_message_t _quaternion(const float q[4], const float offset[4] = nullptr, uint8_t compid = 0);
    static mavlink_message_t _vfrHud(float airspeed, float groundspeed, float alt, float climb, uint16_t throttle);

    Vehicle *_vehicle = nullptr;
};

mavlink_message_t VehicleFactGroupTest::_attitude(float roll, float pitch, float yaw, uint8_t compid)
{
    mavlink_attitude_t attitude{};
    attitude.roll = roll;
    attitude.pitch = pitch;
    attitude.yaw = yaw;
    return VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE, attitude, 0, compid);
}

mavlink_message_t VehicleFactGroupTest::_quaternion(const float q[4], const float offset[4], uint8_t compid)
{
    mavlink_attitude_quaternion_t attitude{};
    attitude.q1 = q[0];
    attitude.q2 = q[1];
    attitude.q3 = q[2];
    attitude.q4 = q[3];
    attitude.rollspeed = 0.5f;
    attitude.pitchspeed = -0.25f;
    attitude.yawspeed = 1.0f;
    if (offset) {
        std::copy(offset, offset + 4, attitude.repr_offset_q);
    }
    return VehicleTest::pack(MAVLINK_MSG_ID_ATTITUDE_QUATERNION, attitude, 0, compid);
}

mavlink_message_t VehicleFactGroupTest::_vfrHud(float airspeed, float groundspeed, float alt, float climb,
                                                uint16_t throttle)
{
    mavlink_vfr_hud_t hud{};
    hud.airspeed = airspeed;
    hud.groundspeed = groundspeed;
    hud.alt = alt;
    hud.climb = climb;
    hud.throttle = throttle;
    return VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 0, 0);
}

void VehicleFactGroupTest::init()
{
    // New for each test, since a quaternion once seen or a first altitude once taken cannot be
    // undone by a later message.
    _vehicle = new Vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    // Its parameter file makes component 1 the default; the messages here come from component 0.
    _vehicle->setOfflineEditingDefaultComponentId(0);
    // Value-changed signals at once, unless a test looks at the batching.
    _vehicle->setLiveUpdates(true);
}

void VehicleFactGroupTest::cleanup()
{
    delete _vehicle;
    _vehicle = nullptr;
}

void VehicleFactGroupTest::factsInOrderWithMetadata()
{
    const QStringList expected = {
        "roll",           "pitch",         "heading",          "rollRate",         "pitchRate",       "yawRate",
        "groundSpeed",    "airSpeed",      "airSpeedSetpoint", "climbRate",        "altitudeRelative", "altitudeAMSL",
        "altitudeAboveTerr", "altitudeTuning", "altitudeTuningSetpoint", "xTrackError", "rangeFinderDist",
        "flightDistance", "flightTime",    "distanceToHome",   "timeToHome",       "missionItemIndex", "headingToNextWP",
        "distanceToNextWP", "headingToHome", "distanceToGCS",  "hobbs",            "throttlePct",     "imuTemp"};
    // Compares the order as well as the names, so a fact added, removed or moved makes this fail
    // until the list is adapted.
    QCOMPARE(_vehicle->factNames(), expected);

    Fact *heading = _vehicle->heading();
    QCOMPARE(heading->shortDescription(), QStringLiteral("Heading"));
    QCOMPARE(heading->cookedUnits(), QStringLiteral("deg"));
    QCOMPARE(heading->decimalPlaces(), 0);
    QCOMPARE(_vehicle->altitudeRelative()->shortDescription(), QStringLiteral("Alt(Rel)"));
    QCOMPARE(_vehicle->throttlePct()->type(), FactMetaData::valueTypeUint16);
    QCOMPARE(_vehicle->imuTemp()->type(), FactMetaData::valueTypeInt16);
    QCOMPARE(_vehicle->flightTime()->type(), FactMetaData::valueTypeElapsedTimeInSeconds);
    QCOMPARE(_vehicle->hobbs()->type(), FactMetaData::valueTypeString);
    QVERIFY(!_vehicle->heading()->longDescription().isEmpty());
    // Every fact but flightTime is a property of its own name.
    QVERIFY(_vehicle->property("climbRate").value<Fact *>() == _vehicle->climbRate());
    QVERIFY(!_vehicle->property("flightTime").isValid());
    // Compares pointers: lookup by name and the accessor must give the same object.
    QCOMPARE(_vehicle->getFact(QStringLiteral("flightTime")), _vehicle->flightTime());
}

void VehicleFactGroupTest::startValues()
{
    QCOMPARE(_vehicle->hobbs()->rawValue().toString(), QStringLiteral("0000:00:00"));
    // Not a number is unequal even to itself, so it needs isnan instead of a comparison.
    QVERIFY(std::isnan(_value("altitudeAboveTerr")));
    QCOMPARE(_value("flightDistance"), 0.0);
    QCOMPARE(_value("flightTime"), 0.0);
    QVERIFY(!_vehicle->telemetryAvailable());
    QVERIFY(!_vehicle->altitudeMessageAvailable());
    // The interval in milliseconds at which gathered change signals go out; the last test waits
    // for it.
    QCOMPARE(_vehicle->updateRateMsecs(), 100);
}

void VehicleFactGroupTest::attitude_data()
{
    QTest::addColumn<float>("yaw");
    QTest::addColumn<double>("heading");

    // Headings are brought into 0 to 360 and then cut to whole degrees: -0.0001 rad is about
    // -0.006 degrees, so 359.994, shown as 359 and never as 360 or -0.
    QTest::newRow("just below north") << -0.0001f << 359.0;
    QTest::newRow("pi") << float(M_PI) << 180.0;
    QTest::newRow("east") << float(M_PI_2) << 90.0;
    // Two full turns drop out and 0.5 rad is 28.65 degrees, cut to 28; rounding would give 29.
    QTest::newRow("two turns and a bit") << float(4 * M_PI + 0.5) << 28.0;
}

void VehicleFactGroupTest::attitude()
{
    QFETCH(float, yaw);
    QFETCH(double, heading);

    _handle(_attitude(0.1f, -0.2f, yaw));
    // The angle passes through a float, and 0.1f is not exactly 0.1, so a small tolerance is
    // allowed.
    QVERIFY(qAbs(_value("roll") - qRadiansToDegrees(0.1)) < 1e-4);
    QVERIFY(qAbs(_value("pitch") - qRadiansToDegrees(-0.2)) < 1e-4);
    QCOMPARE(_value("heading"), heading);
    QVERIFY(_vehicle->telemetryAvailable());
}

void VehicleFactGroupTest::attitudeFromOtherComponentIsIgnored()
{
    // Component 93 or any other would do as well here, as long as it is not the vehicle's default
    // component 0.
    _handle(_attitude(0.3f, 0.3f, 1.0f, MAV_COMP_ID_GIMBAL));
    QCOMPARE(_value("roll"), 0.0);
    QCOMPARE(_value("heading"), 0.0);
    QVERIFY(!_vehicle->telemetryAvailable());

    const float q[4] = {0.7071068f, 0, 0, 0.7071068f};
    _handle(_quaternion(q, nullptr, MAV_COMP_ID_ONBOARD_COMPUTER));
    QCOMPARE(_value("heading"), 0.0);
    QVERIFY(!_vehicle->telemetryAvailable());
    // ATTITUDE still counts: the quaternion of another component did not take over.
    _handle(_attitude(0, 0, float(M_PI_2)));
    // Had the gimbal's or the onboard computer's message been taken, the heading would not follow
    // ATTITUDE here.
    QCOMPARE(_value("heading"), 90.0);
}

void VehicleFactGroupTest::quaternionTakesOverForGood()
{
    _handle(_attitude(0, 0, float(M_PI_2)));
    QCOMPARE(_value("heading"), 90.0);

    // A turn of 80.5° about the vertical axis the other way: heading 279.5, shown as 279.
    const float q[4] = {0.7632325f, 0, 0, -0.6461240f};
    // A quaternion holds half the angle: 0.7632325 is the cosine of 40.25 degrees. The turn of
    // -80.5 degrees becomes 360 - 80.5 = 279.5.
    _handle(_quaternion(q));
    QCOMPARE(_value("heading"), 279.0);
    QVERIFY(qAbs(_value("rollRate") - qRadiansToDegrees(0.5)) < 1e-3);
    QVERIFY(qAbs(_value("pitchRate") - qRadiansToDegrees(-0.25)) < 1e-3);
    QVERIFY(qAbs(_value("yawRate") - qRadiansToDegrees(1.0)) < 1e-3);

    // ATTITUDE is ignored from now on, even without further quaternions.
    _handle(_attitude(0, 0, float(M_PI_2)));
    // Were ATTITUDE still used, this would be 90 again.
    QCOMPARE(_value("heading"), 279.0);
}

void VehicleFactGroupTest::quaternionOffset()
{
    const float identity[4] = {1, 0, 0, 0};
    const float zeroOffset[4] = {0, 0, 0, 0};
    // An all-zero offset is no rotation and counts as no offset: attitude and rates stay as sent.
    _handle(_quaternion(identity, zeroOffset));
    QCOMPARE(_value("heading"), 0.0);
    QVERIFY(qAbs(_value("yawRate") - qRadiansToDegrees(1.0)) < 1e-3);

    // An offset of a quarter turn about the vertical axis turns attitude and rates.
    const float quarterTurn[4] = {0.7071068f, 0, 0, 0.7071068f};
    _handle(_quaternion(identity, quarterTurn));
    QCOMPARE(_value("heading"), 90.0);
    // Roll rate 0.5 and pitch rate -0.25 rotated by +90° about z: (0.25, 0.5).
    QVERIFY(qAbs(_value("rollRate") - qRadiansToDegrees(0.25)) < 1e-3);
    // A quarter turn takes (x, y) to (-y, x), so the pitch rate becomes the old roll rate, 0.5,
    // and the roll rate becomes the old pitch rate negated, 0.25.
    QVERIFY(qAbs(_value("pitchRate") - qRadiansToDegrees(0.5)) < 1e-3);
}

void VehicleFactGroupTest::vfrHud()
{
    _handle(_vfrHud(12.5f, 10.0f, 100.0f, 1.5f, 55));
    QCOMPARE(_value("airSpeed"), 12.5);
    QCOMPARE(_value("groundSpeed"), 10.0);
    QCOMPARE(_value("climbRate"), 1.5);
    QCOMPARE(_vehicle->throttlePct()->rawValue().toInt(), 55);
    // The tuning altitude is measured from the first altitude received, so the first message gives
    // 0 whatever its height. The 105.5 below then gives 5.5.
    QCOMPARE(_value("altitudeTuning"), 0.0);

    // Speeds and climb rate that are not numbers are stored as 0 rather than leaving the last
    // value standing.
    _handle(_vfrHud(qQNaN(), qQNaN(), 105.5f, qQNaN(), 10));
    QCOMPARE(_value("airSpeed"), 0.0);
    QCOMPARE(_value("groundSpeed"), 0.0);
    QCOMPARE(_value("climbRate"), 0.0);
    QCOMPARE(_value("altitudeTuning"), 5.5);
}

void VehicleFactGroupTest::vfrHudFirstAltitudeNotANumber()
{
    // Must not become the reference altitude, or each later difference would be not a number too.
    // The reference is taken from the first real altitude, 40, so 42 gives 2.
    _handle(_vfrHud(1, 1, qQNaN(), 0, 0));
    QVERIFY(std::isnan(_value("altitudeTuning")));
    _handle(_vfrHud(1, 1, 40, 0, 0));
    QCOMPARE(_value("altitudeTuning"), 0.0);
    _handle(_vfrHud(1, 1, 42, 0, 0));
    QCOMPARE(_value("altitudeTuning"), 2.0);
}

void VehicleFactGroupTest::timeToHome()
{
    // Set by hand, as no position is sent here. The time is worked out when VFR_HUD arrives, from
    // the distance held then: 100 m at 4 m/s is 25 s.
    _vehicle->distanceToHome()->setRawValue(100.0);
    _handle(_vfrHud(0, 4, 0, 0, 0));
    QCOMPARE(_value("timeToHome"), 25.0);
    _handle(_vfrHud(0, 0, 0, 0, 0));
    // Standing still gives an infinite time, not zero and not an error.
    QVERIFY(std::isinf(_value("timeToHome")));
    // A ground speed that is not a number leaves the time as it is.
    _vehicle->distanceToHome()->setRawValue(50.0);
    _handle(_vfrHud(0, qQNaN(), 0, 0, 0));
    QVERIFY(std::isinf(_value("timeToHome")));
    _vehicle->distanceToHome()->setRawValue(qQNaN());
    // With a distance that is not a number the time is not worked out anew; otherwise it would be
    // not a number instead of the infinity kept from before.
    _handle(_vfrHud(0, 5, 0, 0, 0));
    QVERIFY(std::isinf(_value("timeToHome")));
}

void VehicleFactGroupTest::navControllerOutput()
{
    // The controller reports errors, not targets, so the current airspeed and tuning altitude have
    // to be known first.
    _handle(_vfrHud(20, 0, 100, 0, 0));
    _handle(_vfrHud(20, 0, 110, 0, 0)); // altitudeTuning 10
    mavlink_nav_controller_output_t output{};
    output.alt_error = 3;
    output.aspd_error = -2;
    output.xtrack_error = 1.25f;
    output.wp_dist = 450;
    _handle(VehicleTest::pack(MAVLINK_MSG_ID_NAV_CONTROLLER_OUTPUT, output, 0, 0));
    // The altitude error is subtracted from the current value: 10 - 3 = 7.
    QCOMPARE(_value("altitudeTuningSetpoint"), 7.0);
    // The same for airspeed, where the negative error raises the setpoint: 20 - (-2) = 22.
    QCOMPARE(_value("airSpeedSetpoint"), 22.0);
    QCOMPARE(_value("xTrackError"), 1.25);
    QCOMPARE(_value("distanceToNextWP"), 450.0);
}

void VehicleFactGroupTest::altitudeMessage()
{
    mavlink_altitude_t altitude{};
    altitude.altitude_relative = 12.5f;
    altitude.altitude_amsl = 312.5f;
    _handle(VehicleTest::pack(MAVLINK_MSG_ID_ALTITUDE, altitude, 0, 0));
    // False at the start; one ALTITUDE message sets it.
    QVERIFY(_vehicle->altitudeMessageAvailable());
    QCOMPARE(_value("altitudeRelative"), 12.5);
    QCOMPARE(_value("altitudeAMSL"), 312.5);
}

void VehicleFactGroupTest::rangefinderAndImu()
{
    mavlink_rangefinder_t rangefinder{};
    rangefinder.distance = 3.5f;
    _handle(VehicleTest::pack(MAVLINK_MSG_ID_RANGEFINDER, rangefinder, 0, 0));
    QCOMPARE(_value("rangeFinderDist"), 3.5);
    rangefinder.distance = qQNaN();
    _handle(VehicleTest::pack(MAVLINK_MSG_ID_RANGEFINDER, rangefinder, 0, 0));
    // The reading that is not a number replaces the 3.5 with 0, so an old distance does not stay
    // on display.
    QCOMPARE(_value("rangeFinderDist"), 0.0);

    mavlink_raw_imu_t imu{};
    // RAW_IMU gives the temperature in hundredths of a degree: 2512 is 25.12, and the whole-number
    // fact holds 25.
    imu.temperature = 2512;
    _handle(VehicleTest::pack(MAVLINK_MSG_ID_RAW_IMU, imu, 0, 0));
    QCOMPARE(_vehicle->imuTemp()->rawValue().toInt(), 25);
}

void VehicleFactGroupTest::changeSignalsAreBatched()
{
    // Undoes the setting from init, so changes are held back until the update timer fires.
    _vehicle->setLiveUpdates(false);
    QSignalSpy changed(_vehicle->heading(), &Fact::valueChanged);
    for (int i = 1; i <= 5; ++i) {
        _handle(_attitude(0, 0, float(qDegreesToRadians(10.0 * i))));
    }
    // The loop ran without the event loop, so the timer had no chance to fire and nothing may have
    // been signalled.
    QCOMPARE(changed.count(), 0);
    // Runs the event loop until the signal comes, at most a second, ten times the update interval.
    // The five changes arrive as one signal with the latest value, 50.
    QVERIFY(changed.wait(1000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), 50.0);
}

ZVT_VEHICLE_TEST_MAIN(VehicleFactGroupTest)

#include "VehicleFactGroupTest.moc"
