/*
 * Checks the telemetry fact groups of an offline vehicle by packing MAVLink messages in memory and
 * handing them straight to the groups, without going through a link. A builder function fills a
 * payload, _feed offers the packed message to each registered group, and _value reads a fact back
 * as a number. Conversions are listed in one static table that scaling runs row by row; the other
 * tests cover start values, routing, flags and timers. init turns live updates on, which stops the
 * groups' update timers, and the two tests about timers turn them off again for the group they
 * watch. Qt Test runs init and cleanup around each test function and data row, so no values carry
 * over.
 */
#include "Fact.h"
#include "FactMetaData.h"
#include "Vehicle.h"
#include "VehicleGeneratorFactGroup.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QtMath>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <functional>

// The vehicle's smaller telemetry groups (environment, navigation, propulsion, estimator), fed with messages
// directly. The offline-editing vehicle carries them all, registered under their group names.
class VehicleTelemetryGroupsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registeredGroups_data();
    void registeredGroups();
    void startValues();
    void scaling_data();
    void scaling();
    void otherMessagesChangeNothing();
    void distanceSensorRangeOnlyForOtherOrientations();
    void rawRpmOutOfRange();
    void estimatorFlags();
    void generatorFlags();
    void clockTicks();
    void changeSignalsWaitForTheTimer();

private:
    // The name must be a registered one, since _value and _feed use the pointer at once;
    // registeredGroups is the test that checks it for null.
    FactGroup *_group(const QString &name) { return _vehicle->getFactGroup(name); }
    double _value(const QString &group, const QString &fact)
    {
        return _group(group)->getFact(fact)->rawValue().toDouble();
    }
    // Offers the message to every group and not just to the one under test, so a group that reacts
    // to a foreign message is noticed. The calls are direct, and a test can read the facts on its
    // next line.
    void _feed(const mavlink_message_t &message)
    {
        for (const QString &name : _vehicle->factGroupNames()) {
            _group(name)->handleMessage(_vehicle, message);
        }
    }

    // Owned by the test: made in init, deleted in cleanup, and valid only between the two.
    Vehicle *_vehicle = nullptr;
};

namespace {

using MessageMaker = std::function<mavlink_message_t()>;

// One conversion to check: the message to feed, the fact it should reach, and the value expected
// there in the fact's own unit rather than in the unit on the wire.
struct ScalingCase
{
    // The row names, groups and facts are string literals, so these pointers stay valid as long as
    // the static table.
    const char *name;
    // A function rather than a finished message, so the payload is packed when the row runs and
    // not when the table is built.
    MessageMaker message;
    const char *group;
    const char *fact;
    double expected;
};

// The two zeros are the sender's system and component id. They can stay 0 because _feed calls the
// groups directly and nothing on the way looks a vehicle up by its id.
template <typename T>
mavlink_message_t message(uint32_t msgid, const T &payload)
{
    return VehicleTest::pack(msgid, payload, 0, 0);
}

// The direction is in degrees and may be negative here, while the fact is expected within the
// compass circle: -90 + 360 = 270.
mavlink_message_t wind(float direction, float speed, float speedZ)
{
    mavlink_wind_t w{};
    w.direction = direction;
    w.speed = speed;
    w.speed_z = speedZ;
    return message(MAVLINK_MSG_ID_WIND, w);
}

// The wind arrives as a vector, so direction and speed have to be calculated from x (north) and y
// (east), while z is passed through as the vertical speed.
mavlink_message_t windCov(float x, float y, float z)
{
    mavlink_wind_cov_t w{};
    w.wind_x = x;
    w.wind_y = y;
    w.wind_z = z;
    return message(MAVLINK_MSG_ID_WIND_COV, w);
}

// Heading and speed are single bytes on the wire and therefore coarse: a heading of 100 means 100
// * 2 = 200 degrees, and a speed of 25 means 25 / 5 = 5 m/s. The temperature is in whole degrees.
mavlink_message_t highLatency2Environment(uint8_t windHeading, uint8_t windspeed, int8_t temperatureAir)
{
    mavlink_high_latency2_t hl{};
    hl.wind_heading = windHeading;
    hl.windspeed = windspeed;
    hl.temperature_air = temperatureAir;
    return message(MAVLINK_MSG_ID_HIGH_LATENCY2, hl);
}

// The temperature is in hundredths of a degree, so 2150 is 21.5 and -450 is -4.5. As the payload
// is the same for each id, msgid alone decides which of the three temperature facts changes.
mavlink_message_t scaledPressure(uint32_t msgid, int16_t temperature)
{
    // The three pressure messages share their layout up to the temperature.
    mavlink_scaled_pressure_t p{};
    p.temperature = temperature;
    return VehicleTest::pack(msgid, &p, 0, 0);
}

// Distances are in centimetres and the facts in metres: 123 becomes 1.23, and the default range of
// 20 to 700 becomes 0.2 to 7. The orientation selects the fact: 0 is rotationNone, 3 is
// rotationYaw135 and 25 is rotationPitch270.
mavlink_message_t distanceSensor(uint8_t orientation, uint16_t current, uint16_t minimum = 20, uint16_t maximum = 700)
{
    mavlink_distance_sensor_t d{};
    d.orientation = orientation;
    d.current_distance = current;
    d.min_distance = minimum;
    d.max_distance = maximum;
    return message(MAVLINK_MSG_ID_DISTANCE_SENSOR, d);
}

// The quaternion has w first, so (1, 0, 0, 0) is no rotation. A yaw of -90 degrees has w =
// cos(-45) = 0.7071 and z = sin(-45) = -0.7071, and is expected as 270. Rates are in radians per
// second, so pi becomes 180.
mavlink_message_t attitudeTarget(float w, float x, float y, float z, float rollRate = 0)
{
    mavlink_attitude_target_t t{};
    t.q[0] = w;
    t.q[1] = x;
    t.q[2] = y;
    t.q[3] = z;
    t.body_roll_rate = rollRate;
    return message(MAVLINK_MSG_ID_ATTITUDE_TARGET, t);
}

// Fills four ESCs with values that reveal their slot. Index is the zero-based number of the first
// ESC in the message: with index 4 the speeds are 5000, 6000, 7000 and 8000, so each one is a
// thousand times the ESC's number counted from 1.
mavlink_message_t escStatus(uint8_t index)
{
    mavlink_esc_status_t e{};
    e.index = index;
    for (int i = 0; i < 4; ++i) {
        e.rpm[i] = 1000 * (index + i + 1);
        // Currents are 1.5, 3, 4.5 and 6, and the voltages below are 12, 13, 14 and 15; no two
        // slots match, so a swapped slot gives a wrong number.
        e.current[i] = 1.5f * (i + 1);
        e.voltage[i] = 12.0f + i;
    }
    return message(MAVLINK_MSG_ID_ESC_STATUS, e);
}

// Health is the one value that callers vary, because generatorFlags also needs it to be the
// unknown marker.
mavlink_message_t efiStatus(uint8_t health)
{
    mavlink_efi_status_t e{};
    e.health = health;
    e.rpm = 5200;
    e.fuel_flow = 12.5f;
    e.exhaust_gas_temperature = 640;
    e.pt_compensation = 0.75f;
    return message(MAVLINK_MSG_ID_EFI_STATUS, e);
}

// The defaults are ordinary readings. The runtime, speed and rectifier temperature can be replaced
// by the largest value of their type, which means that there is no reading.
mavlink_message_t generatorStatus(uint64_t status, uint32_t runtime = 3600, uint16_t speed = 6000,
                                  int16_t rectifierTemperature = 45)
{
    mavlink_generator_status_t g{};
    g.status = status;
    g.runtime = runtime;
    g.generator_speed = speed;
    g.rectifier_temperature = rectifierTemperature;
    // These two fields carry their no-value markers in every message built here, so generatorFlags
    // can check them without further parameters.
    g.generator_temperature = INT16_MAX;
    g.time_until_maintenance = INT32_MAX;
    g.battery_current = -2.5f;
    g.bus_voltage = 48.5f;
    return message(MAVLINK_MSG_ID_GENERATOR_STATUS, g);
}

// The flags are a set of bits, one for each true or false fact; the two numbers are fixed and do
// not depend on them.
mavlink_message_t estimatorStatus(uint16_t flags)
{
    mavlink_estimator_status_t e{};
    e.flags = flags;
    e.vel_ratio = 0.25f;
    e.pos_horiz_accuracy = 1.5f;
    return message(MAVLINK_MSG_ID_ESTIMATOR_STATUS, e);
}

// The index counts from 0 while the facts count from 1: index 2 fills rpm3, and anything above 3
// has no fact.
mavlink_message_t rawRpm(uint8_t index, float frequency)
{
    mavlink_raw_rpm_t r{};
    r.index = index;
    r.frequency = frequency;
    return message(MAVLINK_MSG_ID_RAW_RPM, r);
}

// The table is built on the first call and then kept, so the returned reference stays valid.
// scaling_data hands over only a position in it, so both functions must see the same rows in the
// same order.
const QList<ScalingCase> &scalingCases()
{
    // For WIND_COV with (0, -3, 1), the speed is sqrt(0 * 0 + 3 * 3) = 3. The direction is
    // atan2(-3, 0) = -90 degrees, which is 270 on the compass circle.
    static const QList<ScalingCase> cases = {
        {"WIND direction below 0 turns positive", [] { return wind(-90, 4, 0.5f); }, "wind", "direction", 270},
        {"WIND speed", [] { return wind(-90, 4, 0.5f); }, "wind", "speed", 4},
        {"WIND vertical speed", [] { return wind(-90, 4, 0.5f); }, "wind", "verticalSpeed", 0.5},
        {"WIND_COV direction from the components", [] { return windCov(0, -3, 1); }, "wind", "direction", 270},
        {"WIND_COV speed from the components", [] { return windCov(0, -3, 1); }, "wind", "speed", 3},
        {"WIND_COV vertical", [] { return windCov(0, -3, 1); }, "wind", "verticalSpeed", 1},
        {"HIGH_LATENCY2 wind heading in 2 degrees", [] { return highLatency2Environment(100, 25, -12); }, "wind",
         "direction", 200},
        {"HIGH_LATENCY2 wind speed in 0.2 m/s", [] { return highLatency2Environment(100, 25, -12); }, "wind", "speed", 5},
        {"HIGH_LATENCY2 air temperature", [] { return highLatency2Environment(100, 25, -12); }, "temperature",
         "temperature1", -12},
        {"HIGH_LATENCY air temperature",
         [] {
             // This message has its temperature in whole degrees, so 31 arrives unscaled, unlike
             // the hundredths in the pressure messages.
             mavlink_high_latency_t hl{};
             hl.temperature_air = 31;
             return message(MAVLINK_MSG_ID_HIGH_LATENCY, hl);
         },
         "temperature", "temperature1", 31},
        {"SCALED_PRESSURE centi-degrees", [] { return scaledPressure(MAVLINK_MSG_ID_SCALED_PRESSURE, 2150); },
         "temperature", "temperature1", 21.5},
        {"SCALED_PRESSURE3", [] { return scaledPressure(MAVLINK_MSG_ID_SCALED_PRESSURE3, -450); }, "temperature",
         "temperature3", -4.5},
        {"HYGROMETER temperature",
         [] {
             // All three fields are set to different values, so a fact filled from the wrong field
             // cannot pass: 2150 / 100 = 21.5, where the humidity would give 45.5 and the id 3.
             mavlink_hygrometer_sensor_t h{};
             h.temperature = 2150;
             h.humidity = 4550;
             h.id = 3;
             return message(MAVLINK_MSG_ID_HYGROMETER_SENSOR, h);
         },
         "hygrometer", "temperature", 21.5},
        {"HYGROMETER humidity",
         [] {
             mavlink_hygrometer_sensor_t h{};
             h.humidity = 4550;
             return message(MAVLINK_MSG_ID_HYGROMETER_SENSOR, h);
         },
         "hygrometer", "humidity", 45.5},
        {"HYGROMETER id",
         [] {
             mavlink_hygrometer_sensor_t h{};
             h.id = 3;
             return message(MAVLINK_MSG_ID_HYGROMETER_SENSOR, h);
         },
         "hygrometer", "hygrometerid", 3},
        {"VIBRATION z", [] {
             // The clip count is set beside the vibration so that reading the wrong field would
             // give 7 instead of 12.25.
             mavlink_vibration_t v{};
             v.vibration_z = 12.25f;
             v.clipping_2 = 7;
             return message(MAVLINK_MSG_ID_VIBRATION, v);
         },
         "vibration", "zAxis", 12.25},
        {"VIBRATION third clip count", [] {
             // The message counts its clipping fields from 0 and the facts count from 1, so
             // clipping_2 belongs to clipCount3.
             mavlink_vibration_t v{};
             v.clipping_2 = 7;
             return message(MAVLINK_MSG_ID_VIBRATION, v);
         },
         "vibration", "clipCount3", 7},
        {"DISTANCE_SENSOR down in centimetres", [] { return distanceSensor(25, 123); }, "distanceSensor",
         "rotationPitch270", 1.23},
        {"DISTANCE_SENSOR rear right", [] { return distanceSensor(3, 50); }, "distanceSensor", "rotationYaw135", 0.5},
        {"DISTANCE_SENSOR minimum", [] { return distanceSensor(0, 50, 20, 700); }, "distanceSensor", "minDistance", 0.2},
        {"DISTANCE_SENSOR maximum", [] { return distanceSensor(0, 50, 20, 700); }, "distanceSensor", "maxDistance", 7},
        {"ATTITUDE_TARGET identity roll", [] { return attitudeTarget(1, 0, 0, 0); }, "setpoint", "roll", 0},
        {"ATTITUDE_TARGET identity yaw", [] { return attitudeTarget(1, 0, 0, 0); }, "setpoint", "yaw", 0},
        {"ATTITUDE_TARGET yaw west is 270", [] { return attitudeTarget(0.7071068f, 0, 0, -0.7071068f); }, "setpoint",
         "yaw", 270},
        {"ATTITUDE_TARGET rates in degrees", [] { return attitudeTarget(1, 0, 0, 0, float(M_PI)); }, "setpoint",
         "rollRate", 180},
        {"LOCAL_POSITION_NED down", [] {
             // Down is positive in this frame, so -12.5 is above the origin. The fact keeps the
             // sign and does not turn it into a height.
             mavlink_local_position_ned_t p{};
             p.z = -12.5f;
             p.vx = 3;
             return message(MAVLINK_MSG_ID_LOCAL_POSITION_NED, p);
         },
         "localPosition", "z", -12.5},
        {"POSITION_TARGET_LOCAL_NED east velocity", [] {
             // The message also has accelerations, for which the group has no facts; setting one
             // shows that it does not end up in the velocity.
             mavlink_position_target_local_ned_t p{};
             p.vy = -2.5f;
             p.afx = 9;
             return message(MAVLINK_MSG_ID_POSITION_TARGET_LOCAL_NED, p);
         },
         "localPositionSetpoint", "vy", -2.5},
        {"ESC_STATUS index", [] { return escStatus(4); }, "escStatus", "index", 4},
        {"ESC_STATUS index 4 puts ESC 5 first", [] { return escStatus(4); }, "escStatus", "rpm1", 5000},
        {"ESC_STATUS fourth current", [] { return escStatus(0); }, "escStatus", "current4", 6},
        {"ESC_STATUS second voltage", [] { return escStatus(0); }, "escStatus", "voltage2", 13},
        {"RAW_RPM third sensor", [] { return rawRpm(2, 2500.5f); }, "rpm", "rpm3", 2500.5},
        {"EFI_STATUS health", [] { return efiStatus(1); }, "efi", "health", 1},
        {"EFI_STATUS exhaust temperature", [] { return efiStatus(1); }, "efi", "exGasTemp", 640},
        {"EFI_STATUS compensation", [] { return efiStatus(1); }, "efi", "ptComp", 0.75},
        {"GENERATOR_STATUS speed", [] { return generatorStatus(5); }, "generator", "genSpeed", 6000},
        {"GENERATOR_STATUS battery current", [] { return generatorStatus(5); }, "generator", "batteryCurrent", -2.5},
        {"GENERATOR_STATUS rectifier", [] { return generatorStatus(5); }, "generator", "rectifierTemp", 45},
        {"ESTIMATOR_STATUS velocity ratio", [] { return estimatorStatus(0); }, "estimatorStatus", "velRatio", 0.25},
        {"ESTIMATOR_STATUS horizontal accuracy", [] { return estimatorStatus(0); }, "estimatorStatus",
         "horizPosAccuracy", 1.5},
    };
    return cases;
}

} // namespace

// Runs before each test function and each data row. Live updates are set on each group because the
// setting belongs to the group and not to the vehicle.
void VehicleTelemetryGroupsTest::init()
{
    _vehicle = new Vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    for (const QString &name : _vehicle->factGroupNames()) {
        _group(name)->setLiveUpdates(true);
    }
}

// Also runs after a failed test, so the vehicle is freed even when a QVERIFY has left the test
// function early.
void VehicleTelemetryGroupsTest::cleanup()
{
    delete _vehicle;
    _vehicle = nullptr;
}

// Each row lists a group's facts in their exact order, because registeredGroups compares the lists
// element by element.
void VehicleTelemetryGroupsTest::registeredGroups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<int>("updateRate");

    // The group name doubles as the row's tag. The rate is in milliseconds and applies to every
    // row that does not give its own.
    const auto row = [](const char *group, const char *property, const QStringList &facts, int rate = 1000) {
        QTest::newRow(group) << QString::fromLatin1(group) << QString::fromLatin1(property) << facts << rate;
    };
    row("clock", "clock", {"currentTime", "currentUTCTime", "currentDate"});
    row("wind", "wind", {"direction", "speed", "verticalSpeed"});
    row("temperature", "temperature", {"temperature1", "temperature2", "temperature3"});
    row("hygrometer", "hygrometer", {"temperature", "humidity", "hygrometerid"});
    row("vibration", "vibration", {"xAxis", "yAxis", "zAxis", "clipCount1", "clipCount2", "clipCount3"});
    row("setpoint", "setpoint", {"roll", "pitch", "yaw", "rollRate", "pitchRate", "yawRate"});
    row("localPosition", "localPosition", {"x", "y", "z", "vx", "vy", "vz"});
    row("localPositionSetpoint", "localPositionSetpoint", {"x", "y", "z", "vx", "vy", "vz"});
    // The property's name is a plural here, unlike the group's, which is why the two are separate
    // columns.
    row("distanceSensor", "distanceSensors",
        {"rotationNone", "rotationYaw45", "rotationYaw90", "rotationYaw135", "rotationYaw180", "rotationYaw225",
         "rotationYaw270", "rotationYaw315", "rotationPitch90", "rotationPitch270", "minDistance", "maxDistance"});
    row("escStatus", "escStatus",
        {"index", "rpm1", "rpm2", "rpm3", "rpm4", "current1", "current2", "current3", "current4", "voltage1",
         "voltage2", "voltage3", "voltage4"});
    // The empty property name tells registeredGroups to skip the property check for this group.
    row("rpm", "", {"rpm1", "rpm2", "rpm3", "rpm4"});
    row("efi", "efi",
        {"health", "ecuIndex", "rpm", "fuelConsumed", "fuelFlow", "engineLoad", "sparkTime", "throttlePos",
         "baroPress", "intakePress", "intakeTemp", "cylinderTemp", "ignTime", "exGasTemp", "injTime", "throttleOut",
         "ptComp"});
    row("generator", "generator",
        {"status", "genSpeed", "batteryCurrent", "loadCurrent", "powerGenerated", "busVoltage", "batCurrentSetpoint",
         "rectifierTemp", "genTemp", "runtime", "timeMaintenance"});
    // The first twelve facts are flags and the remaining eight are numbers. estimatorFlags picks
    // the flags by position, so a change of this order affects that test too.
    row("estimatorStatus", "estimatorStatus",
        {"goodAttitudeEsimate", "goodHorizVelEstimate", "goodVertVelEstimate", "goodHorizPosRelEstimate",
         "goodHorizPosAbsEstimate", "goodVertPosAbsEstimate", "goodVertPosAGLEstimate", "goodConstPosModeEstimate",
         "goodPredHorizPosRelEstimate", "goodPredHorizPosAbsEstimate", "gpsGlitch", "accelError", "velRatio",
         "horizPosRatio", "vertPosRatio", "magRatio", "haglRatio", "tasRatio", "horizPosAccuracy", "vertPosAccuracy"},
        500);
}

void VehicleTelemetryGroupsTest::registeredGroups()
{
    QFETCH(QString, group);
    QFETCH(QString, property);
    QFETCH(QStringList, facts);
    QFETCH(int, updateRate);

    FactGroup *factGroup = _group(group);
    // QVERIFY returns from the test on failure, so a missing group is reported here before the
    // lines below use the pointer.
    QVERIFY(factGroup);
    QCOMPARE(factGroup->factNames(), facts);
    QCOMPARE(factGroup->updateRateMsecs(), updateRate);
    if (!property.isEmpty()) {
        // Compares addresses: the property has to give the very object registered under the group
        // name, not a second one with the same facts.
        QCOMPARE(_vehicle->property(property.toLatin1()).value<QObject *>(), factGroup);
    }
    for (const QString &name : facts) {
        Fact *fact = factGroup->getFact(name);
        // The fact's name is passed as the failure text, since the row's tag tells only which
        // group it was.
        QVERIFY2(fact->metaData(), qPrintable(name));
        QVERIFY2(!fact->shortDescription().isEmpty(), qPrintable(name));
        QVERIFY2(!fact->longDescription().isEmpty(), qPrintable(name));
    }
}

// Measurements start as NaN, so that "nothing received yet" cannot be mistaken for a real 0, while
// the hygrometer id and the ESC index start at 0. std::isnan is needed because NaN is not equal to
// itself.
void VehicleTelemetryGroupsTest::startValues()
{
    for (const char *name : {"direction", "speed", "verticalSpeed"}) {
        QVERIFY(std::isnan(_value("wind", name)));
    }
    QVERIFY(std::isnan(_value("temperature", "temperature2")));
    QVERIFY(std::isnan(_value("hygrometer", "humidity")));
    QCOMPARE(_value("hygrometer", "hygrometerid"), 0.0);
    QVERIFY(std::isnan(_value("setpoint", "yawRate")));
    QVERIFY(std::isnan(_value("localPositionSetpoint", "x")));
    QVERIFY(std::isnan(_value("rpm", "rpm4")));
    QVERIFY(std::isnan(_value("efi", "fuelFlow")));
    QVERIFY(std::isnan(_value("generator", "busVoltage")));
    QCOMPARE(_value("escStatus", "index"), 0.0);
    QCOMPARE(_group("estimatorStatus")->getFact("gpsGlitch")->rawValue().toBool(), false);
    QCOMPARE(_group("clock")->getFact("currentTime")->rawValue().toString(), QString());

    // Property names that differ from the fact names.
    FactGroup *hygrometer = _group("hygrometer");
    QCOMPARE(hygrometer->property("hygroID").value<Fact *>(), hygrometer->getFact("hygrometerid"));
    QCOMPARE(hygrometer->property("hygroHumi").value<Fact *>(), hygrometer->getFact("humidity"));
    FactGroup *estimator = _group("estimatorStatus");
    QCOMPARE(estimator->property("goodAttitudeEstimate").value<Fact *>(), estimator->getFact("goodAttitudeEsimate"));
    FactGroup *esc = _group("escStatus");
    QCOMPARE(esc->property("voltageThird").value<Fact *>(), esc->getFact("voltage3"));

    for (const QString &name : _vehicle->factGroupNames()) {
        // The clock needs no message to have something to show, so it is left out here; clockTicks
        // checks its availability once it has ticked.
        if (name != QLatin1String("clock")) {
            QVERIFY2(!_group(name)->telemetryAvailable(), qPrintable(name));
        }
    }
}

void VehicleTelemetryGroupsTest::scaling_data()
{
    QTest::addColumn<int>("index");
    // Only the position goes through the column, which keeps the std::function of the row out of
    // the test data.
    for (int i = 0; i < scalingCases().size(); ++i) {
        QTest::newRow(scalingCases().at(i).name) << i;
    }
}

void VehicleTelemetryGroupsTest::scaling()
{
    QFETCH(int, index);
    const ScalingCase &c = scalingCases().at(index);
    const QString group = QString::fromLatin1(c.group);

    _feed(c.message());
    const double value = _value(group, QString::fromLatin1(c.fact));
    // The tolerance covers values that went through float or trigonometry, such as 1.23 or the yaw
    // of 270. A fact still at NaN fails too, because a comparison with NaN is false.
    QVERIFY2(qAbs(value - c.expected) < 1e-4, qPrintable(QStringLiteral("%1 is %2").arg(c.fact).arg(value)));
    QVERIFY(_group(group)->telemetryAvailable());
}

void VehicleTelemetryGroupsTest::otherMessagesChangeNothing()
{
    // Each group acts on its own messages only.
    _feed(scaledPressure(MAVLINK_MSG_ID_SCALED_PRESSURE2, 3000));
    QCOMPARE(_value("temperature", "temperature2"), 30.0);
    QVERIFY(std::isnan(_value("temperature", "temperature1")));
    QVERIFY(std::isnan(_value("temperature", "temperature3")));

    // HIGH_LATENCY2 leaves the vertical wind alone.
    _feed(wind(10, 2, 0.75f));
    // The second message overwrites the direction, 50 * 2 = 100 in place of 10, which proves that
    // the group handled it; the 0.75 from the first message must survive.
    _feed(highLatency2Environment(50, 10, 0));
    QCOMPARE(_value("wind", "verticalSpeed"), 0.75);
    QCOMPARE(_value("wind", "direction"), 100.0);

    // The setpoint group does not take the local position, nor the reverse.
    mavlink_local_position_ned_t position{};
    position.x = 4;
    _feed(message(MAVLINK_MSG_ID_LOCAL_POSITION_NED, position));
    QCOMPARE(_value("localPosition", "x"), 4.0);
    QVERIFY(std::isnan(_value("localPositionSetpoint", "x")));
    QVERIFY(!_group("localPositionSetpoint")->telemetryAvailable());
    QVERIFY(!_group("hygrometer")->telemetryAvailable());
}

// Orientation 8 has no fact in this group. Its distance must therefore go nowhere, while its range
// still replaces the earlier one: 10 and 400 centimetres become 0.1 and 4.0.
void VehicleTelemetryGroupsTest::distanceSensorRangeOnlyForOtherOrientations()
{
    _feed(distanceSensor(25, 123));
    _feed(distanceSensor(8, 999, 10, 400));
    QCOMPARE(_value("distanceSensor", "rotationPitch270"), 1.23);
    QCOMPARE(_value("distanceSensor", "minDistance"), 0.1);
    QCOMPARE(_value("distanceSensor", "maxDistance"), 4.0);
    for (const char *name : {"rotationNone", "rotationYaw45", "rotationYaw90", "rotationYaw135", "rotationYaw180",
                             "rotationYaw225", "rotationYaw270", "rotationYaw315", "rotationPitch90"}) {
        // Written as a negated comparison so that NaN passes as well. The 999 centimetres would
        // show up as 9.99, above the limit of 9.
        QVERIFY2(!(_value("distanceSensor", name) > 9), name);
    }
}

// Index 5 lies beyond the four facts, so none of them may change. The group still counts as having
// telemetry, since the message itself was one of its own.
void VehicleTelemetryGroupsTest::rawRpmOutOfRange()
{
    _feed(rawRpm(5, 1234));
    for (const char *name : {"rpm1", "rpm2", "rpm3", "rpm4"}) {
        QVERIFY(std::isnan(_value("rpm", name)));
    }
    QVERIFY(_group("rpm")->telemetryAvailable());
}

void VehicleTelemetryGroupsTest::estimatorFlags()
{
    // 0x0401 has bits 0 and 10 set. Bit 0 is the first fact and bit 10 the eleventh, gpsGlitch;
    // the other ten flags have to read false.
    _feed(estimatorStatus(0x0401));
    FactGroup *estimator = _group("estimatorStatus");
    const QStringList names = estimator->factNames().mid(0, 12);
    for (const QString &name : names) {
        const bool expected = name == QLatin1String("goodAttitudeEsimate") || name == QLatin1String("gpsGlitch");
        QCOMPARE(estimator->getFact(name)->rawValue().toBool(), expected);
    }
}

void VehicleTelemetryGroupsTest::generatorFlags()
{
    // The flag list and its signal belong to this class, so the cast must succeed before the spy
    // can connect.
    auto *generator = qobject_cast<VehicleGeneratorFactGroup *>(_group("generator"));
    QVERIFY(generator);
    QSignalSpy flagsChanged(generator, &VehicleGeneratorFactGroup::flagsListGeneratorChanged);

    // A first status of 0 is the remembered one: nothing to announce.
    _feed(generatorStatus(0));
    QCOMPARE(flagsChanged.count(), 0);
    QVERIFY(generator->flagsListGenerator().isEmpty());

    // 5 is binary 101, so entries 0 and 2 of the list become 1 and the other 21 stay 0.
    _feed(generatorStatus(5));
    QCOMPARE(flagsChanged.count(), 1);
    QVariantList expected(23, 0);
    expected[0] = 1;
    expected[2] = 1;
    QCOMPARE(generator->flagsListGenerator(), expected);
    // The same status once more must not signal again; the count stays at 1.
    _feed(generatorStatus(5));
    QCOMPARE(flagsChanged.count(), 1);

    // The no-value markers are not shown as numbers.
    _feed(generatorStatus(5, UINT32_MAX, UINT16_MAX, INT16_MAX));
    QVERIFY(generator->runtime()->rawValue().toDouble() != double(UINT32_MAX));
    QVERIFY(generator->genSpeed()->rawValue().toDouble() != double(UINT16_MAX));
    QVERIFY(generator->rectifierTemp()->rawValue().toDouble() != double(INT16_MAX));
    QVERIFY(generator->genTemp()->rawValue().toDouble() != double(INT16_MAX));
    QVERIFY(generator->timeMaintenance()->rawValue().toDouble() != double(INT32_MAX));

    // So is the EFI's unknown health.
    _feed(efiStatus(127));
    QVERIFY(_value("efi", "health") != 127.0);
}

void VehicleTelemetryGroupsTest::clockTicks()
{
    FactGroup *clock = _group("clock");
    // The clock runs on the group's update timer, which live updates stop.
    clock->setLiveUpdates(false);
    // The macro runs the event loop while it waits, which the timer needs in order to fire. Five
    // seconds leave room for several ticks at the group's rate of 1000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!clock->getFact("currentTime")->rawValue().toString().isEmpty(), 5000);
    QVERIFY(clock->telemetryAvailable());
    const QString time = clock->getFact("currentTime")->rawValue().toString();
    // Parsing the text back shows that it is a real time in the expected format and not just some
    // text.
    QVERIFY2(QTime::fromString(time, Qt::TextDate).isValid(), qPrintable(time));
    QVERIFY(QTime::fromString(clock->getFact("currentUTCTime")->rawValue().toString(), Qt::TextDate).isValid());
    QVERIFY(!clock->getFact("currentDate")->rawValue().toString().isEmpty());
    // The texts follow the clock, with no message at all.
    QTRY_VERIFY_WITH_TIMEOUT(clock->getFact("currentTime")->rawValue().toString() != time, 5000);
}

// With live updates off, a new value does not announce itself until the group's timer fires. The
// count is 0 straight after _feed, as no event loop has run, and reaches 1 within a few of the
// group's 500 ms periods.
void VehicleTelemetryGroupsTest::changeSignalsWaitForTheTimer()
{
    FactGroup *estimator = _group("estimatorStatus");
    // Has to come before _feed, because init has switched the group to immediate signals.
    estimator->setLiveUpdates(false);
    Fact *ratio = estimator->getFact("velRatio");
    QSignalSpy changed(ratio, &Fact::valueChanged);
    _feed(estimatorStatus(0));
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);
}

// The class with Q_OBJECT is defined in a source file, so its moc output is included at the end,
// where the class is complete.
ZVT_VEHICLE_TEST_MAIN(VehicleTelemetryGroupsTest)
#include "VehicleTelemetryGroupsTest.moc"
