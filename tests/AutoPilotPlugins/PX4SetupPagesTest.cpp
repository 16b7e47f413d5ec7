/*
 * Runs the PX4 radio, flight-mode and airframe setup code against a simulated vehicle and compares
 * what the controllers report with what the vehicle received. initTestCase installs the plugin
 * hooks and a cached airframe file before it connects, and most tests then share that one vehicle,
 * so a test that changes a parameter puts it back. Checks on sent messages remember the length of
 * the simulator's log first and look only at what comes after. The last two tests replace the
 * shared connection, so they have to stay at the end.
 */
#include "AirframeComponent.h"
#include "AirframeComponentController.h"
#include "AirframeType.h"
#include "BadInputRunner.h"
#include "FirmwarePluginHooks.h"
#include "FlightModesComponent.h"
#include "MultiVehicleManager.h"
#include "PX4AirframeLoader.h"
#include "PX4AutoPilotPlugin.h"
#include "PX4RadioComponent.h"
#include "PX4SimpleFlightModesController.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "SensorsComponent.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace PX4SetupPages {

// Gives each vehicle the real PX4 plugin whatever kind is asked for, so the tests exercise its
// page list and prerequisites.
class PX4Hooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::PX4AutoPilotPlugin(vehicle, vehicle);
    }
};

// Builds the JSON parameter table for the simulator's --params option. An entry in changes
// replaces the whole default entry of that name, so it has to bring its own type and value; a name
// that is not among the defaults is ignored, because the loop walks the defaults only.
QString params(const QJsonObject &changes = {})
{
    QJsonObject values{{"SYS_AUTOSTART", 4001}, {"SYS_AUTOCONFIG", 0}, {"COM_RC_IN_MODE", 0}, {"RC_MAP_ROLL", 1},
                       {"RC_MAP_PITCH", 2}, {"RC_MAP_YAW", 4}, {"RC_MAP_THROTTLE", 3}, {"RC_MAP_FLTMODE", 5}};
    // Gives COM_FLTMODE1 to COM_FLTMODE6 the values 1 to 6, so no two slots hold the same mode.
    for (int i = 1; i <= 6; ++i) {
        values.insert(QString("COM_FLTMODE%1").arg(i), i);
    }
    QJsonArray table;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QJsonObject param{{"name", it.key()}, {"type", "INT32"}, {"value", it.value()}};
        if (changes.contains(it.key())) {
            param = changes.value(it.key()).toObject();
            // The replacement is keyed by name and carries none itself. For example SYS_AUTOCONFIG
            // with type, value and dropSets becomes a full table entry here.
            param.insert("name", it.key());
        }
        table.append(param);
    }
    // The calibration of channel 5, the channel RC_MAP_FLTMODE points to. These are REAL32 and are
    // appended after the loop, so changes cannot replace them.
    const QList<QPair<QString, double>> channel{{"RC5_REV", 1}, {"RC5_MIN", 1000}, {"RC5_MAX", 2000}, {"RC5_TRIM", 1500},
                                                {"RC5_DZ", 10}};
    for (const auto &[name, value] : channel) {
        table.append(QJsonObject{{"name", name}, {"type", "REAL32"}, {"value", value}});
    }
    return QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact));
}

// Wraps airframe groups in a complete document with a version stamp ahead of them, the order the
// reader insists on. The body is filled in last, so a percent sign followed by a digit inside it
// would stay as it is.
QByteArray airframeXml(const QString &body, int version = 1)
{
    return QString("<?xml version=\"1.0\"?>\n<airframes>\n<version>%1</version>\n%2\n</airframes>\n")
        .arg(version)
        .arg(body)
        .toUtf8();
}

// Adds up the airframes of the groups; the size of the table itself is the number of groups.
int airframeCount(const AirframeGroupTable &table)
{
    int count = 0;
    for (const AirframeGroupRecord &group : table) {
        count += int(group.airframes.size());
    }
    return count;
}

} // namespace PX4SetupPages

// The PX4 radio, flight-mode and airframe pages against the simulated PX4 vehicle: completeness and
// prerequisites, the mode slot of the mode switch, the airframe metadata reader, and applying an airframe.
class PX4SetupPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, and a slot ending in _data supplies
    // the rows for the slot it is named after. Moving a slot can therefore change the state of the
    // vehicle it starts from.
    void initTestCase();
    void cleanupTestCase();

    void radioPage_data();
    void radioPage();
    void modeSlot_data();
    void modeSlot();
    void modeEdges();
    void modeFromVehicle();
    void airframeFile_data();
    void airframeFile();
    void airframeBadInput();
    void airframeController_data();
    void airframeController();
    void applyRefusedWithTwoVehicles();
    // This test and the next one close the shared connection and leave _vehicle null, so a test
    // that uses the shared vehicle has to be declared above them.
    void applyUnconfirmed();
    void applyAndRestart();

private:
    bool _connect(const QString &params);
    void _setParam(const QString &name, const QVariant &value);
    void _report(PX4SimpleFlightModesController &controller, const QList<int> &values);
    int _paramSetCount(const QString &name, int from) const;

    // The installed hooks instance points at this member, so cleanupTestCase clears that pointer
    // before the test object goes away.
    PX4SetupPages::PX4Hooks _hooks;
    // Null means there is nothing left for cleanupTestCase to close.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Not owned here. It is set to null once the connection behind it has ended, so that a stale
    // pointer is not kept.
    Vehicle *_vehicle = nullptr;
    QString _cachedFile;
};

// Sets up in a fixed order: hooks, cached airframe file, connection. The cached names occur
// nowhere else, so airframeController can tell from a name such as "Cached 4002" which file was
// read.
void PX4SetupPagesTest::initTestCase()
{
    // Has to come before the connection, because a vehicle gets its plugin through the hooks.
    FirmwarePluginHooks::setInstance(&_hooks);
    // A cached airframe file beside the settings file is preferred to the built-in one.
    _cachedFile = ZvtAppServices::cachedAirframeMetaDataFile();
    // Opening a file for writing does not create missing directories, so the path is made first.
    QVERIFY(QDir().mkpath(QFileInfo(_cachedFile).absolutePath()));
    QFile cached(_cachedFile);
    QVERIFY(cached.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cached.write(PX4SetupPages::airframeXml(
        R"(<airframe_group name="Cached quad" image="QuadRotorX"><airframe id="4001" name="Cached 4001"/>)"
        R"(<airframe id="4002" name="Cached 4002"/></airframe_group>)"
        R"(<airframe_group name="Plane" image="Plane"><airframe id="2100" name="Cached plane"/></airframe_group>)"));
    // Closing flushes the buffered bytes; otherwise a reader could find the file empty or cut
    // short.
    cached.close();
    QVERIFY(_connect(PX4SetupPages::params()));
}

// Removes the cached file first, because a failing QVERIFY returns at once and would otherwise
// leave the file behind for a later run.
void PX4SetupPagesTest::cleanupTestCase()
{
    QFile::remove(_cachedFile);
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    FirmwarePluginHooks::setInstance(nullptr);
}

// Starts a new simulator and replaces _sim, _config and _vehicle, so the caller has to close an
// earlier connection first. Returns true only when the vehicle has appeared and its parameters are
// loaded, each within ten seconds before scaling.
bool PX4SetupPagesTest::_connect(const QString &params)
{
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--params", params});
    if (!_config) {
        return false;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    // The tests read parameters as soon as this returns, so an existing vehicle is not enough. The
    // null check comes first because the lambda dereferences _vehicle. qWaitFor keeps the event
    // loop running, which the download needs.
    return _vehicle && QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); },
                                       ZvtTest::scaledMs(10000));
}

// Sets the value on the ground side and does not wait for the vehicle to confirm it; the tests
// read the pages' state straight afterwards. A test that needs the vehicle to hold the value has
// to wait itself.
void PX4SetupPagesTest::_setParam(const QString &name, const QVariant &value)
{
    _vehicle->parameterManager()->getParameter(-1, name)->setRawValue(value);
}

// Feeds one channel report straight into the controller, without the link. The list must not be
// longer than Vehicle::maxRcChannels, since its size is passed on as the channel count for an
// array of that length.
void PX4SetupPagesTest::_report(PX4SimpleFlightModesController &controller, const QList<int> &values)
{
    int pwm[Vehicle::maxRcChannels];
    for (int i = 0; i < Vehicle::maxRcChannels; ++i) {
        // Entries past the list become -1, which stands for no value. With five values the count
        // is 5 and the entries from index 5 on are -1.
        pwm[i] = i < values.size() ? values.at(i) : -1;
    }
    controller._rcChannelsChanged(int(values.size()), pwm);
}

// Counts the writes of one parameter that reached the simulator from log index from on. A repeated
// write counts again, which is why applyUnconfirmed asks for at least one and applyAndRestart,
// where the vehicle answers, for exactly one.
int PX4SetupPagesTest::_paramSetCount(const QString &name, int from) const
{
    int count = 0;
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        const ZvtSimVehicle::Message &m = _sim->received().at(i);
        if (m.name == QLatin1String("PARAM_SET") && m.text("param_id") == name) {
            ++count;
        }
    }
    return count;
}

void PX4SetupPagesTest::radioPage_data()
{
    // COM_RC_IN_MODE, SYS_AUTOSTART, RC_MAP_YAW; the radio page's requiresSetup and setupComplete; the
    // prerequisites of the radio, flight-mode and sensors pages.
    QTest::addColumn<int>("rcInMode");
    QTest::addColumn<int>("autostart");
    QTest::addColumn<int>("yaw");
    QTest::addColumn<bool>("needsSetup");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("prerequisites");
    QTest::newRow("mapped") << 0 << 4001 << 4 << true << true << QStringList{"", "", ""};
    // An unmapped yaw channel makes the radio page incomplete. The flight-mode page then asks for
    // Radio first, while the sensors page does not depend on it.
    QTest::newRow("yaw unmapped") << 0 << 4001 << 0 << true << false << QStringList{"", "Radio", ""};
    // Without an airframe the three pages name Airframe, even though the radio itself is complete.
    QTest::newRow("no airframe") << 0 << 0 << 4 << true << true << QStringList{"Airframe", "Airframe", "Airframe"};
    // With COM_RC_IN_MODE at 1 the radio page needs no setup and counts as complete despite the
    // unmapped yaw. The radio and flight-mode pages then ask for nothing, but the sensors page
    // still wants the airframe.
    QTest::newRow("no RC input, unmapped, no airframe") << 1 << 0 << 0 << false << true
                                                         << QStringList{"", "", "Airframe"};
}

// Changes the three parameters of the row and reads the pages again without reconnecting, which
// shows that the pages work out their state from the current values.
void PX4SetupPagesTest::radioPage()
{
    QFETCH(int, rcInMode);
    QFETCH(int, autostart);
    QFETCH(int, yaw);
    QFETCH(bool, needsSetup);
    QFETCH(bool, complete);
    QFETCH(QStringList, prerequisites);
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    auto *radio = autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownRadioVehicleComponent);
    auto *modes = autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownFlightModesVehicleComponent);
    auto *sensors = autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownSensorsVehicleComponent);
    // The casts check that each lookup returned the page of the right class, not merely some page.
    QVERIFY(qobject_cast<PX4RadioComponent *>(radio) && qobject_cast<FlightModesComponent *>(modes) && sensors);
    QCOMPARE(radio->setupSource(), QUrl("qrc:/qml/Zavolta/AutoPilotPlugins/Common/RadioComponent.qml"));
    _setParam("COM_RC_IN_MODE", rcInMode);
    _setParam("SYS_AUTOSTART", autostart);
    _setParam("RC_MAP_YAW", yaw);
    QCOMPARE(radio->requiresSetup(), needsSetup);
    QCOMPARE(radio->setupComplete(), complete);
    // Holds in each row: an incomplete radio shows up as a prerequisite of the flight-mode page,
    // not as an incomplete flight-mode page.
    QCOMPARE(modes->setupComplete(), true);
    QCOMPARE((QStringList{autopilot->prerequisiteSetup(radio), autopilot->prerequisiteSetup(modes),
                          autopilot->prerequisiteSetup(sensors)}),
             prerequisites);
    // Later tests share the vehicle and start from these defaults.
    _setParam("COM_RC_IN_MODE", 0);
    _setParam("SYS_AUTOSTART", 4001);
    _setParam("RC_MAP_YAW", 4);
}

// Each row holds a pulse width, its slot with RC5_REV at 1 and its slot with RC5_REV at -1. The
// slots are not equal sixths of 1000 to 2000: 1300 lies in the second sixth, which ends near 1333,
// but gives slot 3. In a plain mirror image the two slots of a row would add up to 7, yet 1300
// gives 3 and 5.
void PX4SetupPagesTest::modeSlot_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("reversed");
    // Reversed, the slots are no plain mirror image: the dead zone still gives slot 4.
    const QList<QList<int>> rows{{1000, 1, 6}, {1100, 1, 6}, {1200, 2, 5}, {1300, 3, 5}, {1400, 3, 4}, {1495, 4, 4},
                                 {1500, 4, 4}, {1510, 4, 4}, {1600, 4, 3}, {1700, 5, 3}, {1800, 5, 2}, {1900, 6, 1},
                                 {2000, 6, 1}};
    // The row is named after its pulse width, so a failure shows at once which input it was.
    for (const QList<int> &row : rows) {
        QTest::addRow("%d", row.at(0)) << row.at(0) << row.at(1) << row.at(2);
    }
}

// Reports one set of channels for each direction of the mode channel and expects exactly one
// signal per report.
void PX4SetupPagesTest::modeSlot()
{
    QFETCH(int, pwm);
    QFETCH(int, normal);
    QFETCH(int, reversed);
    for (const int rev : {1, -1}) {
        _setParam("RC5_REV", rev);
        // A new controller and spy for each direction, so the count of 1 below covers this report
        // alone.
        PX4SimpleFlightModesController controller;
        QSignalSpy spy(&controller, &PX4SimpleFlightModesController::activeFlightModeChanged);
        // The pulse width stands at index 4, which is channel 5, because RC_MAP_FLTMODE counts
        // channels from 1.
        _report(controller, {1500, 1500, 1500, 1500, pwm, 1500, 1500, 1500});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(controller.activeFlightMode(), rev == 1 ? normal : reversed);
    }
    _setParam("RC5_REV", 1);
}

// Covers a mode channel without a value, one beyond the reported channels and one that is not
// mapped. The order matters, since the signal counts build on the reports before them.
void PX4SetupPagesTest::modeEdges()
{
    PX4SimpleFlightModesController controller;
    QSignalSpy spy(&controller, &PX4SimpleFlightModesController::activeFlightModeChanged);
    QSignalSpy values(&controller, &PX4SimpleFlightModesController::rcChannelValuesChanged);
    // Five channels are just enough to include the mode channel.
    _report(controller, {1500, 1500, 1500, 1500, 2000});
    QCOMPARE(controller.activeFlightMode(), 6);
    // No value on the mode channel.
    _report(controller, {1500, 1500, 1500, 1500, -1});
    // Slot 0 means that no mode is selected; the real slots run from 1 to 6.
    QCOMPARE(spy.last().at(0).toInt(), 0);
    // The mode channel beyond the channels reported: nothing emitted, the values still kept.
    spy.clear();
    _report(controller, {1500, 1500, 1500, 1500});
    QCOMPARE(spy.count(), 0);
    QCOMPARE(controller.property("rcChannelValues").toList().size(), 4);
    // Three reports so far and three value signals, because only the mode spy was cleared. The
    // report that was too short for the mode channel still counts here.
    QCOMPARE(values.count(), 3);
    // No mode channel: 0 on every report.
    _setParam("RC_MAP_FLTMODE", 0);
    _report(controller, {1500, 1500, 1500, 1500, 2000});
    _report(controller, {1500, 1500, 1500, 1500, 1000});
    // Both reports emit although the slot is 0 each time, so the signal follows each report and
    // not only a change of slot.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    _setParam("RC_MAP_FLTMODE", 5);
}

// Takes the whole route: the simulator streams the channels, the vehicle decodes them and the
// controller receives them, where the tests above call the controller directly.
void PX4SetupPagesTest::modeFromVehicle()
{
    // RC_CHANNELS streamed by the vehicle reach the controller.
    PX4SimpleFlightModesController controller;
    // Channel 5 is 1200, which modeSlot expects in slot 2. The third channel gets 1000 so that the
    // value list can be checked at a place where the number stands out.
    QVERIFY(_sim->setState({{"rc", QJsonArray{1500, 1500, 1000, 1500, 1200, 1500, 1500, 1500}}}));
    // Message 65 is RC_CHANNELS and the interval is in microseconds, so 50000 asks for 20 reports
    // a second.
    _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_SET_MESSAGE_INTERVAL, false, 65, 50000);
    QTRY_COMPARE_WITH_TIMEOUT(controller.activeFlightMode(), 2, ZvtTest::scaledMs(5000));
    QCOMPARE(controller.property("rcChannelValues").toList().value(2).toInt(), 1000);
    // An interval of -1 stops the stream. Left running, it would go on feeding reports to
    // controllers made later.
    _vehicle->sendMavCommand(_vehicle->defaultComponentId(), MAV_CMD_SET_MESSAGE_INTERVAL, false, 65, -1);
    // Waits in both directions, so that the stop request has arrived and reports already on their
    // way are handled before the next test begins.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
}

void PX4SetupPagesTest::airframeFile_data()
{
    // The file (a resource, a data file, or a body inside version 1); whether it is read to its end; the groups
    // as "name|image|id:name,id:name"; the total of airframes; a log line expected.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("airframes");
    QTest::addColumn<QString>("message");
    // The picture expected for a group whose image is empty or names no known picture.
    const QString unknown = "qrc:/qmlimages/Airframe/AirframeUnknown.svg";
    QTest::newRow("built in") << ":/AutoPilotPlugins/PX4/AirframeFactMetaData.xml" << QByteArray() << true
                              << QStringList{"Quadrotor x|qrc:/qmlimages/Airframe/QuadRotorX.svg|4001:Generic Quadcopter,4014:S500"}
                              << 6 << "";
    QTest::newRow("published") << ZvtTest::sharedDataDir() + "/px4/airframes.xml" << QByteArray() << true
                               << QStringList{"Coaxial Helicopter|" + unknown + "|15001:Esky (Big) Lama v4",
                                              "VTOL Tiltrotor|" + unknown + "|13002:BirdsEyeView Aerobotics FireFly6,13012:E-flite Convergence,"
                                              "13010:CruiseAder Claire"}
                               << 58 << "";
    // Groups with the same name become one. The picture of the first one stays, and the airframes
    // keep the order of the file. A class element inside an airframe does no harm.
    QTest::newRow("three simulation groups merge")
        << "" << PX4SetupPages::airframeXml(
                     R"(<airframe_group name="Simulation" image="AirframeSimulation"><airframe id="1" name="a"/></airframe_group>)"
                     R"(<airframe_group name="Simulation" image="Plane"><airframe id="2" name="b"/></airframe_group>)"
                     R"(<airframe_group name="Simulation" image="Rover"><airframe id="3" name="c"><class>x</class></airframe></airframe_group>)")
        << true << QStringList{"Simulation|qrc:/qmlimages/Airframe/AirframeSimulation.svg|1:a,2:b,3:c"} << 3 << "";
    // An id that is no number is read as 0 and the airframe is kept. An airframe with no id at
    // all, in a row further down, ends the read instead.
    QTest::newRow("missing and empty image")
        << "" << PX4SetupPages::airframeXml(R"(<airframe_group name="A" image="NoSuch"><airframe id="7" name="x"/></airframe_group>)"
                                            R"(<airframe_group name="B" image=""><airframe id="zz" name="y"/></airframe_group>)")
        << true << QStringList{"A|" + unknown + "|7:x", "B|" + unknown + "|0:y"} << 2 << "";
    QTest::newRow("version 0") << "" << PX4SetupPages::airframeXml(R"(<airframe_group name="A" image="x"><airframe id="7" name="x"/></airframe_group>)", 0)
                               << false << QStringList{} << 0 << "Airframe version stamp too old";
    QTest::newRow("group before version")
        << "" << QByteArray(R"(<airframes><airframe_group name="A" image="x"><airframe id="7" name="x"/></airframe_group></airframes>)")
        << false << QStringList{} << 0 << "Parameter version stamp not found";
    // The class element stands before the first airframe of B, so B is not made. A was read before
    // that and stays in the table, so a failed read can still leave groups behind.
    QTest::newRow("element in group stops")
        << "" << PX4SetupPages::airframeXml(R"(<airframe_group name="A" image="x"><airframe id="7" name="x"/></airframe_group>)"
                                            R"(<airframe_group name="B" image="x"><class>c</class><airframe id="8" name="y"/></airframe_group>)")
        << false << QStringList{"A|" + unknown + "|7:x"} << 1 << "Badly formed XML";
    QTest::newRow("version not a number") << "" << PX4SetupPages::airframeXml("").replace("<version>1", "<version>one")
                                          << false << QStringList{} << 0 << "Badly formed XML";
    QTest::newRow("missing id") << "" << PX4SetupPages::airframeXml(R"(<airframe_group name="A" image="x"><airframe name="x"/></airframe_group>)")
                                << false << QStringList{} << 0 << "Badly formed XML";
    // The first 120 bytes end three bytes into the closing tag of the group, and airframe 7 ends
    // at byte 117, so it is already in the table. The reader logs the XML error but still reports
    // the file as read to its end.
    QTest::newRow("cut short") << "" << PX4SetupPages::airframeXml(R"(<airframe_group name="A" image="x"><airframe id="7" name="x"/></airframe_group>)").left(120)
                               << true << QStringList{"A|" + unknown + "|7:x"} << 1 << "Badly formed XML";
}

// Reads one file into an empty table and checks the return value, the total of airframes and the
// groups listed in the row. Groups that are not listed are covered only by the totals.
void PX4SetupPagesTest::airframeFile()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(bool, complete);
    QFETCH(QStringList, groups);
    QFETCH(int, airframes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A row without a path brings its own bytes, which go into a temporary directory that is
    // removed with the test. The QFile lives in this block only, so it is closed and flushed
    // before the loader opens the path.
    if (path.isEmpty()) {
        path = dir.filePath("airframes.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The XML errors are warnings and the version notes are debug lines. Qt Test fails the test if
    // an announced message does not come, so this also checks that the loader logs it.
    if (!message.isEmpty()) {
        QTest::ignoreMessage(message.startsWith("Badly") ? QtWarningMsg : QtDebugMsg,
                             QRegularExpression(QRegularExpression::escape(message)));
    }
    AirframeGroupTable table;
    // The loader's notes are plain debug lines.
    ZvtTest::useLogRules(QStringLiteral("default.debug=true\n"));
    const bool read = PX4AirframeLoader::readAirframeFile(path, table);
    // Puts the log rules back before the comparisons, since a failing one returns at once.
    ZvtTest::useLogRules();
    QCOMPARE(read, complete);
    QCOMPARE(PX4SetupPages::airframeCount(table), airframes);
    for (const QString &expected : groups) {
        const QStringList parts = expected.split('|');
        QVERIFY2(table.contains(parts.at(0)), qPrintable(parts.at(0)));
        const AirframeGroupRecord &group = table.value(parts.at(0));
        QCOMPARE(group.imageResource, parts.at(1));
        QStringList frames;
        for (const AirframeRecord &airframe : group.airframes) {
            // Writes each airframe as id:name, so that order, ids and names are compared in one
            // string, such as "1:a,2:b,3:c".
            frames << QString("%1:%2").arg(airframe.autostartId).arg(airframe.name);
        }
        QCOMPARE(frames.join(','), parts.at(2));
    }
    // Picks out the published file alone: the temporary files have the same name but also content,
    // and the built-in file has another name.
    if (path.contains("airframes.xml") && content.isEmpty()) {
        // 28 groups, two of them without airframes: a group is made with its first airframe.
        QCOMPARE(table.size(), 26);
    }
}

// Reads 150 damaged copies of the built-in file. A copy may be refused or accepted, but whatever
// groups come out must have a picture from the airframe resources.
void PX4SetupPagesTest::airframeBadInput()
{
    QFile built(":/AutoPilotPlugins/PX4/AirframeFactMetaData.xml");
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray seed = built.readAll();
    ZvtTest::BadInputRunner runner("airframes");
    const QString failure = runner.runFileMutations("airframes.xml", seed, 150, 0xa1f, [](const QString &path, bool &accepted) {
        AirframeGroupTable table;
        const bool complete = PX4AirframeLoader::readAirframeFile(path, table);
        // Six is the number of airframes in the undamaged built-in file, so a copy that lost one
        // is not counted as accepted.
        accepted = complete && PX4SetupPages::airframeCount(table) == 6;
        // Also checked when the read broke off, because groups read before the error stay in the
        // table.
        for (const AirframeGroupRecord &group : table) {
            if (!group.imageResource.startsWith("qrc:/qmlimages/Airframe/")) {
                return QString("a group without a picture");
            }
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void PX4SetupPagesTest::airframeController_data()
{
    QTest::addColumn<int>("autostart");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("custom");
    // 4002 is the second airframe of its cached group, so its index is 1.
    QTest::newRow("cached stock airframe") << 4002 << "Cached quad" << "Cached 4002" << 1 << false;
    QTest::newRow("not set") << 0 << "" << "" << 0 << false;
    // 999 is in no group of the cached file and is therefore a custom airframe. Its index is 0, as
    // for an id that is not set; only the panel flag tells the two apart.
    QTest::newRow("custom") << 999 << "" << "" << 0 << true;
}

void PX4SetupPagesTest::airframeController()
{
    QFETCH(int, autostart);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, custom);
    _setParam("SYS_AUTOSTART", autostart);
    // Made after the parameter is set, because the controller is expected to start from the
    // vehicle's current airframe.
    AirframeComponentController controller;
    const QVariantList types = controller.airframeTypes();
    // The cached file has two groups, so this count and the names below also show that the cached
    // file was used.
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.at(0).value<AirframeType *>()->name(), QString("Cached quad"));
    QCOMPARE(types.at(0).value<AirframeType *>()->airframes().size(), 2);
    QCOMPARE(controller.currentAirframeType(), type);
    QCOMPARE(controller.currentVehicleName(), name);
    QCOMPARE(controller.currentVehicleIndex(), index);
    QCOMPARE(controller.showCustomConfigPanel(), custom);
    QCOMPARE(controller.autostartId(), autostart);
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    auto *page = qobject_cast<AirframeComponent *>(autopilot->vehicleComponents().at(0).value<VehicleComponent *>());
    QVERIFY(page);
    // A custom id counts as complete as well; only 0 leaves the page open.
    QCOMPARE(page->setupComplete(), autostart != 0);
    _setParam("SYS_AUTOSTART", 4001);
}

// With a second vehicle connected, applying an airframe must give one message and send nothing.
void PX4SetupPagesTest::applyRefusedWithTwoVehicles()
{
    ZvtSimVehicle *second = new ZvtSimVehicle;
    SharedLinkConfigurationPtr secondConfig =
        VehicleTest::connectSimVehicle(*second, {"--rate", "0", "--sysid", "2", "--params", PX4SetupPages::params()},
                                       "SecondLink");
    QVERIFY(secondConfig);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count(), 2, ZvtTest::scaledMs(10000));
    auto *app = static_cast<ZvtTestApplication *>(ZvtAppServices::instance());
    app->clearAppMessages();
    {
        // The inner scope ends the controller before the second vehicle is closed.
        AirframeComponentController controller;
        // Differs from the vehicle's 4001, so that there is a real change to refuse.
        controller.setAutostartId(4002);
        const int from = _sim->receivedCount();
        controller.changeAutostart();
        QCOMPARE(app->appMessageTexts(),
                 QStringList{"You cannot change airframe configuration while connected to multiple vehicles."});
        QVERIFY(!QGuiApplication::overrideCursor());
        // Without this wait the count below could be 0 merely because a write was still on its
        // way.
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
        QCOMPARE(_paramSetCount("SYS_AUTOSTART", from), 0);
    }
    // Brings the vehicles back to one, which the following tests need to be allowed to apply an
    // airframe.
    QVERIFY(VehicleTest::closeSimVehicle(secondConfig, second, 2));
    app->clearAppMessages();
}

void PX4SetupPagesTest::applyUnconfirmed()
{
    // A vehicle that never confirms SYS_AUTOCONFIG: the change ends with a message, no restart, no disconnect.
    // Connected under it: the parameter writes' retries run out, then the wait for the confirmation.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    // Shortens the timers until the end of the test, so that running out of retries does not take
    // its full time.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect(PX4SetupPages::params(
        {{"SYS_AUTOCONFIG", QJsonObject{{"type", "INT32"}, {"value", 0}, {"dropSets", 1000}}}})));
    auto *app = static_cast<ZvtTestApplication *>(ZvtAppServices::instance());
    app->clearAppMessages();
    AirframeComponentController controller;
    controller.setAutostartId(4001);
    const int from = _sim->receivedCount();
    controller.changeAutostart();
    // The wait cursor is already set when changeAutostart returns; the outcome comes later through
    // the event loop.
    QVERIFY(QGuiApplication::overrideCursor());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.applying(), ZvtTest::scaledMs(30000));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(app->appMessageTexts().size(), 1);
    QVERIFY(app->appMessageTexts().at(0).contains("did not confirm"));
    // Only SYS_AUTOCONFIG is dropped, so the write of the airframe id itself still reaches the
    // vehicle.
    QVERIFY(_paramSetCount("SYS_AUTOSTART", from) >= 1);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    for (qsizetype i = from; i < _sim->received().size(); ++i) {
        // Command 246 is the MAVLink reboot command. The sync above makes sure that one already
        // sent would be in the log.
        QVERIFY(_sim->received().at(i).number("command") != 246);
    }
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);
    app->clearAppMessages();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _vehicle = nullptr;
}

// Follows a successful change to its end: both parameters written once, the reboot command, then
// the disconnect.
void PX4SetupPagesTest::applyAndRestart()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QVERIFY(_connect(PX4SetupPages::params()));
    AirframeComponentController controller;
    QCOMPARE(controller.autostartId(), 4001);
    const int from = _sim->receivedCount();
    // The same id is written again: the autopilot re-applies the airframe's defaults.
    QElapsedTimer sinceChange;
    // Started before the change, so the measured time includes the parameter writes and can only
    // be longer than the delay itself.
    sinceChange.start();
    controller.changeAutostart();
    const auto reboot = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(10000),
                                             [](const ZvtSimVehicle::Message &m) { return m.number("command") == 246; },
                                             from);
    QVERIFY(reboot);
    // For this command a first parameter of 1 asks the autopilot to reboot.
    QCOMPARE(reboot->number("param1"), 1.0);
    QCOMPARE(_paramSetCount("SYS_AUTOSTART", from), 1);
    QCOMPARE(_paramSetCount("SYS_AUTOCONFIG", from), 1);
    // The reboot waits 800 ms after the vehicle confirmed both, by this process's clock (a timer may run out a
    // twentieth early), not by the vehicle's arrival times, which a loaded machine bunches.
    QVERIFY2(sinceChange.elapsed() >= 760, qPrintable(QString::number(sinceChange.elapsed())));
    // At least 760 ms are demanded above: 800 less a twentieth, which is 40. By now the wait
    // cursor must be gone too.
    QVERIFY(!QGuiApplication::overrideCursor());
    // The controller drops the link itself after the reboot command, so the test waits for the
    // vehicle to go instead of closing the connection.
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
    _vehicle = nullptr;
    // With the link already down, the simulator is deleted directly. The null pointer then tells
    // cleanupTestCase to skip its own close.
    delete _sim;
    _sim = nullptr;
    _config.reset();
}

ZVT_VEHICLE_TEST_MAIN(PX4SetupPagesTest)
#include "PX4SetupPagesTest.moc"
