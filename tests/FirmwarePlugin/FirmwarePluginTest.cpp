/*
 * Exercises the base firmware plug-in without a connected vehicle: pure lookups and comparisons on
 * one side, calls that must refuse or do nothing on the other. Each test row gets a new Vehicle
 * from init() and an emptied list of application messages, while the plug-in member is shared by
 * all of them. Tests that change a plug-in's state therefore build their own. Expected warnings
 * are announced before the call that logs them, and the download test swaps global settings for
 * its duration and puts them back before it checks anything.
 */
#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "GCSMotionReport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Per-vehicle data whose fixed answers the test chooses.
class FixedAnswers : public FirmwarePluginInstanceData
{
public:
    // A command without an entry counts as unknown, which leaves the decision to what
    // setCommandSupported() has learned.
    CommandSupport anyVersionSupportsCommand(MAV_CMD command) const override
    {
        return answers.value(command, CommandSupportUnknown);
    }
    QMap<MAV_CMD, CommandSupport> answers;
};

// Builds one row of a flight-mode table; settable unless the caller says otherwise.
FirmwareFlightMode mode(const QString &name, uint32_t customMode, bool canBeSet = true)
{
    FirmwareFlightMode row;
    row.mode_name = name;
    row.custom_mode = customMode;
    row.canBeSet = canBeSet;
    return row;
}

// A plug-in whose latest version file is on an outside host; records the files it got.
class OutsideVersionFile : public FirmwarePlugin
{
public:
    QString _getLatestVersionFileUrl(Vehicle * /*vehicle*/) override
    {
        return QStringLiteral("https://firmware.example/Copter/stable/Pixhawk1/git-version.txt");
    }
    // Taken case-sensitively, the pattern passes over "V4.5.6" in the first line of the served
    // file and captures 4.5.6 from "v4.5.6" in the second.
    QString versionRegex() const override { return QStringLiteral("v([0-9.]*)"); }
    void versionFileDownloaded(const QString &remoteFile, const QString &localFile, Vehicle *vehicle) override
    {
        // Recorded before the base class handles the file, so the download counts whatever the
        // base makes of its content.
        downloaded.append(remoteFile);
        FirmwarePlugin::versionFileDownloaded(remoteFile, localFile, vehicle);
    }
    QStringList downloaded;
};

} // namespace

// The generic plug-in: mode names from base mode flags, its flight-mode table, version comparison, the latest
// version asked through the host override of the tests, override files, indicators, per-vehicle command support,
// and guided actions it refuses.
class FirmwarePluginTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row of a data-driven test as well, so a firmware version set by one row
    // does not reach the next.
    void init();
    void cleanup();

    void flightModeName_data();
    void flightModeName();
    void duplicateCustomModeKeepsFirstRowAndLastName();
    void versionCompare_data();
    void versionCompare();
    void latestVersionThroughOverride();
    void missionCommandOverrides_data();
    void missionCommandOverrides();
    void indicatorsFixedByFirstCall();
    void commandSupport_data();
    void commandSupport();
    void guidedActionsRefused();
    void motionReportWithoutLinkSendsNothing();

private:
    // Gives null if the running application is of another class; the main macro at the end has to
    // provide the right one.
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }

    std::unique_ptr<Vehicle> _vehicle;
    // Lives as long as the test object. Whatever it caches, such as the indicator lists, stays for
    // the later tests.
    FirmwarePlugin _plugin;
};

void FirmwarePluginTest::init()
{
    _app()->clearAppMessages();
    _vehicle = std::make_unique<Vehicle>(MAV_AUTOPILOT_GENERIC, MAV_TYPE_QUADROTOR);
}

void FirmwarePluginTest::cleanup()
{
    _vehicle.reset();
}

void FirmwarePluginTest::flightModeName_data()
{
    // baseMode holds the MAVLink base mode bits: 0x80 armed, 0x40 manual, 0x10 stabilize, 0x08
    // guided, 0x04 auto, 0x02 test, 0x01 custom mode enabled.
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<QString>("name");
    // A base mode of 0 is decided first; the custom mode is not looked at.
    QTest::newRow("no flags") << 0 << 0x30000u << "PreFlight";
    QTest::newRow("no flags, any custom mode") << 0 << 0xffffffffu << "PreFlight";
    QTest::newRow("custom mode not in table") << 1 << 0x10000u << "Custom:0x10000";
    // 0x51 is manual, stabilize and custom together. The custom bit alone decides, and a number
    // missing from the table is printed in hex.
    QTest::newRow("custom mode wins over other flags") << 0x51 << 0xabcu << "Custom:0xabc";
    QTest::newRow("manual stabilize") << 0x50 << 0u << "Manual Stabilize";
    // The names after "Manual" carry their own leading blank. Joined to another they read well
    // (0x50 gives "Manual Stabilize"), but alone the blank stays.
    QTest::newRow("auto alone keeps its blank") << 0x04 << 0u << " Auto";
    QTest::newRow("stabilize alone") << 0x10 << 0u << " Stabilize";
    // 0xde is 0x80 + 0x40 + 0x10 + 0x08 + 0x04 + 0x02, without the custom bit, which would have
    // taken over.
    QTest::newRow("every flag") << 0xde << 0u << "Manual Stabilize Guided Auto Test";
    // The armed bit adds no name, yet makes the base mode non-zero, so the result is empty and not
    // "PreFlight".
    QTest::newRow("armed only") << 0x80 << 0u << "";
}

void FirmwarePluginTest::flightModeName()
{
    QFETCH(int, baseMode);
    QFETCH(uint, customMode);
    QFETCH(QString, name);
    QCOMPARE(_plugin.flightMode(uint8_t(baseMode), customMode), name);
}

void FirmwarePluginTest::duplicateCustomModeKeepsFirstRowAndLastName()
{
    // A plug-in of its own, because replacing the table of the shared one would change what the
    // other tests see.
    FirmwarePlugin plugin;
    plugin.setAvailableFlightModes({mode(QStringLiteral("First"), 7), mode(QStringLiteral("Other"), 8),
                                    mode(QStringLiteral("Second"), 7, false)});
    // Mode 7 comes twice. The list drops the second row, while the lookup from number to name is
    // overwritten by it.
    QCOMPARE(plugin.flightModeList().size(), 2);
    QCOMPARE(plugin.flightModeList().at(0).mode_name, QStringLiteral("First"));
    QVERIFY(plugin.flightModeList().at(0).canBeSet);
    QCOMPARE(plugin.flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 7), QStringLiteral("Second"));
    QCOMPARE(plugin.flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 8), QStringLiteral("Other"));

    // A new list replaces the table and the names.
    plugin.setAvailableFlightModes({mode(QStringLiteral("Only"), 9)});
    QCOMPARE(plugin.flightModeList().size(), 1);
    // Mode 7 left with the old table, so its name falls back to the hex form.
    QCOMPARE(plugin.flightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 7), QStringLiteral("Custom:0x7"));

    // The base plug-in itself does not encode mode names.
    uint8_t baseMode = 9;
    uint32_t customMode = 9;
    QTest::ignoreMessage(QtWarningMsg, "FirmwarePlugin::setFlightMode called on base class, not supported");
    // "Only" is in the table just set, and still the base class refuses it.
    QVERIFY(!plugin.setFlightMode(QStringLiteral("Only"), &baseMode, &customMode));
}

void FirmwarePluginTest::versionCompare_data()
{
    QTest::addColumn<QString>("version");
    // The sign is that of the vehicle against the given version: 4.1.2 against 4.1.3 gives -1,
    // against 4.0.9 it gives 1. The first part that differs decides.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("warns");
    // The vehicle runs 4.1.2.
    QTest::newRow("equal") << "4.1.2" << 0 << false;
    QTest::newRow("newer patch") << "4.1.3" << -1 << false;
    QTest::newRow("older minor") << "4.0.9" << 1 << false;
    QTest::newRow("newer major beats smaller minor") << "5.0.0" << -1 << false;
    QTest::newRow("older major beats larger minor") << "3.9.9" << 1 << false;
    // Anything but three parts yields -1 as well; the warning is what tells it from a vehicle that
    // is really older.
    QTest::newRow("two parts") << "4.1" << -1 << true;
    QTest::newRow("four parts") << "4.1.2.3" << -1 << true;
    // QString::toInt() gives 0 for "x", so this compares 4.1.2 with 4.1.0.
    QTest::newRow("patch not a number counts as 0") << "4.1.x" << 1 << false;
    QTest::newRow("empty") << "" << -1 << true;
}

void FirmwarePluginTest::versionCompare()
{
    QFETCH(QString, version);
    QFETCH(int, result);
    QFETCH(bool, warns);
    _vehicle->setFirmwareVersion(4, 1, 2);
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, "Error parsing version number: wrong format");
    }
    QCOMPARE(FirmwarePlugin::versionCompare(_vehicle.get(), version), result);
    const QStringList parts = version.split(QLatin1Char('.'));
    // The overload with numbers has to agree with the one taking text. Rows that warn lack exactly
    // three parts, and parts[2] would be out of range for "4.1".
    if (!warns) {
        QCOMPARE(FirmwarePlugin::versionCompare(_vehicle.get(), parts[0].toInt(), parts[1].toInt(), parts[2].toInt()),
                 result);
    }
}

void FirmwarePluginTest::latestVersionThroughOverride()
{
    // The override's server answers in place of the outside host; the check is made outside the tests only.
    const QByteArray path = "/Copter/stable/Pixhawk1/git-version.txt";
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute(path, QByteArray("APM:Copter V4.5.6 (0123abcd)\nv4.5.6\n"));
    // Kept to be put back: the override is global and outlives this test.
    const QUrl replaced = ZvtServiceUrls::hostOverride();
    ZvtServiceUrls::setHostOverride(QUrl(server.base()));
    // The plug-in skips the version check while unit tests are marked as running.
    _app()->setRunningUnitTests(false);
    OutsideVersionFile plugin;
    plugin.checkLatestStableVersion(_vehicle.get());
    // The download finishes through the event loop, which qWaitFor() keeps turning. The result is
    // stored, not verified yet.
    const bool downloaded = QTest::qWaitFor([&plugin] { return !plugin.downloaded.isEmpty(); }, ZvtTest::scaledMs(10000));
    // Both settings are restored before the first check, since a failing QVERIFY returns at once
    // and would leave them changed for the following tests.
    _app()->setRunningUnitTests(true);
    ZvtServiceUrls::setHostOverride(replaced);
    QVERIFY(downloaded);
    QCOMPARE(server.count(path), 1);
    // The override swaps the host and keeps the path, and the plug-in is told the address really
    // fetched.
    QCOMPARE(plugin.downloaded, QStringList{server.base() + QString::fromLatin1(path)});
}

void FirmwarePluginTest::missionCommandOverrides_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("file");
    QTest::newRow("generic") << int(ZvtMAVLink::VehicleClassGeneric) << ":/json/MavCmdInfoCommon.json";
    QTest::newRow("fixed wing") << int(ZvtMAVLink::VehicleClassFixedWing) << ":/json/MavCmdInfoFixedWing.json";
    QTest::newRow("multi-rotor") << int(ZvtMAVLink::VehicleClassMultiRotor) << ":/json/MavCmdInfoMultiRotor.json";
    QTest::newRow("rover") << int(ZvtMAVLink::VehicleClassRoverBoat) << ":/json/MavCmdInfoRover.json";
    QTest::newRow("sub") << int(ZvtMAVLink::VehicleClassSub) << ":/json/MavCmdInfoSub.json";
    QTest::newRow("VTOL") << int(ZvtMAVLink::VehicleClassVTOL) << ":/json/MavCmdInfoVTOL.json";
    // This class has no file: the answer is empty and the warning carries the class number, the 7
    // expected in missionCommandOverrides().
    QTest::newRow("airship has none") << int(ZvtMAVLink::VehicleClassAirship) << "";
}

void FirmwarePluginTest::missionCommandOverrides()
{
    QFETCH(int, vehicleClass);
    QFETCH(QString, file);
    // The empty file name picks the row that warns.
    if (file.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("missionCommandOverrides called with bad VehicleClass_t: 7")));
    }
    QCOMPARE(_plugin.missionCommandOverrides(static_cast<ZvtMAVLink::VehicleClass_t>(vehicleClass)), file);
}

void FirmwarePluginTest::indicatorsFixedByFirstCall()
{
    Vehicle other(MAV_AUTOPILOT_GENERIC, MAV_TYPE_FIXED_WING);
    // The list is returned by reference, so comparing addresses shows that the second vehicle, a
    // fixed wing, gets the very same list and not an equal copy.
    const QVariantList &tools = _plugin.toolIndicators(_vehicle.get());
    QCOMPARE(&_plugin.toolIndicators(&other), &tools);
    QCOMPARE(tools.size(), 8);
    QCOMPARE(tools.first().toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/Controls/FlightModeIndicator.qml")));
    QCOMPARE(tools.at(5).toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/Controls/BatteryIndicator.qml")));
    QCOMPARE(tools.last().toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/GimbalIndicator.qml")));

    // Asked for the other vehicle first this time: the list does not depend on which one comes
    // first.
    const QVariantList &modes = _plugin.modeIndicators(&other);
    QCOMPARE(&_plugin.modeIndicators(_vehicle.get()), &modes);
    QCOMPARE(modes, (QVariantList{QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/MultiVehicleSelector.qml")),
                                  QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/LinkIndicator.qml"))}));
}

void FirmwarePluginTest::commandSupport_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("learned");
    QTest::addColumn<int>("result");
    // -1 stands for "not set" and must stay outside the enum values, because commandSupport()
    // takes every value from 0 up as an answer.
    const int none = -1;
    QTest::newRow("nothing known") << none << none << int(FirmwarePluginInstanceData::CommandSupportUnknown);
    QTest::newRow("learned supported") << none << int(FirmwarePluginInstanceData::CommandSupported)
                                       << int(FirmwarePluginInstanceData::CommandSupported);
    // A fixed refusal is final, whatever this vehicle answered before.
    QTest::newRow("fixed unsupported ignores what was learned")
        << int(FirmwarePluginInstanceData::CommandNotSupported) << int(FirmwarePluginInstanceData::CommandSupported)
        << int(FirmwarePluginInstanceData::CommandNotSupported);
    // A fixed yes is not enough: until something is learned from the vehicle itself the result
    // stays unknown.
    QTest::newRow("fixed supported, nothing learned") << int(FirmwarePluginInstanceData::CommandSupported) << none
                                                      << int(FirmwarePluginInstanceData::CommandSupportUnknown);
    QTest::newRow("fixed supported, learned unsupported")
        << int(FirmwarePluginInstanceData::CommandSupported) << int(FirmwarePluginInstanceData::CommandNotSupported)
        << int(FirmwarePluginInstanceData::CommandNotSupported);
}

void FirmwarePluginTest::commandSupport()
{
    QFETCH(int, fixed);
    QFETCH(int, learned);
    QFETCH(int, result);
    FixedAnswers data;
    if (fixed >= 0) {
        data.answers[MAV_CMD_DO_SET_MISSION_CURRENT] = FirmwarePluginInstanceData::CommandSupport(fixed);
    }
    if (learned >= 0) {
        data.setCommandSupported(MAV_CMD_DO_SET_MISSION_CURRENT, FirmwarePluginInstanceData::CommandSupport(learned));
    }
    // Read through the public query, which combines the fixed answer with the learned one.
    QCOMPARE(int(data.commandSupported(MAV_CMD_DO_SET_MISSION_CURRENT)), result);
    // Other commands are untouched.
    QCOMPARE(data.commandSupported(MAV_CMD_DO_REPOSITION), FirmwarePluginInstanceData::CommandSupportUnknown);
}

void FirmwarePluginTest::guidedActionsRefused()
{
    Vehicle *vehicle = _vehicle.get();
    const QGeoCoordinate there(47, 8, 400);
    _plugin.setGuidedMode(vehicle, true);
    _plugin.pauseVehicle(vehicle);
    _plugin.guidedModeRTL(vehicle, true);
    _plugin.guidedModeLand(vehicle);
    _plugin.guidedModeTakeoff(vehicle, 10);
    _plugin.guidedModeChangeHeading(vehicle, there);
    _plugin.startTakeoff(vehicle);
    _plugin.startMission(vehicle);
    _plugin.guidedModeGotoLocation(vehicle, there, 50);
    _plugin.guidedModeChangeAltitude(vehicle, 5, true);
    _plugin.guidedModeChangeGroundSpeedMetersSecond(vehicle, 3);
    _plugin.guidedModeChangeEquivalentAirspeedMetersSecond(vehicle, 15);
    const auto messages = _app()->appMessages();
    // One message for each of the twelve calls above; a call added there raises this number.
    QCOMPARE(messages.size(), 12);
    for (const auto &message : messages) {
        QCOMPARE(message.first, QString());
        QCOMPARE(message.second, QStringLiteral("Guided mode not supported by Vehicle."));
    }
    // Refused means that no command was queued for the vehicle either.
    QCOMPARE(vehicle->pendingCommandCount(), 0);
    QVERIFY(!_plugin.hasCapabilities(vehicle, FirmwarePlugin::GuidedModeCapability));
    QVERIFY(!_plugin.hasCapabilities(vehicle, FirmwarePlugin::SetFlightModeCapability));
    QVERIFY(_plugin.flightModes(vehicle).isEmpty());
}

void FirmwarePluginTest::motionReportWithoutLinkSendsNothing()
{
    // The offline-editing vehicle never has a link: the report is dropped without a word.
    GCSMotionReport report;
    _plugin.sendGCSMotionReport(_vehicle.get(), report, 1);
    // Checked on the vehicle's own counter, since there is no receiving side here that could
    // record a message.
    QCOMPARE(_vehicle->messagesSent(), 0u);
    QVERIFY(_app()->appMessages().isEmpty());
}

// The tests need ZvtTestApplication as the running application, for its message list and its unit
// test switch.
ZVT_VEHICLE_TEST_MAIN(FirmwarePluginTest)
#include "FirmwarePluginTest.moc"
