#include "APMAutoPilotPlugin.h"
#include "APMGimbalComponentController.h"
#include "FirmwarePluginHooks.h"
#include "GimbalSerialSettings.h"
#include "MrvSetupHooks.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

#include <memory>

namespace {

class GimbalHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

const QStringList kParams = {"MNT1_TYPE=1:INT8",      "MNT2_TYPE=0:INT8",       "MNT3_TYPE=0:INT8",
                             "SERIAL1_BAUD=57:INT32", "SERIAL2_BAUD=57:INT32",  "SERIAL3_BAUD=38:INT32",
                             "SERIAL4_BAUD=38:INT32", "SERIAL6_BAUD=115:INT32", "SERIAL2_PROTOCOL=8:INT8"};

QJsonObject stored(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The ArduPilot gimbal page's controller on the simulated ArduPilot vehicle, with the edition's remote settings
// of that vehicle (kept in memory, with scripted load and save results).
class APMGimbalSetupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void instancesAndPorts();
    void storedPorts_data();
    void storedPorts();
    void loadedLater();
    void notLoaded_data();
    void notLoaded();
    void savesPorts();
    void twoViewsKeepEachOthersPorts();
    void saveFailed();
    void storageUnhealthy();
    void noRemoteSettings();

private:
    QList<int> _ports(const APMGimbalComponentController &controller) const;
    GimbalSerialSettings *_instance(const APMGimbalComponentController &controller, int index) const
    {
        return controller.gimbalSerialSettingsModel()->value<GimbalSerialSettings *>(index);
    }
    /// Loads the vehicle's document with these results and waits for the load.
    void _loadDocument(int error, const QJsonObject &document);

    GimbalHooks _hooks;
    MrvSetupHooks _setupHooks;
    std::unique_ptr<RemoteSettingsManager> _manager;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    Mrv::RemoteSettings *_settings = nullptr;
};

void APMGimbalSetupTest::initTestCase()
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
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000)));
    _manager = std::make_unique<RemoteSettingsManager>();
    QVERIFY(_manager->initialize());
    _settings = _manager->getRemoteSettings(_vehicle);
    QVERIFY(_settings);
}

void APMGimbalSetupTest::cleanupTestCase()
{
    _manager->cleanup();
    _manager.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

void APMGimbalSetupTest::init()
{
    _settings->setScriptedSaveResult(0);
    _settings->setStorageHealthy(true);
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearBannerMessages();
}

void APMGimbalSetupTest::_loadDocument(int error, const QJsonObject &document)
{
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    _settings->setScriptedLoadResult(error, document);
    _settings->load();
    QVERIFY(loaded.wait(ZvtTest::scaledMs(5000)));
}

QList<int> APMGimbalSetupTest::_ports(const APMGimbalComponentController &controller) const
{
    QList<int> ports;
    for (int i = 0; i < controller.gimbalSerialSettingsModel()->count(); ++i) {
        ports << _instance(controller, i)->port();
    }
    return ports;
}

void APMGimbalSetupTest::instancesAndPorts()
{
    APMGimbalComponentController controller;
    QCOMPARE(controller.gimbalSerialSettingsModel()->count(), 3);
    // SERIAL5_BAUD is absent: the list ends before it, whatever follows.
    QCOMPARE(controller.availableSerials(), (QStringList{"None", "Serial1", "Serial2", "Serial3", "Serial4"}));
    GimbalSerialSettings *first = _instance(controller, 0);
    QCOMPARE(first->protocol(), -1);
    QCOMPARE(first->baud(), -1);
    QCOMPARE(first->controller(), &controller);
}

void APMGimbalSetupTest::storedPorts_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QString>("valid");
    QTest::newRow("one stored") << QByteArray(R"({"GimbalSerialSettings":[{"Port":2}]})") << QList<int>{2, 0, 0} << "100";
    QTest::newRow("two of three") << QByteArray(R"({"GimbalSerialSettings":[{"Port":2},{"Port":4}]})")
                                  << QList<int>{2, 4, 0} << "110";
    QTest::newRow("more than instances")
        << QByteArray(R"({"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":3},{"Port":4}]})")
        << QList<int>{1, 2, 3} << "111";
    QTest::newRow("an element without Port") << QByteArray(R"({"GimbalSerialSettings":[{"Baud":2},{"Port":3}]})")
                                             << QList<int>{0, 3, 0} << "010";
    QTest::newRow("a Port that is text") << QByteArray(R"({"GimbalSerialSettings":[{"Port":"2"},{"Port":3}]})")
                                         << QList<int>{0, 3, 0} << "010";
    QTest::newRow("null, array and object Ports")
        << QByteArray(R"({"GimbalSerialSettings":[{"Port":null},{"Port":[1]},{"Port":{"n":1}}]})")
        << QList<int>{0, 0, 0} << "000";
    QTest::newRow("a boolean Port") << QByteArray(R"({"GimbalSerialSettings":[{"Port":true}]})") << QList<int>{1, 0, 0}
                                    << "100";
    QTest::newRow("elements that are no objects") << QByteArray(R"({"GimbalSerialSettings":[3, "x", {"Port":1}]})")
                                                  << QList<int>{0, 0, 1} << "001";
    QTest::newRow("not an array") << QByteArray(R"({"GimbalSerialSettings":{"Port":1}})") << QList<int>{0, 0, 0}
                                  << "000";
}

void APMGimbalSetupTest::storedPorts()
{
    QFETCH(QByteArray, document);
    QFETCH(QList<int>, ports);
    QFETCH(QString, valid);
    _loadDocument(0, stored(document));
    APMGimbalComponentController controller;
    QVERIFY(controller.loaded());
    QCOMPARE(_ports(controller), ports);
    QString validFlags;
    for (int i = 0; i < 3; ++i) {
        validFlags += _instance(controller, i)->isValid() ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(validFlags, valid);
}

void APMGimbalSetupTest::loadedLater()
{
    _loadDocument(0, stored(R"({"Other":1})"));
    APMGimbalComponentController controller;
    QVERIFY(controller.loaded());
    // A new document comes: the controller takes it.
    _loadDocument(0, stored(R"({"GimbalSerialSettings":[{"Port":3}]})"));
    QCOMPARE(_ports(controller), (QList<int>{3, 0, 0}));
}

void APMGimbalSetupTest::notLoaded_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("empty document") << 0 << QByteArray("{}");
    QTest::newRow("load failed") << 10 << QByteArray(R"({"GimbalSerialSettings":[{"Port":3}]})");
}

void APMGimbalSetupTest::notLoaded()
{
    QFETCH(int, error);
    QFETCH(QByteArray, document);
    _loadDocument(0, {});
    _settings->vehicleSettings() = QJsonObject();
    APMGimbalComponentController controller;
    QVERIFY(!controller.loaded());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not load settings: ")));
    _loadDocument(error, stored(document));
    QVERIFY(!controller.loaded());
    // Unloaded, it stores nothing.
    const qsizetype saves = _settings->savedSettings().size();
    _instance(controller, 0)->setPort(2);
    QCOMPARE(_settings->savedSettings().size(), saves);
}

void APMGimbalSetupTest::savesPorts()
{
    _loadDocument(0, stored(R"({"Other":1,"GimbalSerialSettings":[{"Port":1}]})"));
    APMGimbalComponentController controller;
    const qsizetype saves = _settings->savedSettings().size();
    _instance(controller, 1)->setPort(2);
    QCOMPARE(_settings->savedSettings().size(), saves + 1);
    QCOMPARE(_settings->savedSettings().constLast(),
             stored(R"({"Other":1,"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":0}]})"));
    // The page copying the port's protocol and baud saves the ports again; they are not stored.
    _instance(controller, 1)->setProtocol(8);
    _instance(controller, 1)->setBaud(57);
    QCOMPARE(_settings->savedSettings().size(), saves + 3);
    QCOMPARE(_settings->savedSettings().constLast(),
             stored(R"({"Other":1,"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":0}]})"));
}

void APMGimbalSetupTest::twoViewsKeepEachOthersPorts()
{
    _loadDocument(0, stored(R"({"GimbalSerialSettings":[{"Port":1},{"Port":1}]})"));
    APMGimbalComponentController first;
    APMGimbalComponentController second;
    _instance(first, 0)->setPort(3);
    _instance(second, 1)->setPort(4);
    // The second view's save keeps the port the first view chose.
    QCOMPARE(_settings->savedSettings().constLast(),
             stored(R"({"GimbalSerialSettings":[{"Port":3},{"Port":4},{"Port":0}]})"));
    _instance(first, 2)->setProtocol(5);
    QCOMPARE(_settings->savedSettings().constLast(),
             stored(R"({"GimbalSerialSettings":[{"Port":3},{"Port":4},{"Port":0}]})"));
}

void APMGimbalSetupTest::saveFailed()
{
    _loadDocument(0, stored(R"({"GimbalSerialSettings":[{"Port":1}]})"));
    APMGimbalComponentController controller;
    _settings->setScriptedSaveResult(3);
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not save settings: ")));
    _instance(controller, 0)->setPort(2);
    QVERIFY(saved.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(static_cast<ZvtTestApplication *>(QCoreApplication::instance())->bannerMessages(),
             (QStringList{QStringLiteral("Vehicle [%1]: Frame: Save Failed – Check SD/TF Card").arg(_vehicle->id())}));
}

void APMGimbalSetupTest::storageUnhealthy()
{
    _loadDocument(0, stored(R"({"GimbalSerialSettings":[{"Port":1}]})"));
    APMGimbalComponentController controller;
    _settings->setStorageHealthy(false);
    const qsizetype saves = _settings->savedSettings().size();
    QTest::ignoreMessage(QtWarningMsg, "save failed.");
    _instance(controller, 0)->setPort(2);
    QCOMPARE(_settings->savedSettings().size(), saves);
}

void APMGimbalSetupTest::noRemoteSettings()
{
    _manager->removeVehicle(_vehicle);
    _settings = nullptr;
    {
        QTest::ignoreMessage(QtWarningMsg, "Error: RemoteSettings is nullptr.");
        APMGimbalComponentController controller;
        QVERIFY(!controller.loaded());
        // The choice still works on the page; nothing is stored.
        _instance(controller, 0)->setPort(2);
        QCOMPARE(_instance(controller, 0)->port(), 2);
    }
    _settings = _manager->addVehicle(_vehicle);
    QVERIFY(_settings);
}

ZVT_VEHICLE_TEST_MAIN(APMGimbalSetupTest)

#include "APMGimbalSetupTest.moc"
