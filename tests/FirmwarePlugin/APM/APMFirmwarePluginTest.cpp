/*
 * Tests the ArduPilot plug-ins in three ways: it asks the factory and the plug-ins directly, asks
 * about a vehicle whose link the test itself serves, and passes packed MAVLink frames through
 * adjustIncomingMessage() and adjustOutgoingMessage(). The frame cases compare the adjusted
 * payload with expected values or bytes, and several parse the frame again to prove that its
 * checksum was renewed. The peer, the vehicle and the plug-ins last for the whole run, and the
 * plug-ins keep what they learn: which components run ArduPilot, the coaxial frame flag, the mode
 * list. Cases therefore send the heartbeats they rely on, and modeNames() puts back the list it
 * replaces.
 */
#include "APMFirmwarePlugin.h"
#include "APMFirmwarePluginFactory.h"
#include "APMFirmwarePluginInstanceData.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "FirmwarePluginManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

namespace {

// The metadata resources the station ships, by family.
const QMap<QString, QStringList> kShippedMetaData = {
    {"Copter", {"3.5", "3.6", "3.7", "4.0", "4.1", "4.2", "4.3", "4.4", "4.5", "4.6", "4.7", "4.8"}},
    {"Plane", {"3.8", "3.9", "3.10", "4.0", "4.1", "4.2", "4.3", "4.4", "4.5", "4.6", "4.7", "4.8"}},
    {"Rover", {"3.4", "3.5", "3.6", "4.0", "4.1", "4.2", "4.4", "4.5", "4.6", "4.7", "4.8"}},
    {"Sub", {"3.4", "3.5", "3.6", "4.0", "4.1", "4.5", "4.7", "4.8"}},
};

// For Copter and 4.7 this gives ":/FirmwarePlugin/APM/APMParameterFactMetaData.Copter.4.7.xml".
QString metaDataFilePath(const QString &family, const QString &version)
{
    return QStringLiteral(":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.%2.xml").arg(family, version);
}

// Handed to metaDataFileFor() as its test for whether a file exists, so the choice is checked
// against the table above and not against the resources linked into the test. The whole path is
// compared, so a name built in another form counts as missing.
bool shipped(const QString &file)
{
    for (auto it = kShippedMetaData.cbegin(); it != kShippedMetaData.cend(); ++it) {
        for (const QString &version : it.value()) {
            if (file == metaDataFilePath(it.key(), version)) {
                return true;
            }
        }
    }
    return false;
}

// A frame as it leaves the station: serialised, then parsed again with a private status. Nothing when the
// checksum (or anything else) does not hold.
std::optional<mavlink_message_t> reparse(const mavlink_message_t &message)
{
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    mavlink_message_t parsed{};
    mavlink_status_t status{};
    mavlink_message_t rx{};
    // The parser reports a good frame only once the checksum has been read, so a frame that is cut
    // short or whose payload no longer fits its checksum runs the loop to its end.
    for (uint16_t i = 0; i < length; ++i) {
        if (mavlink_frame_char_buffer(&rx, &status, buffer[i], &parsed, &status) == MAVLINK_FRAMING_OK) {
            return parsed;
        }
    }
    return std::nullopt;
}

// The value is sent as ArduPilot does it: the number itself as a float, whatever the type says.
// Converting it to the type's own bytes is the plug-in's work. Index 3 is a marker that
// paramValueToByteWise() looks for afterwards.
mavlink_message_t paramValue(float value, uint8_t type, uint8_t compid = 1)
{
    mavlink_param_value_t param{};
    param.param_value = value;
    param.param_type = type;
    param.param_count = 10;
    param.param_index = 3;
    // The field needs no terminator when it is full. This name has 10 characters for 16 places, so
    // strncpy fills the rest with zeros and the field can be read back as a C string.
    std::strncpy(param.param_id, "TEST_PARAM", sizeof(param.param_id));
    return VehicleTest::pack(MAVLINK_MSG_ID_PARAM_VALUE, param, 1, compid);
}

mavlink_message_t statusText(uint8_t severity, const char *text)
{
    mavlink_statustext_t status{};
    status.severity = severity;
    std::strncpy(status.text, text, sizeof(status.text));
    // Both are MAVLink 2 extension fields. They are not zero, so their loss in a rebuilt frame
    // would be noticed.
    status.id = 7;
    status.chunk_seq = 2;
    return VehicleTest::pack(MAVLINK_MSG_ID_STATUSTEXT, status, 1, 1);
}

// Lets values be compared by their bits. A converted integer need not be a usable float: the int32
// -1 is ff ff ff ff, which is a NaN and unequal even to itself.
QByteArray bytesOf(float value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(value));
}

} // namespace

// The ArduPilot plug-ins on their own and on a vehicle that the test speaks for: the factory's choice, mode tables
// and names, capabilities, metadata file choice, mission commands and the adjustment of ArduPilot messages.
class APMFirmwarePluginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void factoryChoice_data();
    void factoryChoice();
    void metaDataFile_data();
    void metaDataFile();
    void modeNames();
    void capabilities_data();
    void capabilities();
    void missionCommands();
    void parameterAnswers();

    void paramValueToByteWise_data();
    void paramValueToByteWise();
    void paramValueOnlyFromArduPilot();
    void rssiScaling_data();
    void rssiScaling();
    void statusTexts();
    void paramSetOutgoing();
    void adjustmentBadInput();

private:
    // Goes through the manager, so the cases get the plug-in objects that vehicles use too.
    // Whatever a case changes on them stays changed.
    FirmwarePlugin *_plugin(MAV_TYPE type) const
    {
        return FirmwarePluginManager::instance()->firmwarePluginForAutopilot(MAV_AUTOPILOT_ARDUPILOTMEGA, type);
    }
    APMFirmwarePlugin *_copterPlugin() const { return qobject_cast<APMFirmwarePlugin *>(_plugin(MAV_TYPE_QUADROTOR)); }
    // Takes the message by value, so the caller's original stays as it was for comparison. The
    // return value is left to adjustmentBadInput(), which checks that the message is kept.
    mavlink_message_t _adjusted(mavlink_message_t message)
    {
        (void)_vehicle->firmwarePlugin()->adjustIncomingMessage(_vehicle, &message);
        return message;
    }

    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
};

void APMFirmwarePluginTest::initTestCase()
{
    _peer = new VehicleTestPeer();
    // Set before connecting, so that commands sent while the vehicle is being set up are refused
    // too.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_QUADROTOR);
    QVERIFY(_vehicle);
}

void APMFirmwarePluginTest::cleanupTestCase()
{
    // The order matters: closing the link makes the vehicle go away, and the peer is deleted only
    // after no vehicle is left that could still use it.
    _peer->closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles());
    delete _peer;
}

void APMFirmwarePluginTest::factoryChoice_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    // The columns hold MAVLink's wire numbers: autopilot 3 is ArduPilot and 12 is PX4, and the
    // type is the one a heartbeat carries.
    QTest::newRow("quad") << 3 << 2 << "ArduCopterFirmwarePlugin";
    QTest::newRow("heli") << 3 << 4 << "ArduCopterFirmwarePlugin";
    QTest::newRow("decarotor") << 3 << 35 << "ArduCopterFirmwarePlugin";
    QTest::newRow("plane") << 3 << 1 << "ArduPlaneFirmwarePlugin";
    QTest::newRow("vtol") << 3 << 20 << "ArduPlaneFirmwarePlugin";
    QTest::newRow("rover") << 3 << 10 << "ArduRoverFirmwarePlugin";
    QTest::newRow("boat") << 3 << 11 << "ArduRoverFirmwarePlugin";
    QTest::newRow("sub") << 3 << 12 << "ArduSubFirmwarePlugin";
    // An empty class name means that the factory must return null: a ground station and a generic
    // type belong to none of the four families, and the last row is not ArduPilot.
    QTest::newRow("gcs") << 3 << 6 << "";
    QTest::newRow("generic") << 3 << 0 << "";
    QTest::newRow("px4 quad") << 12 << 2 << "";
}

void APMFirmwarePluginTest::factoryChoice()
{
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(QString, className);
    APMFirmwarePluginFactory factory;
    FirmwarePlugin *plugin = factory.pluginForAutopilot(static_cast<MAV_AUTOPILOT>(autopilot), static_cast<MAV_TYPE>(type));
    QCOMPARE(plugin ? QString::fromLatin1(plugin->metaObject()->className()) : QString(), className);
    if (plugin) {
        // Plug-ins are shared, not made for each request, so asking again must give the same
        // object.
        QCOMPARE(factory.pluginForAutopilot(static_cast<MAV_AUTOPILOT>(autopilot), static_cast<MAV_TYPE>(type)), plugin);
    }
}

void APMFirmwarePluginTest::metaDataFile_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("versionType");
    QTest::addColumn<QString>("expected");
    // A version that is not in the table falls back to the next lower one that is, so 4.9 takes
    // 4.8.
    QTest::newRow("copter 4.9") << "Copter" << 4 << 9 << "official" << "4.8";
    QTest::newRow("copter 4.7") << "Copter" << 4 << 7 << "official" << "4.7";
    // A development build of 4.7 gets the 4.6 file although a 4.7 file is in the table, while the
    // 4.8 one in the next row keeps its own.
    QTest::newRow("copter 4.7 dev") << "Copter" << 4 << 7 << "DEV" << "4.6";
    QTest::newRow("copter 4.8 dev") << "Copter" << 4 << 8 << "dev" << "4.8";
    // The families have different gaps: Rover lacks 4.3 and steps down once, Sub lacks 4.4, 4.3
    // and 4.2 and ends at 4.1.
    QTest::newRow("rover 4.3") << "Rover" << 4 << 3 << "official" << "4.2";
    QTest::newRow("sub 4.4") << "Sub" << 4 << 4 << "official" << "4.1";
    // The minor version is the number ten; read as a decimal fraction it would become 3.1.
    QTest::newRow("plane 3.10") << "Plane" << 3 << 10 << "official" << "3.10";
    // A major version above the table takes the newest file, and in the next row one below it
    // takes the oldest.
    QTest::newRow("plane 5.1") << "Plane" << 5 << 1 << "official" << "4.8";
    QTest::newRow("copter 3.4") << "Copter" << 3 << 4 << "official" << "3.5";
    // Minor version 0 goes straight to the oldest 3.x resource.
    QTest::newRow("copter 4.0") << "Copter" << 4 << 0 << "official" << "3.5";
    QTest::newRow("plane 4.0") << "Plane" << 4 << 0 << "official" << "3.8";
    QTest::newRow("rover 4.0") << "Rover" << 4 << 0 << "official" << "3.4";
    QTest::newRow("sub 4.0") << "Sub" << 4 << 0 << "official" << "3.4";
    QTest::newRow("unknown version") << "Copter" << -1 << -1 << "" << "3.5";
    QTest::newRow("no such family") << "Blimp" << 4 << 5 << "official" << "";
}

void APMFirmwarePluginTest::metaDataFile()
{
    QFETCH(QString, family);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, versionType);
    QFETCH(QString, expected);
    if (expected.isEmpty()) {
        // Has to be announced before the call that logs it. QtTest also fails the row if the
        // warning does not come, so this checks that the missing file is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Meta Data File Not Found")));
    }
    const QString file = APMFirmwarePlugin::metaDataFileFor(family, major, minor, versionType, shipped);
    QCOMPARE(file, expected.isEmpty() ? QString() : metaDataFilePath(family, expected));

    // The version read back from the name; 3.10 has none of one digit each.
    if (!expected.isEmpty()) {
        int readMajor = 0;
        int readMinor = 0;
        _copterPlugin()->parameterMetaDataVersion(file, readMajor, readMinor);
        if (expected == QLatin1String("3.10")) {
            QCOMPARE(readMajor, -1);
        } else {
            QCOMPARE(QStringLiteral("%1.%2").arg(readMajor).arg(readMinor), expected);
        }
    }
}

void APMFirmwarePluginTest::modeNames()
{
    FirmwarePlugin *copter = _plugin(MAV_TYPE_QUADROTOR);
    // Copter's numbers have a gap between 7 (Circle) and 9 (Land).
    QCOMPARE(copter->flightMode(1, 8), QStringLiteral("Unknown"));
    QCOMPARE(copter->flightMode(1, 9), QStringLiteral("Land"));
    // 4 would be Guided, but without the custom-mode flag in the base mode the custom number does
    // not count.
    QCOMPARE(copter->flightMode(0, 4), QStringLiteral("Unknown"));
    // Both start at a value that no call here should leave behind, so the checks prove that
    // setFlightMode() wrote them: 1 and 4 for Guided, which is found in lower case too, and base
    // mode 0 for an unknown name.
    uint8_t baseMode = 7;
    uint32_t customMode = 7;
    QVERIFY(copter->setFlightMode(QStringLiteral("guided"), &baseMode, &customMode));
    QCOMPARE(int(baseMode), 1);
    QCOMPARE(customMode, 4u);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown flight Mode.*Hover")));
    QVERIFY(!copter->setFlightMode(QStringLiteral("Hover"), &baseMode, &customMode));
    QCOMPARE(int(baseMode), 0);
    QCOMPARE(copter->flightModes(nullptr).size(), 26);
    QCOMPARE(copter->pauseFlightMode(), QStringLiteral("Brake"));
    QCOMPARE(copter->takeoffFlightMode(), QStringLiteral("Guided"));
    QCOMPARE(copter->gotoFlightMode(), QStringLiteral("Guided"));
    QVERIFY(copter->supportsSmartRTL());

    FirmwarePlugin *plane = _plugin(MAV_TYPE_FIXED_WING);
    QCOMPARE(plane->rtlFlightMode(), QStringLiteral("RTL"));
    // Plane has no Smart RTL, so the question is answered with plain RTL and supportsSmartRTL() is
    // false.
    QCOMPARE(plane->smartRTLFlightMode(), QStringLiteral("RTL"));
    QCOMPARE(plane->missionFlightMode(), QStringLiteral("Auto"));
    QCOMPARE(plane->takeoffFlightMode(), QStringLiteral("Takeoff"));
    QVERIFY(!plane->supportsSmartRTL());
    // Both are of the same class but are separate objects, so the mode list replaced on the VTOL
    // one below does not reach the plane.
    QVERIFY(plane != _plugin(MAV_TYPE_VTOL_TILTROTOR));
    QVERIFY(plane->flightModeList().first().fixedWing && plane->flightModeList().first().multiRotor);

    FirmwarePlugin *rover = _plugin(MAV_TYPE_GROUND_ROVER);
    QCOMPARE(rover->stabilizedFlightMode(), QStringLiteral("Manual"));
    QCOMPARE(rover->smartRTLFlightMode(), QStringLiteral("Smart RTL"));
    // An empty name says that the family has no such mode; Sub does the same for pause further
    // down.
    QCOMPARE(rover->takeoffFlightMode(), QString());

    FirmwarePlugin *sub = _plugin(MAV_TYPE_SUBMARINE);
    QCOMPARE(sub->flightModes(nullptr).value(0), QStringLiteral("Manual"));
    QCOMPARE(sub->flightModes(nullptr).value(1), QStringLiteral("Stabilize"));
    QCOMPARE(sub->rtlFlightMode(), QStringLiteral("RTL"));
    QCOMPARE(sub->smartRTLFlightMode(), QStringLiteral("Smart RTL"));
    QCOMPARE(sub->motorDetectionFlightMode(), QStringLiteral("Motor Detection"));
    QCOMPARE(sub->pauseFlightMode(), QString());

    // A reported mode list is installed with the family's airframe flags.
    auto *vtol = _plugin(MAV_TYPE_VTOL_TILTROTOR);
    // The plug-in outlives this case, so its list is kept and put back at the end. Otherwise later
    // users of the VTOL plug-in would know only the mode "Own".
    const QList<FirmwareFlightMode> saved = vtol->flightModeList();
    vtol->setAvailableFlightModes({{QStringLiteral("Own"), 0, 99, true, false, false, false}});
    QVERIFY(vtol->flightModeList().first().fixedWing);
    QCOMPARE(vtol->flightMode(1, 99), QStringLiteral("Own"));
    vtol->setAvailableFlightModes(saved);
}

// Each row gives the full 8-bit mask, so a missing bit is as much a claim as a set one. Bit 0x08
// is in none of them.
void APMFirmwarePluginTest::capabilities_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("granted");
    QTest::newRow("plane") << int(MAV_TYPE_FIXED_WING) << 0x37u;
    QTest::newRow("copter") << int(MAV_TYPE_HEXAROTOR) << 0xF7u;
    QTest::newRow("vtol") << int(MAV_TYPE_VTOL_TILTWING) << 0xB7u;
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << 0x27u;
    QTest::newRow("sub") << int(MAV_TYPE_SUBMARINE) << 0x07u;
}

void APMFirmwarePluginTest::capabilities()
{
    QFETCH(int, type);
    QFETCH(uint, granted);
    // A vehicle without a link is enough here, because the autopilot and type given to it decide
    // its plug-in.
    const auto vehicle = std::make_unique<Vehicle>(MAV_AUTOPILOT_ARDUPILOTMEGA, static_cast<MAV_TYPE>(type));
    FirmwarePlugin *plugin = vehicle->firmwarePlugin();
    // Asks for each bit alone from 0x01 to 0x80. For Sub, 0x07 means yes for 0x01, 0x02 and 0x04
    // and no for the other five.
    for (uint bit = 1; bit <= 0x80; bit <<= 1) {
        QCOMPARE(plugin->hasCapabilities(vehicle.get(), bit), (granted & bit) != 0);
    }
    // Several bits asked for in one call must be granted as well when the plug-in has all of them.
    QVERIFY(plugin->hasCapabilities(vehicle.get(), granted));
}

void APMFirmwarePluginTest::missionCommands()
{
    // The copter plug-in is asked about other classes on purpose: the class passed in decides the
    // list, not the plug-in's own family.
    FirmwarePlugin *plugin = _plugin(MAV_TYPE_QUADROTOR);
    const QList<MAV_CMD> rover = plugin->supportedMissionCommands(ZvtMAVLink::VehicleClassRoverBoat);
    QCOMPARE(rover.size(), 34);
    QVERIFY(!rover.contains(MAV_CMD_NAV_TAKEOFF) && !rover.contains(MAV_CMD_NAV_LAND));
    const QList<MAV_CMD> vtol = plugin->supportedMissionCommands(ZvtMAVLink::VehicleClassVTOL);
    // The first 34 entries are skipped, as many as the rover list has. What the VTOL class adds
    // must follow them in exactly this order.
    QCOMPARE(vtol.mid(34), (QList<MAV_CMD>{MAV_CMD_NAV_VTOL_TAKEOFF, MAV_CMD_NAV_VTOL_LAND, MAV_CMD_DO_VTOL_TRANSITION,
                                           MAV_CMD_NAV_LAND, MAV_CMD_NAV_TAKEOFF}));
    QCOMPARE(plugin->missionCommandOverrides(ZvtMAVLink::VehicleClassSub), QStringLiteral(":/json/APM-MavCmdInfoSub.json"));
}

void APMFirmwarePluginTest::parameterAnswers()
{
    // The test's vehicle has none of the parameters asked for.
    FirmwarePlugin *plugin = _vehicle->firmwarePlugin();
    // Without the parameter the answer is a fixed 3.048 m, which is ten feet; the simulator test
    // covers the case where the parameter is there.
    QCOMPARE(plugin->minimumTakeoffAltitudeMeters(_vehicle), 3.048);
    // NaN means that no limit is known. It equals nothing, itself included, so it has to be tested
    // with isnan.
    QVERIFY(std::isnan(plugin->maximumHorizontalSpeedMultirotor(_vehicle)));
    QVERIFY(!plugin->haveFWSpeedLimits(_vehicle));
    QCOMPARE(plugin->hobbsMeter(_vehicle), QStringLiteral("0000:00:00"));
    auto *instanceData = qobject_cast<APMFirmwarePluginInstanceData *>(_vehicle->firmwarePluginInstanceData());
    QVERIFY(instanceData);
    QCOMPARE(instanceData->anyVersionSupportsCommand(MAV_CMD_DO_SET_MISSION_CURRENT),
             FirmwarePluginInstanceData::CommandSupported);
    // Reposition stays unknown until a vehicle has answered it, unlike the command above, whose
    // support is known from the start.
    QCOMPARE(instanceData->anyVersionSupportsCommand(MAV_CMD_DO_REPOSITION), FirmwarePluginInstanceData::CommandSupportUnknown);
}

void APMFirmwarePluginTest::paramValueToByteWise_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // The bytes are in memory order, lowest first. The int8 -3 is fd in the first byte, and the
    // three bytes it does not use must be zero.
    QTest::newRow("int8 -3") << -3.0f << int(MAV_PARAM_TYPE_INT8) << QByteArray::fromHex("fd000000");
    QTest::newRow("uint8 200") << 200.0f << int(MAV_PARAM_TYPE_UINT8) << QByteArray::fromHex("c8000000");
    QTest::newRow("int16 -2") << -2.0f << int(MAV_PARAM_TYPE_INT16) << QByteArray::fromHex("feff0000");
    // 3000000000 is 0xB2D05E00, hence 00 5e d0 b2. It lies above the int32 range, so a conversion
    // by way of a signed integer would not do, and a float holds it exactly.
    QTest::newRow("uint32 3e9") << 3000000000.0f << int(MAV_PARAM_TYPE_UINT32) << QByteArray::fromHex("005ed0b2");
    // The fraction is cut off and not rounded: -1.7 becomes -1, not -2.
    QTest::newRow("int32 -1") << -1.7f << int(MAV_PARAM_TYPE_INT32) << QByteArray::fromHex("ffffffff");
    QTest::newRow("real32") << 1.5f << int(MAV_PARAM_TYPE_REAL32) << bytesOf(1.5f);
    // Eight bytes do not fit into the float field, so the value stays as it is and the case
    // expects a critical message naming type 10.
    QTest::newRow("real64 kept") << 2.5f << int(MAV_PARAM_TYPE_REAL64) << bytesOf(2.5f);
}

void APMFirmwarePluginTest::paramValueToByteWise()
{
    QFETCH(float, value);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    // Values are converted only for components whose heartbeat said ArduPilot, so the plug-in must
    // have seen this one before a frame is passed to it.
    _peer->send(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA));
    QTRY_VERIFY_WITH_TIMEOUT(_copterPlugin()->isArduPilotComponent(1, 1), 5000);
    const mavlink_message_t original = paramValue(value, uint8_t(type));
    if (type == MAV_PARAM_TYPE_REAL64) {
        QTest::ignoreMessage(QtCriticalMsg, "Invalid/Unsupported data type used in parameter: 10");
    }
    const mavlink_message_t adjusted = _adjusted(original);
    mavlink_param_value_t decoded;
    mavlink_msg_param_value_decode(&adjusted, &decoded);
    QCOMPARE(bytesOf(decoded.param_value), bytes);
    QCOMPARE(int(decoded.param_type), type);
    QCOMPARE(int(decoded.param_index), 3);
    QCOMPARE(QByteArray(decoded.param_id), QByteArray("TEST_PARAM"));
    // The frame keeps the vehicle's ids, sequence and framing, and its checksum holds for the new payload.
    QCOMPARE(adjusted.sysid, original.sysid);
    QCOMPARE(adjusted.compid, original.compid);
    QCOMPARE(adjusted.seq, original.seq);
    QCOMPARE(adjusted.magic, original.magic);
    const auto parsed = reparse(adjusted);
    QVERIFY(parsed);
    QCOMPARE(parsed->seq, original.seq);
}

void APMFirmwarePluginTest::paramValueOnlyFromArduPilot()
{
    // A PX4 component of the same system: left alone until it says it runs ArduPilot.
    _peer->send(VehicleTest::heartbeat(1, 77, MAV_TYPE_ONBOARD_CONTROLLER, MAV_AUTOPILOT_PX4));
    QTRY_VERIFY_WITH_TIMEOUT(_copterPlugin()->isArduPilotComponent(1, 1), 5000);
    // There is no event to wait for when nothing should change, so a fixed pause gives the PX4
    // heartbeat time to arrive.
    QTest::qWait(200);
    const mavlink_message_t original = paramValue(-3.0f, MAV_PARAM_TYPE_INT8, 77);
    const mavlink_message_t untouched = _adjusted(original);
    QCOMPARE(bytesOf(mavlink_msg_param_value_get_param_value(&untouched)), bytesOf(-3.0f));
    _peer->send(VehicleTest::heartbeat(1, 77, MAV_TYPE_ONBOARD_CONTROLLER, MAV_AUTOPILOT_ARDUPILOTMEGA));
    QTRY_VERIFY_WITH_TIMEOUT(_copterPlugin()->isArduPilotComponent(1, 77), 5000);
    // The same frame as before; only the component's heartbeat has changed in between, so that
    // alone must account for the conversion.
    const mavlink_message_t converted = _adjusted(original);
    QCOMPARE(bytesOf(mavlink_msg_param_value_get_param_value(&converted)), QByteArray::fromHex("fd000000"));

    // A UDP bridge never counts.
    _peer->send(VehicleTest::heartbeat(1, MAV_COMP_ID_UDP_BRIDGE, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA));
    // Sent after the bridge's heartbeat on the same link, so that the bridge's is followed by one
    // that does count. The pause then gives both time to be handled.
    _peer->send(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA));
    QTest::qWait(300);
    QVERIFY(!_copterPlugin()->isArduPilotComponent(1, MAV_COMP_ID_UDP_BRIDGE));
}

void APMFirmwarePluginTest::rssiScaling_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("scaled");
    // In RC_CHANNELS the scale ends at 254, so 127 is 50 percent and 255 means unknown and is
    // passed on.
    QTest::newRow("channels 127") << false << 127 << 50;
    QTest::newRow("channels 254") << false << 254 << 100;
    QTest::newRow("channels 255 unknown") << false << 255 << 255;
    QTest::newRow("channels 0") << false << 0 << 0;
    // In RC_CHANNELS_RAW 255 is full strength and becomes 100. 127 of 255 is 49.8 percent and is
    // cut to 49.
    QTest::newRow("raw 255") << true << 255 << 100;
    QTest::newRow("raw 127") << true << 127 << 49;
    QTest::newRow("raw 0") << true << 0 << 0;
}

void APMFirmwarePluginTest::rssiScaling()
{
    QFETCH(bool, raw);
    QFETCH(int, rssi);
    QFETCH(int, scaled);
    mavlink_message_t original;
    if (raw) {
        mavlink_rc_channels_raw_t channels{};
        channels.rssi = uint8_t(rssi);
        channels.chan1_raw = 1500;
        original = VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS_RAW, channels);
    } else {
        mavlink_rc_channels_t channels{};
        channels.rssi = uint8_t(rssi);
        channels.chancount = 8;
        channels.chan1_raw = 1500;
        original = VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS, channels);
    }
    const mavlink_message_t adjusted = _adjusted(original);
    const int got = raw ? mavlink_msg_rc_channels_raw_get_rssi(&adjusted) : mavlink_msg_rc_channels_get_rssi(&adjusted);
    QCOMPARE(got, scaled);
    // Still the vehicle's own frame: its ids, not the station's.
    QCOMPARE(int(adjusted.sysid), 1);
    QCOMPARE(int(adjusted.compid), 1);
    QCOMPARE(adjusted.seq, original.seq);
    QVERIFY(reparse(adjusted));
}

void APMFirmwarePluginTest::statusTexts()
{
    APMFirmwarePlugin *plugin = _copterPlugin();
    const mavlink_message_t original = statusText(MAV_SEVERITY_WARNING, "Calib: Place vehicle level and press any key");
    const mavlink_message_t adjusted = _adjusted(original);
    mavlink_statustext_t decoded;
    mavlink_msg_statustext_decode(&adjusted, &decoded);
    // The calibration prompt comes down from warning to info, whereas the PreArm text at the end
    // of this case keeps its severity.
    QCOMPARE(int(decoded.severity), int(MAV_SEVERITY_INFO));
    // The MAVLink 2 extension fields survive: the frame is not cut down to MAVLink 1.
    QCOMPARE(int(decoded.id), 7);
    QCOMPARE(int(decoded.chunk_seq), 2);
    QCOMPARE(adjusted.magic, original.magic);
    QVERIFY(reparse(adjusted));

    (void)_adjusted(statusText(MAV_SEVERITY_INFO, "Frame: OCTA_QUAD"));
    // The flag is kept on the plug-in and changes only with a text it recognises. "Frame:QUAD" has
    // no space after the colon, so the value set by OCTA_QUAD stays until "Frame: QUAD" clears it.
    QVERIFY(plugin->coaxialFrame());
    QVERIFY(plugin->coaxialMotors(_vehicle));
    (void)_adjusted(statusText(MAV_SEVERITY_INFO, "Frame:QUAD"));
    QVERIFY(plugin->coaxialFrame());
    (void)_adjusted(statusText(MAV_SEVERITY_INFO, "Frame: QUAD"));
    QVERIFY(!plugin->coaxialFrame());
    const mavlink_message_t other = statusText(MAV_SEVERITY_WARNING, "PreArm: place vehicle");
    const mavlink_message_t otherAdjusted = _adjusted(other);
    QCOMPARE(mavlink_msg_statustext_get_severity(&otherAdjusted), uint8_t(MAV_SEVERITY_WARNING));
}

void APMFirmwarePluginTest::paramSetOutgoing()
{
    _peer->send(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA));
    QTRY_VERIFY_WITH_TIMEOUT(_copterPlugin()->isArduPilotComponent(1, 1), 5000);
    float byteWise = 0;
    const int8_t minusThree = -3;
    // Builds what the station holds before sending: the byte fd at the lowest address of a float
    // that is otherwise zero. It is the reverse of the incoming case, since ArduPilot expects the
    // number itself, -3.0.
    std::memcpy(&byteWise, &minusThree, 1);
    mavlink_param_set_t set{};
    set.param_value = byteWise;
    set.target_system = 1;
    set.target_component = 1;
    set.param_type = MAV_PARAM_TYPE_INT8;
    std::strncpy(set.param_id, "TEST_PARAM", sizeof(set.param_id));
    const mavlink_message_t original = VehicleTest::pack(MAVLINK_MSG_ID_PARAM_SET, set, 255, 190);
    mavlink_message_t message = original;
    _vehicle->firmwarePlugin()->adjustOutgoingMessage(_vehicle, nullptr, &message);
    QCOMPARE(mavlink_msg_param_set_get_param_value(&message), -3.0f);
    // Finalised once: the sequence number is the one it was packed with.
    QCOMPARE(message.seq, original.seq);
    QCOMPARE(message.sysid, original.sysid);
    const auto parsed = reparse(message);
    QVERIFY(parsed);
    QCOMPARE(mavlink_msg_param_set_get_param_value(&*parsed), -3.0f);

    // To a component that is not ArduPilot: unchanged.
    mavlink_message_t toOther = VehicleTest::pack(MAVLINK_MSG_ID_PARAM_SET, set, 255, 190);
    mavlink_msg_param_set_decode(&toOther, &set);
    // No heartbeat in these cases comes from component 99, so the plug-in does not know it as
    // ArduPilot and must leave the bytes alone.
    set.target_component = 99;
    toOther = VehicleTest::pack(MAVLINK_MSG_ID_PARAM_SET, set, 255, 190);
    // This constructor copies the bytes, so the later comparison is against the payload as it was
    // before the call.
    const QByteArray before(_MAV_PAYLOAD(&toOther), toOther.len);
    _vehicle->firmwarePlugin()->adjustOutgoingMessage(_vehicle, nullptr, &toOther);
    QCOMPARE(QByteArray(_MAV_PAYLOAD(&toOther), toOther.len), before);
}

void APMFirmwarePluginTest::adjustmentBadInput()
{
    // One seed for each kind of message whose adjustment the cases above cover, so that the
    // changed payloads reach each conversion.
    const QList<mavlink_message_t> seeds = {paramValue(5, MAV_PARAM_TYPE_INT16),
                                            statusText(MAV_SEVERITY_WARNING, "Place vehicle"),
                                            VehicleTest::pack(MAVLINK_MSG_ID_RC_CHANNELS, mavlink_rc_channels_t{})};
    ZvtTest::BadInputRunner runner(QStringLiteral("apm-adjust-incoming"));
    int index = 0;
    for (const mavlink_message_t &seedMessage : seeds) {
        const QByteArray seed(_MAV_PAYLOAD(&seedMessage), seedMessage.len);
        // The index runs on across the seeds, so the last argument differs for each of them yet is
        // the same in every run, and a failing input can be made again.
        const QList<QByteArray> inputs = ZvtTest::mutations(seed, 150, 0xa9u + uint(index));
        for (const QByteArray &input : inputs) {
            runner.begin(index++, input);
            mavlink_message_t message = seedMessage;
            // The length field is one byte and the payload buffer holds 255, so a longer input is
            // cut before it is copied.
            const QByteArray payload = input.left(MAVLINK_MAX_PAYLOAD_LEN);
            // Clears the seed's own bytes first. After a shorter input the fields beyond its end
            // then read as zero, as they do when MAVLink 2 leaves out trailing zeros.
            std::memset(_MAV_PAYLOAD_NON_CONST(&message), 0, MAVLINK_MAX_PAYLOAD_LEN);
            std::memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload.constData(), size_t(payload.size()));
            message.len = uint8_t(payload.size());
            // However damaged the payload is, the message must be passed on with its id and sender
            // unchanged; only its contents may be adjusted.
            const bool kept = _vehicle->firmwarePlugin()->adjustIncomingMessage(_vehicle, &message);
            const QString problem = !kept ? QStringLiteral("message dropped")
                                    : message.msgid != seedMessage.msgid || message.sysid != seedMessage.sysid
                                        ? QStringLiteral("header changed")
                                        : QString();
            const QString failure = runner.end(true, problem);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }
}

ZVT_VEHICLE_TEST_MAIN(APMFirmwarePluginTest)
#include "APMFirmwarePluginTest.moc"
