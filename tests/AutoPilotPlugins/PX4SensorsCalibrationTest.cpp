/*
 * Drives the PX4 sensor and power controllers against a simulated vehicle and checks both
 * directions of the link: the commands that go out and the calibration texts that come back. One
 * simulated vehicle is connected at the start and shared by the tests up to the airspeed rows,
 * which replace it with a fixed-wing one each. A test notes how many messages the simulator has
 * received, acts on a controller, then searches from that index. Texts go the other way through
 * the simulator and are synchronised before the controller, its signals or the QML items are
 * checked. Those items are shared too, so a test sets the log or progress value it depends on,
 * while controllers are created anew for each test.
 */
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MAVLinkProtocol.h"
#include "PX4AutoPilotPlugin.h"
#include "ParameterManager.h"
#include "PowerComponent.h"
#include "PowerComponentController.h"
#include "SensorsComponent.h"
#include "SensorsComponentController.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace PX4SensorsCalibration {

// The PX4 set-up plug-in for every vehicle of this test, as the assembled station gives PX4 vehicles.
class PX4Hooks : public FirmwarePluginHooks
{
public:
    // The kind is ignored, so any vehicle that asks gets the PX4 plug-in. completeness() and
    // airspeed() cast the vehicle's plug-in to PX4AutoPilotPlugin and depend on this.
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::PX4AutoPilotPlugin(vehicle, vehicle);
    }
};

// The page's items: a log with append(), a progress bar, the buttons and the help text.
const char kPageItems[] = R"(
import QtQuick
import QtQuick.Controls
Item {
    property alias statusLog: log
    property alias progressBar: bar
    property alias compassButton: compass
    property alias cancelButton: cancel
    property alias helpText: help
    TextArea { id: log }
    ProgressBar { id: bar; from: 0; to: 1 }
    Button { id: compass }
    Button { id: cancel }
    Text { id: help }
}
)";

// Builds the simulator's --params argument for airspeed(). Each value is declared REAL32, even an
// id, so the pair CAL_GYRO0_ID and 1 becomes {"name":"CAL_GYRO0_ID","type":"REAL32","value":1} in
// the array.
QString paramsJson(const QList<QPair<QString, double>> &values)
{
    QJsonArray params;
    for (const auto &value : values) {
        params.append(QJsonObject{{"name", value.first}, {"type", "REAL32"}, {"value", value.second}});
    }
    return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

// The baseline in which both the sensors and the power page are complete; completeness() starts
// from it and returns to it, so a value changed here must also change in its restore table.
// CAL_MAG_SIDES is 34, that is 32 + 2: two bits set, and texts() expects two sides to be visible.
QString calibrationParams()
{
    const QJsonArray params{
        QJsonObject{{"name", "CAL_GYRO0_ID"}, {"type", "INT32"}, {"value", 1}},
        QJsonObject{{"name", "CAL_ACC0_ID"}, {"type", "INT32"}, {"value", 1}},
        QJsonObject{{"name", "CAL_MAG0_ID"}, {"type", "INT32"}, {"value", 1}},
        QJsonObject{{"name", "SYS_HAS_MAG"}, {"type", "INT32"}, {"value", 1}},
        QJsonObject{{"name", "CAL_MAG_SIDES"}, {"type", "INT32"}, {"value", 34}},
        QJsonObject{{"name", "BAT1_SOURCE"}, {"type", "INT32"}, {"value", 0}},
        QJsonObject{{"name", "BAT1_V_CHARGED"}, {"type", "REAL32"}, {"value", 4.05}},
        QJsonObject{{"name", "BAT1_V_EMPTY"}, {"type", "REAL32"}, {"value", 3.5}},
        QJsonObject{{"name", "BAT1_N_CELLS"}, {"type", "INT32"}, {"value", 4}},
        // The airframe and radio pages set up too, so that the whole vehicle is.
        QJsonObject{{"name", "SYS_AUTOSTART"}, {"type", "INT32"}, {"value", 4001}},
        QJsonObject{{"name", "RC_MAP_ROLL"}, {"type", "INT32"}, {"value", 1}},
        QJsonObject{{"name", "RC_MAP_PITCH"}, {"type", "INT32"}, {"value", 2}},
        QJsonObject{{"name", "RC_MAP_YAW"}, {"type", "INT32"}, {"value", 4}},
        QJsonObject{{"name", "RC_MAP_THROTTLE"}, {"type", "INT32"}, {"value", 3}},
    };
    return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

} // namespace PX4SensorsCalibration

// PX4 sensor and ESC calibration against the simulated vehicle: whether the pages are set up, the commands the
// controllers send, and how the "[cal] " texts drive the page.
class PX4SensorsCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() first and cleanupTestCase() last, and the other slots in the
    // order declared here. A slot ending in _data supplies the rows for the slot of the same name.
    // airspeed() has to stay last, because it closes the vehicle that the other tests use.
    void initTestCase();
    void cleanupTestCase();

    void completeness_data();
    void completeness();
    void wire_data();
    void wire();
    void factoryReset();
    void texts();
    void levelKeepsLog();
    void badTexts_data();
    void badTexts();
    void esc_data();
    void esc();
    void airspeed_data();
    void airspeed();

private:
    std::optional<ZvtSimVehicle::Message> _command(int command, int from);
    void _setParam(const QString &name, double value);
    bool _sendTexts(const QStringList &texts, int count);
    std::unique_ptr<SensorsComponentController> _sensorsController();

    // Registered by plain pointer in initTestCase(), so it has to live until cleanupTestCase()
    // registers null again.
    PX4SensorsCalibration::PX4Hooks _hooks;
    // Null until initTestCase() creates it. airspeed() puts a new simulator here for each row,
    // hence the null checks before closing.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Set once, in initTestCase(). airspeed() keeps its own vehicles in a local variable and
    // leaves this pointer alone, so a test that uses it must run earlier.
    Vehicle *_vehicle = nullptr;
    // Declared before _page because members are destroyed in reverse order: the items made by the
    // engine go first.
    QQmlEngine _engine;
    // Owns the root item and, through it, the log, bar, buttons and help text. Controllers hold
    // plain pointers to those children, so no controller may be used after this is reset.
    std::unique_ptr<QQuickItem> _page;
};

void PX4SensorsCalibrationTest::initTestCase()
{
    // Registered before the simulator connects, so that the hooks are in place when the vehicle
    // asks for its set-up plug-in.
    FirmwarePluginHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle;
    // The --cal-px4 script makes the simulator answer a level calibration by itself with start,
    // progress and done texts. levelKeepsLog() waits for that answer; the other calibrations get
    // their texts from _sendTexts().
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--params", PX4SensorsCalibration::calibrationParams(),
                                                     "--cal-px4-interval", "5", "--cal-px4",
                                                     R"(level=["[cal] calibration started: 2 level","[cal] progress <50>","[cal] calibration done: level"])"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // The tests read and write parameters directly through the parameter manager, so none may
    // start before the whole list has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(10000));

    QQmlComponent component(&_engine);
    // The QML comes from memory, so there is no file to name and the URL is empty. create() hands
    // ownership to the caller; if it fails, or the root is not an item, the cast gives null and
    // the next check prints the QML error.
    component.setData(PX4SensorsCalibration::kPageItems, QUrl());
    _page.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(_page, qPrintable(component.errorString()));
}

void PX4SensorsCalibrationTest::cleanupTestCase()
{
    _page.reset();
    if (_sim) {
        // Reached also when initTestCase() failed early, so the simulator may not exist. The hooks
        // are unregistered after the vehicle has gone, as it may need them until then.
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    FirmwarePluginHooks::setInstance(nullptr);
}

// Sets the station's own Fact for the parameter, which makes the pages re-evaluate. The name must
// be one of those in calibrationParams(), since the looked-up Fact is used directly.
void PX4SensorsCalibrationTest::_setParam(const QString &name, double value)
{
    _vehicle->parameterManager()->getParameter(-1, name)->setRawValue(value);
}

// Returns the first COMMAND_LONG with this command number at or after index from, or an empty
// optional once the scaled 5 seconds are over. Callers read receivedCount() before they trigger
// the command: a later reading could skip it, and an earlier one could match a command of a
// previous test.
std::optional<ZvtSimVehicle::Message> PX4SensorsCalibrationTest::_command(int command, int from)
{
    return _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                [command](const ZvtSimVehicle::Message &m) { return m.number("command") == command; },
                                from);
}

// Packs the texts into a compact JSON array behind the command word, for example cal-px4-texts
// ["[cal] progress <37>"]. It then waits for the vehicle object to catch up with the simulator, so
// a caller can check the controller's state on the very next line. If the command is refused, the
// result is false without that wait.
bool PX4SensorsCalibrationTest::_sendTexts(const QStringList &texts, int /*count*/)
{
    return _sim->command(QStringLiteral("cal-px4-texts ")
                         + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact)))
           && VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000));
}

// Wires a fresh controller to the shared page as the QML page would. Each alias is read as a
// QQuickItem pointer and wrapped again, so that the variant carries that base type and not the
// type of the control. Calibration flags start clean with each controller, but the log text and
// the bar value stay from the test before.
std::unique_ptr<SensorsComponentController> PX4SensorsCalibrationTest::_sensorsController()
{
    auto controller = std::make_unique<SensorsComponentController>();
    controller->setProperty("statusLog", QVariant::fromValue(_page->property("statusLog").value<QQuickItem *>()));
    controller->setProperty("progressBar", QVariant::fromValue(_page->property("progressBar").value<QQuickItem *>()));
    controller->setProperty("compassButton", QVariant::fromValue(_page->property("compassButton").value<QQuickItem *>()));
    controller->setProperty("cancelButton", QVariant::fromValue(_page->property("cancelButton").value<QQuickItem *>()));
    controller->setProperty("orientationCalAreaHelpText",
                            QVariant::fromValue(_page->property("helpText").value<QQuickItem *>()));
    return controller;
}

// sensors and power are the expected completeness of each page. The compass row with SYS_HAS_MAG=0
// shows that a zero id counts only when a compass is present, and the row with BAT1_SOURCE=-1 that
// a missing voltage counts only when the battery is in use.
void PX4SensorsCalibrationTest::completeness_data()
{
    // changes: NAME=VALUE applied in order to the vehicle's parameters, then both pages asked.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("sensors");
    QTest::addColumn<bool>("power");
    QTest::newRow("all set") << "" << true << true;
    QTest::newRow("gyro id 0") << "CAL_GYRO0_ID=0" << false << true;
    QTest::newRow("accel id 0") << "CAL_ACC0_ID=0" << false << true;
    QTest::newRow("compass id 0") << "CAL_MAG0_ID=0" << false << true;
    QTest::newRow("compass id 0, no compass") << "SYS_HAS_MAG=0 CAL_MAG0_ID=0" << true << true;
    QTest::newRow("battery unused, no charged voltage") << "BAT1_SOURCE=-1 BAT1_V_CHARGED=0" << true << true;
    QTest::newRow("no empty voltage") << "BAT1_V_EMPTY=0" << true << false;
    QTest::newRow("no cells") << "BAT1_N_CELLS=0" << true << false;
}

// Checks each page and the aggregate of the whole plug-in. A row needs a complete vehicle to start
// from, which is why the aggregate is verified both before the changes and after the restore.
void PX4SensorsCalibrationTest::completeness()
{
    QFETCH(QString, changes);
    QFETCH(bool, sensors);
    QFETCH(bool, power);
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    auto *sensorsPage = qobject_cast<SensorsComponent *>(
        autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownSensorsVehicleComponent));
    auto *powerPage = qobject_cast<PowerComponent *>(
        autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownPowerVehicleComponent));
    QVERIFY(sensorsPage && powerPage);
    QVERIFY(autopilot->setupComplete());
    QVERIFY(!sensorsPage->airspeedCalSupported());

    // Has to hold every parameter that a row changes, with its value from calibrationParams(). A
    // QHash has no fixed order, so the aggregate may change back and forth during the restore;
    // only the final state is checked.
    const QHash<QString, double> restore{{"CAL_GYRO0_ID", 1}, {"CAL_ACC0_ID", 1}, {"CAL_MAG0_ID", 1}, {"SYS_HAS_MAG", 1},
                                         {"BAT1_SOURCE", 0}, {"BAT1_V_CHARGED", 4.05}, {"BAT1_V_EMPTY", 3.5},
                                         {"BAT1_N_CELLS", 4}};
    QSignalSpy sensorsChanged(sensorsPage, &VehicleComponent::setupCompleteChanged);
    QSignalSpy aggregateChanged(autopilot, &AutoPilotPlugin::setupCompleteChanged);
    // Skipping empty parts matters for the "all set" row: splitting an empty string would
    // otherwise give one empty entry, which has no value after an equals sign.
    const QStringList list = changes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &change : list) {
        const QStringList parts = change.split(QLatin1Char('='));
        _setParam(parts.at(0), parts.at(1).toDouble());
    }
    QCOMPARE(sensorsPage->setupComplete(), sensors);
    QCOMPARE(powerPage->setupComplete(), power);
    QCOMPARE(autopilot->setupComplete(), sensors && power);
    // One signal when the vehicle goes from complete to incomplete, none when it stays complete.
    // This makes the order within a row matter: SYS_HAS_MAG=0 comes before CAL_MAG0_ID=0, because
    // the other way round the vehicle would be incomplete for a moment and signal.
    QCOMPARE(aggregateChanged.count(), sensors && power ? 0 : 1);
    for (auto it = restore.cbegin(); it != restore.cend(); ++it) {
        _setParam(it.key(), it.value());
    }
    QVERIFY(autopilot->setupComplete());
}

void PX4SensorsCalibrationTest::wire_data()
{
    // op; the 241 (or other command) parameters expected.
    QTest::addColumn<QString>("op");
    // One slot of the seven selects the sensor. Accelerometer and level share the fifth, with 1
    // and 2, and a cancel is the same command with all seven at zero.
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<double>>("params");
    using P = QList<double>;
    QTest::newRow("gyro") << "calibrateGyro" << 241 << P{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("compass") << "calibrateCompass" << 241 << P{0, 1, 0, 0, 0, 0, 0};
    QTest::newRow("accel") << "calibrateAccel" << 241 << P{0, 0, 0, 0, 1, 0, 0};
    QTest::newRow("level") << "calibrateLevel" << 241 << P{0, 0, 0, 0, 2, 0, 0};
    QTest::newRow("airspeed") << "calibrateAirspeed" << 241 << P{0, 0, 0, 0, 0, 1, 0};
    QTest::newRow("cancel") << "cancelCalibration" << 241 << P{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("esc") << "calibrateEsc" << 241 << P{0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("bus start") << "startBusConfigureActuators" << 243 << P{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("bus stop") << "stopBusConfigureActuators" << 243 << P{0, 0, 0, 0, 0, 0, 0};
}

// Calls each operation by name, as QML does, then checks the contents of the command, its sender
// and that it was sent exactly once.
void PX4SensorsCalibrationTest::wire()
{
    QFETCH(QString, op);
    QFETCH(int, command);
    QFETCH(QList<double>, params);
    auto sensors = _sensorsController();
    PowerComponentController power;
    // The name picks the controller: one containing "Esc" or "Bus" goes to the power controller,
    // any other to the sensors controller. A new power operation without either word needs this
    // condition extended.
    QObject *target = op.contains(QLatin1String("Esc")) || op.contains(QLatin1String("Bus")) ? static_cast<QObject *>(&power)
                                                                                           : sensors.get();
    const int from = _sim->receivedCount();
    // Fails when the controller has no invokable method of that name, so a renamed operation shows
    // up here and not as a time-out below.
    QVERIFY(QMetaObject::invokeMethod(target, qPrintable(op)));
    const auto sent = _command(command, from);
    QVERIFY(sent);
    // MAVLink counts from param1 and the list from 0, so param1 is compared with entry 0 and
    // param7 with entry 6.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(sent->number(QStringLiteral("param%1").arg(i + 1)), params.at(i));
    }
    QCOMPARE(sent->number("confirmation"), 0.);
    // A cancel shares command 241 with the calibrations, so it has to be left out by name. The bus
    // commands are left out by their number.
    if (command == 241 && op != QLatin1String("cancelCalibration")) {
        QCOMPARE(sent->sysid, MAVLinkProtocol::getSystemId());
        QCOMPARE(sent->compid, 190);
    }
    // Exactly one.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    // Counted only after the simulator has caught up with the station; a duplicate still under way
    // would otherwise be missed.
    int count = 0;
    for (int i = from; i < _sim->receivedCount(); ++i) {
        const auto &m = _sim->received().at(i);
        count += m.name == QLatin1String("COMMAND_LONG") && m.number("command") == command ? 1 : 0;
    }
    QCOMPARE(count, 1);
    QVERIFY(_sendTexts({QStringLiteral("[cal] calibration cancelled")}, 1));
}

// Checks the reset command, the message to the user and the delayed parameter refresh that
// follows.
void PX4SensorsCalibrationTest::factoryReset()
{
    auto controller = _sensorsController();
    auto *app = static_cast<ZvtTestApplication *>(QCoreApplication::instance());
    app->clearAppMessages();
    // One index serves both searches below, as the refresh request follows the same call.
    const int from = _sim->receivedCount();
    controller->resetFactoryParameters();
    const auto sent = _command(245, from);
    QVERIFY(sent);
    QCOMPARE(sent->number("param1"), 3.);
    QCOMPARE(sent->number("param2"), -1.);
    QTRY_VERIFY_WITH_TIMEOUT(app->appMessageTexts().contains(QStringLiteral("Reset successful")), ZvtTest::scaledMs(5000));
    // The additional 1000 leaves room for the controller's own delay before it refreshes. It is
    // added after scaling, as that delay does not grow with the test's time scale.
    const auto refresh = _sim->waitForMessage(QStringLiteral("PARAM_REQUEST_READ"), ZvtTest::scaledMs(5000) + 1000,
                                              [](const ZvtSimVehicle::Message &m) {
                                                  return m.text("param_id") == QLatin1String("CAL_MAG0_ID");
                                              },
                                              from);
    QVERIFY(refresh);
    // Guards the pause between the reset and the refresh: a request sent at once, before the
    // vehicle has had time to reset, fails here.
    QVERIFY(refresh->t - sent->t >= 900);
}

// One controller goes through a compass, an accelerometer and a gyro run in turn. The blocks build
// on each other: the signal count and the application's messages carry over from one to the next.
void PX4SensorsCalibrationTest::texts()
{
    auto controller = _sensorsController();
    auto *app = static_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QQuickItem *log = _page->property("statusLog").value<QQuickItem *>();
    QQuickItem *bar = _page->property("progressBar").value<QQuickItem *>();
    QQuickItem *compass = _page->property("compassButton").value<QQuickItem *>();
    QQuickItem *cancel = _page->property("cancelButton").value<QQuickItem *>();
    log->setProperty("text", QString());

    // A compass calibration with CAL_MAG_SIDES 34 shows exactly Down and NoseDown.
    controller->calibrateCompass();
    QVERIFY(_sendTexts({"[cal] calibration started: 2 mag"}, 1));
    const QStringList sides{"Down", "UpsideDown", "Left", "Right", "NoseDown", "TailDown"};
    for (const QString &side : sides) {
        const bool visible = side == QLatin1String("Down") || side == QLatin1String("NoseDown");
        // Builds names such as orientationCalDownSideVisible. An unknown property reads as false,
        // so a misspelt name would pass for a hidden side but fail for Down and NoseDown.
        QCOMPARE(controller->property(qPrintable("orientationCal" + side + "SideVisible")).toBool(), visible);
    }
    QVERIFY(controller->showOrientationCalArea());
    QVERIFY(!compass->isEnabled());
    QVERIFY(cancel->isEnabled());

    // Progress, unlogged; the front side rotates during a compass calibration.
    const QString logged = log->property("text").toString();
    QVERIFY(_sendTexts({"[cal] progress <37>", "[cal] front orientation detected"}, 2));
    // The number between the angle brackets is a percentage, and the bar runs from 0 to 1: 37
    // becomes 0.37.
    QCOMPARE(bar->property("value").toDouble(), 0.37);
    QVERIFY(!log->property("text").toString().contains(QLatin1String("progress")));
    // The text says "front" while the property says NoseDown: both mean the same side.
    QVERIFY(controller->orientationCalNoseDownSideInProgress());
    QVERIFY(controller->orientationCalNoseDownSideRotate());
    QVERIFY(logged.contains(QLatin1String("calibration started")));

    // Another system's text changes nothing.
    controller->_handleUASTextMessage(_vehicle->id() + 1, 1, 6, "[cal] calibration failed");
    QVERIFY(controller->orientationCalNoseDownSideInProgress());

    // A cancel answered by the autopilot resets quietly.
    app->clearAppMessages();
    // Counts over the rest of the test: the cancel below makes it 1, the failed accelerometer run
    // adds nothing, and the successful gyro run makes it 2.
    QSignalSpy reset(controller.get(), &SensorsComponentController::resetStatusTextArea);
    controller->cancelCalibration();
    // True straight after the call, because the vehicle's answer can only be handled once the
    // event loop runs, in the wait that follows.
    QVERIFY(controller->waitingForCancel());
    QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, ZvtTest::scaledMs(5000));
    QVERIFY(!controller->waitingForCancel());
    QVERIFY(!controller->showOrientationCalArea());
    QVERIFY(compass->isEnabled());
    QVERIFY(app->appMessageTexts().isEmpty());

    // Unasked, a cancel is a failure.
    controller->calibrateAccel();
    QVERIFY(_sendTexts({"[cal] calibration started: 2 accel", "[cal] front orientation detected"}, 2));
    QQuickItem *help = _page->property("helpText").value<QQuickItem *>();
    QVERIFY(controller->orientationCalNoseDownSideInProgress());
    // The same front text as in the compass run, but an accelerometer calibration asks the user to
    // hold still, so the rotate flag stays off.
    QVERIFY(!controller->orientationCalNoseDownSideRotate());
    QCOMPARE(help->property("text").toString(), QStringLiteral("Hold still in the current orientation"));
    QVERIFY(_sendTexts({"[cal] front side done, rotate to a different side"}, 1));
    QVERIFY(controller->orientationCalNoseDownSideDone());
    QVERIFY(!controller->orientationCalNoseDownSideInProgress());
    QVERIFY(!controller->orientationCalDownSideDone());
    QVERIFY(_sendTexts({"[cal] front side already completed"}, 1));
    QVERIFY(help->property("text").toString().startsWith(QLatin1String("Orientation already completed")));
    QVERIFY(_sendTexts({"[cal] calibration cancelled"}, 1));
    // The list was emptied before the cancel above and that cancel added nothing, so this
    // comparison proves that the failure is reported exactly once.
    QCOMPARE(app->appMessageTexts(), QStringList{"Calibration failed. Calibration log will be displayed."});

    // A gyro calibration that succeeds resets the log and leaves every flag clear.
    controller->calibrateGyro();
    QVERIFY(_sendTexts({"[cal] calibration started: 2 gyro", "[cal] calibration done: ok"}, 2));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(bar->property("value").toDouble(), 1.);
    QVERIFY(controller->orientationCalDownSideDone());
}

void PX4SensorsCalibrationTest::levelKeepsLog()
{
    // The vehicle's scripted answer to a level calibration: the log stays after success.
    auto controller = _sensorsController();
    QQuickItem *log = _page->property("statusLog").value<QQuickItem *>();
    QQuickItem *bar = _page->property("progressBar").value<QQuickItem *>();
    QQuickItem *compass = _page->property("compassButton").value<QQuickItem *>();
    log->setProperty("text", QString());
    // The bar may still be at 1 from an earlier success, and the wait for 1 below would then end
    // before the vehicle has answered.
    bar->setProperty("value", 0.);
    QSignalSpy reset(controller.get(), &SensorsComponentController::resetStatusTextArea);
    QSignalSpy magComplete(controller.get(), &SensorsComponentController::magCalComplete);
    controller->calibrateLevel();
    QTRY_COMPARE_WITH_TIMEOUT(bar->property("value").toDouble(), 1., ZvtTest::scaledMs(5000));
    QVERIFY(log->property("text").toString().contains(QLatin1String("calibration done: level")));
    // Unlike the gyro run in texts(), a successful level calibration sends no reset signal, so its
    // result stays readable in the log.
    QCOMPARE(reset.count(), 0);
    QVERIFY(compass->isEnabled());
    QCOMPARE(_page->property("helpText").value<QQuickItem *>()->property("text").toString(),
             QStringLiteral("Calibration complete"));

    // A compass run that fails leaves no flag behind: the next gyro success resets the log, no compass completion.
    controller->calibrateCompass();
    QVERIFY(_sendTexts({"[cal] calibration started: 2 mag", "[cal] calibration failed: no mag"}, 2));
    controller->calibrateGyro();
    QVERIFY(_sendTexts({"[cal] calibration started: 2 gyro", "[cal] calibration done: gyro"}, 2));
    // The single reset comes from the gyro run; the level success and the compass failure add
    // none. A compass flag left over from the failed run would show as a magCalComplete signal
    // below.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(magComplete.count(), 0);
    // The failed compass run reports to the application, so its messages are dropped before the
    // next test.
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearAppMessages();
}

// A start text is understood when exactly two words follow the colon and the first is 2. The first
// three rows break that form and leave the controller only logging; the last keeps the form but
// names an unknown type, so it is not reported as an unsupported version.
void PX4SensorsCalibrationTest::badTexts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("logOnly");
    QTest::newRow("version 1") << "[cal] calibration started: 1 accel" << true;
    QTest::newRow("no type") << "[cal] calibration started: 2" << true;
    QTest::newRow("a third word") << "[cal] calibration started: 2 accel x" << true;
    QTest::newRow("unknown type") << "[cal] calibration started: 2 thing" << false;
}

void PX4SensorsCalibrationTest::badTexts()
{
    QFETCH(QString, start);
    QFETCH(bool, logOnly);
    auto controller = _sensorsController();
    QQuickItem *log = _page->property("statusLog").value<QQuickItem *>();
    QQuickItem *bar = _page->property("progressBar").value<QQuickItem *>();
    log->setProperty("text", QString());
    // Halfway, so that a bar left alone (0.5) can be told from one set to 0.
    bar->setProperty("value", 0.5);
    controller->calibrateAccel();
    QVERIFY(_sendTexts({start, "[cal] progress <abc>", "[cal] sideways orientation detected"}, 3));
    QCOMPARE(log->property("text").toString().contains(QLatin1String("Unsupported calibration firmware version, using log")),
             logOnly);
    // In the log-only rows the progress text does not reach the bar. With the unknown type the
    // calibration does start, and the bar ends at 0 because "abc" offers no percentage.
    QCOMPARE(bar->property("value").toDouble(), logOnly ? 0.5 : 0.);
    // "sideways" is not the name of a side, so no side may be marked as in progress in any row.
    for (const char *side : {"Down", "UpsideDown", "Left", "Right", "NoseDown", "TailDown"}) {
        QVERIFY(!controller->property(qPrintable(QStringLiteral("orientationCal%1SideInProgress").arg(side))).toBool());
    }
    // Still listening: the autopilot's cancel ends it quietly. Its answer comes a moment after the command's:
    // waited for here, so that it does not reach the next row.
    QSignalSpy texts(_vehicle, &Vehicle::textMessageReceived);
    controller->cancelCalibration();
    // The fourth argument of textMessageReceived is the text itself. The spy is created before the
    // cancel, so the answer cannot slip past it.
    const auto cancelled = [&] {
        return std::any_of(texts.cbegin(), texts.cend(), [](const QList<QVariant> &args) {
            return args.at(3).toString().contains(QLatin1String("calibration cancelled"));
        });
    };
    QVERIFY(QTest::qWaitFor(cancelled, ZvtTest::scaledMs(5000)));
    // In the log-only rows the waiting flag is not required to clear; only the arrival of the text
    // is.
    QTRY_VERIFY_WITH_TIMEOUT(!controller->waitingForCancel() || logOnly, ZvtTest::scaledMs(5000));

    // Without the page's items: "Internal error" only.
    SensorsComponentController bare;
    // ignoreMessage() has to come before the call, covers one message, and fails the test if that
    // message never appears. It is therefore set once for the "[cal]" text and again for the plain
    // one.
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    bare._handleUASTextMessage(_vehicle->id(), 1, 6, "[cal] progress <5>");
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    bare._handleUASTextMessage(_vehicle->id(), 1, 6, "hello");
}

void PX4SensorsCalibrationTest::esc_data()
{
    QTest::addColumn<QStringList>("texts");
    // The names of the expected signals in order, separated by spaces. The trailing underscore
    // keeps the name apart from Qt's signals macro.
    QTest::addColumn<QString>("signals_");
    QTest::addColumn<QStringList>("payload");
    QTest::newRow("disconnect battery") << QStringList{"[cal] calibration failed: Disconnect battery first"}
                                        << "disconnectBattery" << QStringList{};
    QTest::newRow("other failure") << QStringList{"[cal] calibration failed: timeout"} << "calibrationFailed"
                                   << QStringList{"timeout"};
    // Warnings are collected during the run and handed over together by calibrationSuccess, in the
    // order they came, even with another signal in between.
    QTest::newRow("warnings in order")
        << QStringList{"[cal] config warning: one", "[cal] Connect battery now", "[cal] config warning: two",
                       "[cal] calibration done: ok"}
        << "connectBattery calibrationSuccess" << QStringList{"one", "two"};
    // The text after "fail:" is passed on with its leading space, while "calibration failed: "
    // above is removed together with the space. The bus warning does not appear in the payload,
    // because a failure carries only its own error.
    QTest::newRow("bus failure") << QStringList{"[cal] bus conf warn: w", "[cal] bus conf fail: no bus"}
                                 << "calibrationFailed" << QStringList{" no bus"};
    // One word after the colon where two are expected is reported as wrong firmware, yet the
    // controller goes on listening and the battery text still gets through.
    QTest::newRow("start line of one word") << QStringList{"[cal] calibration started: esc", "[cal] Battery connected"}
                                            << "incorrectFirmwareRevReporting batteryConnected" << QStringList{};
    QTest::newRow("no prefix") << QStringList{"calibration done: ok"} << "" << QStringList{};
}

// Records every signal of interest in one list and what the signals carry in another, so that a
// missing, additional or misplaced signal fails the comparison.
void PX4SensorsCalibrationTest::esc()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, signals_);
    QFETCH(QStringList, payload);
    PowerComponentController controller;
    QStringList seen;
    QStringList carried;
    (void)connect(&controller, &PowerComponentController::incorrectFirmwareRevReporting, this,
                  [&seen]() { seen << "incorrectFirmwareRevReporting"; });
    (void)connect(&controller, &PowerComponentController::connectBattery, this, [&seen]() { seen << "connectBattery"; });
    (void)connect(&controller, &PowerComponentController::disconnectBattery, this, [&seen]() { seen << "disconnectBattery"; });
    (void)connect(&controller, &PowerComponentController::batteryConnected, this, [&seen]() { seen << "batteryConnected"; });
    (void)connect(&controller, &PowerComponentController::calibrationFailed, this, [&](const QString &error) {
        seen << "calibrationFailed";
        carried << error;
    });
    (void)connect(&controller, &PowerComponentController::calibrationSuccess, this, [&](const QStringList &warnings) {
        seen << "calibrationSuccess";
        carried << warnings;
    });
    // A first run leaves a warning behind that the next start drops.
    controller.calibrateEsc();
    QVERIFY(_sendTexts({"[cal] config warning: stale"}, 1));
    controller.calibrateEsc();
    QVERIFY(_sendTexts(texts, int(texts.size())));
    // From another system id, so it must be ignored. Were it accepted, batteryConnected would be
    // added to the recorded signals.
    controller._handleVehicleTextMessage(_vehicle->id() + 1, 1, 6, "[cal] Battery connected");
    QCOMPARE(seen.join(QLatin1Char(' ')), signals_);
    // Also proves that the "stale" warning was dropped: the row with warnings expects just "one"
    // and "two".
    QCOMPARE(carried, payload);
    controller.stopBusConfigureActuators();
    QVERIFY(_command(243, 0));
}

void PX4SensorsCalibrationTest::airspeed_data()
{
    // A fixed-wing vehicle on that firmware with these airspeed parameters.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("params");
    // The end of the sensors page's trigger list. It depends on the firmware version: 1.13 watches
    // FW_ARSP_MODE and CBRK_AIRSPD_CHK, the later rows SYS_HAS_NUM_ASPD instead.
    QTest::addColumn<QString>("lastTriggers");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("complete");
    QTest::newRow("1.13, check broken") << "1.13.0" << "FW_ARSP_MODE=0 CBRK_AIRSPD_CHK=162128 SENS_DPRES_OFF=0"
                                        << "SENS_DPRES_OFF FW_ARSP_MODE CBRK_AIRSPD_CHK" << false << false << true;
    QTest::newRow("1.13, checked") << "1.13.0" << "FW_ARSP_MODE=0 CBRK_AIRSPD_CHK=0 SENS_DPRES_OFF=0"
                                   << "SENS_DPRES_OFF FW_ARSP_MODE CBRK_AIRSPD_CHK" << true << true << false;
    QTest::newRow("1.13, no airspeed mode") << "1.13.0" << "FW_ARSP_MODE=1 CBRK_AIRSPD_CHK=0 SENS_DPRES_OFF=0"
                                            << "SENS_DPRES_OFF FW_ARSP_MODE CBRK_AIRSPD_CHK" << false << false << true;
    // With 1.14 the trigger list already has SYS_HAS_NUM_ASPD, but support is still decided by the
    // older pair: the sensor count is 1, yet the broken check makes airspeed unsupported.
    QTest::newRow("1.14 watches new, reads old")
        << "1.14.0" << "SYS_HAS_NUM_ASPD=1 FW_ARSP_MODE=0 CBRK_AIRSPD_CHK=162128 SENS_DPRES_OFF=0"
        << "SENS_DPRES_OFF SYS_HAS_NUM_ASPD" << false << false << true;
    // A non-zero SENS_DPRES_OFF means the sensor has been calibrated, so airspeed is supported but
    // no longer required. With offset 0, in the next row, it is required and the page incomplete.
    QTest::newRow("1.15, offset calibrated") << "1.15.0" << "SYS_HAS_NUM_ASPD=1 SENS_DPRES_OFF=0.5"
                                             << "SENS_DPRES_OFF SYS_HAS_NUM_ASPD" << true << false << true;
    QTest::newRow("1.15, offset 0") << "1.15.0" << "SYS_HAS_NUM_ASPD=1 SENS_DPRES_OFF=0"
                                    << "SENS_DPRES_OFF SYS_HAS_NUM_ASPD" << true << true << false;
}

// Each row connects a vehicle of its own, since the firmware version and the vehicle type are
// given to the simulator as start arguments.
void PX4SensorsCalibrationTest::airspeed()
{
    QFETCH(QString, version);
    QFETCH(QString, params);
    QFETCH(QString, lastTriggers);
    QFETCH(bool, supported);
    QFETCH(bool, required);
    QFETCH(bool, complete);
    // On the first row this closes the vehicle shared by the earlier tests. The page items go as
    // well, as no controller is used from here on.
    if (_sim) {
        _page.reset();
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    // With the gyro, accelerometer and compass ids set, the page's completeness depends on the
    // airspeed parameters alone.
    QList<QPair<QString, double>> values{{"CAL_GYRO0_ID", 1}, {"CAL_ACC0_ID", 1}, {"CAL_MAG0_ID", 1}};
    for (const QString &pair : params.split(QLatin1Char(' '))) {
        // Splits at the equals sign: SENS_DPRES_OFF=0.5 gives the name SENS_DPRES_OFF and the
        // value 0.5.
        values.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toDouble()});
    }
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--type", "fixedwing", "--params",
                                                     PX4SensorsCalibration::paramsJson(values), "--set",
                                                     QStringLiteral("autopilotVersion.flightSwVersion=\"%1\"").arg(version)});
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    // The parameters come after the version, the modes and the metadata, each of which may wait out its time-out
    // for a late answer; late parameters are taken after the list requests end, so they do come.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
    QVERIFY(vehicle->fixedWing());
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    auto *page = qobject_cast<SensorsComponent *>(
        autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownSensorsVehicleComponent));
    QVERIFY(page);
    // Only the tail is compared, so the triggers for the other sensors may change without touching
    // these rows.
    QVERIFY(page->triggerParameterNames().join(QLatin1Char(' ')).endsWith(lastTriggers));
    QCOMPARE(page->airspeedCalSupported(), supported);
    QCOMPARE(page->airspeedCalRequired(), required);
    QCOMPARE(page->setupComplete(), complete);
    QCOMPARE(page->summaryQmlSource().toString(),
             QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SensorsComponentSummaryFixedWing.qml"));
    // Closed within the row, so that the next one can connect its own vehicle under the same id 1.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

ZVT_VEHICLE_TEST_MAIN(PX4SensorsCalibrationTest)
#include "PX4SensorsCalibrationTest.moc"
