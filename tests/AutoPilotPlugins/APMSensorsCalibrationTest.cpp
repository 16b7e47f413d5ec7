#include "APMAutoPilotPlugin.h"
#include "APMSensorsComponent.h"
#include "APMSensorsComponentController.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "SetupControllerTypes.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

class ApmHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// The page items a controller drives, each recording what it was given.
const char kPageItems[] = R"(
import QtQuick
Item {
    property Item log: Item { property var lines: []; function append(text) { lines = lines.concat([text]) } }
    property Item bar: Item { property real value: -1; property var history: []; onValueChanged: history = history.concat([value]) }
    property Item next: Item { }
    property Item cancel: Item { }
    property Item help: Item { property string text }
}
)";

const QStringList kParams = {
    "INS_ACCOFFS_X=0.5",      "INS_ACCOFFS_Y=0",        "INS_ACCOFFS_Z=0",        "COMPASS_DEV_ID=97539:INT32",
    "COMPASS_DEV_ID2=131874:INT32", "COMPASS_DEV_ID3=0:INT32", "COMPASS_USE=1:INT8", "COMPASS_USE2=1:INT8",
    "COMPASS_USE3=1:INT8",    "COMPASS_OFS_X=10",       "COMPASS_OFS_Y=11",       "COMPASS_OFS_Z=12",
    "COMPASS_OFS2_X=20",      "COMPASS_OFS2_Y=21",      "COMPASS_OFS2_Z=22",      "COMPASS_OFS3_X=0",
    "COMPASS_OFS3_Y=0",       "COMPASS_OFS3_Z=0",       "COMPASS_CAL_FIT=16",     "COMPASS_LEARN=1:INT8",
    "COMPASS_DEV_ID4=0:INT32", "COMPASS_PRIO1_ID=97539:INT32", "COMPASS_PRIO2_ID=131874:INT32", "COMPASS_PRIO3_ID=0:INT32",
    // A calibrated radio: the sensors decide whether the vehicle is set up.
    "RCMAP_ROLL=1:INT8", "RCMAP_PITCH=2:INT8", "RCMAP_THROTTLE=3:INT8", "RCMAP_YAW=4:INT8", "RC1_TRIM=1510:INT16",
};

} // namespace

// The ArduPilot sensors page and its calibrations against the simulated ArduPilot vehicle over UDP.
class APMSensorsCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void completeness_data();
    void completeness();
    void accelOrientations();
    void ackEndedCalibrations_data();
    void ackEndedCalibrations();
    void textsFiltered();
    void onboardCompass_data();
    void onboardCompass();
    void compassCancelRejected();
    void compassDoubleStartCancelled();
    void compassFitRestoredOnClose();
    void fastCompass();
    void badInput_data();
    void badInput();
    void missingItem();
    void pageRunsCalibration();
    void pageCompassStartPending();
    void pageCompassCheck_data();
    void pageCompassCheck();
    void motorInterference();

private:
    Fact *_param(const char *name) const { return _vehicle->parameterManager()->getParameter(-1, QLatin1String(name)); }
    void _set(const QString &assignments);
    QStringList _log() const { return _items->property("log").value<QObject *>()->property("lines").toStringList(); }
    QObject *_item(const char *name) const { return _items->property(name).value<QObject *>(); }
    bool _send(const QString &name, const QJsonObject &fields, const QJsonObject &extra = {});
    int _commandsFrom(int from, int command) const;
    QObject *_page(QQmlEngine &engine);

    ApmHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    QQmlEngine *_engine = nullptr;
    std::unique_ptr<QObject> _items;
    std::unique_ptr<APMSensorsComponentController> _controller;
    QTemporaryDir _imports;
};

void APMSensorsCalibrationTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle();
    QStringList options{"--autopilot", "ardupilot", "--rate", "0"};
    for (const QString &param : kParams) {
        options << "--param" << param;
    }
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(20000)));
    _engine = new QQmlEngine(this);
}

void APMSensorsCalibrationTest::cleanupTestCase()
{
    _controller.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

void APMSensorsCalibrationTest::init()
{
    const QJsonObject accepted{{"241", "accepted"}, {"42424", "accepted"}, {"42426", "accepted"}, {"42006", "accepted"}};
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", accepted}, {"magcalStatus", QJsonArray{4, 4, 4}},
                                        {"accelcalPositions", QJsonArray{1, 2, 3, 4, 5, 6, 16777215}},
                                        {"magcalInterval", 20}}));
    QQmlComponent component(_engine);
    component.setData(kPageItems, QUrl());
    _items.reset(component.create());
    QVERIFY2(_items, qPrintable(component.errorString()));
    _controller = std::make_unique<APMSensorsComponentController>();
    for (const auto &[property, item] : {std::pair{"statusLog", "log"}, std::pair{"progressBar", "bar"},
                                          std::pair{"nextButton", "next"}, std::pair{"cancelButton", "cancel"},
                                          std::pair{"orientationCalAreaHelpText", "help"}}) {
        QVERIFY(_controller->setProperty(property, QVariant::fromValue(qobject_cast<QQuickItem *>(_item(item)))));
    }
}

void APMSensorsCalibrationTest::cleanup()
{
    _controller.reset();
    _items.reset();
}

void APMSensorsCalibrationTest::_set(const QString &assignments)
{
    for (const QString &assignment : assignments.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = assignment.split(QLatin1Char('='));
        _param(qPrintable(parts.at(0)))->setRawValue(parts.at(1).toDouble());
    }
}

bool APMSensorsCalibrationTest::_send(const QString &name, const QJsonObject &fields, const QJsonObject &extra)
{
    return _sim->send(name, fields, extra) && VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000));
}

int APMSensorsCalibrationTest::_commandsFrom(int from, int command) const
{
    int count = 0;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (qsizetype i = from; i < received.size(); ++i) {
        count += received.at(i).name == QLatin1String("COMMAND_LONG") && int(received.at(i).number("command")) == command;
    }
    return count;
}

void APMSensorsCalibrationTest::completeness_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<bool>("compassNeeded");
    QTest::addColumn<bool>("accelNeeded");
    QTest::newRow("calibrated, compass 3 absent") << "" << false << false;
    QTest::newRow("0.0001 counts as calibrated") << "INS_ACCOFFS_X=0.0001 INS_ACCOFFS_Y=0 INS_ACCOFFS_Z=0" << false << false;
    QTest::newRow("all accelerometer offsets 0") << "INS_ACCOFFS_X=0" << false << true;
    QTest::newRow("compass 1 with one offset 0") << "COMPASS_OFS_Y=0" << true << false;
    QTest::newRow("compass 2 not in use") << "COMPASS_OFS2_Z=0 COMPASS_USE2=0" << false << false;
    QTest::newRow("compass 3 present, not calibrated") << "COMPASS_DEV_ID3=5" << true << false;
    QTest::newRow("both needed") << "COMPASS_DEV_ID3=5 INS_ACCOFFS_X=0" << true << true;
}

void APMSensorsCalibrationTest::completeness()
{
    QFETCH(QString, assignments);
    QFETCH(bool, compassNeeded);
    QFETCH(bool, accelNeeded);
    auto *autopilot = qobject_cast<APMAutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    auto *sensors = qobject_cast<APMSensorsComponent *>(
        autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownSensorsVehicleComponent));
    QVERIFY(sensors);
    QCOMPARE(sensors->triggerParameterNames().size(), 18);
    QCOMPARE(sensors->setupSource().toString(), QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMSensorsComponent.qml"));
    const QString defaults = QStringLiteral("INS_ACCOFFS_X=0.5 COMPASS_OFS_Y=11 COMPASS_USE2=1 COMPASS_OFS2_Z=22 COMPASS_DEV_ID3=0");
    _set(defaults);
    QVERIFY(autopilot->setupComplete());
    QSignalSpy changed(_controller.get(), &APMSensorsComponentController::setupNeededChanged);
    _set(assignments);
    QCOMPARE(sensors->compassSetupNeeded(), compassNeeded);
    QCOMPARE(sensors->accelSetupNeeded(), accelNeeded);
    QCOMPARE(_controller->compassSetupNeeded(), compassNeeded);
    QCOMPARE(_controller->accelSetupNeeded(), accelNeeded);
    QCOMPARE(autopilot->setupComplete(), !compassNeeded && !accelNeeded);
    QCOMPARE(changed.isEmpty(), assignments.isEmpty());
    _set(defaults);
    QVERIFY(autopilot->setupComplete());
}

void APMSensorsCalibrationTest::accelOrientations()
{
    QObject *bar = _item("bar");
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy done(_controller.get(), &APMSensorsComponentController::orientationCalSidesDoneChanged);
    const int from = _sim->receivedCount();
    _param("COMPASS_LEARN")->setRawValue(1);
    _controller->calibrateAccel(false);
    const auto start = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 241; }, from);
    QVERIFY(start);
    QCOMPARE(start->number("param5"), 1.0);
    QCOMPARE(start->compid, 190);
    QVERIFY(QTest::qWaitFor([this] { return _controller->orientationCalDownSideInProgress(); }, ZvtTest::scaledMs(5000)));
    QVERIFY(_item("next")->property("enabled").toBool());
    QVERIFY(!_item("cancel")->property("enabled").toBool());
    QVERIFY(_controller->property("showOrientationCalArea").toBool());
    QCOMPARE(_item("help")->property("text").toString(), QStringLiteral("Hold still in the current orientation and press Next when ready"));

    // Next acknowledges the position; the vehicle asks for the left side.
    const int beforeNext = _sim->receivedCount();
    _controller->nextClicked();
    const auto ack = _sim->waitForMessage("COMMAND_ACK", ZvtTest::scaledMs(5000), {}, beforeNext);
    QVERIFY(ack);
    QCOMPARE(ack->sysid, MAVLinkProtocol::getSystemId());
    QCOMPARE(ack->compid, 190);
    for (const char *field : {"command", "progress", "result_param2", "target_system", "target_component"}) {
        QCOMPARE(ack->number(field), 0.0);
    }
    QCOMPARE(ack->number("result"), 1.0);
    QVERIFY(QTest::qWaitFor([this] { return _controller->orientationCalLeftSideInProgress(); }, ZvtTest::scaledMs(5000)));
    QVERIFY(_controller->orientationCalDownSideDone());
    QVERIFY(!_controller->orientationCalDownSideInProgress());
    QCOMPARE(bar->property("value").toDouble(), 0.17);

    // The left side asked again changes nothing.
    done.clear();
    QVERIFY(_send("COMMAND_LONG", QJsonObject{{"command", 42429}, {"param1", 2}, {"target_system", 255}, {"target_component", 190}}));
    QCOMPARE(done.count(), 0);

    for (const char *side : {"orientationCalRightSideInProgress", "orientationCalNoseDownSideInProgress",
                             "orientationCalTailDownSideInProgress", "orientationCalUpsideDownSideInProgress"}) {
        _controller->nextClicked();
        QVERIFY2(QTest::qWaitFor([&] { return _controller->property(side).toBool(); }, ZvtTest::scaledMs(5000)), side);
    }
    QCOMPARE(bar->property("value").toDouble(), 0.85);
    _controller->nextClicked();
    QVERIFY(QTest::qWaitFor([&] { return complete.count() == 1; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(complete.at(0).at(0).toInt(), 4);
    for (const char *side : {"DownSide", "UpsideDownSide", "LeftSide", "RightSide", "NoseDownSide", "TailDownSide"}) {
        QVERIFY(_controller->property(qPrintable(QStringLiteral("orientationCal%1Done").arg(side))).toBool());
        QVERIFY(!_controller->property(qPrintable(QStringLiteral("orientationCal%1InProgress").arg(side))).toBool());
    }
    QCOMPARE(bar->property("value").toDouble(), 1.0);
    QCOMPARE(_param("COMPASS_LEARN")->rawValue().toInt(), 0);
    QCOMPARE(_item("help")->property("text").toString(), QStringLiteral("Calibration complete"));
    QCOMPARE(_controller->calibrationType(), 0);
    QVERIFY(!_item("next")->property("enabled").toBool());
}

void APMSensorsCalibrationTest::ackEndedCalibrations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("paramIndex");
    QTest::addColumn<int>("paramValue");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("succeeded");
    const QString done = QStringLiteral("Successfully completed");
    QTest::newRow("simple accelerometer") << "accelSimple" << "" << 5 << 4 << QStringList{done} << true;
    QTest::newRow("gyro") << "gyro" << "" << 1 << 1 << QStringList{"Requesting gyro calibration...", done} << true;
    QTest::newRow("level in progress, then accepted") << "level" << "progress=1"
        << 5 << 2 << QStringList{"Hold the vehicle in its level flight position.", "In progress", done} << true;
    QTest::newRow("pressure failed") << "pressure" << "failed" << 3 << 1
                                     << QStringList{"Requesting pressure calibration...", "Failed"} << false;
    QTest::newRow("gyro denied") << "gyro" << "denied" << 1 << 1 << QStringList{"Requesting gyro calibration...", "Failed"} << false;
}

void APMSensorsCalibrationTest::ackEndedCalibrations()
{
    QFETCH(QString, kind);
    QFETCH(QString, policy);
    QFETCH(int, paramIndex);
    QFETCH(int, paramValue);
    QFETCH(QStringList, log);
    QFETCH(bool, succeeded);
    if (!policy.isEmpty()) {
        QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"241", policy}}}}));
    }
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);
    const int from = _sim->receivedCount();
    if (kind == QLatin1String("accelSimple")) {
        _controller->calibrateAccel(true);
    } else if (kind == QLatin1String("gyro")) {
        _controller->calibrateGyro();
    } else if (kind == QLatin1String("level")) {
        _controller->levelHorizon();
    } else {
        _controller->calibratePressure();
    }
    QVERIFY(QTest::qWaitFor([&] { return buttons.count() == 2; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(buttons.at(0).at(0).toBool(), false);
    QCOMPARE(buttons.at(1).at(0).toBool(), true);
    QCOMPARE(_log(), log);
    QCOMPARE(complete.count(), succeeded ? 1 : 0);
    QCOMPARE(_controller->calibrationType(), 0);
    QCOMPARE(_item("bar")->property("value").toDouble(), 0.0);
    // The answer came on the link; the simulated vehicle's list of what it received comes apart.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(_commandsFrom(from, 241), 1);
    const auto start = _sim->waitForMessage("COMMAND_LONG", 0, [](const ZvtSimVehicle::Message &m) { return m.number("command") == 241; }, from);
    QVERIFY(start);
    for (int i = 1; i <= 7; ++i) {
        QCOMPARE(start->number(QStringLiteral("param%1").arg(i)), i == paramIndex ? double(paramValue) : 0.0);
    }
}

void APMSensorsCalibrationTest::textsFiltered()
{
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"241", "never"}}}}));
    _controller->calibrateGyro();
    for (const char *text : {"PreArm: Gyros not healthy", "PREARM: 3D Accel calibration needed", "EKF3 IMU0 initialised",
                             "Arming motors", "arm checks", "Initialising ArduPilot", "Gyro calibration ok"}) {
        QVERIFY(_send("STATUSTEXT", QJsonObject{{"severity", 6}, {"text", text}}));
    }
    QVERIFY(_send("STATUSTEXT", QJsonObject{{"severity", 6}, {"text", "from another vehicle"}}, QJsonObject{{"sysid", 7}}));
    QCOMPARE(_log(), QStringList({"Requesting gyro calibration...", "Gyro calibration ok"}));

    // Cancel waits for the calibration's own end; an acknowledgement from another component is not it.
    QSignalSpy waiting(_controller.get(), &APMSensorsComponentController::waitingForCancelChanged);
    _controller->cancelCalibration();
    QVERIFY(_controller->property("waitingForCancel").toBool());
    QVERIFY(_send("COMMAND_ACK", QJsonObject{{"command", 241}, {"result", 0}}, QJsonObject{{"compid", 2}}));
    QCOMPARE(_controller->calibrationType(), 2);
    QVERIFY(_send("COMMAND_ACK", QJsonObject{{"command", 241}, {"result", 0}}));
    QCOMPARE(_controller->calibrationType(), 0);
    QVERIFY(!_controller->property("waitingForCancel").toBool());
    QCOMPARE(waiting.count(), 2);
    // Once ended, texts no longer reach the log.
    QVERIFY(_send("STATUSTEXT", QJsonObject{{"severity", 6}, {"text", "after the end"}}));
    QCOMPARE(_log().size(), 3);
}

void APMSensorsCalibrationTest::onboardCompass_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<double>("progressSeen");
    const QString rotate = QStringLiteral("Rotate the vehicle randomly around all axes until the progress bar fills all the way to the right .");
    QTest::newRow("compasses 2 and 3 absent") << "COMPASS_DEV_ID2=0" << "4,4,4" << 1
        << QStringList{rotate, "Compass 0 calibration complete", "All compasses calibrated successfully",
                       "YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT"} << true << 0.5;
    QTest::newRow("two compasses at 50 %") << "" << "4,4,4" << 3
        << QStringList{rotate, "Compass 0 calibration complete", "Continue rotating...", "Compass 1 calibration complete",
                       "All compasses calibrated successfully", "YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT"}
        << true << 0.5;
    QTest::newRow("compass 0 below quality") << "" << "3,4,4" << 3
        << QStringList{rotate, "Compass 0 calibration below quality threshold", "Continue rotating...",
                       "Compass 1 calibration complete", "Compass calibration failed",
                       "YOU MUST REBOOT YOUR VEHICLE NOW AND RETRY COMPASS CALIBRATION PRIOR TO FLIGHT"} << false << 0.5;
    QTest::newRow("compass 2 not in use") << "COMPASS_USE2=0" << "4,4,4" << 1
        << QStringList{rotate, "Compass 0 calibration complete", "All compasses calibrated successfully",
                       "YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT"} << true << 0.5;
}

void APMSensorsCalibrationTest::onboardCompass()
{
    QFETCH(QString, assignments);
    QFETCH(QString, status);
    QFETCH(int, mask);
    QFETCH(QStringList, log);
    QFETCH(bool, succeeded);
    QFETCH(double, progressSeen);
    _set(assignments);
    QJsonArray statuses;
    for (const QString &value : status.split(QLatin1Char(','))) {
        statuses.append(value.toInt());
    }
    QVERIFY(_sim->setConfig(QJsonObject{{"magcalStatus", statuses}}));
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);
    // The writes of earlier rows (their fit restored last) answered and arrived before the order is marked.
    QVERIFY(QTest::qWaitFor([this] { return !_vehicle->parameterManager()->pendingWrites(); }, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    const int from = _sim->receivedCount();
    _controller->calibrateCompass();
    QVERIFY(QTest::qWaitFor([&] { return buttons.count() == 2; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(_log(), log);
    QCOMPARE(complete.count(), succeeded ? 1 : 0);
    if (succeeded) {
        QCOMPARE(complete.at(0).at(0).toInt(), 3);
    }
    QCOMPARE(_controller->compass1CalSucceeded(), status.startsWith(QLatin1Char('4')));
    QCOMPARE(_controller->compass1CalFitness(), 10.0);
    QCOMPARE(_controller->compass2CalFitness(), mask & 2 ? 20.0 : 0.0);
    QVERIFY(_item("bar")->property("history").toList().contains(progressSeen));
    QCOMPARE(_param("COMPASS_CAL_FIT")->rawValue().toFloat(), 16.0F);

    // 42426 first, then COMPASS_CAL_FIT := 100, then 42424 with the mask, then the fit back.
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    QStringList order;
    for (qsizetype i = from; i < received.size(); ++i) {
        const ZvtSimVehicle::Message &m = received.at(i);
        if (m.name == QLatin1String("COMMAND_LONG")) {
            order << QString::number(int(m.number("command")));
            if (m.number("command") == 42424) {
                QCOMPARE(m.number("param1"), double(mask));
                QCOMPARE(m.number("param2"), 0.0);
                QCOMPARE(m.number("param3"), 1.0);
            }
        } else if (m.name == QLatin1String("PARAM_SET") && m.text("param_id") == QLatin1String("COMPASS_CAL_FIT")) {
            order << QStringLiteral("FIT=%1").arg(m.number("param_value"));
        }
    }
    const QStringList expected{"42426", "FIT=100", "42424"};
    QCOMPARE(order.mid(0, 3), expected);
    _set("COMPASS_DEV_ID2=131874 COMPASS_USE2=1");
}

void APMSensorsCalibrationTest::compassCancelRejected()
{
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"42426", "denied"}}}}));
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);
    const int from = _sim->receivedCount();
    _controller->calibrateCompass();
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42426; }, from));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(_commandsFrom(from, 42424), 0);
    QCOMPARE(buttons.count(), 0);
    QCOMPARE(_controller->calibrationType(), 0);
    QVERIFY(_log().isEmpty());
    QCOMPARE(_param("COMPASS_CAL_FIT")->rawValue().toFloat(), 16.0F);
}

void APMSensorsCalibrationTest::compassDoubleStartCancelled()
{
    // A second start while the first one's preparatory cancel waits for its answer starts nothing more, and
    // Cancel then ends the calibration for good.
    QVERIFY(_sim->setConfig(QJsonObject{{"magcalInterval", 600000},
                                        {"commands", QJsonObject{{"42426", "accepted,delay=300"}}}}));
    const int from = _sim->receivedCount();
    _controller->calibrateCompass();
    QVERIFY(_controller->compassStartPending());
    _controller->calibrateCompass();
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42424; }, from));
    QVERIFY(QTest::qWaitFor([this] { return _controller->calibrationType() == 3; }, ZvtTest::scaledMs(5000)));
    QVERIFY(!_controller->compassStartPending());
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));

    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"42426", "accepted"}}}}));
    const int cancelled = _sim->receivedCount();
    _controller->cancelCalibration();
    QCOMPARE(_controller->calibrationType(), 0);
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42426; }, cancelled));
    // The cancel's answer has come back and been handled: no calibration started again.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QVERIFY(QTest::qWaitFor([this] { return !_vehicle->parameterManager()->pendingWrites(); }, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(_controller->calibrationType(), 0);
    QCOMPARE(_param("COMPASS_CAL_FIT")->rawValue().toFloat(), 16.0F);
    QCOMPARE(_commandsFrom(cancelled, 42424), 0);
    QVERIFY(!_sim->waitForMessage("PARAM_SET", 0, [](const ZvtSimVehicle::Message &m) {
        return m.text("param_id") == QLatin1String("COMPASS_CAL_FIT") && m.number("param_value") == 100.0;
    }, cancelled));
}

void APMSensorsCalibrationTest::compassFitRestoredOnClose()
{
    // The vehicle reports nothing yet: the page closes with the calibration running.
    QVERIFY(_sim->setConfig(QJsonObject{{"magcalInterval", 600000}}));
    const int from = _sim->receivedCount();
    _controller->calibrateCompass();
    QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42424; }, from));
    QCOMPARE(_param("COMPASS_CAL_FIT")->rawValue().toFloat(), 100.0F);
    QCOMPARE(_controller->calibrationType(), 3);
    QVERIFY(_item("cancel")->property("enabled").toBool());
    _controller.reset();
    QCOMPARE(_param("COMPASS_CAL_FIT")->rawValue().toFloat(), 16.0F);
    QVERIFY(_sim->waitForMessage("PARAM_SET", ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.text("param_id") == QLatin1String("COMPASS_CAL_FIT") && m.number("param_value") == 16.0;
    }, from));
}

void APMSensorsCalibrationTest::fastCompass()
{
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    const int from = _sim->receivedCount();
    _controller->calibrateCompassNorth(47.5F, 8.25F, 3);
    QVERIFY(QTest::qWaitFor([&] { return complete.count() == 1; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(complete.at(0).at(0).toInt(), 0);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    const auto command = _sim->waitForMessage("COMMAND_LONG", 0,
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42006; }, from);
    QVERIFY(command);
    QCOMPARE(command->number("param1"), 0.0);
    QCOMPARE(command->number("param2"), 3.0);
    QCOMPARE(command->number("param3"), 47.5);
    QCOMPARE(command->number("param4"), 8.25);
    QCOMPARE(_log(), QStringList{"Successfully completed"});

    // A second one, refused, finishes once: the first one's result connection is gone.
    QVERIFY(_sim->setConfig(QJsonObject{{"commands", QJsonObject{{"42006", "denied"}}}}));
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);
    _controller->calibrateCompassNorth(1.0F, 2.0F, 1);
    QVERIFY(QTest::qWaitFor([&] { return buttons.count() == 2; }, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(buttons.count(), 2);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(_log(), QStringList({"Successfully completed", "Failed"}));
}

void APMSensorsCalibrationTest::badInput_data()
{
    // calibration: accel (positions asked, none yet) or mag (running, no reports).
    QTest::addColumn<QString>("calibration");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QJsonObject>("extra");
    QTest::newRow("position 7") << "accel" << "COMMAND_LONG" << QJsonObject{{"command", 42429}, {"param1", 7}} << QJsonObject{};
    QTest::newRow("position 0") << "accel" << "COMMAND_LONG" << QJsonObject{{"command", 42429}, {"param1", 0}} << QJsonObject{};
    QTest::newRow("position -3") << "accel" << "COMMAND_LONG" << QJsonObject{{"command", 42429}, {"param1", -3}} << QJsonObject{};
    QTest::newRow("position from another component") << "accel" << "COMMAND_LONG"
        << QJsonObject{{"command", 42429}, {"param1", 16777216}} << QJsonObject{{"compid", 2}};
    QTest::newRow("progress of compass 3") << "mag" << "MAG_CAL_PROGRESS"
        << QJsonObject{{"compass_id", 3}, {"cal_mask", 1}, {"completion_pct", 80}} << QJsonObject{};
    QTest::newRow("report of compass 3") << "mag" << "MAG_CAL_REPORT"
        << QJsonObject{{"compass_id", 3}, {"cal_mask", 1}, {"cal_status", 4}} << QJsonObject{};
    QTest::newRow("report of compass 200") << "mag" << "MAG_CAL_REPORT"
        << QJsonObject{{"compass_id", 200}, {"cal_mask", 7}, {"cal_status", 4}} << QJsonObject{};
    QTest::newRow("report from another component") << "mag" << "MAG_CAL_REPORT"
        << QJsonObject{{"compass_id", 0}, {"cal_mask", 1}, {"cal_status", 4}} << QJsonObject{{"compid", 2}};
    QTest::newRow("report from another vehicle") << "mag" << "MAG_CAL_REPORT"
        << QJsonObject{{"compass_id", 0}, {"cal_mask", 1}, {"cal_status", 4}} << QJsonObject{{"sysid", 9}};
}

void APMSensorsCalibrationTest::badInput()
{
    QFETCH(QString, calibration);
    QFETCH(QString, message);
    QFETCH(QJsonObject, fields);
    QFETCH(QJsonObject, extra);
    const int from = _sim->receivedCount();
    if (calibration == QLatin1String("accel")) {
        QVERIFY(_sim->setConfig(QJsonObject{{"accelcalPositions", QJsonArray{}}}));
        _controller->calibrateAccel(false);
        QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
            [](const ZvtSimVehicle::Message &m) { return m.number("command") == 241; }, from));
    } else {
        QVERIFY(_sim->setConfig(QJsonObject{{"magcalInterval", 600000}}));
        _controller->calibrateCompass();
        QVERIFY(_sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
            [](const ZvtSimVehicle::Message &m) { return m.number("command") == 42424; }, from));
    }
    const int type = _controller->calibrationType();
    const QStringList log = _log();
    // No share has been reported: the bar shows the sum of none.
    QVERIFY(_item("bar")->setProperty("value", 0.0));
    const QVariant bar = _item("bar")->property("value");
    QSignalSpy done(_controller.get(), &APMSensorsComponentController::orientationCalSidesDoneChanged);
    QSignalSpy progress(_controller.get(), &APMSensorsComponentController::orientationCalSidesInProgressChanged);
    QVERIFY(_send(message, fields, extra));
    QCOMPARE(_controller->calibrationType(), type);
    QCOMPARE(_log(), log);
    QCOMPARE(done.count() + progress.count(), 0);
    QCOMPARE(_item("bar")->property("value"), bar);
    _controller->cancelCalibration();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
}

void APMSensorsCalibrationTest::missingItem()
{
    // Without a log item each line gives one warning and the calibration runs on.
    QVERIFY(_controller->setProperty("statusLog", QVariant::fromValue<QQuickItem *>(nullptr)));
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    _controller->calibratePressure();
    QVERIFY(QTest::qWaitFor([&] { return complete.count() == 1; }, ZvtTest::scaledMs(5000)));
}

void APMSensorsCalibrationTest::pageRunsCalibration()
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root(_page(engine));
    QVERIFY(root);
    auto *controller = root->findChild<APMSensorsComponentController *>();
    QVERIFY(controller);
    QVERIFY(controller->usingUDPLink());
    QCOMPARE(root->findChild<QObject *>("pressureButton")->property("text").toString(), QStringLiteral("Pressure"));
    QSignalSpy complete(controller, &APMSensorsComponentController::calibrationComplete);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "startCalibration", Q_ARG(QVariant, QStringLiteral("gyro"))));
    QVERIFY(QTest::qWaitFor([&] { return complete.count() == 1; }, ZvtTest::scaledMs(5000)));
    const QString log = root->findChild<QObject *>("statusLog")->property("text").toString();
    QVERIFY2(log.contains(QLatin1String("Successfully completed")), qPrintable(log));
    QVERIFY(!root->findChild<QObject *>("nextButton")->property("enabled").toBool());

    // The full accelerometer calibration locks the calibration buttons, not Next, which steps it to its end.
    QSignalSpy sides(controller, &APMSensorsComponentController::orientationCalSidesDoneChanged);
    controller->calibrateAccel(false);
    QVERIFY(QTest::qWaitFor([&] { return controller->orientationCalDownSideInProgress(); }, ZvtTest::scaledMs(5000)));
    QObject *next = root->findChild<QObject *>("nextButton");
    QVERIFY(!root->findChild<QObject *>("accelButton")->property("enabled").toBool());
    for (int step = 0; step < 6 && complete.count() == 1; ++step) {
        QVERIFY(next->property("enabled").toBool());
        const int before = sides.count();
        QVERIFY(QMetaObject::invokeMethod(next, "clicked"));
        QVERIFY(QTest::qWaitFor([&] { return sides.count() > before; }, ZvtTest::scaledMs(5000)));
    }
    QVERIFY(QTest::qWaitFor([&] { return complete.count() == 2; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(complete.last().at(0).toInt(), 4);
    QVERIFY(root->findChild<QObject *>("accelButton")->property("enabled").toBool());
}

void APMSensorsCalibrationTest::pageCompassStartPending()
{
    // The calibration buttons are closed from the compass start until the vehicle has answered it.
    QVERIFY(_sim->setConfig(QJsonObject{{"magcalInterval", 600000},
                                        {"commands", QJsonObject{{"42426", "accepted,delay=300"}}}}));
    QQmlEngine engine;
    std::unique_ptr<QObject> root(_page(engine));
    QVERIFY(root);
    auto *controller = root->findChild<APMSensorsComponentController *>();
    QVERIFY(controller);
    QObject *compass = root->findChild<QObject *>("compassButton");
    QVERIFY(compass->property("enabled").toBool());
    controller->calibrateCompass();
    QVERIFY(!compass->property("enabled").toBool());
    QVERIFY(QTest::qWaitFor([&] { return controller->calibrationType() == 3; }, ZvtTest::scaledMs(5000)));
    QVERIFY(!compass->property("enabled").toBool());
    QVERIFY(root->findChild<QObject *>("cancelButton")->property("enabled").toBool());
    controller->cancelCalibration();
    QVERIFY(compass->property("enabled").toBool());
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QVERIFY(QTest::qWaitFor([this] { return !_vehicle->parameterManager()->pendingWrites(); }, ZvtTest::scaledMs(5000)));
}

QObject *APMSensorsCalibrationTest::_page(QQmlEngine &engine)
{
    // The page on its registered controller, with stand-ins for the station's own QML modules.
    const QList<std::pair<QString, QByteArray>> files = {
        {"Zavolta/qmldir", "module Zavolta\nsingleton Zavolta 1.0 Zavolta.qml\n"},
        {"Zavolta/Zavolta.qml", "pragma Singleton\nimport QtQuick\nQtObject { property var flightMapPosition }\n"},
        {"Zavolta/ScreenTools/qmldir", "module Zavolta.ScreenTools\nsingleton ScreenTools 1.0 ScreenTools.qml\n"},
        {"Zavolta/Palette/qmldir", "module Zavolta.Palette\nZvtPalette 1.0 ZvtPalette.qml\n"},
        {"Zavolta/Palette/ZvtPalette.qml",
         "import QtQuick\nQtObject { property bool colorGroupEnabled; property color text; property color windowShade;"
         " property color colorGreen; property color colorOrange; property color colorRed }\n"},
        {"Zavolta/ScreenTools/ScreenTools.qml",
         "pragma Singleton\nimport QtQuick\nQtObject { property real defaultFontPixelWidth: 8; property real defaultFontPixelHeight: 16 }\n"},
    };
    for (const auto &[name, content] : files) {
        QFile file(_imports.filePath(name));
        if (!QDir(_imports.path()).mkpath(QFileInfo(name).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write(content) != content.size()) {
            return nullptr;
        }
    }
    if (!SetupControllerTypes::registerType(QStringLiteral("APMSensorsComponentController"))) {
        return nullptr;
    }
    engine.addImportPath(_imports.path());
    const QString page = ZvtTest::supportDir() + QStringLiteral("/../../qml/Zavolta/AutoPilotPlugins/APM/APMSensorsComponent.qml");
    QQmlComponent component(&engine, QUrl::fromLocalFile(page));
    QObject *root = component.create();
    if (!root) {
        qWarning() << component.errorString();
    }
    return root;
}

void APMSensorsCalibrationTest::pageCompassCheck_data()
{
    // Device ids 1-4, then priorities 1-3.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<int>("fastMask");
    QTest::newRow("consistent") << "97539 131874 0 0 97539 131874 0" << true << "97539 131874 0 0 97539 131874 0" << 3;
    QTest::newRow("a repeated id") << "97539 97539 0 0 97539 0 0" << false << "97539 0 0 0 97539 0 0" << 1;
    QTest::newRow("an id after an empty one") << "0 131874 0 0 131874 0 0" << false << "131874 0 0 0 131874 0 0" << 1;
    QTest::newRow("a gap before the fourth") << "97539 0 0 5 97539 0 5" << false << "97539 5 0 0 97539 0 5" << 5;
    QTest::newRow("unknown and repeated priorities") << "97539 131874 0 0 555 97539 97539" << false
                                                     << "97539 131874 0 0 0 97539 0" << 7;
}

void APMSensorsCalibrationTest::pageCompassCheck()
{
    QFETCH(QString, before);
    QFETCH(bool, valid);
    QFETCH(QString, repaired);
    QFETCH(int, fastMask);
    const char *names[] = {"COMPASS_DEV_ID", "COMPASS_DEV_ID2", "COMPASS_DEV_ID3", "COMPASS_DEV_ID4",
                           "COMPASS_PRIO1_ID", "COMPASS_PRIO2_ID", "COMPASS_PRIO3_ID"};
    const QStringList values = before.split(QLatin1Char(' '));
    for (int i = 0; i < 7; ++i) {
        _param(names[i])->setRawValue(values.at(i).toInt());
    }
    QQmlEngine engine;
    std::unique_ptr<QObject> root(_page(engine));
    QVERIFY(root);
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(root.get(), "compassParametersValid", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toBool(), valid);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "fastCalibrationMask", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toInt(), fastMask);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "repairCompassParameters"));
    QStringList after;
    for (const char *name : names) {
        after << QString::number(_param(name)->rawValue().toInt());
    }
    QCOMPARE(after.join(QLatin1Char(' ')), repaired);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "compassParametersValid", Q_RETURN_ARG(QVariant, result)));
    QVERIFY(result.toBool());
    const QStringList defaults = QStringLiteral("97539 131874 0 0 97539 131874 0").split(QLatin1Char(' '));
    for (int i = 0; i < 7; ++i) {
        _param(names[i])->setRawValue(defaults.at(i).toInt());
    }
}

void APMSensorsCalibrationTest::motorInterference()
{
    // Ends only with Next, which reports the sides done and the calibration complete.
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    const int from = _sim->receivedCount();
    _controller->calibrateMotorInterference();
    const auto start = _sim->waitForMessage("COMMAND_LONG", ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return m.number("command") == 241; }, from);
    QVERIFY(start);
    QCOMPARE(start->number("param6"), 1.0);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    QCOMPARE(complete.count(), 0);
    QCOMPARE(_log().size(), 3);
    QVERIFY(_item("next")->property("enabled").toBool());
    QVERIFY(!_vehicle->vehicleLinkManager()->communicationLostEnabled());
    _controller->nextClicked();
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).toInt(), 8);
    QVERIFY(_controller->orientationCalTailDownSideDone());
    QVERIFY(_vehicle->vehicleLinkManager()->communicationLostEnabled());
}

ZVT_VEHICLE_TEST_MAIN(APMSensorsCalibrationTest)

#include "APMSensorsCalibrationTest.moc"
