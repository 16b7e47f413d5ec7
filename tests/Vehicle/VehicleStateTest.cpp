/*
 * Feeds packed MAVLink messages straight into a connected vehicle's receive method and compares
 * its properties, signals, fact groups and spoken texts with fixed expectations. A vehicle test
 * first calls _start(), which connects a fresh peer and vehicle, then hands in messages through
 * _inject() and asserts right after each one. The free helpers build those messages from zeroed
 * structs, so a test sets just the fields it cares about. Speech is caught by a process-wide
 * message handler that appends to a shared list, which is emptied before each test and again once
 * the connection is complete. cleanup() deletes the peer and waits until no vehicle is left, so
 * tests don't see each other's state. The trajectory test needs no vehicle and works on its object
 * directly.
 */
#include "EventsTestDefinitions.h"
#include "Fact.h"
#include "GpsTrajectoryPoints.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "ParsedEvent.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleBatteryFactGroup.h"
#include "VehicleGPSAggregateFactGroup.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

// Spoken texts in the order they were said. The message handler fills it; init() and _start()
// empty it, so a test may compare the whole list with what its own messages caused.
QStringList s_spoken;
// The handler that was active before captureSpeech. Log output that isn't speech is passed on to
// it, so ordinary test output stays visible.
QtMessageHandler s_previousHandler = nullptr;

// The vehicle writes every text it speaks as a debug line "say: <text>".
void captureSpeech(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Category and prefix must both match. Other output of the vehicle's category goes on to the
    // previous handler like the rest.
    if (context.category && qstrcmp(context.category, "VehicleLog") == 0 && message.startsWith(QLatin1String("say: "))) {
        // 5 is the length of "say: ". What follows may be in quotes, as QDebug writes a streamed
        // QString.
        QString text = message.mid(5);
        if (text.startsWith(QLatin1Char('"'))) {
            // Takes off both quotes but keeps spaces inside them: the 8 characters of `" armed"`
            // become the 6 of ` armed`. That is why several expected texts begin with a space.
            text = text.mid(1, text.size() - 2);
        }
        s_spoken << text;
        return;
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

// The defaults describe the same autopilot component and vehicle type as the defaults of _start().
// A test that starts another type has to pass that type here too, as extendedSysState() does.
mavlink_message_t heartbeatWith(uint8_t baseMode, uint32_t customMode, uint8_t compid = 1,
                                uint8_t autopilot = MAV_AUTOPILOT_PX4, uint8_t type = MAV_TYPE_QUADROTOR)
{
    mavlink_heartbeat_t heartbeat{};
    heartbeat.type = type;
    heartbeat.autopilot = autopilot;
    heartbeat.base_mode = baseMode;
    heartbeat.custom_mode = customMode;
    heartbeat.system_status = MAV_STATE_STANDBY;
    heartbeat.mavlink_version = 3;
    return VehicleTest::pack(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 1, compid);
}

mavlink_message_t statusText(uint8_t severity, const char *text)
{
    mavlink_statustext_t statusText{};
    statusText.severity = severity;
    // strncpy fills the rest of the field with zeros. A text that takes up the whole field has no
    // terminator, which MAVLink allows for this message.
    strncpy(statusText.text, text, sizeof(statusText.text));
    return VehicleTest::pack(MAVLINK_MSG_ID_STATUSTEXT, statusText);
}

// Cell voltages, current, consumption and remaining charge are set to MAVLink's "unknown" values,
// because a zero would count as a real reading. What is left to test is the id and the charge
// state.
mavlink_message_t batteryStatus(uint8_t id, uint8_t chargeState)
{
    mavlink_battery_status_t battery{};
    battery.id = id;
    battery.charge_state = chargeState;
    std::fill(std::begin(battery.voltages), std::end(battery.voltages), UINT16_MAX);
    battery.current_battery = -1;
    battery.current_consumed = -1;
    battery.battery_remaining = -1;
    return VehicleTest::pack(MAVLINK_MSG_ID_BATTERY_STATUS, battery);
}

mavlink_message_t gnssIntegrity(uint8_t id, uint8_t spoofing, uint8_t authentication)
{
    mavlink_gnss_integrity_t integrity{};
    integrity.id = id;
    integrity.spoofing_state = spoofing;
    // Fixed, so that two receivers agree on jamming while their other states differ;
    // gpsAggregate() expects this 1 back.
    integrity.jamming_state = 1;
    integrity.authentication_state = authentication;
    integrity.corrections_quality = 255;
    return VehicleTest::pack(MAVLINK_MSG_ID_GNSS_INTEGRITY, integrity);
}

mavlink_message_t eventMessage(uint16_t sequence, uint32_t subId, const QByteArray &arguments, uint8_t logLevels = 6)
{
    mavlink_event_t event{};
    event.id = EventsTest::eventId(subId);
    event.event_time_boot_ms = 1000;
    event.sequence = sequence;
    event.log_levels = logLevels;
    // The copy is cut to the size of the field. Shorter arguments leave zeros behind them, since
    // the struct was zeroed.
    std::memcpy(event.arguments, arguments.constData(), size_t(qMin(arguments.size(), qsizetype(sizeof(event.arguments)))));
    return VehicleTest::pack(MAVLINK_MSG_ID_EVENT, event);
}

// Stands in for the core plug-in's switch of the advanced user interface.
class AdvancedUISource : public QObject
{
    Q_OBJECT

signals:
    void showAdvancedUIChanged(bool showAdvancedUI);
};

// Hands out the address of its own member, so the object has to outlive the vehicle that connects
// to the source.
class AdvancedUIHooks : public ZvtVehicleHooks
{
public:
    QObject *advancedUISource() override { return &source; }
    AdvancedUISource source;
};

// The fact must not be null. A value without a reading comes back as NaN, which the tests check
// with std::isnan.
double raw(Fact *fact)
{
    return fact->rawValue().toDouble();
}

} // namespace

// The vehicle's state from its telemetry: armed state and flight mode, sensor health, position and home,
// radio and RC input, battery and fence alarms, status texts, and the GPS and battery groups.
class VehicleStateTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once, init() and cleanup() run around
    // each test and each data row, and radioStatus_data() supplies the rows for radioStatus().
    void initTestCase();
    void init();
    void cleanup();

    void armedState();
    void flightMode();
    void sysStatus();
    void extendedSysState();
    void positionAndHome();
    void radioStatus_data();
    void radioStatus();
    void rcChannels();
    void batteryAnnouncements();
    void fenceBreach();
    void statusTexts();
    void prearmErrors();
    void boardName();
    void eventsHealthReportAndCalibration();
    void advancedUIChangesFlightModes();
    void gpsGroups();
    void gpsAggregate();
    void trajectoryThinning();
    void batteryGroups();
    void batteryValues();

private:
    void _start(uint8_t autopilot = MAV_AUTOPILOT_PX4, uint8_t type = MAV_TYPE_QUADROTOR);
    // Calls the receive method directly instead of sending over the link, so a test can assert on
    // the next line without waiting. Valid after _start() has set both pointers.
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }

    // Owned by the fixture. cleanup() deletes it, unless a test has already done so and set it to
    // null.
    VehicleTestPeer *_peer = nullptr;
    // Not owned here: the vehicle goes away after its peer is deleted, so this pointer must not be
    // used from then on.
    Vehicle *_vehicle = nullptr;
};

void VehicleStateTest::initTestCase()
{
    // Without this rule the debug lines could be filtered out before they reach the handler, and
    // s_spoken would stay empty.
    QLoggingCategory::setFilterRules(QStringLiteral("VehicleLog.debug=true"));
    s_previousHandler = qInstallMessageHandler(captureSpeech);
}

void VehicleStateTest::init()
{
    s_spoken.clear();
    // The cast gives null unless the application object is a ZvtTestApplication, so the test has
    // to run with that class.
    qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

// Called by each vehicle test rather than by init(), because the tests need different autopilots
// and vehicle types and one needs no vehicle.
void VehicleStateTest::_start(uint8_t autopilot, uint8_t type)
{
    _peer = new VehicleTestPeer();
    // Set before connecting, so it already holds for commands sent during the initial connect.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1, autopilot, type);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
    // Drops whatever was said while connecting. Tests that compare the whole list, or expect it to
    // be empty, rely on this.
    s_spoken.clear();
}

// Deleting a null peer does nothing, so this also suits tests that never started a vehicle or tore
// it down themselves. The wait matters because the next test connects system 1 again.
void VehicleStateTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void VehicleStateTest::armedState()
{
    _start();
    QSignalSpy armed(_vehicle, &Vehicle::armedChanged);
    // A value other than zero, so that the 0 expected after arming proves a reset.
    _vehicle->flightDistance()->setRawValue(120);

    // Another component's heartbeat changes nothing.
    _inject(heartbeatWith(MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000, MAV_COMP_ID_CAMERA));
    QCOMPARE(armed.count(), 0);

    _inject(heartbeatWith(MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000));
    QVERIFY(_vehicle->armed());
    QCOMPARE(armed.count(), 1);
    // The same heartbeat also brings manual mode, which is spoken too, as flightMode() shows. The
    // list is therefore searched instead of looking at its last entry.
    QVERIFY(s_spoken.contains(QStringLiteral(" armed")));
    QCOMPARE(raw(_vehicle->flightDistance()), 0.0);
    QCOMPARE(raw(_vehicle->flightTime()), 0.0);

    _inject(heartbeatWith(MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000));
    // A repeated armed heartbeat is no change, so the count stays at 1.
    QCOMPARE(armed.count(), 1);

    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000));
    QVERIFY(!_vehicle->armed());
    QCOMPARE(armed.count(), 2);
    QCOMPARE(s_spoken.last(), QStringLiteral(" disarmed"));
}

void VehicleStateTest::flightMode()
{
    _start();
    QSignalSpy modes(_vehicle, &Vehicle::flightModeChanged);
    // PX4 keeps the main mode in the third byte of the custom mode and the sub mode in the top
    // byte. 0x10000 is main mode 1 without a sub mode, expected as "Manual"; 0x04040000 below has
    // 4 in both bytes, expected as "Mission".
    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000));
    QCOMPARE(_vehicle->flightMode(), QStringLiteral("Manual"));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(s_spoken.last(), QStringLiteral(" manual flight mode"));

    // Another base mode with the same mode name is no change of mode.
    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | MAV_MODE_FLAG_MANUAL_INPUT_ENABLED, 0x10000));
    QCOMPARE(modes.count(), 1);

    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x04040000));
    QCOMPARE(modes.count(), 2);
    // The signal carries the name of the new mode as its first argument.
    QCOMPARE(modes.last().at(0).toString(), QStringLiteral("Mission"));

    // A heartbeat of another component leaves the mode alone.
    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x05040000, MAV_COMP_ID_CAMERA));
    QCOMPARE(_vehicle->flightMode(), QStringLiteral("Mission"));
}

void VehicleStateTest::sysStatus()
{
    _start();
    QSignalSpy gpsFix(_vehicle, &Vehicle::requiresGpsFixChanged);
    QSignalSpy readyAvailable(_vehicle, &Vehicle::readyToFlyAvailableChanged);
    mavlink_sys_status_t status{};
    status.onboard_control_sensors_present = MAV_SYS_STATUS_SENSOR_GPS | MAV_SYS_STATUS_SENSOR_3D_GYRO;
    // The pre-arm check is enabled but not listed as present. Enabling it is what should make
    // readyToFly() available.
    status.onboard_control_sensors_enabled = status.onboard_control_sensors_present | MAV_SYS_STATUS_PREARM_CHECK;
    status.onboard_control_sensors_health = MAV_SYS_STATUS_SENSOR_GPS;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_SYS_STATUS, status));
    QVERIFY(_vehicle->requiresGpsFix());
    QCOMPARE(gpsFix.count(), 1);
    QVERIFY(_vehicle->readyToFlyAvailable());
    QVERIFY(!_vehicle->readyToFly());
    QVERIFY(!_vehicle->allSensorsHealthy());
    // Enabled but not healthy: GPS is healthy and drops out, which leaves the gyro and the pre-arm
    // check. The latter counts although its "present" bit is not set.
    QCOMPARE(_vehicle->sensorsUnhealthyBits(), int(MAV_SYS_STATUS_SENSOR_3D_GYRO | MAV_SYS_STATUS_PREARM_CHECK));

    status.onboard_control_sensors_health = status.onboard_control_sensors_enabled;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_SYS_STATUS, status));
    QVERIFY(_vehicle->readyToFly());
    QVERIFY(_vehicle->allSensorsHealthy());
    QCOMPARE(_vehicle->sensorsUnhealthyBits(), 0);
    // Both counts stay at 1: the second message changes health, not whether the ready state is
    // available or a GPS fix is required.
    QCOMPARE(readyAvailable.count(), 1);
    QCOMPARE(gpsFix.count(), 1);
}

void VehicleStateTest::extendedSysState()
{
    _start(MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TILTROTOR);
    QSignalSpy landing(_vehicle, &Vehicle::landingChanged);
    mavlink_extended_sys_state_t state{};
    state.landed_state = MAV_LANDED_STATE_LANDING;
    state.vtol_state = MAV_VTOL_STATE_FW;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_EXTENDED_SYS_STATE, state));
    // Disarmed: flying, but not landing.
    QVERIFY(_vehicle->flying());
    QVERIFY(!_vehicle->landing());
    QCOMPARE(landing.count(), 0);
    QVERIFY(_vehicle->vtolInFwdFlight());

    // Repeats the VTOL type, since the helper would otherwise announce a quadrotor.
    _inject(heartbeatWith(MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000, 1,
                          MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TILTROTOR));
    // The same state is sent again so that it is evaluated with the vehicle armed; now it counts
    // as landing.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_EXTENDED_SYS_STATE, state));
    QVERIFY(_vehicle->landing());
    QCOMPARE(landing.count(), 1);

    state.landed_state = MAV_LANDED_STATE_ON_GROUND;
    state.vtol_state = MAV_VTOL_STATE_MC;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_EXTENDED_SYS_STATE, state));
    QVERIFY(!_vehicle->flying());
    QVERIFY(!_vehicle->landing());
    QVERIFY(!_vehicle->vtolInFwdFlight());
    // _start() overwrites both pointers, so the first peer has to be deleted, and its vehicle
    // gone, before system 1 connects a second time.
    delete _peer;
    _peer = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());

    // A fixed-wing vehicle without Q_ENABLE ignores the VTOL state.
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_FIXED_WING);
    state.vtol_state = MAV_VTOL_STATE_FW;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_EXTENDED_SYS_STATE, state));
    QVERIFY(!_vehicle->vtolInFwdFlight());
}

void VehicleStateTest::positionAndHome()
{
    _start();
    QSignalSpy coordinate(_vehicle, &Vehicle::coordinateChanged);
    QSignalSpy home(_vehicle, &Vehicle::homePositionChanged);

    // Altitudes are in millimetres: 12500 becomes 12.5 m. Latitude and longitude stay 0, which
    // must not be taken as a position, so the altitudes change while no coordinate is signalled.
    mavlink_global_position_int_t position{};
    position.relative_alt = 12500;
    position.alt = 512500;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position));
    QCOMPARE(raw(_vehicle->altitudeRelative()), 12.5);
    QCOMPARE(raw(_vehicle->altitudeAMSL()), 512.5);
    QCOMPARE(coordinate.count(), 0);

    // Degrees times 1e7: 473977420 becomes 47.397742.
    position.lat = 473977420;
    position.lon = 85455940;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position));
    QCOMPARE(coordinate.count(), 1);
    QCOMPARE(_vehicle->coordinate(), QGeoCoordinate(47.397742, 8.545594, 512.5));
    // Without a home position there is no distance, not a distance of zero.
    QVERIFY(std::isnan(raw(_vehicle->distanceToHome())));

    mavlink_home_position_t homePosition{};
    homePosition.latitude = position.lat;
    homePosition.longitude = position.lon;
    homePosition.altitude = 500000;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, homePosition));
    QCOMPARE(home.count(), 1);
    // Home lies at 500 m and the vehicle at 512.5 m, yet the distance is 0: height is left out of
    // it.
    QCOMPARE(raw(_vehicle->distanceToHome()), 0.0);
    // With both at the same place there is no direction to point to, so the heading has no value.
    QVERIFY(std::isnan(raw(_vehicle->headingToHome())));

    // 1.5 m north of the vehicle: the heading to it is set.
    const QGeoCoordinate north = _vehicle->coordinate().atDistanceAndAzimuth(1.5, 0);
    // Due north keeps the longitude, so the latitude alone changes. Rounding to 1e-7 degrees moves
    // the point by less than a centimetre, well within the 0.05 m allowed below.
    homePosition.latitude = int32_t(std::lround(north.latitude() * 1e7));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, homePosition));
    QVERIFY(qAbs(raw(_vehicle->distanceToHome()) - 1.5) < 0.05);
    QVERIFY(qAbs(raw(_vehicle->headingToHome())) < 1.0);

    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, homePosition));
    // Two changes in all, the first position and the move; the repeated message adds none.
    QCOMPARE(home.count(), 2);
}

void VehicleStateTest::radioStatus_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("shown");
    // Input and expected dBm. From system 51, component 68 the byte is on the radio's own scale:
    // 200 gives -22, and the results at 250 and 0 are 0 and -120. The last row changes just the
    // system ID, and the same byte is then a signed number: 200 - 256 = -56. The component ID
    // alone therefore doesn't select the scale.
    QTest::newRow("raw units 200") << 51 << 68 << 200 << -22;
    QTest::newRow("raw units 250") << 51 << 68 << 250 << 0;
    QTest::newRow("raw units 0") << 51 << 68 << 0 << -120;
    QTest::newRow("signed dBm") << 1 << 68 << 200 << -56;
}

void VehicleStateTest::radioStatus()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(int, rssi);
    QFETCH(int, shown);
    _start();
    mavlink_radio_status_t radio{};
    radio.rssi = uint8_t(rssi);
    radio.remrssi = uint8_t(rssi);
    radio.rxerrors = 3;
    // Stored as 166 and read back as a signed byte. It is expected as -90 in each row, so the
    // radio's own scale applies to the signal strength but not to this noise value.
    radio.noise = uint8_t(-90);
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_RADIO_STATUS, radio, uint8_t(sysid), uint8_t(compid)));
    QCOMPARE(_vehicle->telemetryLRSSI(), shown);
    QCOMPARE(_vehicle->telemetryRRSSI(), shown);
    QCOMPARE(_vehicle->telemetryRXErrors(), 3u);
    QCOMPARE(_vehicle->telemetryLNoise(), -90);
}

void VehicleStateTest::rcChannels()
{
    _start();
    // Not a possible channel count, so a signal that never arrives can't pass for one.
    int count = -1;
    QList<int> values;
    QObject scope; // the locals below are used only while this function runs
    (void)connect(_vehicle, &Vehicle::rcChannelsChanged, &scope, [&](int channelCount, int pwmValues[]) {
        count = channelCount;
        // Copied at once, because the signal hands over a bare pointer. The full array is read,
        // not just the channels in use.
        values = QList<int>(pwmValues, pwmValues + Vehicle::maxRcChannels);
    });
    mavlink_rc_channels_t channels{};
    // Lets the loop reach the separately named fields by index. It has 18 entries, so
    // Vehicle::maxRcChannels must not be larger.
    uint16_t *raw[] = {&channels.chan1_raw,  &channels.chan2_raw,  &channels.chan3_raw,  &channels.chan4_raw,
                       &channels.chan5_raw,  &channels.chan6_raw,  &channels.chan7_raw,  &channels.chan8_raw,
                       &channels.chan9_raw,  &channels.chan10_raw, &channels.chan11_raw, &channels.chan12_raw,
                       &channels.chan13_raw, &channels.chan14_raw, &channels.chan15_raw, &channels.chan16_raw,
                       &channels.chan17_raw, &channels.chan18_raw};
    // Channels 1 to 8 get 1100 to 1107; the others get UINT16_MAX, MAVLink's mark for an unused
    // channel. The vehicle should report 8 channels and turn the unused ones into -1.
    for (int i = 0; i < Vehicle::maxRcChannels; ++i) {
        *raw[i] = i < 8 ? uint16_t(1100 + i) : UINT16_MAX;
    }
    channels.rssi = 100;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS, channels));
    QCOMPARE(count, 8);
    QCOMPARE(values.at(0), 1100);
    QCOMPARE(values.at(7), 1107);
    QCOMPARE(values.at(8), -1);
    QCOMPARE(values.at(17), -1);
    QCOMPARE(_vehicle->rcRSSI(), 100);

    channels.rssi = 0;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS, channels));
    // The value is smoothed: after 100, a reading of 0 moves it by a tenth of the difference, to
    // 90. The first reading was taken over unsmoothed.
    QCOMPARE(_vehicle->rcRSSI(), 90);
    channels.rssi = 101;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS, channels));
    // 101 is beyond the 0 to 100 range. The result is 255 at once, with no smoothing from the
    // earlier 90.
    QCOMPARE(_vehicle->rcRSSI(), 255);
}

void VehicleStateTest::batteryAnnouncements()
{
    _start();
    // A battery that is already low at its first report is not announced.
    _inject(batteryStatus(0, MAV_BATTERY_CHARGE_STATE_LOW));
    QVERIFY(s_spoken.isEmpty());

    _inject(batteryStatus(0, MAV_BATTERY_CHARGE_STATE_OK));
    _inject(batteryStatus(0, MAV_BATTERY_CHARGE_STATE_LOW));
    _inject(batteryStatus(0, MAV_BATTERY_CHARGE_STATE_CRITICAL));
    _inject(batteryStatus(0, MAV_BATTERY_CHARGE_STATE_LOW));
    // Four reports, two announcements: OK and the step back from critical to low are silent, so a
    // worsening state is what gets spoken. Each announcement is the word "warning" followed by the
    // text. The double space is where the number goes when there are several batteries.
    QCOMPARE(s_spoken, (QStringList{QStringLiteral("warning"), QStringLiteral(" battery  level low "),
                                    QStringLiteral("warning"), QStringLiteral(" battery  level is critical ")}));

    // With two batteries the battery is named.
    s_spoken.clear();
    // Starts from OK because a battery's first report isn't announced, as seen above; the failure
    // is then a change.
    _inject(batteryStatus(1, MAV_BATTERY_CHARGE_STATE_OK));
    _inject(batteryStatus(1, MAV_BATTERY_CHARGE_STATE_FAILED));
    // The number is the id from the message, so the second battery is "battery 1".
    QCOMPARE(s_spoken.last(), QStringLiteral(" battery 1 failed "));
}

void VehicleStateTest::fenceBreach()
{
    _start();
    mavlink_fence_status_t fence{};
    fence.breach_status = 1;
    fence.breach_type = FENCE_BREACH_BOUNDARY;
    // The vehicle's first status reports a breach: announced at once.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_FENCE_STATUS, fence));
    QCOMPARE(s_spoken, QStringList{QStringLiteral("boundary fence breached")});
    // Within 3 s of that, and right after a status without breach, nothing is said.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_FENCE_STATUS, fence));
    fence.breach_status = 0;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_FENCE_STATUS, fence));
    fence.breach_status = 1;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_FENCE_STATUS, fence));
    // The status without a breach doesn't restart the waiting time, so the new breach is still
    // held back.
    QCOMPARE(s_spoken.size(), 1);

    // Each vehicle keeps its own announcement time: a second vehicle's first breach is spoken at once.
    VehicleTestPeer other(QStringLiteral("Other"));
    other.setRefuseCommands(true);
    Vehicle *second = VehicleTest::connectVehicle(&other, 2);
    QVERIFY(second);
    fence.breach_type = FENCE_BREACH_MAXALT;
    // Goes to the second vehicle directly, since _inject() is tied to the first one. The message
    // is packed with system ID 2 to match.
    second->_mavlinkMessageReceived(other.link(), VehicleTest::pack(MAVLINK_MSG_ID_FENCE_STATUS, fence, 2));
    // With two vehicles connected the text names the one it is about.
    QCOMPARE(s_spoken.last(), QStringLiteral("vehicle 2 maximum altitude fence breached"));
}

void VehicleStateTest::statusTexts()
{
    _start();
    QSignalSpy texts(_vehicle, &Vehicle::textMessageReceived);
    _inject(statusText(MAV_SEVERITY_INFO, "#Hello there"));
    _inject(statusText(MAV_SEVERITY_INFO, "Quiet text"));
    _inject(statusText(MAV_SEVERITY_WARNING, "Loud text"));
    // A leading "#" gets an info text spoken and is itself left out. The plain info text is
    // silent, while a warning needs no mark. Speech is in lower case.
    QCOMPARE(s_spoken, (QStringList{QStringLiteral("hello there"), QStringLiteral("loud text")}));
    // Spoken or not, each of the three texts is signalled.
    QCOMPARE(texts.count(), 3);

    // PX4 sends the same content as an event.
    _inject(statusText(MAV_SEVERITY_WARNING, "As event\t"));
    // The tab at the end marks the duplicate, which is dropped altogether: the count stays at 3
    // although the severity equals that of "Loud text".
    QCOMPARE(texts.count(), 3);
}

void VehicleStateTest::prearmErrors()
{
    _start();
    QSignalSpy prearm(_vehicle, &Vehicle::prearmErrorChanged);
    _inject(statusText(MAV_SEVERITY_CRITICAL, "PreArm: Compass not calibrated"));
    _inject(statusText(MAV_SEVERITY_CRITICAL, "PreArm: Compass not calibrated"));
    QCOMPARE(s_spoken, QStringList{QStringLiteral("prearm: compass not calibrated")});
    // The repeated text is neither spoken nor signalled again.
    QCOMPARE(prearm.count(), 1);
    // The property keeps the original spelling; only the spoken text is in lower case.
    QCOMPARE(_vehicle->prearmError(), QStringLiteral("PreArm: Compass not calibrated"));

    // "preflight" counts in any case, from severity 2 (critical) upwards in number.
    _inject(statusText(MAV_SEVERITY_ALERT, "PREFLIGHT alert"));
    QCOMPARE(prearm.count(), 1);
    _inject(statusText(MAV_SEVERITY_WARNING, "Preflight Fail: no GPS"));
    QCOMPARE(_vehicle->prearmError(), QStringLiteral("Preflight Fail: no GPS"));

    // Calls the timeout slot by name instead of waiting for the timer. The call runs directly, as
    // both are on the same thread, so the result can be checked on the next line.
    QVERIFY(QMetaObject::invokeMethod(_vehicle, "_prearmErrorTimeout"));
    QVERIFY(_vehicle->prearmError().isEmpty());
}

void VehicleStateTest::boardName()
{
    _start(MAV_AUTOPILOT_ARDUPILOTMEGA);
    QSignalSpy board(_vehicle, &Vehicle::boardNameChanged);
    _inject(statusText(MAV_SEVERITY_WARNING, "CubeOrange 00340029 3431510D 38383330"));
    // The same text as a warning is not taken for a board name; it has to come with info severity.
    QVERIFY(_vehicle->boardName().isEmpty());
    _inject(statusText(MAV_SEVERITY_INFO, "CubeOrange 00340029 3431510D 38383330"));
    _inject(statusText(MAV_SEVERITY_INFO, "Pixhawk6X 00340029 3431510D 38383330"));
    // The name is the text before the three groups of digits. The first one found stays: a later
    // text with another name changes nothing and sends no signal.
    QCOMPARE(_vehicle->boardName(), QStringLiteral("CubeOrange"));
    QCOMPARE(board.count(), 1);
}

void VehicleStateTest::eventsHealthReportAndCalibration()
{
    _start();
    // The test component's definitions with a calibration group; custom mode 1 is in mode group 0, 2 in group 1.
    QByteArray definitions = EventsTest::kDefinitions;
    // Puts the new group in front of the "default" group. The search text must match the
    // definitions character for character, otherwise replace() leaves them as they are and event
    // 400 stays undefined.
    definitions.replace("\"default\": {\"events\": {",
                        "\"calibration\": {\"events\": {\"400\": {\"name\": \"cal_progress\", "
                        "\"message\": \"[cal] progress {1}\", \"arguments\": [{\"name\": \"p\", \"type\": \"uint8_t\"}]}}}, "
                        "\"default\": {\"events\": {");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("events.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(definitions), definitions.size());
    // Closing writes out buffered data, so the loader sees the complete definitions.
    file.close();
    _vehicle->loadEventsMetadata(1, file.fileName());
    QVERIFY(Vehicle::eventsHaveArmingCheckGroup(_vehicle->_componentEventHandler(1)));

    // The checks come as events: the pre-arm texts are dropped.
    _inject(statusText(MAV_SEVERITY_CRITICAL, "PreArm: GPS not ready"));
    QVERIFY(_vehicle->prearmError().isEmpty());

    // The heartbeat says custom mode 1; the vehicle intends mode 2 (a refused switch): the report follows the
    // intention, whose mode group has the barometer warning.
    _inject(heartbeatWith(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 1));
    mavlink_current_mode_t currentMode{};
    currentMode.custom_mode = 1;
    currentMode.intended_custom_mode = 2;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_CURRENT_MODE, currentMode));
    QCOMPARE(_vehicle->effectiveCustomMode(), 2u);
    // Arming summary (report 7, GPS error, manual and mission can arm), the GPS problem in groups 0 and 3, the
    // barometer warning in group 1, and the health summary that completes the report.
    const QByteArray summary = EventsTest::arguments(uint16_t(7), uint64_t(0x1), uint64_t(0), uint32_t(0x9), uint32_t(0xb));
    // The first argument is a mask with one bit per mode group: 0x9 has bits 0 and 3 set, and 0x2
    // in the next line has bit 1.
    const QByteArray gps = EventsTest::arguments(uint32_t(0x9), uint8_t(0));
    const QByteArray baro = EventsTest::arguments(uint32_t(0x2), uint8_t(1), uint8_t(42));
    const QByteArray health = EventsTest::arguments(uint16_t(7), uint64_t(0x3), uint64_t(0), uint64_t(0x2));
    // Goes up by one with each event, the calibration event included. A gap would look like lost
    // events to the receiver.
    uint16_t sequence = 0;
    _inject(eventMessage(sequence++, 100, summary));
    _inject(eventMessage(sequence++, 101, gps, 3));
    _inject(eventMessage(sequence++, 102, baro, 4));
    _inject(eventMessage(sequence++, 200, health));
    HealthAndArmingCheckReport *report = _vehicle->healthAndArmingCheckReport();
    QVERIFY(report->supported());
    // Mode 2 is in group 1, so the barometer warning alone applies. Following the heartbeat's mode
    // 1 would show the GPS problem of group 0 instead.
    QCOMPARE(report->problemsForCurrentMode()->count(), 1);
    auto *problem = qobject_cast<HealthAndArmingCheckProblem *>(report->problemsForCurrentMode()->get(0));
    QCOMPARE(problem->message(), QStringLiteral("Baro stale 42"));

    // A calibration event goes to the calibration pages, not to the messages.
    int calibrations = 0;
    // -2 means that no event came, and -3, set in the lambda, that one came from the wrong system
    // or component. Neither can be mistaken for a severity.
    int severity = -2;
    QString name;
    // Context of the connection below. It is destroyed when the function ends, before cleanup(),
    // so the lambda can't run once its captured locals are gone.
    QObject receiver;
    (void)connect(_vehicle, &Vehicle::calibrationEventReceived, &receiver,
                  [&](int uasid, int componentid, int eventSeverity, QSharedPointer<events::parser::ParsedEvent> event) {
                      ++calibrations;
                      severity = uasid == 1 && componentid == 1 ? eventSeverity : -3;
                      name = QString::fromStdString(event->name());
                  });
    const int messages = _vehicle->messageCount();
    _inject(eventMessage(sequence++, 400, EventsTest::arguments(uint8_t(30)), 5));
    QCOMPARE(calibrations, 1);
    // The log level 5 passed in above arrives as the severity of the same number.
    QCOMPARE(severity, int(MAV_SEVERITY_NOTICE));
    QCOMPARE(name, QStringLiteral("cal_progress"));
    QCOMPARE(_vehicle->messageCount(), messages);
}

void VehicleStateTest::advancedUIChangesFlightModes()
{
    // The advanced modes are shown or hidden with the advanced user interface.
    AdvancedUIHooks hooks;
    // Installed before _start(), so that the vehicle finds the source while it is being set up.
    ZvtVehicleHooks::setInstance(&hooks);
    _start();
    QSignalSpy flightModes(_vehicle, &Vehicle::flightModesChanged);
    emit hooks.source.showAdvancedUIChanged(false);
    // Read while the vehicle still exists, but compared at the very end: a failed comparison
    // returns at once, and the global pointer would then still refer to the local hooks.
    const int changes = int(flightModes.count());
    // The vehicle has to be gone before the hooks it is connected to. Setting both pointers to
    // null leaves cleanup() nothing to delete.
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    ZvtVehicleHooks::setInstance(nullptr);
    QCOMPARE(changes, 1);
}

void VehicleStateTest::gpsGroups()
{
    _start();
    VehicleGPSFactGroup *gps = _vehicle->gpsFactGroup();
    VehicleGPSFactGroup *gps2 = _vehicle->gps2FactGroup();
    QCOMPARE(_vehicle->getFactGroup(QStringLiteral("gps")), gps);
    // 255 is the state before any report has arrived.
    QCOMPARE(raw(gps->spoofingState()), 255.0);

    // This local hides the raw() helper, so the checks below read rawValue() in full.
    mavlink_gps_raw_int_t raw{};
    raw.lat = 473977420;
    raw.lon = 85455940;
    // UINT16_MAX and UINT8_MAX mean "unknown" in this message: the horizontal value becomes NaN,
    // but the satellite count becomes 0. The known values are in hundredths: 150 gives 1.5 and
    // 9050 gives 90.5 degrees.
    raw.eph = UINT16_MAX;
    raw.epv = 150;
    raw.cog = 9050;
    raw.fix_type = GPS_FIX_TYPE_3D_FIX;
    raw.satellites_visible = UINT8_MAX;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, raw));
    QCOMPARE(gps->lat()->rawValue().toDouble(), 47.397742);
    QVERIFY(std::isnan(gps->hdop()->rawValue().toDouble()));
    QCOMPARE(gps->vdop()->rawValue().toDouble(), 1.5);
    QCOMPARE(gps->courseOverGround()->rawValue().toDouble(), 90.5);
    QCOMPARE(gps->count()->rawValue().toInt(), 0);
    QCOMPARE(gps->lock()->rawValue().toInt(), int(GPS_FIX_TYPE_3D_FIX));
    QVERIFY(!gps->mgrs()->rawValue().toString().isEmpty());
    QVERIFY(gps->telemetryAvailable());
    // This message belongs to the first receiver, so the second group stays without data.
    QVERIFY(!gps2->telemetryAvailable());

    QSignalSpy integrity1(gps, &VehicleGPSFactGroup::gnssIntegrityReceived);
    QSignalSpy integrity2(gps2, &VehicleGPSFactGroup::gnssIntegrityReceived);
    // The id picks the receiver: 1 is the second one, and the first keeps its 255. Id 2, sent
    // further down, matches neither group and leaves the total at one signal.
    _inject(gnssIntegrity(1, 3, 3));
    QCOMPARE(integrity1.count(), 0);
    QCOMPARE(integrity2.count(), 1);
    QCOMPARE(gps2->spoofingState()->rawValue().toInt(), 3);
    QCOMPARE(gps->spoofingState()->rawValue().toInt(), 255);
    _inject(gnssIntegrity(2, 2, 2));
    QCOMPARE(integrity1.count() + integrity2.count(), 1);
}

void VehicleStateTest::gpsAggregate()
{
    _start();
    VehicleGPSAggregateFactGroup *aggregate = _vehicle->gpsAggregateFactGroup();
    // Before the first report the aggregate already counts as stale.
    QVERIFY(aggregate->isStale()->rawValue().toBool());

    // Only the first receiver has reported: its states stand.
    _inject(gnssIntegrity(0, 1, 3));
    QVERIFY(!aggregate->isStale()->rawValue().toBool());
    QCOMPARE(aggregate->spoofingState()->rawValue().toInt(), 1);
    QCOMPARE(aggregate->authenticationState()->rawValue().toInt(), 3);

    // Ongoing spoofing beats not spoofed; an authentication error beats ok.
    _inject(gnssIntegrity(1, 3, 2));
    QCOMPARE(aggregate->spoofingState()->rawValue().toInt(), 3);
    // The states are ranked by meaning, not by number: 3 wins over 1 for spoofing, but 2 wins over
    // 3 for authentication.
    QCOMPARE(aggregate->authenticationState()->rawValue().toInt(), 2);
    QCOMPARE(aggregate->jammingState()->rawValue().toInt(), 1);

    // Five seconds without a report make it stale.
    QTRY_VERIFY_WITH_TIMEOUT(aggregate->isStale()->rawValue().toBool(), 8000);
    // Going stale also resets the combined states to 255, and a single report from one receiver is
    // enough to end it.
    QCOMPARE(aggregate->spoofingState()->rawValue().toInt(), 255);
    QCOMPARE(aggregate->authenticationState()->rawValue().toInt(), 255);
    _inject(gnssIntegrity(0, 1, 3));
    QVERIFY(!aggregate->isStale()->rawValue().toBool());
}

void VehicleStateTest::trajectoryThinning()
{
    GpsTrajectoryPoints points(nullptr);
    QSignalSpy updated(&points, &GpsTrajectoryPoints::updateLastPoint);
    const QGeoCoordinate start(47.0, 8.0);
    points.coordinateChanged(start);
    // Nothing is stored before startRecording().
    QVERIFY(points.list().isEmpty());

    points.startRecording();
    points.coordinateChanged(QGeoCoordinate(0, 0));
    points.coordinateChanged(start);
    points.coordinateChanged(start.atDistanceAndAzimuth(2.0, 90));
    // Of the three positions just one is kept: 0/0 is not taken as a position, and the third lies
    // only 2 m from the start.
    QCOMPARE(points.list().size(), 1);
    for (int i = 1; i <= 4; ++i) {
        points.coordinateChanged(start.atDistanceAndAzimuth(3.0 * i, 90));
    }
    // A straight run: one segment whose end moves along.
    QCOMPARE(points.list().size(), 2);
    // The points at 3, 6, 9 and 12 m: the first adds the end of the segment, the other three move
    // it, hence two points and three updates.
    QCOMPARE(updated.count(), 3);

    // A turn starts a new segment.
    const QGeoCoordinate corner = points.list().last().value<QGeoCoordinate>();
    // From the end of the eastward run, 5 m to the north: far enough to count and a turn of 90
    // degrees.
    points.coordinateChanged(corner.atDistanceAndAzimuth(5.0, 0));
    QCOMPARE(points.list().size(), 3);

    points.stopRecording();
    // 50 m away in a new direction would surely add a point if recording were still on.
    points.coordinateChanged(corner.atDistanceAndAzimuth(50.0, 180));
    QCOMPARE(points.list().size(), 3);
}

void VehicleStateTest::batteryGroups()
{
    _start();
    // Reported out of order on purpose: the list has to be sorted by id, and each group is found
    // under "battery" plus its id.
    for (const uint8_t id : {uint8_t(2), uint8_t(0), uint8_t(1)}) {
        _inject(batteryStatus(id, MAV_BATTERY_CHARGE_STATE_OK));
    }
    QmlObjectListModel *batteries = _vehicle->batteries();
    QCOMPARE(batteries->count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *group = batteries->value<VehicleBatteryFactGroup *>(i);
        QCOMPARE(group->id()->rawValue().toInt(), i);
        QCOMPARE(_vehicle->getFactGroup(QStringLiteral("battery%1").arg(i)), group);
    }
}

void VehicleStateTest::batteryValues()
{
    _start();
    mavlink_battery_status_t battery{};
    std::fill(std::begin(battery.voltages), std::end(battery.voltages), UINT16_MAX);
    // Three cells of 4000 mV add up to 12 V, the unused ones being UINT16_MAX. The current of 1250
    // is in hundredths of an ampere, so 12.5 A, and the power is 12 × 12.5 = 150 W.
    battery.voltages[0] = 4000;
    battery.voltages[1] = 4000;
    battery.voltages[2] = 4000;
    battery.current_battery = 1250;
    battery.current_consumed = -1;
    battery.battery_remaining = 80;
    battery.temperature = INT16_MAX;
    battery.time_remaining = 3725;
    battery.charge_state = MAV_BATTERY_CHARGE_STATE_OK;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_BATTERY_STATUS, battery));
    auto *group = _vehicle->batteries()->value<VehicleBatteryFactGroup *>(0);
    QVERIFY(qAbs(raw(group->voltage()) - 12.0) < 1e-9);
    QCOMPARE(raw(group->current()), 12.5);
    QVERIFY(qAbs(raw(group->instantPower()) - 150.0) < 1e-9);
    // -1 for the consumption and INT16_MAX for the temperature mean "unknown" and become NaN.
    QVERIFY(std::isnan(raw(group->mahConsumed())));
    QVERIFY(std::isnan(raw(group->temperature())));
    QCOMPARE(raw(group->percentRemaining()), 80.0);
    // 3725 s = 3600 + 2 × 60 + 5.
    QCOMPARE(group->timeRemainingStr()->rawValue().toString(), QStringLiteral("01H:02M:05S"));

    // Ten cells and extension cells up to the first empty one.
    std::fill(std::begin(battery.voltages), std::end(battery.voltages), uint16_t(4000));
    battery.voltages_ext[0] = 4000;
    battery.voltages_ext[1] = 4000;
    // Comes after the empty cell at index 2 and must be ignored: ten cells and two extension cells
    // give 12 × 4 V = 48 V, where counting this one would give 52 V.
    battery.voltages_ext[3] = 4000;
    battery.time_remaining = 0;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_BATTERY_STATUS, battery));
    QVERIFY(qAbs(raw(group->voltage()) - 48.0) < 1e-9);
    // 0 seconds means "unknown" here, not an empty battery.
    QVERIFY(std::isnan(raw(group->timeRemaining())));
    QCOMPARE(group->timeRemainingStr()->rawValue().toString(), QStringLiteral("--:--:--"));

    // No valid first cell: no voltage, whatever the extension cells say.
    battery.voltages[0] = UINT16_MAX;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_BATTERY_STATUS, battery));
    QVERIFY(std::isnan(raw(group->voltage())));

    mavlink_high_latency2_t highLatency2{};
    highLatency2.battery = -1;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_HIGH_LATENCY2, highLatency2));
    // The -1 replaces the 80 percent from before. The message updates the existing battery group
    // and adds no second one, as the count below shows.
    QVERIFY(std::isnan(raw(group->percentRemaining())));
    QCOMPARE(_vehicle->batteries()->count(), 1);
}

// The .moc file included after this holds the meta-object code for the Q_OBJECT classes declared
// in this source, among it the body of the showAdvancedUIChanged signal.
ZVT_VEHICLE_TEST_MAIN(VehicleStateTest)

#include "VehicleStateTest.moc"
