/*
 * Checks a PX4 firmware plug-in through direct calls, with expected answers held in tables and
 * locally built vehicles standing in for connected ones. The plug-in is looked up once and shared
 * by the test functions, so a test that changes its mode list has to put the built-in one back.
 * Vehicles are made afresh inside the tests, which keeps per-vehicle state such as a warning
 * already given from leaking between them. User-visible texts are collected by the test
 * application and cleared before every test run. Two further tests feed mutated version files and
 * message payloads through the same entry points.
 */
#include "BadInputRunner.h"
#include "FirmwarePluginManager.h"
#include "PX4FirmwarePlugin.h"
#include "PX4FirmwarePluginInstanceData.h"
#include "PX4ParameterMetaData.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Fact.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryFile>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <memory>

namespace {

// One expected row of the mode table. Rows are matched by position and not by name, so their order
// in kModeTable has to equal the order in the plug-in's list.
struct ModeRow
{
    const char *name;
    // PX4 puts the main mode in bits 16 to 23 and the sub mode in bits 24 to 31. Hold, 0x3040000,
    // is therefore main mode 4 with sub mode 3, and Manual, 0x10000, is main mode 1 without a sub
    // mode.
    uint32_t customMode;
    // Governs whether the mode is offered for selection. It does not restrict the lookup by name:
    // modeTable() expects setFlightMode() to encode Land and Takeoff too, although this is false
    // for them.
    bool canBeSet;
    bool advanced;
    bool fixedWing;
    bool multiRotor;
};

// The PX4 flight-mode table, row by row.
const ModeRow kModeTable[] = {
    {"Manual", 0x10000, true, true, true, true},
    {"Stabilized", 0x70000, true, true, true, true},
    {"Acro", 0x50000, true, true, true, true},
    {"Rattitude", 0x80000, true, false, true, true},
    {"Altitude", 0x20000, true, false, true, true},
    {"Offboard", 0x60000, true, true, false, true},
    {"Simple", 0x90000, false, false, false, true},
    {"Position", 0x30000, true, false, true, true},
    {"Orbit", 0x1030000, false, true, false, false},
    {"Hold", 0x3040000, true, true, true, true},
    {"Mission", 0x4040000, true, true, true, true},
    {"Return", 0x5040000, true, true, true, true},
    {"Land", 0x6040000, false, true, true, true},
    {"Precision Land", 0x9040000, true, true, false, true},
    {"Ready", 0x1040000, false, false, true, true},
    {"Return to Groundstation", 0x7040000, false, false, true, true},
    {"Takeoff", 0x2040000, false, false, true, true},
};

// Builds the message that carries a firmware version. Fields other than flight_sw_version stay
// zero, so test rows differ just in the version and in the component that sends it.
mavlink_message_t autopilotVersion(uint32_t flightSwVersion, uint8_t compid)
{
    mavlink_autopilot_version_t version{};
    version.flight_sw_version = flightSwVersion;
    return VehicleTest::pack(MAVLINK_MSG_ID_AUTOPILOT_VERSION, version, 1, compid);
}

} // namespace

// The PX4 plug-in's answers that need no link: its mode table and encoding, selectable modes per airframe,
// capabilities, mission commands, the old-firmware warning, the version file, and the guided actions it refuses
// without a position.
class PX4FirmwarePluginTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails, which is why they
    // use _plugin without checking it.
    void initTestCase();
    void init();

    void modeTable_data();
    void modeTable();
    void unknownModes();
    void selectableModes_data();
    void selectableModes();
    void roleModes();
    void capabilities_data();
    void capabilities();
    void missionCommands_data();
    void missionCommands();
    void missionCommandOverrides_data();
    void missionCommandOverrides();
    void reportedModesFollowAirframeRule();
    void toolIndicators();
    void smallAnswers();
    void oldFirmwareWarning_data();
    void oldFirmwareWarning();
    void latestVersionFile_data();
    void latestVersionFile();
    void latestVersionFileBadInput();
    void autopilotVersionBadInput();
    void parameterMetaDataObjects();
    void guidedWithoutPosition();

private:
    // The cast gives null if the running application is of another type, and callers dereference
    // the result directly. These tests therefore depend on the application object that the main
    // macro at the end sets up.
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static QStringList _messages() { return _app()->appMessageTexts(); }
    // The caller owns the vehicle, which is destroyed at the end of the caller's scope. A pointer
    // to it must not be kept beyond that.
    std::unique_ptr<Vehicle> _offline(MAV_TYPE type) const
    {
        return std::make_unique<Vehicle>(MAV_AUTOPILOT_PX4, type);
    }

    // Borrowed from the plug-in manager and never deleted here. Changes made through it remain
    // visible to later tests.
    PX4FirmwarePlugin *_plugin = nullptr;
};

void PX4FirmwarePluginTest::initTestCase()
{
    // The quadrotor type serves just for this lookup. selectableModes() confirms that PX4 vehicles
    // of the other listed types get this same object.
    _plugin = qobject_cast<PX4FirmwarePlugin *>(
        FirmwarePluginManager::instance()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR));
    QVERIFY(_plugin);
}

// Runs before every test function and again before every data row, so the message counts in a row
// start from zero.
void PX4FirmwarePluginTest::init()
{
    _app()->clearAppMessages();
}

void PX4FirmwarePluginTest::modeTable_data()
{
    // The row index is passed instead of the values, because the test needs the same index to find
    // the plug-in's entry.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kModeTable)); ++i) {
        QTest::newRow(kModeTable[i].name) << i;
    }
}

void PX4FirmwarePluginTest::modeTable()
{
    QFETCH(int, row);
    const ModeRow &expected = kModeTable[row];
    const QString name = QString::fromLatin1(expected.name);

    // The sizes must match, or an additional plug-in mode at the end of the list would escape the
    // row-by-row comparison.
    QCOMPARE(PX4FirmwarePlugin::builtInFlightModes().size(), qsizetype(std::size(kModeTable)));
    const FirmwareFlightMode &actual = _plugin->flightModeList().at(row);
    QCOMPARE(actual.mode_name, name);
    QCOMPARE(actual.custom_mode, expected.customMode);
    QCOMPARE(actual.standard_mode, uint8_t(0));
    QCOMPARE(actual.canBeSet, expected.canBeSet);
    QCOMPARE(actual.advanced, expected.advanced);
    QCOMPARE(actual.fixedWing, expected.fixedWing);
    QCOMPARE(actual.multiRotor, expected.multiRotor);

    // Name to SET_MODE pair, also in other letter case and for modes the user cannot select.
    for (const QString &asked : {name, name.toLower(), name.toUpper()}) {
        // Starts with all bits set, so the comparison below succeeds only if the plug-in really
        // overwrote the value with the single custom-mode flag.
        uint8_t baseMode = 0xff;
        uint32_t customMode = 0;
        QVERIFY(_plugin->setFlightMode(asked, &baseMode, &customMode));
        QCOMPARE(baseMode, uint8_t(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED));
        QCOMPARE(customMode, expected.customMode);
    }
    // HEARTBEAT to name, whatever other flags are set.
    QCOMPARE(_plugin->flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, expected.customMode), name);
    // 0xd9 is 0x80 + 0x40 + 0x10 + 0x08 + 0x01. Its lowest bit is the custom-mode flag, and the
    // other four must not influence the name.
    QCOMPARE(_plugin->flightMode(0xd9, expected.customMode), name);
}

void PX4FirmwarePluginTest::unknownModes()
{
    // Both outputs start non-zero to show that a failed lookup clears them and does not leave the
    // caller's old values in place.
    uint8_t baseMode = 0xff;
    uint32_t customMode = 0xffffffff;
    // An expected message must be announced before the call that logs it. Qt Test also fails the
    // test if the message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown flight Mode.*Cruise")));
    QVERIFY(!_plugin->setFlightMode(QStringLiteral("Cruise"), &baseMode, &customMode));
    QCOMPARE(baseMode, uint8_t(0));
    QCOMPARE(customMode, 0u);

    // An unlisted custom mode is reported as base mode and custom mode in decimal: 0xa040000 is 10
    // * 16777216 + 4 * 65536 = 168034304.
    QCOMPARE(_plugin->flightMode(0x01, 0xa040000), QStringLiteral("Unknown 1:168034304"));
    // 0x80 lacks the custom-mode flag 0x01, so the custom mode is not looked up, even though
    // 0x3040000 would otherwise be Hold. The same holds for Manual's value in the next check.
    QCOMPARE(_plugin->flightMode(0x80, 0x3040000), QStringLiteral("Unknown"));
    QCOMPARE(_plugin->flightMode(0x00, 0x10000), QStringLiteral("Unknown"));
}

void PX4FirmwarePluginTest::selectableModes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("modes");
    // These are the rows of kModeTable with both canBeSet and fixedWing, in table order. Offboard
    // and Precision Land drop out because of the airframe flag, Land and Takeoff because they
    // cannot be set.
    const QStringList fixedWing = {"Manual", "Stabilized", "Acro", "Rattitude", "Altitude", "Position",
                                   "Hold", "Mission", "Return"};
    // Also serves for the rover and the VTOL below. Every settable row in the table has its
    // multiRotor flag, so filtering by that flag and not filtering by airframe give the same list.
    const QStringList multiRotor = {"Manual", "Stabilized", "Acro", "Rattitude", "Altitude", "Offboard", "Position",
                                    "Hold", "Mission", "Return", "Precision Land"};
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << fixedWing;
    QTest::newRow("quadrotor") << int(MAV_TYPE_QUADROTOR) << multiRotor;
    QTest::newRow("hexarotor") << int(MAV_TYPE_HEXAROTOR) << multiRotor;
    // Neither fixed wing nor multi-rotor: every mode that can be set.
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << multiRotor;
    QTest::newRow("VTOL") << int(MAV_TYPE_VTOL_TILTROTOR) << multiRotor;
}

void PX4FirmwarePluginTest::selectableModes()
{
    QFETCH(int, type);
    QFETCH(QStringList, modes);
    const auto vehicle = _offline(static_cast<MAV_TYPE>(type));
    // Guards the comparisons that follow: the vehicle's own list can be expected to match
    // _plugin's answer only if both come from the same plug-in object.
    QCOMPARE(vehicle->firmwarePlugin(), _plugin);
    QCOMPARE(_plugin->flightModes(vehicle.get()), modes);
    QCOMPARE(vehicle->flightModes(), modes);
}

void PX4FirmwarePluginTest::roleModes()
{
    // Pausing and going to a location share one mode, so a change to the Hold row affects both
    // actions.
    QCOMPARE(_plugin->pauseFlightMode(), QStringLiteral("Hold"));
    QCOMPARE(_plugin->gotoFlightMode(), QStringLiteral("Hold"));
    QCOMPARE(_plugin->missionFlightMode(), QStringLiteral("Mission"));
    QCOMPARE(_plugin->rtlFlightMode(), QStringLiteral("Return"));
    QCOMPARE(_plugin->landFlightMode(), QStringLiteral("Land"));
    QCOMPARE(_plugin->takeoffFlightMode(), QStringLiteral("Takeoff"));
    QCOMPARE(_plugin->stabilizedFlightMode(), QStringLiteral("Stabilized"));
    QCOMPARE(_plugin->takeControlFlightMode(), QStringLiteral("Manual"));
    // No follow-target row in the built-in table.
    QCOMPARE(_plugin->followFlightMode(), QString());
    // An empty name means that the role has no mode. Callers have to test for it before they ask
    // for a mode change, since setFlightMode() rejects names it does not know.
    QCOMPARE(_plugin->smartRTLFlightMode(), QString());
    QCOMPARE(_plugin->motorDetectionFlightMode(), QString());
    QVERIFY(!_plugin->supportsSmartRTL());
    QVERIFY(!_plugin->setModeWithCommand());
}

void PX4FirmwarePluginTest::capabilities_data()
{
    QTest::addColumn<int>("type");
    // Each of the low eight bits is one capability. For example, 0x9f is binary 1001 1111, so the
    // VTOL lacks 0x20 and 0x40, while 0x07 leaves the rover with the lowest three.
    QTest::addColumn<uint>("mask");
    QTest::newRow("quadrotor") << int(MAV_TYPE_QUADROTOR) << 0xffu;
    QTest::newRow("helicopter") << int(MAV_TYPE_HELICOPTER) << 0xffu;
    QTest::newRow("VTOL") << int(MAV_TYPE_VTOL_TAILSITTER_QUADROTOR) << 0x9fu;
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << 0x1fu;
    QTest::newRow("rover") << int(MAV_TYPE_GROUND_ROVER) << 0x07u;
    QTest::newRow("sub") << int(MAV_TYPE_SUBMARINE) << 0x07u;
}

void PX4FirmwarePluginTest::capabilities()
{
    QFETCH(int, type);
    QFETCH(uint, mask);
    const auto vehicle = _offline(static_cast<MAV_TYPE>(type));
    // Visits the single bits 0x01, 0x02 and so on up to 0x80, eight queries in all, so
    // capabilities missing from the mask are checked as well as those present.
    for (uint bit = 1; bit <= 0x80; bit <<= 1) {
        QCOMPARE(_plugin->hasCapabilities(vehicle.get(), bit), bool(mask & bit));
    }
    QCOMPARE(_plugin->hasCapabilities(vehicle.get(), mask), true);
    // A query for several bits is true only if the vehicle has them all. These two capabilities
    // are bits 0x08 and 0x10: a fixed wing with 0x1f has both, a rover with 0x07 has neither.
    QCOMPARE(_plugin->hasCapabilities(vehicle.get(), FirmwarePlugin::OrbitModeCapability | FirmwarePlugin::TakeoffVehicleCapability),
             bool(mask & 0x08) && bool(mask & 0x10));
}

void PX4FirmwarePluginTest::missionCommands_data()
{
    QTest::addColumn<int>("vehicleClass");
    // The commands that follow the common ones for this class. Lists are compared element by
    // element, so the order counts as well as the content.
    QTest::addColumn<QList<int>>("tail");
    const QList<int> vtol = {MAV_CMD_DO_VTOL_TRANSITION, MAV_CMD_NAV_VTOL_TAKEOFF, MAV_CMD_NAV_VTOL_LAND,
                             MAV_CMD_NAV_LAND, MAV_CMD_NAV_TAKEOFF};
    const QList<int> landTakeoff = {MAV_CMD_NAV_LAND, MAV_CMD_NAV_TAKEOFF};
    // A generic vehicle gets the fullest list, the same as a VTOL, whereas rovers and subs get no
    // land or takeoff commands.
    QTest::newRow("generic") << int(ZvtMAVLink::VehicleClassGeneric) << vtol;
    QTest::newRow("VTOL") << int(ZvtMAVLink::VehicleClassVTOL) << vtol;
    QTest::newRow("fixed wing") << int(ZvtMAVLink::VehicleClassFixedWing) << landTakeoff;
    QTest::newRow("multi-rotor") << int(ZvtMAVLink::VehicleClassMultiRotor) << landTakeoff;
    QTest::newRow("rover") << int(ZvtMAVLink::VehicleClassRoverBoat) << QList<int>{};
    QTest::newRow("sub") << int(ZvtMAVLink::VehicleClassSub) << QList<int>{};
}

void PX4FirmwarePluginTest::missionCommands()
{
    QFETCH(int, vehicleClass);
    QFETCH(QList<int>, tail);
    // MAVLink command numbers shared by all the tested classes, in the order the plug-in returns
    // them. A command inserted in the middle of the plug-in's list has to be inserted at the same
    // place here.
    const QList<int> common = {16, 17, 19, 20, 177, 203, 206, 183, 187, 178, 179, 189, 195,
                               196, 197, 204, 205, 530, 2000, 2001, 2500, 2501, 93, 115, 31, 211};
    const auto asInts = [](const QList<MAV_CMD> &commands) {
        QList<int> ints;
        for (MAV_CMD command : commands) {
            ints << int(command);
        }
        return ints;
    };
    const auto klass = static_cast<ZvtMAVLink::VehicleClass_t>(vehicleClass);
    // This setting belongs to the application-wide settings and outlives the row. It is therefore
    // forced to false before the first query and put back to false at the end.
    Fact *gate = SettingsManager::instance()->planViewSettings()->useConditionGate();
    gate->setRawValue(false);
    QCOMPARE(asInts(_plugin->supportedMissionCommands(klass)), common + tail);
    gate->setRawValue(true);
    // The gate command comes last, after the class-specific tail, and does not depend on the
    // vehicle class.
    QCOMPARE(asInts(_plugin->supportedMissionCommands(klass)), common + tail + QList<int>{MAV_CMD_CONDITION_GATE});
    gate->setRawValue(false);
}

void PX4FirmwarePluginTest::missionCommandOverrides_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("file");
    QTest::newRow("generic") << int(ZvtMAVLink::VehicleClassGeneric) << ":/json/PX4-MavCmdInfoCommon.json";
    QTest::newRow("fixed wing") << int(ZvtMAVLink::VehicleClassFixedWing) << ":/json/PX4-MavCmdInfoFixedWing.json";
    QTest::newRow("multi-rotor") << int(ZvtMAVLink::VehicleClassMultiRotor) << ":/json/PX4-MavCmdInfoMultiRotor.json";
    QTest::newRow("rover") << int(ZvtMAVLink::VehicleClassRoverBoat) << ":/json/PX4-MavCmdInfoRover.json";
    QTest::newRow("sub") << int(ZvtMAVLink::VehicleClassSub) << ":/json/PX4-MavCmdInfoSub.json";
    QTest::newRow("VTOL") << int(ZvtMAVLink::VehicleClassVTOL) << ":/json/PX4-MavCmdInfoVTOL.json";
    QTest::newRow("airship") << int(ZvtMAVLink::VehicleClassAirship) << "";
}

void PX4FirmwarePluginTest::missionCommandOverrides()
{
    QFETCH(int, vehicleClass);
    QFETCH(QString, file);
    // A class without an override file must also produce a warning naming its number, here 7 for
    // the airship. The expectation has to be registered before the call below.
    if (file.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg,
                             "PX4FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t: 7");
    }
    QCOMPARE(_plugin->missionCommandOverrides(static_cast<ZvtMAVLink::VehicleClass_t>(vehicleClass)), file);
}

void PX4FirmwarePluginTest::reportedModesFollowAirframeRule()
{
    // A vehicle's own list: known custom modes get the airframe flags, others keep theirs.
    FirmwareFlightMode orbit{QStringLiteral("Circle"), 0, 0x1030000, true, false, true, true};
    // Reported with the airframe flags the wrong way round for its known custom mode: fixed wing
    // set and multi-rotor clear. The plug-in has to swap them. Special, on the next line, has the
    // same flags but an unlisted custom mode, so it keeps them.
    FirmwareFlightMode follow{QStringLiteral("Follow"), 0, 0x8040000, true, false, true, false};
    FirmwareFlightMode other{QStringLiteral("Special"), 0, 0xa040000, true, false, true, false};
    _plugin->setAvailableFlightModes({orbit, follow, other});
    // The answers are copied into locals and the built-in table is restored before anything is
    // compared. A failing check returns from the function at once, and checking earlier would
    // leave the three-mode list in the shared plug-in for later tests.
    const QList<FirmwareFlightMode> table = _plugin->flightModeList();
    const QString followName = _plugin->followFlightMode();
    const QString pauseName = _plugin->pauseFlightMode();
    _plugin->setAvailableFlightModes(PX4FirmwarePlugin::builtInFlightModes());

    QCOMPARE(table.size(), 3);
    QVERIFY(!table.at(0).fixedWing && !table.at(0).multiRotor);
    QVERIFY(!table.at(1).fixedWing && table.at(1).multiRotor);
    QVERIFY(table.at(2).fixedWing && !table.at(2).multiRotor);
    // Only the airframe flags are corrected. Whether a mode can be set stays as the vehicle
    // reported it, although the built-in Orbit row says false for the same custom mode.
    QVERIFY(table.at(0).canBeSet);
    // The roles follow the reported names.
    QCOMPARE(followName, QStringLiteral("Follow"));
    // None of the three reported modes has Hold's custom mode, so the pause role loses its name
    // for as long as this list is in force.
    QCOMPARE(pauseName, QString());
    QCOMPARE(_plugin->followFlightMode(), QString());
    QCOMPARE(_plugin->flightModeList().size(), qsizetype(std::size(kModeTable)));
}

void PX4FirmwarePluginTest::toolIndicators()
{
    const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
    const QVariantList &tools = _plugin->toolIndicators(vehicle.get());
    // Compares addresses, not contents: the plug-in hands out one and the same list whichever
    // vehicle is passed, and accepts null here.
    QCOMPARE(&_plugin->toolIndicators(nullptr), &tools);
    QCOMPARE(tools.size(), 8);
    QCOMPARE(tools.at(0).toUrl(), QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4FlightModeIndicator.qml")));
    QCOMPARE(tools.at(1).toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/VehicleGPSIndicator.qml")));
    QCOMPARE(tools.at(5).toUrl(), QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4BatteryIndicator.qml")));
    QCOMPARE(_plugin->modeIndicators(vehicle.get()).size(), 2);
    QCOMPARE(_plugin->mainStatusIndicatorContentItem(vehicle.get()).toUrl(),
             QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml")));
}

void PX4FirmwarePluginTest::smallAnswers()
{
    const auto rover = _offline(MAV_TYPE_GROUND_ROVER);
    const auto sub = _offline(MAV_TYPE_SUBMARINE);
    const auto boat = _offline(MAV_TYPE_SURFACE_BOAT);
    QVERIFY(_plugin->supportsNegativeThrust(rover.get()));
    QVERIFY(_plugin->supportsNegativeThrust(sub.get()));
    QVERIFY(!_plugin->supportsNegativeThrust(boat.get()));
    // The 16-bit value moves to the upper half, where PX4 keeps main and sub mode: 0x0304 becomes
    // 0x03040000, which is Hold. The next check shows that the full 16-bit range fits without
    // losing bits.
    QCOMPARE(_plugin->customModeFromHighLatency(0x0304), 0x03040000u);
    QCOMPARE(_plugin->customModeFromHighLatency(0xffff), 0xffff0000u);
    QCOMPARE(_plugin->autoDisarmParameter(rover.get()), QStringLiteral("COM_DISARM_LAND"));
    QCOMPARE(_plugin->offlineEditingParameterFile(rover.get()), QStringLiteral(":/FirmwarePlugin/PX4/PX4.OfflineEditing.params"));
    QCOMPARE(_plugin->brandImageIndoor(rover.get()), QStringLiteral("/qmlimages/PX4/BrandImage"));
    QCOMPARE(_plugin->brandImageOutdoor(rover.get()), QStringLiteral("/qmlimages/PX4/BrandImage"));
    QCOMPARE(_plugin->_internalParameterMetaDataFile(rover.get()),
             QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml"));
    // Without parameters (a vehicle of a firmware with no parameter file): no limits, no gripper, no flight time.
    const auto bare = std::make_unique<Vehicle>(MAV_AUTOPILOT_GENERIC, MAV_TYPE_GROUND_ROVER);
    // NaN means that no limit is known, and haveMRSpeedLimits() is false in that case. A caller
    // has to ask one or the other before it calculates with the speed.
    QVERIFY(qIsNaN(_plugin->maximumHorizontalSpeedMultirotor(bare.get())));
    QVERIFY(!_plugin->haveMRSpeedLimits(bare.get()));
    QVERIFY(!_plugin->hasGripper(bare.get()));
    QCOMPARE(_plugin->hobbsMeter(bare.get()), QStringLiteral("0000:00:00"));
    // The offline vehicle has the defaults of its parameter file: a speed limit, no gripper, no flight time.
    QCOMPARE(_plugin->maximumHorizontalSpeedMultirotor(rover.get()), 8.0);
    QVERIFY(_plugin->haveMRSpeedLimits(rover.get()));
    QVERIFY(!_plugin->hasGripper(rover.get()));
    QCOMPARE(_plugin->hobbsMeter(rover.get()), QStringLiteral("0000:00:00"));
    // The per-vehicle data, and PX4's fixed answer for setting the current mission item.
    auto *data = qobject_cast<PX4FirmwarePluginInstanceData *>(rover->firmwarePluginInstanceData());
    QVERIFY(data);
    // No version message has passed through this new vehicle, so the flag is still clear.
    QVERIFY(!data->versionNotified());
    // This command is marked as unsupported from the outset, while the one below starts as
    // unknown. Code that asks has to handle three states and not treat unknown as a refusal.
    QCOMPARE(data->commandSupported(MAV_CMD_DO_SET_MISSION_CURRENT), FirmwarePluginInstanceData::CommandNotSupported);
    QCOMPARE(data->anyVersionSupportsCommand(MAV_CMD_DO_REPOSITION), FirmwarePluginInstanceData::CommandSupportUnknown);
}

void PX4FirmwarePluginTest::oldFirmwareWarning_data()
{
    // The bytes from the top are major, minor, patch and release type. 0x010400ff is thus 1.4.0
    // with type 0xff, and 0x010f00ff is 1.15.0, since 0x0f is 15. The type byte must not lift
    // 1.4.0 over the limit.
    QTest::addColumn<uint>("version");
    QTest::addColumn<int>("compid");
    QTest::addColumn<bool>("warns");
    QTest::newRow("1.4.0") << 0x01040000u << 1 << true;
    QTest::newRow("1.4.0 official type") << 0x010400ffu << 1 << true;
    // Zero unpacks to 0.0.0, which is below 1.4.1, so a vehicle that does not know its version is
    // warned about too.
    QTest::newRow("unknown version 0") << 0u << 1 << true;
    QTest::newRow("1.4.1") << 0x01040100u << 1 << false;
    QTest::newRow("1.15.0") << 0x010f00ffu << 1 << false;
    // The version is old enough to warn, but it comes from the camera component and says nothing
    // about the autopilot's firmware.
    QTest::newRow("from the camera") << 0x01040000u << int(MAV_COMP_ID_CAMERA) << false;
}

void PX4FirmwarePluginTest::oldFirmwareWarning()
{
    QFETCH(uint, version);
    QFETCH(int, compid);
    QFETCH(bool, warns);
    const QString text = QStringLiteral("Zavolta supports PX4 Pro firmware Version 1.4.1 and above. You are using a "
                                        "version prior to that which will lead to unpredictable results. Please "
                                        "upgrade your firmware.");
    const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
    mavlink_message_t message = autopilotVersion(version, uint8_t(compid));
    // True means that the message goes on to the rest of the program. Even the message that
    // triggers the warning is passed on.
    QVERIFY(_plugin->adjustIncomingMessage(vehicle.get(), &message));
    QCOMPARE(_messages(), warns ? QStringList{text} : QStringList{});
    // Once per vehicle.
    QVERIFY(_plugin->adjustIncomingMessage(vehicle.get(), &message));
    QCOMPARE(_messages().size(), warns ? 1 : 0);
    // A second vehicle gets its own warning, bringing the total to two. This shows that the record
    // of having warned is kept per vehicle and not in the shared plug-in.
    const auto second = _offline(MAV_TYPE_QUADROTOR);
    QVERIFY(_plugin->adjustIncomingMessage(second.get(), &message));
    QCOMPARE(_messages().size(), warns ? 2 : 0);

    // Other messages pass untouched.
    mavlink_message_t heartbeat = VehicleTest::heartbeat();
    // Taken before the call, because the plug-in receives a pointer and could alter the message in
    // place. The comparison covers the whole structure, header and payload.
    const mavlink_message_t copy = heartbeat;
    QVERIFY(_plugin->adjustIncomingMessage(vehicle.get(), &heartbeat));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&heartbeat), sizeof(heartbeat)),
             QByteArray(reinterpret_cast<const char *>(&copy), sizeof(copy)));
}

void PX4FirmwarePluginTest::latestVersionFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("versionType");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<bool>("unreadable");
    // The beta comes first and has the higher number, yet 1.15.4 is expected: the search has to
    // pass over entries not marked as stable and not simply take the first version it meets.
    const QByteArray releases = R"([{"name": "v1.16.0-beta1"}, {"name": "v1.15.4 Stable Release"}])";
    const int official = FIRMWARE_VERSION_TYPE_OFFICIAL;
    // The vehicle runs 1.15.2.
    QTest::newRow("official, older") << releases << official << "1.15.4" << false;
    // No warning is expected here. The result is empty because of the vehicle's firmware type, not
    // because the file could not be parsed.
    QTest::newRow("beta firmware is left alone") << releases << int(FIRMWARE_VERSION_TYPE_BETA) << "" << false;
    QTest::newRow("same version") << QByteArray("v1.15.2 Stable") << official << "" << false;
    QTest::newRow("vehicle newer") << QByteArray("v1.14.9 Stable") << official << "" << false;
    QTest::newRow("no version in file") << QByteArray("<html>rate limited</html>") << official << "" << true;
    // A version that is not major.minor.patch is no newer version.
    QTest::newRow("two parts") << QByteArray("v1.16 Stable") << official << "" << true;
    QTest::newRow("empty version") << QByteArray("v Stable") << official << "" << true;
    QTest::newRow("commas") << QByteArray("v1,16,0 Stable") << official << "" << true;
}

void PX4FirmwarePluginTest::latestVersionFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, versionType);
    QFETCH(QString, newer);
    QFETCH(bool, unreadable);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(contents), contents.size());
    // Closing flushes the contents so that the plug-in can open the file by name. The file stays
    // on disk until the QTemporaryFile object goes out of scope.
    file.close();

    const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
    vehicle->setFirmwareVersion(1, 15, 2, static_cast<FIRMWARE_VERSION_TYPE>(versionType));
    // Created after the firmware version is set, so it counts just what the downloaded file
    // causes: one signal when a newer version is taken, none otherwise.
    QSignalSpy changed(vehicle.get(), &Vehicle::newerFirmwareVersionChanged);
    if (unreadable) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to parse version info from file")));
    }
    _plugin->versionFileDownloaded(QStringLiteral("https://example.invalid/releases"), file.fileName(), vehicle.get());
    QCOMPARE(vehicle->newerFirmwareVersion(), newer);
    QCOMPARE(changed.count(), newer.isEmpty() ? 0 : 1);

    // A file that cannot be read changes nothing either.
    QTest::ignoreMessage(QtWarningMsg, "Error opening downloaded version file.");
    // The name with the added suffix does not exist, so opening fails. A version found by the
    // first call must survive this failure and not be cleared.
    _plugin->versionFileDownloaded(QStringLiteral("releases"), file.fileName() + QStringLiteral(".gone"), vehicle.get());
    QCOMPARE(vehicle->newerFirmwareVersion(), newer);
}

// Whatever the downloaded file holds, only a whole version newer than the vehicle's is taken.
void PX4FirmwarePluginTest::latestVersionFileBadInput()
{
    const QByteArray seed = R"([{"tag_name": "v1.16.0-rc1", "name": "v1.16.0-rc1"},)"
                            R"( {"tag_name": "v1.15.4", "name": "v1.15.4 Stable Release", "draft": false}])";
    const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
    vehicle->setFirmwareVersion(1, 15, 2);
    ZvtTest::BadInputRunner runner(QStringLiteral("px4-releases"));
    const QString path = runner.filePath(QStringLiteral("releases.json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 400, 0x9e3779b9u);
    for (int i = 0; i < inputs.size(); ++i) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        // Cleared before every input. Otherwise a version taken from an earlier mutation would
        // still be there and would be counted as the result of this one.
        vehicle->setNewerFirmwareVersion(QString());
        _plugin->versionFileDownloaded(QStringLiteral("releases"), path, vehicle.get());
        const QString newer = vehicle->newerFirmwareVersion();
        QString problem;
        // A negative comparison means that the vehicle is older. With the vehicle at 1.15.2, a
        // result of 1.15.4 passes, while 1.15.2, 1.14.9 or the two-part 1.16 would be reported as
        // a problem.
        if (!newer.isEmpty() && (newer.split(QLatin1Char('.')).size() != 3 ||
                                 FirmwarePlugin::versionCompare(vehicle.get(), newer) >= 0)) {
            problem = QStringLiteral("taken as newer: ") + newer;
        }
        const QString failure = runner.end(!newer.isEmpty(), problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Bad files may be logged, but must not raise a message to the user. Since nothing clears the
    // list inside the loop, this covers all inputs together.
    QVERIFY(_messages().isEmpty());
}

// AUTOPILOT_VERSION of any length and content: the message is kept, and the warning comes at most once.
void PX4FirmwarePluginTest::autopilotVersionBadInput()
{
    // The seed is 1.15.0 from component 1, which gives no warning by itself. A warning in the loop
    // therefore comes from changed payload bytes.
    const mavlink_message_t seedMessage = autopilotVersion(0x010f00ffu, 1);
    const QByteArray seed(_MAV_PAYLOAD(&seedMessage), seedMessage.len);
    ZvtTest::BadInputRunner runner(QStringLiteral("px4-autopilot-version"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 300, 0x5eedu);
    for (int i = 0; i < inputs.size(); ++i) {
        runner.begin(i, inputs[i]);
        // A new vehicle for every input, because one that had already been warned about would stay
        // silent and hide the outcome of later inputs.
        const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
        mavlink_message_t message = seedMessage;
        // The cut to the maximum payload of 255 bytes keeps the copy within the message buffer and
        // lets the length fit into the 8-bit len field.
        const QByteArray payload = inputs[i].left(MAVLINK_MAX_PAYLOAD_LEN);
        // The message starts as a copy of the seed. Without this clearing, a short input would
        // leave the seed's remaining bytes behind it and not be tested as a truncated payload.
        memset(_MAV_PAYLOAD_NON_CONST(&message), 0, MAVLINK_MAX_PAYLOAD_LEN);
        memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload.constData(), size_t(payload.size()));
        message.len = uint8_t(payload.size());
        _app()->clearAppMessages();
        // The same message is sent twice so that a repeated warning shows up as a second text. If
        // the first call drops it, the second is not made and the input is reported as dropped.
        const bool kept = _plugin->adjustIncomingMessage(vehicle.get(), &message) &&
                          _plugin->adjustIncomingMessage(vehicle.get(), &message);
        const QString problem = !kept ? QStringLiteral("message dropped")
                                : _messages().size() > 1 ? QStringLiteral("warned twice") : QString();
        const QString failure = runner.end(!_messages().isEmpty(), problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void PX4FirmwarePluginTest::parameterMetaDataObjects()
{
    QObject notMetaData;
    QTest::ignoreMessage(QtWarningMsg, "Internal error: pointer passed to PX4FirmwarePlugin::getMetaDataForFact not "
                                       "PX4ParameterMetaData");
    // An object of the wrong type is detected by the plug-in, which logs the warning and returns
    // null. Callers have to be ready for that null.
    QCOMPARE(_plugin->getMetaDataForFact(&notMetaData, QStringLiteral("MPC_XY_VEL_MAX"), FactMetaData::valueTypeFloat,
                                         MAV_TYPE_QUADROTOR),
             nullptr);

    // Without a file the object is still made, owned by the plug-in, and answers every name.
    QObject *metaData = _plugin->loadParameterMetaData(QString());
    QVERIFY(qobject_cast<PX4ParameterMetaData *>(metaData));
    QCOMPARE(metaData->parent(), _plugin);
    FactMetaData *first = _plugin->getMetaDataForFact(metaData, QStringLiteral("NO_SUCH_PARAM"), FactMetaData::valueTypeInt32,
                                                      MAV_TYPE_QUADROTOR);
    QVERIFY(first);
    // The second lookup must give the same pointer, so the entry made for an unknown name is kept
    // and not built anew on each request.
    QCOMPARE(_plugin->getMetaDataForFact(metaData, QStringLiteral("NO_SUCH_PARAM"), FactMetaData::valueTypeInt32,
                                         MAV_TYPE_QUADROTOR),
             first);
    // Its parent is the shared plug-in, which would otherwise keep it after this test. Deleting a
    // QObject also removes it from its parent's children, so it is not deleted twice.
    delete metaData;
}

void PX4FirmwarePluginTest::guidedWithoutPosition()
{
    const auto vehicle = _offline(MAV_TYPE_QUADROTOR);
    // Each of the five guided calls in this function must refuse with exactly one text. The texts
    // are compared as one list at the end, so the order of the calls matters.
    _plugin->guidedModeTakeoff(vehicle.get(), 10);
    _plugin->guidedModeGotoLocation(vehicle.get(), QGeoCoordinate(47, 8), 0);
    _plugin->guidedModeChangeAltitude(vehicle.get(), 5, false);
    // A coordinate built from latitude and longitude alone has NaN as its altitude. Home is then
    // known but its altitude is not, which leads to a different refusal from the call before.
    vehicle->_storeHomePosition(QGeoCoordinate(47, 8));
    _plugin->guidedModeChangeAltitude(vehicle.get(), 5, true);
    const auto vtol = _offline(MAV_TYPE_VTOL_TILTROTOR);
    _plugin->guidedModeChangeHeading(vtol.get(), QGeoCoordinate(47, 8));
    QCOMPARE(_messages(), (QStringList{QStringLiteral("Unable to takeoff, vehicle position not known."),
                                      QStringLiteral("Unable to go to location, vehicle position not known."),
                                      QStringLiteral("Unable to change altitude, home position unknown."),
                                      QStringLiteral("Unable to change altitude, home position altitude unknown."),
                                      QStringLiteral("Vehicle does not support guided rotate")}));
    // A refusal must also leave no command waiting. Checking the texts alone would not reveal a
    // command that was queued along with the message.
    QCOMPARE(vehicle->pendingCommandCount(), 0);
    QCOMPARE(vtol->pendingCommandCount(), 0);
}

// Supplies the program's entry point. The class with Q_OBJECT is defined in this source file and
// not in a header, so the generated moc code has to be included after it.
ZVT_VEHICLE_TEST_MAIN(PX4FirmwarePluginTest)
#include "PX4FirmwarePluginTest.moc"
