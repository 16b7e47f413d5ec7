#include "APMAirframeComponentController.h"
#include "APMAutoPilotPlugin.h"
#include "APMFrameClass.h"
#include "APMSubMotorComponentController.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtServiceUrls.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace {

class ApmHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

const QByteArray kDescriptionPath = "/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/Sub/bluerov2-4_0_0.params";
const QByteArray kFilePath = "/ArduPilot/ardupilot/master/Tools/Frame_params/Sub/bluerov2-4_0_0.params";
const QByteArray kDescription = R"({"name": "bluerov2-4_0_0.params", "type": "file",
    "download_url": "https://raw.githubusercontent.com/ArduPilot/ardupilot/master/Tools/Frame_params/Sub/bluerov2-4_0_0.params"})";
// Known parameters, an unknown one, a comment, a blank line, blanks around name and value, a line without a value
// and one whose value does not convert.
const QByteArray kParamFile = "# BlueROV2 defaults\n"
                              "\n"
                              "FRAME_CONFIG,1\n"
                              "  JS_GAIN_DEFAULT , 0.5  \n"
                              "NOT_ON_VEHICLE,3\n"
                              "PILOT_SPEED_UP,\n"
                              "SURFACE_DEPTH,deep\n"
                              "#SURFACE_DEPTH,-20\n"
                              "MOT_1_DIRECTION,-1\n";

const QStringList kSubParams = {"FRAME_CONFIG=0:INT8", "JS_GAIN_DEFAULT=0.25", "PILOT_SPEED_UP=100:INT16",
                                "SURFACE_DEPTH=-10", "MOT_1_DIRECTION=1:INT8"};

} // namespace

// The frame parameter files of the ArduPilot frame pages against a local repository server, the frame classes of
// rover, plane and Sub firmware, and the Sub motor page's messages, on the simulated ArduPilot vehicles.
class APMFrameParamsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void frameModels_data();
    void frameModels();
    void loadConfirmed();
    void loadDiscarded();
    void loadFailures_data();
    void loadFailures();
    void badRepositoryReplies();
    void badParameterFiles();
    void subMotorMessages();

private:
    bool _connect(const QStringList &options, const QStringList &params);
    /// The Sub 4.0.0 the load tests share, connected on first use.
    bool _sub();
    /// Runs one load to its end (offered values or a failure).
    bool _load(APMAirframeComponentController &controller);
    int _paramSets(int from) const;
    Fact *_param(const char *name) const { return _vehicle->parameterManager()->getParameter(-1, QLatin1String(name)); }

    ApmHooks _hooks;
    ZvtTestHttpServer _server;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    bool _shared = false;
};

void APMFrameParamsTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
}

void APMFrameParamsTest::cleanupTestCase()
{
    ZvtServiceUrls::setHostOverride(QUrl());
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

void APMFrameParamsTest::init()
{
    _server.clearRoutes();
    _server.clearRequests();
    _server.setRoute(kDescriptionPath, kDescription);
    _server.setRoute(kFilePath, kParamFile);
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearAppMessages();
}

void APMFrameParamsTest::cleanup()
{
    if (!_shared) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
        _vehicle = nullptr;
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

bool APMFrameParamsTest::_sub()
{
    if (_shared) {
        return true;
    }
    _shared = _connect({"--type", "sub", "--flight-sw-version", "4.0.0"}, kSubParams);
    return _shared;
}

bool APMFrameParamsTest::_connect(const QStringList &options, const QStringList &params)
{
    _sim = new ZvtSimVehicle();
    QStringList all{"--autopilot", "ardupilot", "--rate", "0"};
    all << options;
    for (const QString &param : params) {
        all << "--param" << param;
    }
    _config = VehicleTest::connectSimVehicle(*_sim, all);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    return _vehicle && QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); },
                                       ZvtTest::scaledMs(15000));
}

bool APMFrameParamsTest::_load(APMAirframeComponentController &controller)
{
    controller.loadParameters(QStringLiteral("Sub/bluerov2-4_0_0.params"));
    return QTest::qWaitFor([&controller] { return !controller.loading(); }, ZvtTest::scaledMs(5000));
}

int APMFrameParamsTest::_paramSets(int from) const
{
    int count = 0;
    for (qsizetype i = from; i < _sim->events().size(); ++i) {
        count += _sim->events().at(i).value("event").toString() == QLatin1String("param-set") ? 1 : 0;
    }
    return count;
}

void APMFrameParamsTest::frameModels_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("rover") << "rover" << QStringList{"Rover", "Boat", "BalanceBot"};
    QTest::newRow("plane") << "fixedwing" << QStringList{};
    QTest::newRow("Sub") << "sub" << QStringList{};
}

void APMFrameParamsTest::frameModels()
{
    QFETCH(QString, type);
    QFETCH(QStringList, classes);
    QVERIFY(_connect({"--type", type}, {"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8"}));
    APMAirframeComponentController controller;
    QStringList names;
    for (int i = 0; i < controller.frameClassModel()->count(); ++i) {
        auto *frameClass = controller.frameClassModel()->value<APMFrameClass *>(i);
        names << frameClass->name();
        // Rover classes have no frame types; their default picture is the current one.
        QVERIFY(frameClass->frameTypeEnumValues().isEmpty());
        QCOMPARE(frameClass->defaultFrameType(), -1);
        QVERIFY(!frameClass->frameTypeSupported());
        QCOMPARE(frameClass->imageResourceDefault(), frameClass->imageResource());
        // The balance bot has no picture of its own.
        const QString image = frameClass->name() == QLatin1String("BalanceBot") ? QStringLiteral("AirframeUnknown")
                                                                                : frameClass->name();
        QCOMPARE(frameClass->imageResource(), QStringLiteral("/qmlimages/Airframe/") + image);
    }
    QCOMPARE(names, classes);
}

void APMFrameParamsTest::loadConfirmed()
{
    QVERIFY(_sub());
    APMAirframeComponentController controller;
    const int from = int(_sim->events().size());
    QVERIFY(_load(controller));
    // The description first, then the file it names.
    QCOMPARE(_server.requests().size(), 2);
    QCOMPARE(_server.requests().at(0).path, kDescriptionPath);
    QCOMPARE(_server.requests().at(0).query, QByteArray("ref=master"));
    QCOMPARE(_server.requests().at(1).path, kFilePath);
    // Offered, not written yet.
    QStringList offered;
    for (const QVariant &entry : controller.pendingParameters()) {
        const QVariantMap parameter = entry.toMap();
        offered << QStringLiteral("%1:%2>%3").arg(parameter.value("name").toString(), parameter.value("current").toString(),
                                                  parameter.value("value").toString());
    }
    QCOMPARE(offered, (QStringList{"FRAME_CONFIG:0>1", "JS_GAIN_DEFAULT:0.25>0.5", "MOT_1_DIRECTION:1>-1"}));
    QCOMPARE(controller.skippedLines(), 2);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), 0);

    const int requestsBefore = int(_sim->received(QStringLiteral("PARAM_REQUEST_LIST")).size());
    controller.applyParameters();
    QVERIFY(QTest::qWaitFor([this, from] { return _paramSets(from) >= 3; }, ZvtTest::scaledMs(5000)));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), 3);
    QCOMPARE(_param("FRAME_CONFIG")->rawValue().toInt(), 1);
    QCOMPARE(_param("MOT_1_DIRECTION")->rawValue().toInt(), -1);
    // Never written as 0: the lines without a usable value.
    QCOMPARE(_param("PILOT_SPEED_UP")->rawValue().toInt(), 100);
    QCOMPARE(_param("SURFACE_DEPTH")->rawValue().toDouble(), -10.0);
    QVERIFY(controller.pendingParameters().isEmpty());
    const auto *app = static_cast<ZvtTestApplication *>(QCoreApplication::instance());
    QCOMPARE(app->appMessageTexts(), (QStringList{"Frame parameters loaded: 3 set, 2 skipped."}));
    // Then every parameter is read again.
    QVERIFY(QTest::qWaitFor([this, requestsBefore] {
        return _sim->received(QStringLiteral("PARAM_REQUEST_LIST")).size() > requestsBefore;
    }, ZvtTest::scaledMs(5000)));
}

void APMFrameParamsTest::loadDiscarded()
{
    QVERIFY(_sub());
    APMAirframeComponentController controller;
    const int from = int(_sim->events().size());
    const QVariant frame = _param("FRAME_CONFIG")->rawValue();
    QVERIFY(_load(controller));
    QCOMPARE(controller.pendingParameters().size(), 3);
    controller.discardParameters();
    QVERIFY(controller.pendingParameters().isEmpty());
    controller.applyParameters();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), 0);
    QCOMPARE(_param("FRAME_CONFIG")->rawValue(), frame);
}

void APMFrameParamsTest::loadFailures_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<int>("descriptionStatus");
    QTest::addColumn<int>("fileStatus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::newRow("no description") << kDescription << 404 << 200 << "Param file github json download failed: " << 1;
    QTest::newRow("no file") << kDescription << 200 << 404 << "Param file download failed: " << 2;
    QTest::newRow("no download_url") << QByteArray(R"({"name": "x"})") << 200 << 200 << "Param file download failed: " << 1;
    QTest::newRow("download_url a number") << QByteArray(R"({"download_url": 42})") << 200 << 200
                                           << "Param file download failed: " << 1;
    QTest::newRow("download_url empty") << QByteArray(R"({"download_url": ""})") << 200 << 200
                                        << "Param file download failed: " << 1;
    QTest::newRow("another host")
        << QByteArray(R"({"download_url": "https://files.example.com/ArduPilot/ardupilot/master/x.params"})") << 200
        << 200 << "Param file download failed: " << 1;
    QTest::newRow("plain http")
        << QByteArray(R"({"download_url": "http://raw.githubusercontent.com/ArduPilot/ardupilot/master/x.params"})")
        << 200 << 200 << "Param file download failed: " << 1;
    QTest::newRow("user in the address")
        << QByteArray(R"({"download_url": "https://me@raw.githubusercontent.com/ArduPilot/ardupilot/master/x.params"})")
        << 200 << 200 << "Param file download failed: " << 1;
    QTest::newRow("not JSON") << QByteArray("<html>rate limited</html>") << 200 << 200 << "Param file download failed: "
                              << 1;
    QTest::newRow("an array") << QByteArray(R"([{"download_url": "https://raw.githubusercontent.com/a"}])") << 200 << 200
                              << "Param file download failed: " << 1;
}

void APMFrameParamsTest::loadFailures()
{
    QFETCH(QByteArray, description);
    QFETCH(int, descriptionStatus);
    QFETCH(int, fileStatus);
    QFETCH(QString, message);
    QFETCH(int, requests);
    QVERIFY(_sub());
    _server.setRoute(kDescriptionPath, {descriptionStatus, descriptionStatus == 200 ? "OK" : "Not Found", description});
    _server.setRoute(kFilePath, {fileStatus, fileStatus == 200 ? "OK" : "Not Found", kParamFile});
    APMAirframeComponentController controller;
    const int from = int(_sim->events().size());
    QVERIFY(_load(controller));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(controller.pendingParameters().isEmpty());
    QCOMPARE(_server.requests().size(), requests);
    const QStringList messages = static_cast<ZvtTestApplication *>(QCoreApplication::instance())->appMessageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.constFirst().startsWith(message), qPrintable(messages.constFirst()));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), 0);
}

void APMFrameParamsTest::badRepositoryReplies()
{
    QVERIFY(_sub());
    APMAirframeComponentController controller;
    ZvtTest::BadInputRunner runner(QStringLiteral("frame-params-description"));
    const QString failure = runner.runMutations(kDescription, 30, 0x61, [&](const QByteArray &input, bool &accepted) {
        _server.setRoute(kDescriptionPath, input);
        if (!_load(controller)) {
            return QStringLiteral("the load never ended");
        }
        if (QGuiApplication::overrideCursor()) {
            return QStringLiteral("the wait cursor stayed");
        }
        accepted = !controller.pendingParameters().isEmpty();
        controller.discardParameters();
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void APMFrameParamsTest::badParameterFiles()
{
    QVERIFY(_sub());
    APMAirframeComponentController controller;
    const int from = int(_sim->events().size());
    const QStringList known{"FRAME_CONFIG", "JS_GAIN_DEFAULT", "PILOT_SPEED_UP", "SURFACE_DEPTH", "MOT_1_DIRECTION"};
    ZvtTest::BadInputRunner runner(QStringLiteral("frame-params-file"));
    const QString failure = runner.runMutations(kParamFile, 40, 0x610, [&](const QByteArray &input, bool &accepted) {
        _server.setRoute(kFilePath, input);
        if (!_load(controller)) {
            return QStringLiteral("the load never ended");
        }
        for (const QVariant &entry : controller.pendingParameters()) {
            const QVariantMap parameter = entry.toMap();
            if (!known.contains(parameter.value("name").toString()) || !parameter.value("value").isValid()) {
                return QStringLiteral("offered %1").arg(parameter.value("name").toString());
            }
        }
        accepted = !controller.pendingParameters().isEmpty();
        controller.discardParameters();
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), 0);
}

void APMFrameParamsTest::subMotorMessages()
{
    QVERIFY(_sub());
    APMSubMotorComponentController controller;
    QSignalSpy changed(&controller, &APMSubMotorComponentController::motorDetectionMessagesChanged);
    const auto text = [this](const QString &message) {
        return _sim->send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", 6}, {"text", message}})
               && VehicleTest::syncFromSimVehicle(*_sim, _vehicle);
    };
    // Another mode: nothing is collected.
    QVERIFY(text(QStringLiteral("Thruster 1 reversed")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(_sim->setState(QJsonObject{{"customMode", 20}}));
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->flightMode() == _vehicle->motorDetectionFlightMode(); },
                            ZvtTest::scaledMs(5000)));
    QVERIFY(text(QStringLiteral("THRUSTER 2: normal")));
    QVERIFY(text(QStringLiteral("Depth sensor ready")));
    QVERIFY(text(QStringLiteral("motor 3 reversed")));
    QCOMPARE(controller.motorDetectionMessages(), QStringLiteral("THRUSTER 2: normal\nmotor 3 reversed\n"));
    QCOMPARE(changed.count(), 2);
}

ZVT_VEHICLE_TEST_MAIN(APMFrameParamsTest)

#include "APMFrameParamsTest.moc"
