/*
 * Feeds damaged MAVLink payloads to a connected vehicle and checks that its state stays bounded.
 * Builder functions make one well-formed payload per message type, and these become the seeds of
 * the data rows in damagedPayload_data(). For each row, damagedPayload() delivers the seed, then a
 * run of mutations derived from it, through _deliver(), which hands the message straight to the
 * vehicle and inspects the state afterwards. The vehicle, its peer and the terrain hooks are set
 * up once in initTestCase() and shared by the rows, so whatever one row leaves in the vehicle
 * carries over into the next.
 */
#include "BadInputRunner.h"
#include "EventHandler.h"
#include "EventsTestDefinitions.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "StandardModes.h"
#include "TerrainProtocolHandler.h"
#include "Vehicle.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

// Answers terrain queries inside the call itself, so a terrain request from a damaged payload
// needs no terrain download to finish.
class CachedTerrainHooks : public ZvtVehicleHooks
{
public:
    bool terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                        bool &error) override
    {
        error = false;
        for (const QGeoCoordinate &coordinate : coordinates) {
            // One altitude is appended per coordinate, in order, so the two lists stay aligned. A
            // damaged latitude, for example one beyond 90 degrees, makes the coordinate invalid
            // and gives NaN in its place instead of a missing entry.
            altitudes.append(coordinate.isValid() ? 100.0 : qQNaN());
        }
        return true;
    }
};

// Copies the raw bytes of a MAVLink payload struct. These structs are packed with their fields in
// wire order, so on a little-endian host the bytes equal the payload on the link. The full struct
// size is kept, including trailing zeros that MAVLink 2 would trim when sending. T must be
// trivially copyable.
template <typename T>
QByteArray payloadOf(const T &payload)
{
    return QByteArray(reinterpret_cast<const char *>(&payload), sizeof(payload));
}

QByteArray terrainRequest()
{
    mavlink_terrain_request_t request{};
    // Degrees times 1e7, so this is latitude 47.3977420; the longitude below is 8.5455940.
    request.lat = 473977420;
    request.lon = 85455940;
    request.grid_spacing = 30;
    // Each set bit asks for one block of the grid. This pattern sets 32 bits, the highest being
    // bit 55, so it stays within the 56 blocks of a request and leaves gaps between the requested
    // runs.
    request.mask = 0x00ff00ff00ff00ffull;
    return payloadOf(request);
}

QByteArray terrainReport()
{
    mavlink_terrain_report_t report{};
    report.lat = 473977420;
    report.lon = 85455940;
    report.spacing = 30;
    // Pending and loaded add up to the 56 blocks of one terrain request: 3 + 53.
    report.pending = 3;
    report.loaded = 53;
    report.terrain_height = 412.5f;
    return payloadOf(report);
}

QByteArray armStatus()
{
    mavlink_open_drone_id_arm_status_t status{};
    status.status = MAV_ODID_ARM_STATUS_PRE_ARM_FAIL_GENERIC;
    // The text has 27 characters and the field 50 bytes, so strncpy fills the remaining 23 with
    // zeros and the seed is properly terminated. Mutations may remove that terminator.
    std::strncpy(status.error, "bad OP_ID SYS data LOC UPIC", sizeof(status.error));
    return payloadOf(status);
}

QByteArray obstacleDistance()
{
    mavlink_obstacle_distance_t scan{};
    for (int i = 0; i < 72; ++i) {
        // Every third sector reports no data (65535). The others rise from 110 in sector 1 to 810
        // in sector 71, which lies between the minimum of 20 and the maximum of 1000, so the seed
        // yields both usable and skipped sectors.
        scan.distances[i] = static_cast<uint16_t>(i % 3 == 0 ? 65535 : 100 + 10 * i);
    }
    scan.max_distance = 1000;
    scan.min_distance = 20;
    // Both increment fields say 5 degrees, so the 72 sectors cover the full circle whichever one
    // is read. The negative offset below also exercises the wrapping of angles under 0.
    scan.increment = 5;
    scan.increment_f = 5.0f;
    scan.angle_offset = -10.0f;
    return payloadOf(scan);
}

QByteArray availableModes()
{
    mavlink_available_modes_t mode{};
    mode.custom_mode = 0x030000;
    mode.properties = MAV_MODE_PROPERTY_ADVANCED;
    // Describes the first of three modes, so on its own the seed leaves the list incomplete.
    mode.number_modes = 3;
    mode.mode_index = 1;
    mode.standard_mode = MAV_STANDARD_MODE_POSITION_HOLD;
    std::strncpy(mode.mode_name, "POSCTL", sizeof(mode.mode_name));
    return payloadOf(mode);
}

QByteArray currentMode()
{
    mavlink_current_mode_t mode{};
    mode.custom_mode = 0x030000;
    // Differs from custom_mode, so the seed describes a vehicle that has been asked for a mode it
    // is not yet in.
    mode.intended_custom_mode = 0x040400;
    mode.standard_mode = MAV_STANDARD_MODE_MISSION;
    return payloadOf(mode);
}

QByteArray autopilotVersion()
{
    mavlink_autopilot_version_t version{};
    version.capabilities = MAV_PROTOCOL_CAPABILITY_MAVLINK2 | MAV_PROTOCOL_CAPABILITY_MISSION_INT;
    // One byte each for major, minor and patch, with the release type in the lowest byte: this is
    // 1.14.3, official.
    version.flight_sw_version = (1u << 24) | (14u << 16) | (3u << 8) | FIRMWARE_VERSION_TYPE_OFFICIAL;
    version.uid = 0x0123456789ABCDEFull;
    for (int i = 0; i < 8; ++i) {
        // The flight hash bytes are the letters a to h, while the OS hash bytes run from 0 to 7
        // and so begin with a zero byte.
        version.flight_custom_version[i] = uint8_t('a' + i);
        version.os_custom_version[i] = uint8_t(i);
    }
    for (int i = 0; i < 18; ++i) {
        version.uid2[i] = uint8_t(0xA0 + i);
    }
    return payloadOf(version);
}

QByteArray highLatency2()
{
    mavlink_high_latency2_t status{};
    status.timestamp = 123456;
    status.type = MAV_TYPE_QUADROTOR;
    status.autopilot = MAV_AUTOPILOT_PX4;
    // This message has only 16 bits for the custom mode, unlike the 32 bits of a heartbeat.
    status.custom_mode = 0x0304;
    status.latitude = 473977420;
    status.longitude = 85455940;
    status.altitude = 488;
    status.target_altitude = 500;
    // Headings are sent in steps of 2 degrees to fit a byte, so 90 means 180 degrees and the
    // target heading of 45 means 90. The speeds are in fifths of a metre per second: an airspeed
    // of 20 is 4 m/s.
    status.heading = 90;
    status.target_heading = 45;
    status.target_distance = 120;
    status.throttle = 40;
    status.airspeed = 20;
    status.groundspeed = 30;
    status.windspeed = 5;
    status.wind_heading = 10;
    status.eph = 8;
    status.epv = 9;
    status.temperature_air = 21;
    status.climb_rate = 3;
    status.battery = 80;
    status.wp_num = 4;
    status.failure_flags = HL_FAILURE_FLAG_GPS;
    return payloadOf(status);
}

QByteArray batteryStatus()
{
    mavlink_battery_status_t battery{};
    battery.id = 2;
    battery.battery_function = MAV_BATTERY_FUNCTION_ALL;
    battery.type = MAV_BATTERY_TYPE_LIPO;
    battery.temperature = 2500;
    for (int i = 0; i < 10; ++i) {
        // Four cells at 4050 mV, 16.2 V together. UINT16_MAX marks the other six entries as
        // unused, so they must not be added to the voltage.
        battery.voltages[i] = i < 4 ? 4050 : UINT16_MAX;
    }
    battery.current_battery = 1200;
    battery.current_consumed = 800;
    battery.energy_consumed = 5000;
    battery.battery_remaining = 64;
    battery.time_remaining = 900;
    battery.charge_state = MAV_BATTERY_CHARGE_STATE_OK;
    return payloadOf(battery);
}

QByteArray serialControl()
{
    mavlink_serial_control_t control{};
    control.device = SERIAL_CONTROL_DEV_SHELL;
    control.flags = SERIAL_CONTROL_FLAG_REPLY;
    control.timeout = 100;
    control.baudrate = 57600;
    // The text is exactly 12 bytes including the newline, and its terminating zero is not copied.
    // Only count tells the reader where the data ends, and a mutated count can claim more than the
    // data field holds.
    control.count = 12;
    std::memcpy(control.data, "nsh> status\n", 12);
    return payloadOf(control);
}

QByteArray statusText()
{
    mavlink_statustext_t text{};
    text.severity = MAV_SEVERITY_WARNING;
    // The text has 51 characters and the field 50 bytes, so strncpy drops the last one and writes
    // no terminator. Together with the nonzero id and chunk 0 below, this makes the seed the first
    // chunk of a longer text whose remainder does not follow.
    std::strncpy(text.text, "PreArm: Compass not calibrated, a text that goes on", sizeof(text.text));
    text.id = 7;
    text.chunk_seq = 0;
    return payloadOf(text);
}

QByteArray eventMessage()
{
    mavlink_event_t message{};
    message.id = EventsTest::eventId(300);
    message.event_time_boot_ms = 1000;
    message.sequence = 5;
    message.log_levels = 6;
    message.arguments[0] = 42;
    return payloadOf(message);
}

QByteArray currentEventSequence()
{
    mavlink_current_event_sequence_t sequence{};
    // Higher than the sequence 5 in eventMessage(). A vehicle announces its newest event this way,
    // which lets the receiver notice events it has not received.
    sequence.sequence = 9;
    return payloadOf(sequence);
}

} // namespace

// Damaged payloads of the messages that the vehicle and its terrain handler, obstacle scan, remote-ID manager,
// standard modes, batteries, status texts and event handler read, handed to one vehicle as they would come off
// a link (a short payload reads as zero in its missing fields). Afterwards the vehicle still follows heartbeats.
class VehicleMessagesBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void damagedPayload_data();
    void damagedPayload();

private:
    /// Hands the payload to the vehicle; a problem text when its state is not sane afterwards.
    QString _deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload);

    /// The vehicle takes a heartbeat that arms it and one that disarms it, sent over its link.
    bool _followsHeartbeats();

    // Installed as the global hooks instance without handing over ownership, so it has to live
    // until cleanupTestCase() has uninstalled it.
    CachedTerrainHooks _hooks;
    QTemporaryDir _dir;
    // Owned by the test and deleted in cleanupTestCase(). _vehicle is only borrowed and must not
    // be used after that.
    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
    // Message count after the previous delivery. _deliver() measures new texts against it, and
    // damagedPayload() sets it afresh at the start of each row.
    int _lastMessageCount = 0;
};

void VehicleMessagesBadInputTest::initTestCase()
{
    // Set before the vehicle exists, so its terrain queries are answered locally from the start.
    ZvtVehicleHooks::setInstance(&_hooks);
    _peer = new VehicleTestPeer();
    // Set before connecting, so that it already applies to the requests made during the initial
    // connect.
    _peer->setRefuseCommands(true);
    QVERIFY(_peer->isOpen());
    _vehicle = VehicleTest::connectVehicle(_peer);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
    // Events are decoded against definitions, as on a vehicle that has them.
    QFile definitions(_dir.filePath(QStringLiteral("events.json")));
    QVERIFY(definitions.open(QIODevice::WriteOnly));
    QVERIFY(definitions.write(EventsTest::kDefinitions) > 0);
    // Closing flushes the file, which is then opened again by name when the definitions are loaded
    // for component 1, the component that the EVENT row uses.
    definitions.close();
    _vehicle->loadEventsMetadata(1, definitions.fileName());
}

void VehicleMessagesBadInputTest::cleanupTestCase()
{
    // The order matters: deleting the peer takes its end of the link away, the wait lets the
    // vehicle disappear, and only then are the hooks removed, because a living vehicle could still
    // ask them for terrain.
    delete _peer;
    _peer = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    ZvtVehicleHooks::setInstance(nullptr);
}

bool VehicleMessagesBadInputTest::_followsHeartbeats()
{
    // The two wanted states differ, so at least one real change of state has to happen, whatever
    // state the damaged messages left behind. Ending with false leaves the vehicle disarmed for
    // the next row.
    for (const bool armed : {true, false}) {
        mavlink_heartbeat_t heartbeat{};
        heartbeat.type = MAV_TYPE_QUADROTOR;
        heartbeat.autopilot = MAV_AUTOPILOT_PX4;
        heartbeat.base_mode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | (armed ? MAV_MODE_FLAG_SAFETY_ARMED : 0);
        heartbeat.custom_mode = 0x030000;
        heartbeat.system_status = MAV_STATE_STANDBY;
        heartbeat.mavlink_version = 3;
        // Sent each half second, as a vehicle does. After the mode lists, the peer answers a few hundred mode
        // requests at once, and on a loaded machine the link's socket can drop a datagram of that burst.
        QDeadlineTimer deadline(ZvtTest::scaledMs(10000));
        // When the vehicle is already in the wanted state, nothing is sent for this pass.
        while (_vehicle->armed() != armed) {
            if (deadline.hasExpired()) {
                return false;
            }
            // The wait below ends as soon as the state matches. Its result can be ignored because
            // the loop condition looks at the state again.
            _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HEARTBEAT, heartbeat));
            (void)QTest::qWaitFor([this, armed]() { return _vehicle->armed() == armed; }, 500);
        }
    }
    return true;
}

// Calls the vehicle's receive function directly, so no parser or checksum stands between the
// damaged bytes and the message handlers. The checks run right after that call, and the first one
// that fails supplies the returned text; an empty string means that all of them passed.
QString VehicleMessagesBadInputTest::_deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload)
{
    // The standard modes read AVAILABLE_MODES only as the answer to their request.
    if (msgid == MAVLINK_MSG_ID_AVAILABLE_MODES && !_vehicle->standardModes()->requestActive()) {
        _vehicle->standardModes()->requestAvailableModes();
    }
    mavlink_message_t message{};
    message.magic = MAVLINK_STX;
    message.msgid = msgid;
    message.sysid = 1;
    message.compid = compid;
    // The length field has one byte. Without the limit, a payload of 300 bytes would be recorded
    // as 44; with it, the length becomes 255, which also keeps the copy below inside the message.
    message.len = static_cast<uint8_t>(qMin<qsizetype>(payload.size(), MAVLINK_MAX_PAYLOAD_LEN));
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload.constData(), message.len);
    _vehicle->_mavlinkMessageReceived(_peer->link(), message);

    VehicleObjectAvoidance *avoidance = _vehicle->objectAvoidance();
    // Checked before the loop, so a wrong size is reported as such and the loop stays short.
    if (avoidance->gridSize() > VehicleObjectAvoidance::sectorCount) {
        return QStringLiteral("%1 grid points").arg(avoidance->gridSize());
    }
    for (int i = 0; i < avoidance->gridSize(); ++i) {
        const QPointF point = avoidance->grid(i);
        const double r = avoidance->distance(i);
        // The range test is written as a negated conjunction so that a NaN distance fails too. The
        // limit of 1.0 is exclusive because a reading at the maximum distance means no obstacle
        // and gives no grid point.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !(r >= 0 && r < 1.0)) {
            return QStringLiteral("grid point %1 is (%2, %3) at %4").arg(i).arg(point.x()).arg(point.y()).arg(r);
        }
    }
    // Each character comes from at least one of the field's 50 bytes.
    if (_vehicle->remoteIDManager()->armStatusError().size() > 50) {
        return QStringLiteral("arm status error longer than its field");
    }
    // Nothing grows without bound: one battery group per id, one mode per index, a bounded queue of events,
    // and at most two stored texts per message (a new text may first finish a pending chunked one).
    if (_vehicle->batteries()->count() > 256) {
        return QStringLiteral("%1 battery groups").arg(_vehicle->batteries()->count());
    }
    // The vehicle is shared by all rows, so this limit covers what has piled up over the whole run
    // and not just this message.
    if (_vehicle->standardModes()->modes().size() > StandardModes::maxModes) {
        return QStringLiteral("%1 standard modes").arg(_vehicle->standardModes()->modes().size());
    }
    if (_vehicle->_componentEventHandler(1).pendingEventCount() > EventHandler::kMaxPendingEvents) {
        return QStringLiteral("%1 pending events").arg(_vehicle->_componentEventHandler(1).pendingEventCount());
    }
    const int messageCount = _vehicle->messageCount();
    // With 40 texts before, a count of 42 passes and 43 fails. A drop in the count gives a
    // negative difference and passes. The baseline is moved before the check, so later deliveries
    // are measured from the current count.
    const int newMessages = messageCount - _lastMessageCount;
    _lastMessageCount = messageCount;
    if (newMessages > 2) {
        return QStringLiteral("%1 texts from one message").arg(newMessages);
    }
    return {};
}

void VehicleMessagesBadInputTest::damagedPayload_data()
{
    // QFETCH needs the exact column types, hence the uint() casts on the message ids in the rows.
    // The fixed random seed in each row is passed to the mutation generator.
    QTest::addColumn<uint>("msgid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("TERRAIN_REQUEST") << uint(MAVLINK_MSG_ID_TERRAIN_REQUEST) << 1 << terrainRequest() << 0x54520001u;
    QTest::newRow("TERRAIN_REPORT") << uint(MAVLINK_MSG_ID_TERRAIN_REPORT) << 1 << terrainReport() << 0x54520002u;
    // Component 236 is a remote-ID transponder, whereas the other rows speak as component 1, the
    // autopilot.
    QTest::newRow("OPEN_DRONE_ID_ARM_STATUS") << uint(MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS) << 236 << armStatus()
                                              << 0x4f440001u;
    QTest::newRow("OBSTACLE_DISTANCE") << uint(MAVLINK_MSG_ID_OBSTACLE_DISTANCE) << 1 << obstacleDistance() << 0x4f420001u;
    QTest::newRow("AVAILABLE_MODES") << uint(MAVLINK_MSG_ID_AVAILABLE_MODES) << 1 << availableModes() << 0x414d0001u;
    QTest::newRow("CURRENT_MODE") << uint(MAVLINK_MSG_ID_CURRENT_MODE) << 1 << currentMode() << 0x434d0001u;
    QTest::newRow("AUTOPILOT_VERSION") << uint(MAVLINK_MSG_ID_AUTOPILOT_VERSION) << 1 << autopilotVersion() << 0x41560001u;
    QTest::newRow("HIGH_LATENCY2") << uint(MAVLINK_MSG_ID_HIGH_LATENCY2) << 1 << highLatency2() << 0x484c0002u;
    QTest::newRow("BATTERY_STATUS") << uint(MAVLINK_MSG_ID_BATTERY_STATUS) << 1 << batteryStatus() << 0x42530001u;
    QTest::newRow("SERIAL_CONTROL") << uint(MAVLINK_MSG_ID_SERIAL_CONTROL) << 1 << serialControl() << 0x53430001u;
    QTest::newRow("STATUSTEXT") << uint(MAVLINK_MSG_ID_STATUSTEXT) << 1 << statusText() << 0x53540001u;
    QTest::newRow("EVENT") << uint(MAVLINK_MSG_ID_EVENT) << 1 << eventMessage() << 0x45560001u;
    QTest::newRow("CURRENT_EVENT_SEQUENCE") << uint(MAVLINK_MSG_ID_CURRENT_EVENT_SEQUENCE) << 1 << currentEventSequence()
                                            << 0x43450001u;
}

void VehicleMessagesBadInputTest::damagedPayload()
{
    QFETCH(uint, msgid);
    QFETCH(int, compid);
    QFETCH(QByteArray, seed);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("payload-%1").arg(msgid));
    _lastMessageCount = _vehicle->messageCount();
    // The undamaged seed goes first, so a failure here points to the checks or the handler's
    // normal path and not to a mutation.
    QCOMPARE(_deliver(msgid, uint8_t(compid), seed), QString());
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 1500, randomSeed);
    for (int i = 0; i < inputs.size(); ++i) {
        // The runner gets the input before it is delivered and the verdict afterwards, so the two
        // calls must enclose _deliver(). The first failure ends the row.
        runner.begin(i, inputs[i]);
        const QString problem = _deliver(msgid, uint8_t(compid), inputs[i]);
        const QString failure = runner.end(problem.isEmpty(), problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The terrain handler works through the last request it was given and goes idle.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->terrainProtocolHandler()->isActive(), 10000);
    // Unlike _deliver(), this goes through the link, so it also shows that the normal receive path
    // still works after the damaged input.
    QVERIFY(_followsHeartbeats());
}

ZVT_VEHICLE_TEST_MAIN(VehicleMessagesBadInputTest)

#include "VehicleMessagesBadInputTest.moc"
