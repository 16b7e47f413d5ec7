/*
 * Checks the MAVLink helper functions against fixed expected values: vehicle and firmware
 * classing, display names, motor counts, failure flag translation, channel status and FTP code
 * names. Qt Test runs the private slots, and where a slot has a partner ending in _data, the
 * partner fills a table first and the slot then runs once per row. Raw integers in the tables are
 * cast to the MAVLink enums just before the call, so values without a name can be tested too. The
 * channel test works on per-channel state held outside the test object, so it compares against a
 * value read beforehand.
 */
#include "ZvtMAVLink.h"

#include <QtTest/QtTest>

class ZvtMAVLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void vehicleClass_data();
    void vehicleClass();
    void classPredicates();
    void allVehicleClasses();
    void firmwareClass_data();
    void firmwareClass();
    void texts();
    void sysStatusSensor_data();
    void sysStatusSensor();
    void motorCount_data();
    void motorCount();
    void highLatencyFailures();
    void channelStatus();
    void ftpNames();
};

void ZvtMAVLinkTest::vehicleClass_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("internalName");

    // Column types must match the types fetched later. Qt's const char* overload turns the
    // literals into QString, so they fit the third column.
    QTest::newRow("fixed wing") << 1 << 1 << "FixedWing";
    QTest::newRow("coaxial") << 3 << 2 << "MultiRotor";
    QTest::newRow("decarotor") << 35 << 2 << "MultiRotor";
    QTest::newRow("airship") << 7 << 7 << "Airship";
    QTest::newRow("boat") << 11 << 10 << "RoverBoat";
    QTest::newRow("submarine") << 12 << 12 << "Sub";
    QTest::newRow("vtol first") << 19 << 20 << "VTOL";
    QTest::newRow("vtol last") << 25 << 20 << "VTOL";
    // 26 lies just past the last VTOL row, 25, and must fall back to class 0.
    QTest::newRow("gimbal") << 26 << 0 << "Generic";
    QTest::newRow("gcs") << 6 << 0 << "Generic";
}

void ZvtMAVLinkTest::vehicleClass()
{
    QFETCH(int, mavType);
    QFETCH(int, vehicleClass);
    QFETCH(QString, internalName);
    QCOMPARE(int(ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(mavType))), vehicleClass);
    QCOMPARE(ZvtMAVLink::vehicleClass(mavType), vehicleClass); // the int form the settings use
    // A class is itself a MAV_TYPE value, so the result can be cast back and named. The boat row
    // goes 11 to class 10 to "RoverBoat".
    QCOMPARE(ZvtMAVLink::vehicleClassToInternalString(static_cast<MAV_TYPE>(vehicleClass)), internalName);
}

void ZvtMAVLinkTest::classPredicates()
{
    QVERIFY(ZvtMAVLink::isRover(MAV_TYPE_SURFACE_BOAT));
    QVERIFY(ZvtMAVLink::isAirship(MAV_TYPE_AIRSHIP));
    QVERIFY(!ZvtMAVLink::isAirship(MAV_TYPE_FREE_BALLOON));
    QVERIFY(ZvtMAVLink::isVTOL(MAV_TYPE_VTOL_TILTROTOR));
    QVERIFY(ZvtMAVLink::isMultiRotor(MAV_TYPE_HELICOPTER));
    QVERIFY(ZvtMAVLink::isSub(MAV_TYPE_SUBMARINE));
    QVERIFY(ZvtMAVLink::isFixedWing(MAV_TYPE_FIXED_WING));
    // An unlisted value gives "Unknown", which is distinct from "Generic", the name of class 0.
    QCOMPARE(ZvtMAVLink::vehicleClassToInternalString(static_cast<MAV_TYPE>(99)), QStringLiteral("Unknown"));
}

void ZvtMAVLinkTest::allVehicleClasses()
{
    // List comparison checks length and order as well as content, so reordering the classes fails
    // here. Airship is not in the list although vehicleClass() can return it.
    const QList<ZvtMAVLink::VehicleClass_t> expected{MAV_TYPE_FIXED_WING, MAV_TYPE_GROUND_ROVER, MAV_TYPE_SUBMARINE,
                                                     MAV_TYPE_QUADROTOR, MAV_TYPE_VTOL_TAILSITTER_QUADROTOR, MAV_TYPE_GENERIC};
    QCOMPARE(ZvtMAVLink::allVehicleClasses(), expected);
}

void ZvtMAVLinkTest::firmwareClass_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("firmwareClass");
    QTest::addColumn<QString>("name");
    QTest::newRow("px4") << 12 << 12 << "PX4 Pro";
    QTest::newRow("ardupilot") << 3 << 3 << "ArduPilot";
    // Invalid (8) and generic (0) autopilots share class 0, so both end up named "Generic".
    QTest::newRow("invalid") << 8 << 0 << "Generic";
    QTest::newRow("generic") << 0 << 0 << "Generic";
}

void ZvtMAVLinkTest::firmwareClass()
{
    QFETCH(int, autopilot);
    QFETCH(int, firmwareClass);
    QFETCH(QString, name);
    QCOMPARE(int(ZvtMAVLink::firmwareClass(static_cast<MAV_AUTOPILOT>(autopilot))), firmwareClass);
    QCOMPARE(ZvtMAVLink::firmwareClass(autopilot), firmwareClass);
    QCOMPARE(ZvtMAVLink::firmwareClassToString(static_cast<MAV_AUTOPILOT>(firmwareClass)), name);
}

void ZvtMAVLinkTest::texts()
{
    QCOMPARE(ZvtMAVLink::firmwareClassToString(static_cast<MAV_AUTOPILOT>(1)), QStringLiteral("Unknown"));
    QCOMPARE(ZvtMAVLink::firmwareVersionTypeToString(FIRMWARE_VERSION_TYPE_RC), QStringLiteral("rc"));
    // The official release type has no label. A null and an empty QString compare equal, so either
    // passes.
    QCOMPARE(ZvtMAVLink::firmwareVersionTypeToString(FIRMWARE_VERSION_TYPE_OFFICIAL), QString());
    QCOMPARE(ZvtMAVLink::mavTypeToString(MAV_TYPE_TRICOPTER), QStringLiteral("trirotor"));
    QCOMPARE(ZvtMAVLink::mavTypeToString(static_cast<MAV_TYPE>(28)), QStringLiteral("MAV_TYPE_UNKNOWN"));
    QCOMPARE(ZvtMAVLink::mavTypeToString(static_cast<MAV_TYPE>(36)), QStringLiteral("MAV_TYPE_UNKNOWN"));
    QCOMPARE(ZvtMAVLink::mavResultToString(MAV_RESULT_IN_PROGRESS), QStringLiteral("MAV_RESULT_IN_PROGRESS"));
    // The fallback for results carries the number, unlike the fixed text for unknown vehicle
    // types.
    QCOMPARE(ZvtMAVLink::mavResultToString(static_cast<MAV_RESULT>(9)), QStringLiteral("MAV_RESULT unknown 9"));
}

void ZvtMAVLinkTest::sysStatusSensor_data()
{
    // Unsigned 32 bits are needed because the bit 31 row, 2147483648, does not fit a signed int.
    QTest::addColumn<quint32>("bit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("warns");
    QTest::newRow("gyro") << 1u << "Gyro" << false;
    QTest::newRow("motor outputs") << 32768u << "Motor outputs / control" << false;
    QTest::newRow("propulsion") << 1073741824u << "Propulsion" << false;
    // 3 combines two bits. The whole value is looked up, not each bit, so it has no name even
    // though bit 1 alone is "Gyro".
    QTest::newRow("two bits") << 3u << "Unknown sensor" << true;
    QTest::newRow("bit 31") << 2147483648u << "Unknown sensor" << true;
    QTest::newRow("none") << 0u << "Unknown sensor" << true;
}

void ZvtMAVLinkTest::sysStatusSensor()
{
    QFETCH(quint32, bit);
    QFETCH(QString, name);
    QFETCH(bool, warns);
    if (warns) {
        // Must be registered before the call. Qt also fails the test if the announced message
        // never arrives, so this checks the warning and its number.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("ZvtMAVLink::mavSysStatusSensorToString: Unknown sensor %1").arg(bit)));
    }
    QCOMPARE(ZvtMAVLink::mavSysStatusSensorToString(static_cast<MAV_SYS_STATUS_SENSOR>(bit)), name);
}

void ZvtMAVLinkTest::motorCount_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("motors");
    QTest::newRow("quad") << 2 << 0 << 4;
    // -1 means no motor count is known, even though coaxial is classed as a multirotor above.
    QTest::newRow("coaxial") << 3 << 0 << -1;
    QTest::newRow("heli") << 4 << 0 << 1;
    QTest::newRow("dodeca") << 29 << 0 << 12;
    // For submarines the count depends on the frame: 0 gives 6, 4 gives 3, and 8 is past the known
    // frames and gives -1.
    QTest::newRow("sub frame 0") << 12 << 0 << 6;
    QTest::newRow("sub frame 4") << 12 << 4 << 3;
    QTest::newRow("sub frame 6") << 12 << 6 << 5;
    QTest::newRow("sub frame 7") << 12 << 7 << 8;
    QTest::newRow("sub frame 8") << 12 << 8 << -1;
    QTest::newRow("tailsitter duo") << 19 << 0 << 2;
    QTest::newRow("tiltrotor") << 21 << 0 << -1;
}

void ZvtMAVLinkTest::motorCount()
{
    QFETCH(int, mavType);
    QFETCH(int, frame);
    QFETCH(int, motors);
    QCOMPARE(ZvtMAVLink::motorCount(static_cast<MAV_TYPE>(mavType), static_cast<uint8_t>(frame)), motors);
}

void ZvtMAVLinkTest::highLatencyFailures()
{
    mavlink_high_latency2_t hl = {};
    hl.failure_flags = HL_FAILURE_FLAG_GPS | HL_FAILURE_FLAG_3D_GYRO | HL_FAILURE_FLAG_BATTERY;
    // GPS gives 32 and the gyro gives 1, so 33 is expected. The battery flag adds no bit.
    QCOMPARE(ZvtMAVLink::highLatencyFailureToMavSysStatus(hl), uint32_t(32 | 1));
    // With all 16 flags set, only six sensor bits may come out, 63 in total.
    hl.failure_flags = 0xffff;
    QCOMPARE(ZvtMAVLink::highLatencyFailureToMavSysStatus(hl), uint32_t(1 | 2 | 4 | 8 | 16 | 32));
}

void ZvtMAVLinkTest::channelStatus()
{
    QVERIFY(mavlink_get_channel_status(0));
    QVERIFY(mavlink_get_channel_status(15));
    // Neighbouring channels must have separate status objects, or their sequence numbers would
    // mix.
    QVERIFY(mavlink_get_channel_status(15) != mavlink_get_channel_status(14));
    // Channel 16 is the first one rejected, with a warning and a null pointer. The $ anchors the
    // number at the end of the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid Channel Number: 16$")));
    QCOMPARE(mavlink_get_channel_status(16), nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid Channel Number: 255$")));
    QCOMPARE(mavlink_get_channel_status(255), nullptr);

    // Packing on channel 15 uses that channel's sequence numbers.
    mavlink_message_t message;
    // Read before packing, since packing stamps this number into the message and then advances it.
    const uint8_t before = mavlink_get_channel_status(15)->current_tx_seq;
    mavlink_msg_heartbeat_pack_chan(255, 190, 15, &message, MAV_TYPE_GCS, MAV_AUTOPILOT_INVALID, 192, 0, MAV_STATE_ACTIVE);
    QCOMPARE(message.seq, before);
    // The cast keeps the sum in 8 bits, so a sequence of 255 is followed by 0.
    QCOMPARE(mavlink_get_channel_status(15)->current_tx_seq, uint8_t(before + 1));
}

void ZvtMAVLinkTest::ftpNames()
{
    QCOMPARE(MavlinkFTP::opCodeToString(15), QStringLiteral("Burst Read File"));
    QCOMPARE(MavlinkFTP::opCodeToString(129), QStringLiteral("Nak"));
    // Codes without a name, here 16 right after 15, return fallback text.
    QCOMPARE(MavlinkFTP::opCodeToString(16), QStringLiteral("Unknown OpCode"));
    QCOMPARE(MavlinkFTP::errorCodeToString(10), QStringLiteral("File Not Found"));
    QCOMPARE(MavlinkFTP::errorCodeToString(11), QStringLiteral("Unknown Error"));
}

// Runs with QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(ZvtMAVLinkTest)
#include "ZvtMAVLinkTest.moc"
