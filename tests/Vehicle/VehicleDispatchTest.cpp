/*
 * Checks what a vehicle does with incoming MAVLink messages: which ones it counts, which it passes
 * on, and which signals and values come of them. A fresh peer and a connected vehicle are set up
 * before each test and taken down after it. The tests build a message, hand it to the vehicle's
 * receiving slot through _inject and look at the result at once through signal spies, counters and
 * facts. Tests that depend on something handled later run the event loop while they wait. Message
 * counts are compared with one read just before, or after a reset.
 */
#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "SysStatusSensorInfo.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Stands in for the core plug-in: drops the messages of one id.
class DroppingHooks : public ZvtVehicleHooks
{
public:
    bool filterVehicleMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, mavlink_message_t &message) override
    {
        // False drops the message; true lets it go on to the vehicle's own handling.
        return message.msgid != droppedId;
    }
    // MAVLink message ids are 24 bits wide, so this start value matches no message and nothing is
    // dropped until a test sets an id.
    uint32_t droppedId = UINT32_MAX;
};

} // namespace

// The vehicle's handling of every incoming message, fed straight into its slot with the link it came on.
class VehicleDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each of the test functions below, so no test
    // inherits counters or facts from another.
    void init();
    void cleanup();

    void systemFilter();
    void radioStatusOfOtherSystem();
    void lossCount();
    void droppedByHookIsCountedOnly();
    void messageInterval();
    void controlStatus();
    void serialControl();
    void loggingData();
    void operatorControlRequest();
    void gpsRawInt();
    void statusText();
    void sysStatusFillsSensors();
    void logEntryAndData();

private:
    // Calls the slot directly instead of sending over the link, so whatever the vehicle does
    // synchronously is done when this returns. Without a link the peer's own is used, one the
    // vehicle already holds.
    void _inject(const mavlink_message_t &message, LinkInterface *link = nullptr)
    {
        _vehicle->_mavlinkMessageReceived(link ? link : _peer->link(), message);
    }

    VehicleTestPeer *_peer = nullptr;
    // Set to null in cleanup without a delete: the vehicle goes away by itself once its peer is
    // gone.
    Vehicle *_vehicle = nullptr;
};

void VehicleDispatchTest::init()
{
    _peer = new VehicleTestPeer();
    // Set before connecting, so that it holds for the commands of the connect sequence too.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(_vehicle);
    // The tests count messages and signals exactly, so the traffic of the initial connect must be
    // over before they start.
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
}

void VehicleDispatchTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    // The next init connects a vehicle with the same system id, so the old one has to be gone
    // first.
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void VehicleDispatchTest::systemFilter()
{
    QSignalSpy received(_vehicle, &Vehicle::mavlinkMessageReceived);
    const uint before = _vehicle->messagesReceived();
    // System 2 is not the vehicle's system 1: the message is turned away before it is counted, not
    // just left unhandled.
    _inject(VehicleTest::heartbeat(2, 1));
    QCOMPARE(_vehicle->messagesReceived(), before);
    QCOMPARE(received.count(), 0);
    // System 0 is accepted like the vehicle's own id, so this heartbeat and the next raise the
    // count by two.
    _inject(VehicleTest::heartbeat(0, 1));
    _inject(VehicleTest::heartbeat(1, 1));
    QCOMPARE(_vehicle->messagesReceived(), before + 2);
    QCOMPARE(received.count(), 2);
}

void VehicleDispatchTest::radioStatusOfOtherSystem()
{
    // A link the vehicle has not heard from. Another program's vehicle on this machine may still send to the port
    // the link took; the vehicle then rightly holds that link too, so another link is taken.
    std::unique_ptr<VehicleTestPeer> other;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The new peer is built before the assignment destroys the old one, so the two exist side
        // by side for a moment and cannot share a port.
        other = std::make_unique<VehicleTestPeer>(QStringLiteral("Other"));
        if (other->isOpen() && !_vehicle->vehicleLinkManager()->containsLink(other->link())) {
            break;
        }
    }
    // The loop also ends after three failed attempts, so both conditions are checked again here.
    QVERIFY(other->isOpen());
    QVERIFY(!_vehicle->vehicleLinkManager()->containsLink(other->link()));
    mavlink_radio_status_t radio{};
    radio.rssi = 80;
    // System 51 is not the vehicle's id either. The same message is sent in twice below, so what
    // decides its fate is the link it came on: refused on the other one, counted and handled on
    // the vehicle's own.
    const mavlink_message_t message = VehicleTest::pack(MAVLINK_MSG_ID_RADIO_STATUS, radio, 51, MAV_COMP_ID_UDP_BRIDGE);
    // No event loop runs from here on: only the injected messages reach the vehicle.
    QSignalSpy rssi(_vehicle, &Vehicle::telemetryLRSSIChanged);
    const uint before = _vehicle->messagesReceived();
    _inject(message, other->link());
    QCOMPARE(_vehicle->messagesReceived(), before);
    QCOMPARE(rssi.count(), 0);
    _inject(message);
    QCOMPARE(_vehicle->messagesReceived(), before + 1);
    QCOMPARE(rssi.count(), 1);
    // Neither adds the other link to the vehicle.
    QVERIFY(!_vehicle->vehicleLinkManager()->containsLink(other->link()));
}

void VehicleDispatchTest::lossCount()
{
    // Clears what connecting has counted, so that the loss can be compared as an absolute number.
    _vehicle->resetCounters();
    QCOMPARE(_vehicle->messagesReceived(), 0u);
    QSignalSpy lost(_vehicle, &Vehicle::messagesLostChanged);
    // Anchored at a heartbeat: 249 expects 250 next; 5 means 11 lost.
    _inject(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 249));
    mavlink_vfr_hud_t hud{};
    // Sequence numbers are one byte and wrap after 255. Missing are 250 to 255, six messages, and
    // 0 to 4, five more.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 1, 1, 5));
    QCOMPARE(_vehicle->messagesLost(), 11u);
    QCOMPARE(lost.count(), 1);
    // Another component of the system is not counted.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 1, MAV_COMP_ID_CAMERA, 100));
    // 6 follows the 5 of component 1, so nothing is added. Had the camera's 100 been taken as the
    // last number, 101 would be expected and 161 messages counted as lost.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 1, 1, 6));
    QCOMPARE(_vehicle->messagesLost(), 11u);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(_vehicle->compId(), uint8_t(1));

    _vehicle->resetCounters();
    // The wrap without a gap: 0 is the number expected after 255, so no loss may be counted.
    _inject(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 255));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 1, 1, 0));
    QCOMPARE(_vehicle->messagesLost(), 0u);
    QCOMPARE(_vehicle->messagesReceived(), 2u);
}

// The hook is asked after the message is counted but before it is signalled and handled. The count
// therefore rises while the spy stays empty and the ground speed keeps its 0.
void VehicleDispatchTest::droppedByHookIsCountedOnly()
{
    DroppingHooks hooks;
    hooks.droppedId = MAVLINK_MSG_ID_VFR_HUD;
    ZvtVehicleHooks::setInstance(&hooks);
    QSignalSpy received(_vehicle, &Vehicle::mavlinkMessageReceived);
    const uint before = _vehicle->messagesReceived();
    mavlink_vfr_hud_t hud{};
    hud.groundspeed = 12;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud));
    QCOMPARE(_vehicle->messagesReceived(), before + 1);
    QCOMPARE(received.count(), 0);
    QCOMPARE(_vehicle->groundSpeed()->rawValue().toDouble(), 0.0);
    ZvtVehicleHooks::setInstance(nullptr);
    // The same message without the hook gives the signal and the 12, which shows that the hook
    // alone held it back before.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud));
    QCOMPARE(received.count(), 1);
    QCOMPARE(_vehicle->groundSpeed()->rawValue().toDouble(), 12.0);
}

// The signal's third argument is a rate in hertz made from the interval in microseconds: 1000000 /
// 20000 = 50. The values 0 and -1 are no intervals to divide by and are passed on unchanged.
void VehicleDispatchTest::messageInterval()
{
    QSignalSpy intervals(_vehicle, &Vehicle::mavlinkMsgIntervalsChanged);
    mavlink_message_interval_t interval{};
    interval.message_id = MAVLINK_MSG_ID_ATTITUDE;
    interval.interval_us = 0;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_MESSAGE_INTERVAL, interval));
    QCOMPARE(intervals.count(), 1);
    QCOMPARE(intervals.at(0).at(2).toInt(), 0);
    interval.interval_us = 20000;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_MESSAGE_INTERVAL, interval));
    // The repeated report changes nothing and gives no second signal, hence two in all with the
    // one for 0.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_MESSAGE_INTERVAL, interval));
    QCOMPARE(intervals.count(), 2);
    QCOMPARE(intervals.at(1).at(1).toInt(), int(MAVLINK_MSG_ID_ATTITUDE));
    QCOMPARE(intervals.at(1).at(2).toInt(), 50);
    interval.interval_us = -1;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_MESSAGE_INTERVAL, interval));
    QCOMPARE(intervals.last().at(2).toInt(), -1);
}

void VehicleDispatchTest::controlStatus()
{
    // The payload written byte by byte as the message definition lays it out: flags, gcs_main, then the ten
    // gcs_secondary ids; so a decoder that reads the fields from the wrong places fails here.
    const auto controlStatusFrame = [](uint8_t flags, uint8_t gcsMain) {
        // One byte of flags, one for the station in control and ten for the secondary ones make
        // twelve.
        uint8_t payload[12] = {};
        payload[0] = flags;
        payload[1] = gcsMain;
        payload[2] = 77; // a secondary station: not the one in control
        return VehicleTest::pack(MAVLINK_MSG_ID_CONTROL_STATUS, static_cast<const void *>(payload));
    };
    QSignalSpy status(_vehicle, &Vehicle::gcsControlStatusChanged);
    // Bit 0x01 is the system manager flag and 0x02 the takeover flag. Each is sent without the
    // other, so swapped bits would show.
    _inject(controlStatusFrame(0x01, 255));
    QCOMPARE(status.count(), 1);
    QCOMPARE(int(_vehicle->sysidInControl()), 255);
    QVERIFY(_vehicle->gcsControlStatusFlags_SystemManager());
    QVERIFY(!_vehicle->gcsControlStatusFlags_TakeoverAllowed());
    // An identical status must not signal again; the next one differs in both flags and station,
    // yet gives a single signal.
    _inject(controlStatusFrame(0x01, 255));
    QCOMPARE(status.count(), 1);
    _inject(controlStatusFrame(0x02, 42));
    QCOMPARE(status.count(), 2);
    QCOMPARE(int(_vehicle->sysidInControl()), 42);
    QVERIFY(!_vehicle->gcsControlStatusFlags_SystemManager());
    QVERIFY(_vehicle->gcsControlStatusFlags_TakeoverAllowed());
}

void VehicleDispatchTest::serialControl()
{
    QSignalSpy serial(_vehicle, &Vehicle::mavlinkSerialControl);
    mavlink_serial_control_t control{};
    // The message's data field holds 70 bytes: 70 is the largest valid count and 71 the first that
    // would read past it.
    control.count = 70;
    control.data[0] = 'x';
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_SERIAL_CONTROL, control));
    QCOMPARE(serial.count(), 1);
    QCOMPARE(serial.at(0).at(4).toByteArray().size(), 70);
    control.count = 71;
    // Must be announced before the message is injected. Qt Test also fails the function if the
    // warning does not come, so this checks the warning as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid count for SERIAL_CONTROL, discarding.")));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_SERIAL_CONTROL, control));
    QCOMPARE(serial.count(), 1);
}

void VehicleDispatchTest::loggingData()
{
    QSignalSpy data(_vehicle, &Vehicle::mavlinkLogData);
    mavlink_logging_data_t log{};
    // 249 bytes fill the data field. The 250 tried below still fits the one-byte length, so such a
    // message can arrive and has to be refused.
    log.length = 249;
    log.sequence = 17;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOGGING_DATA, log));
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(3).toInt(), 17);
    QCOMPARE(data.at(0).at(5).toByteArray().size(), 249);
    log.length = 250;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid length for LOGGING_DATA, discarding.")));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOGGING_DATA, log));
    QCOMPARE(data.count(), 1);

    // An acknowledged block is acknowledged on the primary link, and handed on as not acknowledged.
    mavlink_logging_data_acked_t acked{};
    acked.sequence = 42;
    acked.length = 3;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOGGING_DATA_ACKED, acked));
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.at(1).at(6).toBool(), false);
    // The acknowledgement travels back over the link, so it has to be waited for, unlike the
    // signal checked above.
    const auto ack = _peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_LOGGING_ACK; });
    QVERIFY(ack);
    mavlink_logging_ack_t loggingAck;
    mavlink_msg_logging_ack_decode(&*ack, &loggingAck);
    // The acknowledgement repeats the block's sequence number and is addressed to the system and
    // component that sent it.
    QCOMPARE(loggingAck.sequence, uint16_t(42));
    QCOMPARE(loggingAck.target_system, uint8_t(1));
    QCOMPARE(loggingAck.target_component, uint8_t(1));
}

void VehicleDispatchTest::operatorControlRequest()
{
    QSignalSpy request(_vehicle, &Vehicle::requestOperatorControlReceived);
    mavlink_command_long_t command{};
    command.command = MAV_CMD_REQUEST_OPERATOR_CONTROL;
    // A command for another system is ignored, though it comes from the vehicle itself; below the
    // target is this station's id.
    command.target_system = 77;
    command.param1 = 200;
    command.param3 = 1;
    command.param4 = 12.7f;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_COMMAND_LONG, command));
    QCOMPARE(request.count(), 0);
    command.target_system = uint8_t(MAVLinkProtocol::getSystemId());
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_COMMAND_LONG, command));
    QCOMPARE(request.count(), 1);
    // The signal carries param1, param3 and param4. The fraction of param4 is cut, not rounded:
    // 12.7 becomes 12, not 13.
    QCOMPARE(request.at(0), (QVariantList{200, 1, 12}));
}

void VehicleDispatchTest::gpsRawInt()
{
    QSignalSpy coordinate(_vehicle, &Vehicle::coordinateChanged);
    mavlink_gps_raw_int_t gps{};
    // A 2D fix does not move the vehicle; the same position with a 3D fix does.
    gps.fix_type = GPS_FIX_TYPE_2D_FIX;
    // Latitude and longitude are in 1e-7 degrees and altitude in millimetres: 473977420 gives
    // 47.397742 and 488000 gives 488 m.
    gps.lat = 473977420;
    gps.lon = 85455940;
    gps.alt = 488000;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps));
    QCOMPARE(coordinate.count(), 0);
    gps.fix_type = GPS_FIX_TYPE_3D_FIX;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps));
    QCOMPARE(coordinate.count(), 1);
    QCOMPARE(_vehicle->coordinate().latitude(), 47.397742);
    QCOMPARE(_vehicle->coordinate().altitude(), 488.0);
    QCOMPARE(_vehicle->altitudeAMSL()->rawValue().toDouble(), 488.0);
    // An unchanged position gives no further signal.
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps));
    QCOMPARE(coordinate.count(), 1);

    // Once an ALTITUDE message has come, the altitude stays its own.
    mavlink_altitude_t altitude{};
    altitude.altitude_amsl = 500;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_ALTITUDE, altitude));
    gps.alt = 490000;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps));
    // Without that rule the 490000 mm just sent would put 490 here.
    QCOMPARE(_vehicle->altitudeAMSL()->rawValue().toDouble(), 500.0);
}

void VehicleDispatchTest::statusText()
{
    QSignalSpy text(_vehicle, &Vehicle::textMessageReceived);
    QSignalSpy count(_vehicle, &Vehicle::messageCountChanged);
    mavlink_statustext_t statustext{};
    statustext.severity = MAV_SEVERITY_WARNING;
    qstrncpy(statustext.text, "Low battery <1>", sizeof(statustext.text));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_STATUSTEXT, statustext));
    // The text is not signalled within the slot call, so the event loop has to run first. The
    // angle brackets must arrive as sent, not escaped for display.
    QTRY_COMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toInt(), 1);
    QCOMPARE(text.at(0).at(3).toString(), QStringLiteral("Low battery <1>"));
    QTRY_VERIFY(count.count() >= 1);
}

void VehicleDispatchTest::sysStatusFillsSensors()
{
    auto *sensors = qobject_cast<SysStatusSensorInfo *>(_vehicle->sysStatusSensorInfo());
    QVERIFY(sensors);
    QSignalSpy changed(sensors, &SysStatusSensorInfo::sensorInfoChanged);
    mavlink_sys_status_t status{};
    status.onboard_control_sensors_present = MAV_SYS_STATUS_SENSOR_3D_GYRO | MAV_SYS_STATUS_SENSOR_GPS;
    status.onboard_control_sensors_enabled = status.onboard_control_sensors_present;
    // The GPS is present and enabled but not healthy. It must still be listed beside the gyro,
    // which makes two names.
    status.onboard_control_sensors_health = MAV_SYS_STATUS_SENSOR_3D_GYRO;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_SYS_STATUS, status));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sensors->sensorNames().size(), 2);
}

void VehicleDispatchTest::logEntryAndData()
{
    QSignalSpy entry(_vehicle, &Vehicle::logEntry);
    QSignalSpy data(_vehicle, &Vehicle::logData);
    mavlink_log_entry_t log{};
    log.id = 3;
    log.num_logs = 5;
    log.size = 1234;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOG_ENTRY, log));
    QCOMPARE(entry.count(), 1);
    // The entry's size is the signal's second argument.
    QCOMPARE(entry.at(0).at(1).toUInt(), 1234u);
    mavlink_log_data_t block{};
    block.count = 90;
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOG_DATA, block));
    QCOMPARE(data.count(), 1);
    // A count beyond the 90-byte data field is dropped.
    block.count = 91;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid count for LOG_DATA")));
    _inject(VehicleTest::pack(MAVLINK_MSG_ID_LOG_DATA, block));
    QCOMPARE(data.count(), 1);
}

// The moc include below is needed because the Q_OBJECT class is defined in a source file rather
// than a header.
ZVT_VEHICLE_TEST_MAIN(VehicleDispatchTest)

#include "VehicleDispatchTest.moc"
