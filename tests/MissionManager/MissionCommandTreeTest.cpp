/*
 * Checks the mission command descriptions from the bottom up: one JSON object read into a
 * MissionCommandUIInfo, a whole file read into a MissionCommandList, and the merged entries that
 * the MissionCommandTree singleton hands out. The file and object tests need no vehicle. The merge
 * and category tests connect one through _vehicle(), which leaves its peer in _peer, and cleanup()
 * takes both down before the next test or data row. Slots whose names end in _data fill the table
 * from which the slot of the same name fetches its columns.
 */
#include "MissionCmdParamInfo.h"
#include "MissionCommandList.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

// The mission command descriptions (every shipped MavCmdInfo file against the format's rules, the reading of
// one command object, overrides) and the catalogue that merges them per firmware and vehicle class.
class MissionCommandTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void shippedFilesFollowTheFormat_data();
    void shippedFilesFollowTheFormat();
    void baseFileContents();
    void commandObject_data();
    void commandObject();
    void paramDefaults();
    void overrideApplication();
    void faultyFileKeepsEntriesReadSoFar();

    void names();
    void mergeOrderPerVehicle_data();
    void mergeOrderPerVehicle();
    void vtolModeClass();
    void categoriesAndPicker();
    void pairMergedOnce();

private:
    Vehicle *_vehicle(uint8_t autopilot, uint8_t type);

    // Owned by this class and null while no vehicle is connected. cleanup() relies on that to skip
    // the tests that read files only.
    VehicleTestPeer *_peer = nullptr;
};

namespace {

// Class part of the resource names. With the three firmware prefixes these six give 18 files, of
// which only the one with no prefix and class Common is read by the base rules.
const QStringList kClasses = {QStringLiteral("Common"), QStringLiteral("FixedWing"), QStringLiteral("MultiRotor"),
                              QStringLiteral("Rover"), QStringLiteral("Sub"), QStringLiteral("VTOL")};

// Malformed text is not reported here: fromJson() then gives a null document, whose object() has
// no keys. A typing mistake in a test literal therefore shows up later, as an error from
// loadFromJson().
QJsonObject parseObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// getParamInfo() answers two things, the entry and whether it is shown. The pointer can be set
// while shown is false, which is how a parameter hidden by paramRemove looks, so a test about
// hiding has to pass shown and not just look at the pointer.
const MissionCmdParamInfo *param(const MissionCommandUIInfo *info, int index, bool *shown = nullptr)
{
    bool show = false;
    const MissionCmdParamInfo *p = info->getParamInfo(index, show);
    if (shown) {
        *shown = show;
    }
    return p;
}

} // namespace

// Qt Test calls this after each test function and after each row of a data-driven one, also when
// the test failed.
void MissionCommandTreeTest::cleanup()
{
    if (_peer) {
        // The link goes first, since closing it is what starts the wait for the vehicles to
        // disappear. The peer is deleted only after that wait, so it outlives the vehicle
        // connected to it.
        _peer->closeLink();
        QVERIFY(VehicleTest::waitForNoVehicles());
        delete _peer;
        _peer = nullptr;
    }
}

// Call it at most once per test or row: a second call would overwrite _peer, and cleanup() would
// delete only the later one. Commands are refused before the vehicle connects, so the setting
// already holds for the first command it sends. Callers check the result for null.
Vehicle *MissionCommandTreeTest::_vehicle(uint8_t autopilot, uint8_t type)
{
    _peer = new VehicleTestPeer();
    _peer->setRefuseCommands(true);
    return VehicleTest::connectVehicle(_peer, 1, autopilot, type);
}

// ---- Files

void MissionCommandTreeTest::shippedFilesFollowTheFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("base");
    for (const QString &prefix : {QString(), QStringLiteral("APM-"), QStringLiteral("PX4-")}) {
        for (const QString &vehicleClass : kClasses) {
            const QString name = QStringLiteral(":/json/%1MavCmdInfo%2.json").arg(prefix, vehicleClass);
            // The base flag needs both an empty prefix and class Common.
            // ":/json/MavCmdInfoCommon.json" gets true, while ":/json/APM-MavCmdInfoCommon.json"
            // is an override and gets false.
            QTest::newRow(qPrintable(name)) << name << (prefix.isEmpty() && vehicleClass == QLatin1String("Common"));
        }
    }
}

void MissionCommandTreeTest::shippedFilesFollowTheFormat()
{
    QFETCH(QString, file);
    QFETCH(bool, base);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonParseError parseError;
    const QJsonObject json = QJsonDocument::fromJson(f.readAll(), &parseError).object();
    // Looked at before any key, because a document that failed to parse yields an empty object and
    // would otherwise be reported as a wrong fileType.
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(json[QStringLiteral("fileType")].toString(), QStringLiteral("MavCmdInfo"));
    QCOMPARE(json[QStringLiteral("version")].toInt(), 1);
    QVERIFY(json[QStringLiteral("mavCmdInfo")].isArray());

    // Every object is read without error by the rules of its kind of list, and the list keeps every id.
    QSet<int> ids;
    for (const QJsonValue &value : json[QStringLiteral("mavCmdInfo")].toArray()) {
        // toObject() turns a value of another type into an empty object, so the type has to be
        // checked before the conversion.
        QVERIFY(value.isObject());
        MissionCommandUIInfo info;
        QString error;
        QVERIFY2(info.loadFromJson(value.toObject(), base, error), qPrintable(file + QLatin1Char(':') + error));
        ids.insert(info.command());
        if (base) {
            // Only the base file has to describe its commands in full. An override carries just
            // the keys it changes.
            QVERIFY2(!info.friendlyName().isEmpty() && !info.description().isEmpty(), qPrintable(info.rawName()));
            for (auto it = info.paramInfoMap().constBegin(); it != info.paramInfoMap().constEnd(); ++it) {
                QVERIFY(!it.value()->label().isEmpty());
                // Strings and values belong together by position. A parameter without an
                // enumeration passes as 0 against 0.
                QCOMPARE(it.value()->enumStrings().count(), it.value()->enumValues().count());
                // NaN is a legal default only where nanUnchanged is set, as for parameter 4 of the
                // waypoint in baseFileContents().
                QVERIFY(it.value()->nanUnchanged() || !std::isnan(it.value()->defaultValue()));
            }
        }
    }
    // Reads the file again through the list class. Because ids is a set, an id that occurs twice
    // in a file counts once here. An error in the list's own reading would show as well, since
    // commandIds() is empty after a faulty file.
    MissionCommandList list(file, base);
    QCOMPARE(list.commandIds().count(), ids.count());
}

void MissionCommandTreeTest::baseFileContents()
{
    MissionCommandList list(QStringLiteral(":/json/MavCmdInfoCommon.json"), true);
    // Adding a command to the shipped base file, or removing one, changes this number. names() and
    // categoriesAndPicker() expect the same 90 and have to be changed along with it.
    QCOMPARE(list.commandIds().count(), 90);
    const MissionCommandUIInfo *home = list.infoForCommand(95);
    QVERIFY(home);
    QCOMPARE(home->rawName(), QStringLiteral("HomeRaw"));
    QCOMPARE(home->friendlyName(), QStringLiteral("Home Position"));
    QCOMPARE(home->category(), QStringLiteral("Basic"));
    QCOMPARE(param(home, 5)->defaultValue(), 37.803784);
    QCOMPARE(param(home, 6)->decimalPlaces(), 7);

    const MissionCommandUIInfo *mode = list.infoForCommand(176);
    QCOMPARE(mode->friendlyName(), QStringLiteral("Set flight mode"));
    QCOMPARE(mode->category(), QStringLiteral("Advanced"));

    const MissionCommandUIInfo *waypoint = list.infoForCommand(16);
    QVERIFY(waypoint->specifiesCoordinate());
    QVERIFY(waypoint->friendlyEdit());
    QVERIFY(param(waypoint, 4)->nanUnchanged());
    QVERIFY(std::isnan(param(waypoint, 4)->defaultValue()));
    QCOMPARE(param(waypoint, 1)->units(), QStringLiteral("secs"));
    QVERIFY(list.infoForCommand(22)->isTakeoffCommand());
    QVERIFY(list.infoForCommand(85)->isLandCommand());
    QVERIFY(list.infoForCommand(201)->isStandaloneCoordinate());
    QCOMPARE(param(list.infoForCommand(18), 4)->enumStrings(), (QStringList{"Center", "Tangent"}));
    QCOMPARE(list.infoForCommand(220)->friendlyName(), list.infoForCommand(220)->rawName());
}

void MissionCommandTreeTest::commandObject_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("base");
    // Empty means that the object must load, "*" that it must fail with some message, and other
    // text is the exact message expected.
    QTest::addColumn<QString>("error");

    QTest::newRow("override with friendlyEdit only") << QByteArray(R"({"id":16,"friendlyEdit":true})") << false
                                                     << QString();
    // Some expected messages start with a blank where others start with the raw name. The blank
    // stands behind a name that is still empty: an unknown key is refused before rawName is taken
    // over, even though that row supplies "X", while the errors about enums, labels and parameter
    // keys already carry it.
    QTest::newRow("override naming rawName")
        << QByteArray(R"({"id":16,"rawName":"X"})") << false
        << QStringLiteral(" Only the full object should specify rawName or friendlyName");
    QTest::newRow("friendly edit without friendly name")
        << QByteArray(R"({"id":16,"rawName":"MAV_CMD_X","friendlyEdit":true})") << true
        << QStringLiteral("MAV_CMD_X Missing friendlyName for friendly edit");
    QTest::newRow("unknown key") << QByteArray(R"({"id":16,"rawName":"X","colour":1})") << true
                                 << QStringLiteral(" Unknown key: colour");
    // "comment" is the one extra key tried here that passes, both in the command and in a
    // parameter. "colour" and "size" in the other rows are refused.
    QTest::newRow("comments accepted")
        << QByteArray(R"({"id":16,"rawName":"X","comment":"c","param1":{"label":"L","comment":"c"}})") << true
        << QString();
    // The same object with only an id would do as an override. The base flag alone makes the
    // missing rawName an error.
    QTest::newRow("base without rawName") << QByteArray(R"({"id":16})") << true << QStringLiteral("*");
    QTest::newRow("wrong type") << QByteArray(R"({"id":16,"rawName":"X","category":3})") << true
                                << QStringLiteral("*");
    QTest::newRow("null default without nanUnchanged")
        << QByteArray(R"({"id":16,"rawName":"X","param3":{"label":"L","default":null}})") << true
        << QStringLiteral("Param 3 default value was null/NaN but NaN is not allowed");
    // The message gives the lengths after splitting at the commas: "On,Off" has 2 entries and "1"
    // has 1.
    QTest::newRow("enum count mismatch")
        << QByteArray(R"({"id":16,"rawName":"X","param1":{"label":"L","enumStrings":"On,Off","enumValues":"1"}})")
        << true << QStringLiteral("X Enum strings/values count mismatch - label: 'L' strings: 'On,Off'[2] values: '1'[1]");
    QTest::newRow("bad enum value")
        << QByteArray(R"({"id":16,"rawName":"X","param1":{"label":"L","enumStrings":"On","enumValues":"x"}})") << true
        << QStringLiteral("X Bad enumValue: x");
    QTest::newRow("param without label") << QByteArray(R"({"id":16,"rawName":"X","param2":{"units":"m"}})") << true
                                         << QStringLiteral("X param object missing label key: param2");
    QTest::newRow("unknown param key") << QByteArray(R"({"id":16,"rawName":"X","param2":{"label":"L","size":1}})")
                                       << true << QStringLiteral("X Unknown param key: size");
}

void MissionCommandTreeTest::commandObject()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, base);
    QFETCH(QString, error);

    MissionCommandUIInfo info;
    QString errorString;
    const bool ok = info.loadFromJson(parseObject(json), base, errorString);
    // Success has to agree with the error column before any text is compared, so a row that
    // expects a message fails if the object loads after all.
    QCOMPARE(ok, error.isEmpty());
    if (error == QLatin1String("*")) {
        QVERIFY(!errorString.isEmpty());
    } else if (!error.isEmpty()) {
        QCOMPARE(errorString, error);
    }
}

void MissionCommandTreeTest::paramDefaults()
{
    MissionCommandUIInfo info;
    QString error;
    // The adjacent raw literals are joined into one JSON text. paramRemove names parameters 2 and
    // 3, which the same object also defines; both entries can still be read below, so removal
    // hides a parameter and does not discard it.
    QVERIFY(info.loadFromJson(
        parseObject(R"({"id":17,"rawName":"R","friendlyName":"F","paramRemove":"2,3",)"
                    R"("param1":{"label":"A","default":null,"nanUnchanged":true},"param2":{"label":"B","min":null},)"
                    R"("param3":{"label":"C","nanUnchanged":true},"param4":{"label":"D","decimalPlaces":null}})"),
        true, error));
    // How absent and null values are read: a null default with nanUnchanged gives NaN, no default
    // gives 0 without nanUnchanged and NaN with it, a null min leaves the lowest double as limit
    // and NaN as userMin, and null decimalPlaces gives -1.
    QVERIFY(std::isnan(param(&info, 1)->defaultValue()));
    QCOMPARE(param(&info, 2)->defaultValue(), 0.0);
    QCOMPARE(param(&info, 2)->min(), std::numeric_limits<double>::lowest());
    QVERIFY(std::isnan(param(&info, 2)->userMin()));
    QVERIFY(std::isnan(param(&info, 3)->defaultValue()));
    QCOMPARE(param(&info, 4)->decimalPlaces(), -1);
    QCOMPARE(info.paramRemoveList(), (QList<int>{2, 3}));
    // Neither a category nor friendlyEdit is in the object. The category falls back to "Advanced"
    // and the friendly edit flag is on nevertheless.
    QCOMPARE(info.category(), QStringLiteral("Advanced"));
    QVERIFY(info.friendlyEdit());
}

void MissionCommandTreeTest::overrideApplication()
{
    MissionCommandUIInfo base;
    QString error;
    QVERIFY(base.loadFromJson(parseObject(R"({"id":16,"rawName":"R","friendlyName":"F","description":"d",)"
                                          R"("param2":{"label":"Old"},"param3":{"label":"Three"}})"),
                              true, error));
    // Two overrides that meet in parameter 2: the first hides 2 and 3, the second gives 2 a new
    // label and does not mention 3.
    MissionCommandUIInfo hide;
    QVERIFY(hide.loadFromJson(parseObject(R"({"id":16,"paramRemove":"2,3"})"), false, error));
    MissionCommandUIInfo describe;
    QVERIFY(describe.loadFromJson(parseObject(R"({"id":16,"description":"new","param2":{"label":"New"}})"), false,
                                  error));
    QVERIFY(describe.friendlyEdit());

    // The overrides work on a copy. The last check reads the label from base again to show that
    // the copy shares no changed parameter with it.
    MissionCommandUIInfo merged(base);
    merged._applyOverride(&hide);
    // Starts as true so that the false expected next can only have come from the call.
    bool shown = true;
    QVERIFY(param(&merged, 2, &shown));
    QVERIFY(!shown);
    // The order decides the result. Parameter 2, hidden by the first override, is shown again
    // because the later one defines it, while 3 stays hidden. Applied the other way round, the
    // paramRemove would come last.
    merged._applyOverride(&describe);
    QCOMPARE(param(&merged, 2, &shown)->label(), QStringLiteral("New"));
    QVERIFY(shown);
    // The && guarantees that param() has written shown before it is read.
    QVERIFY(param(&merged, 3, &shown) && !shown);
    QCOMPARE(merged.description(), QStringLiteral("new"));
    QCOMPARE(merged.friendlyName(), QStringLiteral("F"));
    // The base entry itself is untouched.
    QCOMPARE(param(&base, 2)->label(), QStringLiteral("Old"));
}

void MissionCommandTreeTest::faultyFileKeepsEntriesReadSoFar()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faulty.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"fileType":"MavCmdInfo","version":1,"mavCmdInfo":[{"id":16,"rawName":"A"},{"id":17,"bad":1},{"id":18,"rawName":"C"}]})");
    // Closing flushes the text to disk; the list opens the same path by itself.
    file.close();
    // Has to come before the constructor, which reads the file and logs the warning. Qt Test also
    // fails the test if the announced message never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown key: bad")));
    MissionCommandList list(path, true);
    // Reading stops at the faulty id 17: 16 was stored before it and 18 is never reached.
    // commandIds() stays empty all the same, so after an error a command can be found by its id
    // without being listed.
    QVERIFY(list.infoForCommand(16));
    QVERIFY(!list.infoForCommand(18));
    QVERIFY(list.commandIds().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Internal Error")));
    MissionCommandList missing(dir.filePath(QStringLiteral("none.json")), true);
    QVERIFY(missing.commandIds().isEmpty());
}

// ---- Catalogue

void MissionCommandTreeTest::names()
{
    MissionCommandTree *tree = MissionCommandTree::instance();
    QCOMPARE(tree->rawName(MAV_CMD_NAV_WAYPOINT), QStringLiteral("MAV_CMD_NAV_WAYPOINT"));
    QCOMPARE(tree->friendlyName(MAV_CMD_DO_JUMP), QStringLiteral("Jump to item"));
    // An id without a description yields a text made from its number for both names, and false for
    // the land and takeoff questions. Callers need no check before asking.
    QCOMPARE(tree->rawName(static_cast<MAV_CMD>(1234)), QStringLiteral("MAV_CMD(1234)"));
    QCOMPARE(tree->friendlyName(static_cast<MAV_CMD>(1234)), QStringLiteral("MAV_CMD(1234)"));
    QVERIFY(!tree->isLandCommand(static_cast<MAV_CMD>(1234)));
    QVERIFY(!tree->isTakeoffCommand(static_cast<MAV_CMD>(1234)));
    QVERIFY(tree->isLandCommand(MAV_CMD_NAV_LAND));
    QVERIFY(tree->isTakeoffCommand(MAV_CMD_NAV_VTOL_TAKEOFF));
    const QList<int> ids = tree->knownCommandIds();
    QCOMPARE(ids.count(), 90);
    // Ascending order is part of what knownCommandIds() promises.
    QVERIFY(std::is_sorted(ids.begin(), ids.end()));
}

void MissionCommandTreeTest::mergeOrderPerVehicle_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    // Parameters hidden for command 16, in the order in which the overrides add them. The lists
    // are compared element by element, so {1, 4, 2, 3} in place of {1, 2, 3, 4} tests the order of
    // the merge and not only its outcome.
    QTest::addColumn<QList<int>>("hidden16");
    QTest::addColumn<bool>("takeoffCoordinate");

    QTest::newRow("PX4 multi-rotor") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_QUADROTOR) << QList<int>{2, 3} << true;
    QTest::newRow("PX4 fixed wing") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_FIXED_WING) << QList<int>{1, 4, 2, 3}
                                    << true;
    QTest::newRow("ArduPilot multi-rotor") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_QUADROTOR)
                                           << QList<int>{2, 3, 4} << false;
    QTest::newRow("ArduPilot fixed wing") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_FIXED_WING)
                                          << QList<int>{1, 4, 2, 3} << false;
    QTest::newRow("generic rover") << int(MAV_AUTOPILOT_GENERIC) << int(MAV_TYPE_GROUND_ROVER) << QList<int>{} << true;
}

void MissionCommandTreeTest::mergeOrderPerVehicle()
{
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(QList<int>, hidden16);
    QFETCH(bool, takeoffCoordinate);

    Vehicle *vehicle = _vehicle(uint8_t(autopilot), uint8_t(type));
    QVERIFY(vehicle);
    MissionCommandTree *tree = MissionCommandTree::instance();
    // VehicleClassGeneric stands for the vehicle's own class here: the same argument gives
    // different lists for the quadrotor and the fixed wing rows.
    const MissionCommandUIInfo *waypoint = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, MAV_CMD_NAV_WAYPOINT);
    QVERIFY(waypoint);
    QCOMPARE(waypoint->paramRemoveList(), hidden16);

    const MissionCommandUIInfo *takeoff = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, MAV_CMD_NAV_TAKEOFF);
    QCOMPARE(takeoff->specifiesCoordinate(), takeoffCoordinate);
    if (autopilot == MAV_AUTOPILOT_ARDUPILOTMEGA && type == MAV_TYPE_QUADROTOR) {
        // Base, multi-rotor (param4 Yaw), ArduPilot (altitude only), ArduPilot multi-rotor (params 1-4 hidden).
        bool shown = true;
        // The label set by the multi-rotor override survives although a later override hides the
        // parameter, so an early layer can be checked through a hidden entry.
        QCOMPARE(param(takeoff, 4, &shown)->label(), QStringLiteral("Yaw"));
        QVERIFY(!shown);
        QVERIFY(takeoff->specifiesAltitudeOnly());
        QCOMPARE(takeoff->description(), QStringLiteral("Take off from the ground and ascend to specified altitude."));
        QVERIFY(takeoff->friendlyEdit());
    }
    if (type == MAV_TYPE_FIXED_WING) {
        QCOMPARE(param(takeoff, 1)->label(), QStringLiteral("Pitch"));
        QCOMPARE(param(takeoff, 1)->defaultValue(), 15.0);
    }
    // An unknown command gives null here, unlike the name functions, which fall back to a text.
    QVERIFY(!tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, static_cast<MAV_CMD>(1234)));
}

void MissionCommandTreeTest::vtolModeClass()
{
    Vehicle *vehicle = _vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TAILSITTER_QUADROTOR);
    QVERIFY(vehicle);
    MissionCommandTree *tree = MissionCommandTree::instance();
    // The same vehicle and command, asked for as a fixed wing and then as what it is. The two
    // results must be separate objects, or merging for one class would change the entry of the
    // other.
    const MissionCommandUIInfo *asPlane = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassFixedWing, MAV_CMD_NAV_TAKEOFF);
    const MissionCommandUIInfo *asVtol = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, MAV_CMD_NAV_TAKEOFF);
    QVERIFY(asPlane && asVtol && asPlane != asVtol);
    QCOMPARE(param(asPlane, 1)->label(), QStringLiteral("Pitch"));
    // Null, not merely hidden: no layer merged for the VTOL class defines parameter 1 of the
    // takeoff.
    QVERIFY(!param(asVtol, 1));
}

void MissionCommandTreeTest::categoriesAndPicker()
{
    Vehicle *vehicle = _vehicle(MAV_AUTOPILOT_GENERIC, MAV_TYPE_GROUND_ROVER);
    QVERIFY(vehicle);
    MissionCommandTree *tree = MissionCommandTree::instance();
    // The generic plug-in allows every command: no category of its own, everything under "All commands".
    QCOMPARE(tree->categoriesForVehicle(vehicle), QStringList{QStringLiteral("All commands")});
    const QVariantList all = tree->getCommandsForCategory(vehicle, QStringLiteral("All commands"), true);
    QCOMPARE(all.count(), 90);
    // With false, the list leaves out commands that have a coordinate to fly through. A command
    // with a coordinate stays only if that coordinate stands alone, as for command 201 in the base
    // file.
    const QVariantList noFlyThrough = tree->getCommandsForCategory(vehicle, QStringLiteral("All commands"), false);
    QVERIFY(noFlyThrough.count() < all.count());
    for (const QVariant &value : noFlyThrough) {
        const auto *info = value.value<MissionCommandUIInfo *>();
        QVERIFY(!info->specifiesCoordinate() || info->isStandaloneCoordinate());
    }
    // "Loiter" is not among the categories offered for this vehicle, yet asking for it works,
    // because the commands keep their own category.
    const QVariantList loiter = tree->getCommandsForCategory(vehicle, QStringLiteral("Loiter"), true);
    QCOMPARE(loiter.count(), 4);
    QCOMPARE(loiter.first().value<MissionCommandUIInfo *>()->command(), 17);
}

void MissionCommandTreeTest::pairMergedOnce()
{
    Vehicle *vehicle = _vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QVERIFY(vehicle);
    MissionCommandTree *tree = MissionCommandTree::instance();
    const MissionCommandUIInfo *first = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, MAV_CMD_NAV_LAND);
    const MissionCommandUIInfo *second = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, MAV_CMD_NAV_LAND);
    // Compares the pointers, so the second request has to return the very entry built by the
    // first. A rebuild on top of it could hide parameter 1 twice and give {1, 1}.
    QCOMPARE(first, second);
    // Repeated paramRemove entries are not stacked by a second build.
    QCOMPARE(first->paramRemoveList(), (QList<int>{1}));
    // Must precede last(), which may not be called on an empty list.
    QVERIFY(!tree->categoriesForVehicle(vehicle).isEmpty());
    QCOMPARE(tree->categoriesForVehicle(vehicle).last(), QStringLiteral("All commands"));
}

// The Q_OBJECT class is declared in a .cpp file, so its moc file has to be included below;
// otherwise the meta-object is undefined when linking.
ZVT_VEHICLE_TEST_MAIN(MissionCommandTreeTest)
#include "MissionCommandTreeTest.moc"
