/*
 * Checks how a vehicle turns the two compact telemetry messages into facts, coordinate, flight
 * mode, armed state and sensor health. A test first connects a vehicle through a test peer, then
 * builds a message struct, packs it and hands it straight to the vehicle's message slot, so
 * results can be read on the next line without waiting for a link. Signal spies are made after the
 * connection, which keeps changes made while connecting out of their counts. Peer and vehicle
 * pointers are shared by the test functions and renewed for each one, and the teardown waits until
 * the vehicle is gone. The last test feeds damaged payloads of many message types.
 */
#include "BadInputRunner.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Packed as system 1, component 1, which matches the vehicle id that _start() connects.
mavlink_message_t highLatency2(const mavlink_high_latency2_t &fields)
{
    return VehicleTest::pack(MAVLINK_MSG_ID_HIGH_LATENCY2, fields, 1, 1);
}

// Every field not set here is zero, so a test sets only what it is about. Position is in 1e-7
// degrees (465191000 is 46.5191) and altitude in whole metres.
mavlink_high_latency2_t px4HighLatency2()
{
    mavlink_high_latency2_t hl{};
    hl.autopilot = MAV_AUTOPILOT_PX4;
    hl.type = MAV_TYPE_QUADROTOR;
    hl.latitude = 465191000;
    hl.longitude = 65668000;
    hl.altitude = 430;
    return hl;
}

// Copies the struct's bytes as they lie in memory, so T has to be a plain struct without pointers
// or owned data.
template <typename T>
QByteArray bytesOf(const T &payload)
{
    return QByteArray(reinterpret_cast<const char *>(&payload), sizeof(payload));
}

// The fact must exist. A value that is no number would read as 0.0, whereas NaN stays NaN, which
// the relative altitude checks rely on.
double raw(Fact *fact)
{
    return fact->rawValue().toDouble();
}

} // namespace

// HIGH_LATENCY and HIGH_LATENCY2 filling a vehicle's state, fed into its message slot with the link they came
// on, for a PX4 and an ArduPilot vehicle.
class VehicleHighLatencyTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void highLatency2Scaling_data();
    void highLatency2Scaling();
    void highLatency2FlightModePx4();
    void highLatency2ArmedArduPilot_data();
    void highLatency2ArmedArduPilot();
    void highLatency2FailuresShowAsUnhealthy();
    void highLatencyScaling();
    void coordinateChangedOnEveryMessage();
    void badPayloads();

private:
    void _start(uint8_t autopilot);
    // A direct call, not a queued signal: the handler has run when this returns. It needs _start()
    // first, as both pointers are null until then.
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }

    VehicleTestPeer *_peer = nullptr;
    // Not owned: the test only deletes the peer, and this pointer is cleared with it because the
    // vehicle goes away too.
    Vehicle *_vehicle = nullptr;
};

// Connects vehicle 1 over a link marked high latency and returns once its initial connection
// sequence is complete. Command refusal is set before connecting, so it already holds for commands
// sent during that sequence.
void VehicleHighLatencyTest::_start(uint8_t autopilot)
{
    _peer = new VehicleTestPeer(QStringLiteral("HighLatencyLink"), true);
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1, autopilot);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
    _vehicle->setLiveUpdates(true);
}

// Runs after each test function and each data row, also after a failed one. Waiting for the
// vehicle to vanish matters because the next _start() uses id 1 again.
void VehicleHighLatencyTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
}

// Each row sets one message field to its raw value and names the fact that must show the scaled
// one. The two names may differ: groundspeed 63 has to appear in groundSpeed as 63 * 0.2 = 12.6.
void VehicleHighLatencyTest::highLatency2Scaling_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<double>("expected");

    QTest::newRow("heading in 2 degrees") << "heading" << 90 << "heading" << 180.0;
    QTest::newRow("heading top of range") << "heading" << 179 << "heading" << 358.0;
    QTest::newRow("airspeed in 0.2 m/s") << "airspeed" << 50 << "airSpeed" << 10.0;
    QTest::newRow("groundspeed in 0.2 m/s") << "groundspeed" << 63 << "groundSpeed" << 12.6;
    // The signed fields get negative rows, so reading -15 as an unsigned byte (241) would fail
    // here.
    QTest::newRow("climb rate in dm/s") << "climb_rate" << -15 << "climbRate" << -1.5;
    QTest::newRow("climb rate up") << "climb_rate" << 127 << "climbRate" << 12.7;
    QTest::newRow("altitude in metres") << "altitude" << -20 << "altitudeAMSL" << -20.0;
}

void VehicleHighLatencyTest::highLatency2Scaling()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, fact);
    QFETCH(double, expected);

    _start(MAV_AUTOPILOT_PX4);
    mavlink_high_latency2_t hl = px4HighLatency2();
    if (field == QLatin1String("heading")) {
        hl.heading = uint8_t(value);
    } else if (field == QLatin1String("airspeed")) {
        hl.airspeed = uint8_t(value);
    } else if (field == QLatin1String("groundspeed")) {
        hl.groundspeed = uint8_t(value);
    } else if (field == QLatin1String("climb_rate")) {
        hl.climb_rate = int8_t(value);
    } else if (field == QLatin1String("altitude")) {
        hl.altitude = int16_t(value);
    }
    // A known number goes in first, so the NaN checked below must come from the message, which
    // carries no relative altitude.
    _vehicle->altitudeRelative()->setRawValue(12.0);
    _inject(highLatency2(hl));

    // Compared with a tolerance because products such as 63 * 0.2 need not equal the decimal
    // constant bit for bit. A NaN fails as well, since it is never less than the limit.
    QVERIFY(qAbs(raw(_vehicle->getFact(fact)) - expected) < 1e-6);
    QVERIFY(std::isnan(raw(_vehicle->altitudeRelative())));
    QCOMPARE(_vehicle->coordinate().latitude(), 46.5191);
    QCOMPARE(_vehicle->coordinate().longitude(), 6.5668);
    QCOMPARE(_vehicle->coordinate().altitude(), double(hl.altitude));
}

void VehicleHighLatencyTest::highLatency2FlightModePx4()
{
    _start(MAV_AUTOPILOT_PX4);
    QSignalSpy modes(_vehicle, &Vehicle::flightModeChanged);
    QSignalSpy armed(_vehicle, &Vehicle::armedChanged);

    mavlink_high_latency2_t hl = px4HighLatency2();
    // custom_mode has only 16 bits in this message. For PX4 they are the upper half of the 32-bit
    // mode, so 0x0304 has to become 0x03040000.
    hl.custom_mode = 0x0304;
    _inject(highLatency2(hl));
    QCOMPARE(_vehicle->customMode(), 0x03040000u);
    QCOMPARE(_vehicle->baseMode(), uint8_t(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED));
    const QString expected = _vehicle->firmwarePlugin()->flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x03040000);
    QCOMPARE(_vehicle->flightMode(), expected);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.first().at(0).toString(), expected);

    // PX4 shows as armed whatever custom0 says, without the arming side effects.
    QVERIFY(_vehicle->armed());
    // One change in all: the vehicle was disarmed before the first message, and the second message
    // must not announce the same state again.
    QCOMPARE(armed.count(), 1);
    hl.custom0 = 0;
    _inject(highLatency2(hl));
    QVERIFY(_vehicle->armed());
    QCOMPARE(armed.count(), 1);
    QCOMPARE(modes.count(), 1);
    QVERIFY(_vehicle->trajectoryPoints()->list().isEmpty());
}

void VehicleHighLatencyTest::highLatency2ArmedArduPilot_data()
{
    QTest::addColumn<int>("custom0");
    QTest::addColumn<bool>("armed");

    // 0x51 and 0xD1 differ only in 0x80, the armed flag of a MAVLink base mode, so the other mode
    // bits cannot explain a different result.
    QTest::newRow("armed bit clear") << 0x51 << false;
    QTest::newRow("armed bit set") << 0xD1 << true;
}

void VehicleHighLatencyTest::highLatency2ArmedArduPilot()
{
    QFETCH(int, custom0);
    QFETCH(bool, armed);

    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    // Start from the other state, so that the message has to change it.
    mavlink_high_latency2_t hl{};
    hl.autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    // The field is signed, so the value goes through uint8_t to keep its bit pattern: 0xD1 (209)
    // is stored as -47 and reads back as 0xD1.
    hl.custom0 = int8_t(uint8_t(armed ? 0x51 : 0xD1));
    _inject(highLatency2(hl));
    QCOMPARE(_vehicle->armed(), !armed);

    hl.custom0 = int8_t(uint8_t(custom0));
    hl.custom_mode = 5;
    _inject(highLatency2(hl));
    QCOMPARE(_vehicle->armed(), armed);
    // ArduPilot's base mode is custom0, its custom mode the value as sent.
    QCOMPARE(_vehicle->baseMode(), uint8_t(custom0));
    QCOMPARE(_vehicle->customMode(), 5u);
    QCOMPARE(_vehicle->flightMode(), _vehicle->firmwarePlugin()->flightMode(uint8_t(custom0), 5));
}

void VehicleHighLatencyTest::highLatency2FailuresShowAsUnhealthy()
{
    _start(MAV_AUTOPILOT_PX4);
    QSignalSpy unhealthy(_vehicle, &Vehicle::sensorsUnhealthyBitsChanged);
    QSignalSpy allHealthy(_vehicle, &Vehicle::allSensorsHealthyChanged);

    mavlink_high_latency2_t hl = px4HighLatency2();
    hl.failure_flags = HL_FAILURE_FLAG_GPS | HL_FAILURE_FLAG_3D_MAG;
    _inject(highLatency2(hl));
    // The two flag sets number their bits differently: GPS and magnetometer are 1 and 32 in
    // failure_flags but 32 and 4 here. The expected mask is therefore 36, and copying 33 unchanged
    // would fail.
    const int failed = MAV_SYS_STATUS_SENSOR_GPS | MAV_SYS_STATUS_SENSOR_3D_MAG;
    QCOMPARE(_vehicle->sensorsUnhealthyBits(), failed);
    // The message names failures only, so present and enabled hold just the failed sensors, with
    // their health bits clear.
    QCOMPARE(_vehicle->sensorsPresentBits(), failed);
    QCOMPARE(_vehicle->sensorsEnabledBits(), failed);
    QCOMPARE(_vehicle->sensorsHealthBits() & failed, 0);
    QVERIFY(!_vehicle->allSensorsHealthy());
    QCOMPARE(unhealthy.count(), 1);
    QCOMPARE(unhealthy.first().at(0).toInt(), failed);

    // The same failures again announce nothing; their end clears them.
    _inject(highLatency2(hl));
    QCOMPARE(unhealthy.count(), 1);
    hl.failure_flags = 0;
    _inject(highLatency2(hl));
    QCOMPARE(_vehicle->sensorsUnhealthyBits(), 0);
    QVERIFY(_vehicle->allSensorsHealthy());
    QCOMPARE(unhealthy.count(), 2);
    QVERIFY(allHealthy.count() >= 1);
}

void VehicleHighLatencyTest::highLatencyScaling()
{
    _start(MAV_AUTOPILOT_PX4);
    QSignalSpy modes(_vehicle, &Vehicle::flightModeChanged);
    mavlink_high_latency_t hl{};
    // Here custom_mode has all 32 bits and is taken as sent, without the shift that HIGH_LATENCY2
    // needs on PX4.
    hl.custom_mode = 0x04040000;
    hl.base_mode = 0; // HIGH_LATENCY's own base mode is not used.
    // Heading is in hundredths of a degree, so 9000 is 90 degrees. The speeds and the climb rate
    // below are whole m/s and pass through unscaled.
    hl.heading = 9000;
    hl.airspeed = 12;
    hl.groundspeed = 15;
    hl.climb_rate = -3;
    hl.altitude_amsl = 512;
    hl.latitude = -337000000;
    hl.longitude = 1512000000;
    _vehicle->altitudeRelative()->setRawValue(30.0);
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HIGH_LATENCY, hl, 1, 1));

    QCOMPARE(raw(_vehicle->heading()), 90.0);
    QCOMPARE(raw(_vehicle->airSpeed()), 12.0);
    QCOMPARE(raw(_vehicle->groundSpeed()), 15.0);
    QCOMPARE(raw(_vehicle->climbRate()), -3.0);
    QCOMPARE(raw(_vehicle->altitudeAMSL()), 512.0);
    QVERIFY(std::isnan(raw(_vehicle->altitudeRelative())));
    QCOMPARE(_vehicle->coordinate(), QGeoCoordinate(-33.7, 151.2, 512));
    QVERIFY(_vehicle->armed());
    QCOMPARE(_vehicle->baseMode(), uint8_t(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED));
    QCOMPARE(_vehicle->customMode(), 0x04040000u);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(_vehicle->flightMode(), QStringLiteral("Mission"));
}

void VehicleHighLatencyTest::coordinateChangedOnEveryMessage()
{
    _start(MAV_AUTOPILOT_PX4);
    QSignalSpy coordinate(_vehicle, &Vehicle::coordinateChanged);
    const mavlink_high_latency2_t hl = px4HighLatency2();
    _inject(highLatency2(hl));
    _inject(highLatency2(hl));
    // The same position in the older message: three equal positions must still give three signals,
    // so the coordinate is announced per message and not per change.
    mavlink_high_latency_t v1{};
    v1.latitude = hl.latitude;
    v1.longitude = hl.longitude;
    v1.altitude_amsl = hl.altitude;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HIGH_LATENCY, v1, 1, 1));
    QCOMPARE(coordinate.count(), 3);
    QCOMPARE(coordinate.last().at(0).value<QGeoCoordinate>(), QGeoCoordinate(46.5191, 6.5668, 430));
}

// Mutated and cut payloads of the messages the high-latency, environment, propulsion and estimator handlers read:
// each is taken as a value (zeros where it is short) and leaves the vehicle working.
void VehicleHighLatencyTest::badPayloads()
{
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    mavlink_high_latency2_t hl2 = px4HighLatency2();
    hl2.failure_flags = 0xFFFF;
    hl2.custom0 = -1;
    mavlink_high_latency_t hl{};
    hl.heading = 36000;
    mavlink_wind_cov_t wind{};
    wind.wind_x = 1;
    mavlink_generator_status_t generator{};
    generator.status = 5;
    mavlink_estimator_status_t estimator{};
    estimator.flags = 0x0FFF;
    mavlink_distance_sensor_t distance{};
    distance.orientation = 25;
    mavlink_esc_status_t esc{};
    esc.index = 4;
    mavlink_raw_rpm_t rpm{};
    rpm.index = 3;
    mavlink_efi_status_t efi{};
    efi.health = 127;
    mavlink_attitude_target_t target{};
    target.q[0] = 1;
    mavlink_orbit_execution_status_t orbit{};
    orbit.radius = -50;
    mavlink_camera_image_captured_t captured{};
    captured.capture_result = 1;
    mavlink_ping_t ping{};

    const struct
    {
        uint32_t msgid;
        QByteArray payload;
    } seeds[] = {
        {MAVLINK_MSG_ID_HIGH_LATENCY2, bytesOf(hl2)},
        {MAVLINK_MSG_ID_HIGH_LATENCY, bytesOf(hl)},
        {MAVLINK_MSG_ID_WIND_COV, bytesOf(wind)},
        {MAVLINK_MSG_ID_GENERATOR_STATUS, bytesOf(generator)},
        {MAVLINK_MSG_ID_ESTIMATOR_STATUS, bytesOf(estimator)},
        {MAVLINK_MSG_ID_DISTANCE_SENSOR, bytesOf(distance)},
        {MAVLINK_MSG_ID_ESC_STATUS, bytesOf(esc)},
        {MAVLINK_MSG_ID_RAW_RPM, bytesOf(rpm)},
        {MAVLINK_MSG_ID_EFI_STATUS, bytesOf(efi)},
        {MAVLINK_MSG_ID_ATTITUDE_TARGET, bytesOf(target)},
        {MAVLINK_MSG_ID_ORBIT_EXECUTION_STATUS, bytesOf(orbit)},
        {MAVLINK_MSG_ID_CAMERA_IMAGE_CAPTURED, bytesOf(captured)},
        {MAVLINK_MSG_ID_PING, bytesOf(ping)},
    };

    ZvtTest::BadInputRunner runner(QStringLiteral("telemetry-payloads"));
    int index = 0;
    // The start value is fixed and goes up by one per message type, 4109 to 4121 for the 13 seeds,
    // so each type has its own random seed and keeps it from run to run.
    quint32 randomSeed = 4109;
    for (const auto &seed : seeds) {
        const QList<QByteArray> inputs = ZvtTest::mutations(seed.payload, 120, randomSeed++);
        // begin() and end() enclose each input. The index runs on across all message types, so a
        // number stands for one input only, and the first failure text ends the test.
        for (const QByteArray &input : inputs) {
            runner.begin(index++, input);
            // The payload buffer is as large as the largest message: a longer input is cut, a shorter one
            // reads as zeros beyond its end.
            QByteArray payload(MAVLINK_MAX_PAYLOAD_LEN, '\0');
            memcpy(payload.data(), input.constData(), size_t(qMin(input.size(), payload.size())));
            _inject(VehicleTest::pack(seed.msgid, payload.constData(), 1, 1));
            const QString failure = runner.end(true);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }
    // Still the same vehicle, still taking messages.
    QVERIFY(VehicleTest::waitForVehicle(1, 1000) == _vehicle);
    mavlink_high_latency2_t good = px4HighLatency2();
    // Replaces the PX4 value of the helper to match the connected vehicle. Heading 10 must then
    // read 20, which shows that normal scaling still works after all the damaged input.
    good.autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    good.heading = 10;
    _inject(highLatency2(good));
    QCOMPARE(raw(_vehicle->heading()), 20.0);
}

ZVT_VEHICLE_TEST_MAIN(VehicleHighLatencyTest)
#include "VehicleHighLatencyTest.moc"
