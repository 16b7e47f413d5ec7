// The generated dialect: every message and command the station uses is there with its id, and the
// generated tables (framing constants, field tables, structures) agree with each other.

#include "MAVLinkLib.h"

#include "MAVLinkTestValues.h"

#include <QtTest/QtTest>

#include <set>

namespace {

// One row of the tables below: the id or value written out by hand beside the one the generated
// header gives, so a test compares two independent sources.
struct NamedId
{
    // For a message this is the bare name, such as PING, which messagesPresent also uses as the
    // key for the lookup by name; for a command it is the whole enum entry name.
    const char *name;
    uint32_t expected;
    uint32_t generated;
};

// Messages the station's parts handle; MAVLINK_MSG_ID_<name> must exist and carry the id.
#define MSG(name, id) NamedId{#name, id, MAVLINK_MSG_ID_##name}
// A message absent from the dialect stops the build, because its MAVLINK_MSG_ID_ constant does not
// exist; a wrong id compiles and fails its row. MSG(PING, 4) becomes {"PING", 4,
// MAVLINK_MSG_ID_PING}. The name is used with # and ## alone, so a macro that happens to be called
// DEBUG would not be expanded in it.
const NamedId kMessages[] = {
    MSG(HEARTBEAT, 0), MSG(SYS_STATUS, 1), MSG(SYSTEM_TIME, 2), MSG(PING, 4), MSG(SET_MODE, 11),
    MSG(PARAM_REQUEST_READ, 20), MSG(PARAM_REQUEST_LIST, 21), MSG(PARAM_VALUE, 22), MSG(PARAM_SET, 23),
    MSG(GPS_RAW_INT, 24), MSG(RAW_IMU, 27), MSG(SCALED_PRESSURE, 29), MSG(ATTITUDE, 30), MSG(ATTITUDE_QUATERNION, 31),
    MSG(LOCAL_POSITION_NED, 32), MSG(GLOBAL_POSITION_INT, 33), MSG(RC_CHANNELS_RAW, 35), MSG(SERVO_OUTPUT_RAW, 36),
    MSG(MISSION_ITEM, 39), MSG(MISSION_REQUEST, 40), MSG(MISSION_SET_CURRENT, 41), MSG(MISSION_CURRENT, 42),
    MSG(MISSION_REQUEST_LIST, 43), MSG(MISSION_COUNT, 44), MSG(MISSION_CLEAR_ALL, 45), MSG(MISSION_ACK, 47),
    MSG(SET_GPS_GLOBAL_ORIGIN, 48), MSG(PARAM_MAP_RC, 50), MSG(MISSION_REQUEST_INT, 51),
    MSG(NAV_CONTROLLER_OUTPUT, 62), MSG(RC_CHANNELS, 65), MSG(REQUEST_DATA_STREAM, 66), MSG(MANUAL_CONTROL, 69),
    MSG(MISSION_ITEM_INT, 73), MSG(VFR_HUD, 74), MSG(COMMAND_INT, 75), MSG(COMMAND_LONG, 76), MSG(COMMAND_ACK, 77),
    MSG(ATTITUDE_TARGET, 83), MSG(SET_POSITION_TARGET_LOCAL_NED, 84), MSG(POSITION_TARGET_LOCAL_NED, 85),
    MSG(RADIO_STATUS, 109), MSG(FILE_TRANSFER_PROTOCOL, 110), MSG(LOG_REQUEST_LIST, 117), MSG(LOG_ENTRY, 118),
    MSG(LOG_REQUEST_DATA, 119), MSG(LOG_DATA, 120), MSG(LOG_ERASE, 121), MSG(LOG_REQUEST_END, 122),
    MSG(GPS2_RAW, 124), MSG(SERIAL_CONTROL, 126), MSG(DATA_TRANSMISSION_HANDSHAKE, 130), MSG(ENCAPSULATED_DATA, 131),
    MSG(DISTANCE_SENSOR, 132), MSG(TERRAIN_REQUEST, 133), MSG(TERRAIN_DATA, 134), MSG(TERRAIN_REPORT, 136),
    MSG(SCALED_PRESSURE2, 137), MSG(ALTITUDE, 141), MSG(SCALED_PRESSURE3, 143), MSG(FOLLOW_TARGET, 144),
    MSG(BATTERY_STATUS, 147), MSG(AUTOPILOT_VERSION, 148), MSG(FENCE_STATUS, 162), MSG(AHRS, 163), MSG(WIND, 168),
    MSG(RANGEFINDER, 173), MSG(CAMERA_FEEDBACK, 180), MSG(AUTOPILOT_VERSION_REQUEST, 183), MSG(MAG_CAL_PROGRESS, 191),
    MSG(MAG_CAL_REPORT, 192), MSG(EFI_STATUS, 225), MSG(RPM, 226), MSG(ESTIMATOR_STATUS, 230), MSG(WIND_COV, 231),
    MSG(GPS_RTCM_DATA, 233), MSG(HIGH_LATENCY, 234), MSG(HIGH_LATENCY2, 235), MSG(VIBRATION, 241),
    MSG(HOME_POSITION, 242), MSG(MESSAGE_INTERVAL, 244), MSG(EXTENDED_SYS_STATE, 245), MSG(ADSB_VEHICLE, 246),
    MSG(NAMED_VALUE_FLOAT, 251), MSG(STATUSTEXT, 253), MSG(DEBUG, 254), MSG(SETUP_SIGNING, 256),
    MSG(CAMERA_INFORMATION, 259), MSG(CAMERA_SETTINGS, 260), MSG(STORAGE_INFORMATION, 261),
    MSG(CAMERA_CAPTURE_STATUS, 262), MSG(CAMERA_IMAGE_CAPTURED, 263), MSG(LOGGING_DATA, 266),
    MSG(LOGGING_DATA_ACKED, 267), MSG(LOGGING_ACK, 268), MSG(VIDEO_STREAM_INFORMATION, 269),
    MSG(VIDEO_STREAM_STATUS, 270), MSG(CAMERA_FOV_STATUS, 271), MSG(CAMERA_TRACKING_IMAGE_STATUS, 275),
    MSG(GIMBAL_MANAGER_INFORMATION, 280), MSG(GIMBAL_MANAGER_STATUS, 281), MSG(GIMBAL_MANAGER_SET_ATTITUDE, 282),
    MSG(GIMBAL_DEVICE_ATTITUDE_STATUS, 285), MSG(ESC_STATUS, 291), MSG(PROTOCOL_VERSION, 300),
    MSG(PARAM_EXT_REQUEST_READ, 320), MSG(PARAM_EXT_REQUEST_LIST, 321), MSG(PARAM_EXT_VALUE, 322),
    MSG(PARAM_EXT_SET, 323), MSG(PARAM_EXT_ACK, 324), MSG(OBSTACLE_DISTANCE, 330), MSG(RAW_RPM, 339),
    MSG(ORBIT_EXECUTION_STATUS, 360), MSG(GENERATOR_STATUS, 373), MSG(CAN_FRAME, 386), MSG(CAN_FILTER_MODIFY, 388),
    MSG(COMPONENT_INFORMATION, 395), MSG(COMPONENT_METADATA, 397), MSG(EVENT, 410), MSG(CURRENT_EVENT_SEQUENCE, 411),
    MSG(REQUEST_EVENT, 412), MSG(RESPONSE_EVENT_ERROR, 413), MSG(AVAILABLE_MODES, 435), MSG(CURRENT_MODE, 436),
    MSG(AVAILABLE_MODES_MONITOR, 437), MSG(GNSS_INTEGRITY, 441), MSG(CONTROL_STATUS, 512),
    MSG(OPEN_DRONE_ID_BASIC_ID, 12900), MSG(OPEN_DRONE_ID_SELF_ID, 12903), MSG(OPEN_DRONE_ID_SYSTEM, 12904),
    MSG(OPEN_DRONE_ID_OPERATOR_ID, 12905), MSG(OPEN_DRONE_ID_ARM_STATUS, 12918), MSG(HYGROMETER_SENSOR, 12920),
};
#undef MSG

// Commands the station's parts send or plan; the MAV_CMD entry must exist with the value.
#define CMD(name, value) NamedId{#name, value, uint32_t(name)}
// Entries are spelled with their full enum name, as CMD adds no prefix. A command missing from the
// dialect is a compile error, a changed value a failing row.
const NamedId kCommands[] = {
    CMD(MAV_CMD_NAV_WAYPOINT, 16), CMD(MAV_CMD_NAV_RETURN_TO_LAUNCH, 20), CMD(MAV_CMD_NAV_LAND, 21),
    CMD(MAV_CMD_NAV_TAKEOFF, 22), CMD(MAV_CMD_NAV_LOITER_TO_ALT, 31), CMD(MAV_CMD_DO_ORBIT, 34),
    CMD(MAV_CMD_NAV_VTOL_TAKEOFF, 84), CMD(MAV_CMD_NAV_VTOL_LAND, 85), CMD(MAV_CMD_CONDITION_YAW, 115),
    CMD(MAV_CMD_DO_SET_MODE, 176), CMD(MAV_CMD_DO_JUMP, 177), CMD(MAV_CMD_DO_CHANGE_SPEED, 178),
    CMD(MAV_CMD_DO_SET_HOME, 179), CMD(MAV_CMD_DO_LAND_START, 189), CMD(MAV_CMD_DO_GO_AROUND, 191),
    CMD(MAV_CMD_DO_REPOSITION, 192), CMD(MAV_CMD_DO_SET_ROI_LOCATION, 195),
    CMD(MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET, 196), CMD(MAV_CMD_DO_SET_ROI_NONE, 197), CMD(MAV_CMD_DO_SET_ROI, 201),
    CMD(MAV_CMD_DO_DIGICAM_CONTROL, 203), CMD(MAV_CMD_DO_MOUNT_CONTROL, 205), CMD(MAV_CMD_DO_SET_CAM_TRIGG_DIST, 206),
    CMD(MAV_CMD_DO_MOTOR_TEST, 209), CMD(MAV_CMD_DO_GRIPPER, 211), CMD(MAV_CMD_DO_AUTOTUNE_ENABLE, 212),
    CMD(MAV_CMD_DO_AUX_FUNCTION, 218), CMD(MAV_CMD_DO_SET_MISSION_CURRENT, 224),
    CMD(MAV_CMD_PREFLIGHT_CALIBRATION, 241), CMD(MAV_CMD_PREFLIGHT_UAVCAN, 243), CMD(MAV_CMD_PREFLIGHT_STORAGE, 245),
    CMD(MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 246), CMD(MAV_CMD_MISSION_START, 300), CMD(MAV_CMD_ACTUATOR_TEST, 310),
    CMD(MAV_CMD_CONFIGURE_ACTUATOR, 311), CMD(MAV_CMD_COMPONENT_ARM_DISARM, 400), CMD(MAV_CMD_RUN_PREARM_CHECKS, 401),
    CMD(MAV_CMD_START_RX_PAIR, 500), CMD(MAV_CMD_SET_MESSAGE_INTERVAL, 511), CMD(MAV_CMD_REQUEST_MESSAGE, 512),
    CMD(MAV_CMD_REQUEST_PROTOCOL_VERSION, 519), CMD(MAV_CMD_REQUEST_AUTOPILOT_CAPABILITIES, 520),
    CMD(MAV_CMD_REQUEST_CAMERA_INFORMATION, 521), CMD(MAV_CMD_REQUEST_CAMERA_SETTINGS, 522),
    CMD(MAV_CMD_REQUEST_STORAGE_INFORMATION, 525), CMD(MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS, 527),
    CMD(MAV_CMD_SET_CAMERA_MODE, 530), CMD(MAV_CMD_SET_CAMERA_SOURCE, 534),
    CMD(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, 1000), CMD(MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE, 1001),
    CMD(MAV_CMD_IMAGE_START_CAPTURE, 2000), CMD(MAV_CMD_IMAGE_STOP_CAPTURE, 2001),
    CMD(MAV_CMD_VIDEO_STOP_CAPTURE, 2501), CMD(MAV_CMD_REQUEST_VIDEO_STREAM_INFORMATION, 2504),
    CMD(MAV_CMD_REQUEST_VIDEO_STREAM_STATUS, 2505), CMD(MAV_CMD_LOGGING_START, 2510), CMD(MAV_CMD_LOGGING_STOP, 2511),
    CMD(MAV_CMD_AIRFRAME_CONFIGURATION, 2520), CMD(MAV_CMD_CONTROL_HIGH_LATENCY, 2600),
    CMD(MAV_CMD_DO_VTOL_TRANSITION, 3000), CMD(MAV_CMD_CONDITION_GATE, 4501),
    CMD(MAV_CMD_NAV_FENCE_RETURN_POINT, 5000), CMD(MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION, 5001),
    CMD(MAV_CMD_NAV_FENCE_POLYGON_VERTEX_EXCLUSION, 5002), CMD(MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION, 5003),
    CMD(MAV_CMD_NAV_FENCE_CIRCLE_EXCLUSION, 5004), CMD(MAV_CMD_NAV_RALLY_POINT, 5100),
    CMD(MAV_CMD_CAN_FORWARD, 32000), CMD(MAV_CMD_REQUEST_OPERATOR_CONTROL, 32100),
    CMD(MAV_CMD_FIXED_MAG_CAL_YAW, 42006), CMD(MAV_CMD_DO_START_MAG_CAL, 42424),
    CMD(MAV_CMD_DO_CANCEL_MAG_CAL, 42426), CMD(MAV_CMD_DO_SEND_BANNER, 42428),
    CMD(MAV_CMD_ACCELCAL_VEHICLE_POS, 42429), CMD(MAV_CMD_FLASH_BOOTLOADER, 42650),
};
#undef CMD

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one named the same plus
// _data, which fills its rows. Renaming one of a pair without the other leaves the test without
// its data.
class MAVLinkDialectTest : public QObject
{
    Q_OBJECT

private slots:
    void messagesPresent_data();
    void messagesPresent();
    void commandsPresent_data();
    void commandsPresent();
    void enumsMergedAcrossFiles();
    void crcExtraOfWellKnownMessages_data();
    void crcExtraOfWellKnownMessages();
    void tablesAgree();
    void fieldLayout_data();
    void fieldLayout();
};

// One row for each message, labelled with its name, so a failure says which message is wrong and
// the other rows still run.
void MAVLinkDialectTest::messagesPresent_data()
{
    // The column types must be the very types that QFETCH names in the test, which is why the ids
    // are cast to uint when the rows are filled.
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<uint>("generated");
    for (const NamedId &m : kMessages) QTest::newRow(m.name) << QString::fromLatin1(m.name) << uint(m.expected) << uint(m.generated);
}

// Follows one message through three places: the id constant, the description table by name, and
// the framing entry by id. Each could lack the message while the others have it.
void MAVLinkDialectTest::messagesPresent()
{
    QFETCH(QString, name);
    QFETCH(uint, expected);
    QFETCH(uint, generated);
    QCOMPARE(generated, expected);
    const mavlink_message_info_t *info = mavlink_get_message_info_by_name(qPrintable(name));
    // QVERIFY returns from the test on failure, so the null pointer of an unknown name is not
    // dereferenced below.
    QVERIFY(info);
    QCOMPARE(uint(info->msgid), expected);
    QVERIFY(mavlink_get_msg_entry(expected));
}

// The name serves only as the row label here; no column carries it, because the commands are not
// looked up by name at run time.
void MAVLinkDialectTest::commandsPresent_data()
{
    QTest::addColumn<uint>("expected");
    QTest::addColumn<uint>("generated");
    for (const NamedId &c : kCommands) QTest::newRow(c.name) << uint(c.expected) << uint(c.generated);
}

// Commands are plain enum entries, so comparing the value is the whole check; that the entry
// exists was already settled when kCommands compiled.
void MAVLinkDialectTest::commandsPresent()
{
    QFETCH(uint, expected);
    QFETCH(uint, generated);
    QCOMPARE(generated, expected);
}

void MAVLinkDialectTest::enumsMergedAcrossFiles()
{
    // MAV_CMD is written in several definition files; its one enum holds the entries of all of them.
    const MAV_CMD fromCommon = MAV_CMD_NAV_WAYPOINT;
    // Declaring the constants as MAV_CMD is part of the test: C++ does not convert an entry of
    // another enum implicitly, so a command left in an enum of its own would not compile here.
    const MAV_CMD fromArdupilot = MAV_CMD_DO_START_MAG_CAL;
    const MAV_CMD fromDevelopment = MAV_CMD_REQUEST_OPERATOR_CONTROL;
    QCOMPARE(int(fromCommon), 16);
    QCOMPARE(int(fromArdupilot), 42424);
    QCOMPARE(int(fromDevelopment), 32100);
    // The end marker has to lie beyond the entries of every merged file; 60000 is well above the
    // highest command listed in kCommands, 42650.
    QVERIFY(int(MAV_CMD_ENUM_END) > 60000);
    QCOMPARE(int(MAV_AUTOPILOT_PX4), 12);
    QCOMPARE(int(MAV_TYPE_GCS), 6);
    QCOMPARE(int(MAV_COMP_ID_MISSIONPLANNER), 190);
    QCOMPARE(int(MAV_MODE_FLAG_SAFETY_ARMED), 128);
    QCOMPARE(MAVLINK_VERSION, 3);
}

// Expected values are literals and not generated constants, so a generator that changes the field
// order, types or lengths of these messages cannot change the expectation with them. Minimum and
// maximum differ where a message has extension fields: STATUSTEXT has 51 base bytes and 3 bytes of
// extensions, 54 in all.
void MAVLinkDialectTest::crcExtraOfWellKnownMessages_data()
{
    QTest::addColumn<uint>("msgid");
    QTest::addColumn<int>("crcExtra");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    // The u suffix matters: the msgid column is a uint, and Qt Test refuses a row value of another
    // type.
    QTest::newRow("HEARTBEAT") << 0u << 50 << 9 << 9;
    QTest::newRow("SYS_STATUS") << 1u << 124 << 31 << 43;
    QTest::newRow("PARAM_VALUE") << 22u << 220 << 25 << 25;
    QTest::newRow("GPS_RAW_INT") << 24u << 24 << 30 << 52;
    QTest::newRow("ATTITUDE") << 30u << 39 << 28 << 28;
    QTest::newRow("COMMAND_LONG") << 76u << 152 << 33 << 33;
    QTest::newRow("STATUSTEXT") << 253u << 83 << 51 << 54;
}

// The CRC extra goes into every frame's checksum without being sent, so a wrong value here would
// make this library and other MAVLink implementations reject each other's frames of that message.
void MAVLinkDialectTest::crcExtraOfWellKnownMessages()
{
    QFETCH(uint, msgid);
    QFETCH(int, crcExtra);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(msgid);
    // An id without an entry gives null, so the test must stop before reading the fields.
    QVERIFY(entry);
    QCOMPARE(int(entry->crc_extra), crcExtra);
    QCOMPARE(int(entry->min_msg_len), minLength);
    QCOMPARE(int(entry->max_msg_len), maxLength);
}

// Walks the description table once and holds the framing entries, the lookups and the test thunks
// against it. The loop uses one index for both the table and the thunks, so their sizes are
// compared first.
void MAVLinkDialectTest::tablesAgree()
{
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    QCOMPARE(int(count), MAVLINK_DIALECT_MESSAGE_COUNT);
    // Were the thunk array shorter, the loop below would read past its end; on a mismatch QCOMPARE
    // returns before that.
    QCOMPARE(sizeof(mavlink_test_thunks) / sizeof(mavlink_test_thunks[0]), size_t(count));
    std::set<std::string> names;
    for (uint16_t i = 0; i < count; i++) {
        const mavlink_message_info_t &info = table[i];
        // Strictly rising ids give a sorted table and rule out duplicate ids as well. The first
        // entry has no predecessor and is skipped.
        if (i > 0) QVERIFY2(table[i - 1].msgid < info.msgid, info.name);
        // insert() reports false in second when the name is already in the set, so a repeated
        // message name fails here.
        QVERIFY2(names.insert(info.name).second, info.name);
        // The addresses are compared, not the contents: a lookup has to return this very table
        // entry.
        QCOMPARE(mavlink_get_message_info_by_id(info.msgid), &info);
        QCOMPARE(mavlink_get_message_info_by_name(info.name), &info);
        const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(info.msgid);
        QVERIFY2(entry, info.name);
        QCOMPARE(entry->crc_extra, info.crc_extra);
        QCOMPARE(entry->min_msg_len, info.min_length);
        QCOMPARE(entry->max_msg_len, info.max_length);
        // Other tests index the thunks with a position from the description table, so both arrays
        // must be in the same order, not merely hold the same messages.
        QCOMPARE(mavlink_test_thunks[i].msgid, info.msgid);
        // Equal sizes mean that the structure has no padding and can hold the longest payload,
        // extensions included.
        QCOMPARE(int(mavlink_test_thunks[i].struct_size), int(info.max_length));
        // Null for a message without such a field; it is used only when the entry's flag claims
        // that the field exists, and is checked before that.
        const mavlink_field_info_t *ts = mavlink_get_field_info_by_name(&info, "target_system");
        if (entry->flags & MAV_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM) {
            QVERIFY2(ts, info.name);
            // The framing entry stores the offset a second time, so it has to follow whenever the
            // field moves within the payload.
            QCOMPARE(int(entry->target_system_ofs), int(ts->wire_offset));
        }
    }
    // Lookups that must fail: the largest id that fits in 24 bits, a name that no message has, and
    // id 3, which falls in the gap between SYSTEM_TIME (2) and PING (4).
    QVERIFY(!mavlink_get_message_info_by_id(0xFFFFFF));
    QVERIFY(!mavlink_get_message_info_by_name("NO_SUCH_MESSAGE"));
    QVERIFY(!mavlink_get_msg_entry(3));
}

// Rows carry only the table index; the test fetches the description and the thunk itself, and the
// label gives the message name.
void MAVLinkDialectTest::fieldLayout_data()
{
    QTest::addColumn<int>("index");
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    for (int i = 0; i < count; i++) QTest::newRow(table[i].name) << i;
}

// Adds up the field sizes in table order and expects each field to start exactly where the one
// before it ended, which excludes gaps and overlaps. For STATUSTEXT the base fields take 1 + 50 =
// 51 bytes, then the extensions take 2 + 1, ending at 54.
void MAVLinkDialectTest::fieldLayout()
{
    // Wire order: base fields by falling element size, extension fields after them; the structure's
    // member offsets equal the wire offsets.
    QFETCH(int, index);
    const mavlink_message_info_t &info = mavlink_get_message_info_table(nullptr)[index];
    const mavlink_test_thunk_t &t = mavlink_test_thunks[index];
    // offset runs over all fields, base over the non-extension ones only. lastSize starts at 8,
    // the largest MAVLink element size, so the first field meets the falling-size rule whatever
    // its type.
    size_t offset = 0, base = 0, lastSize = 8;
    bool inExtensions = false;
    for (uint8_t i = 0; i < info.num_fields; i++) {
        const mavlink_field_info_t &f = info.fields[i];
        // The size of one element, not of the whole array: a char[50] is ordered as a 1-byte
        // field.
        const size_t size = MAVLinkTest::typeSize(f.type);
        QCOMPARE(size_t(f.wire_offset), offset);
        QCOMPARE(size_t(t.struct_offsets[i]), offset);
        if (f.flags & MAVLINK_FIELD_FLAG_EXTENSION) {
            inExtensions = true;
        } else {
            // Once an extension has been seen, a base field may not follow. Extensions themselves
            // are not held to falling size: in STATUSTEXT the 2-byte id comes after 1-byte
            // characters.
            QVERIFY2(!inExtensions, f.name);
            QVERIFY2(size <= lastSize, f.name);
            lastSize = size;
            // An array length of 0 marks a plain scalar and counts as one element.
            base += size * (f.array_length ? f.array_length : 1);
        }
        offset += size * (f.array_length ? f.array_length : 1);
    }
    // The running sums end as the two payload lengths: everything gives the maximum, the base
    // fields alone give the minimum.
    QCOMPARE(offset, size_t(info.max_length));
    QCOMPARE(base, size_t(info.min_length));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(MAVLinkDialectTest)
#include "MAVLinkDialectTest.moc"
