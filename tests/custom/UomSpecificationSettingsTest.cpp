// The operation-management service settings in a real settings file: defaults, forced switches, the request-time
// lists, the proxy with its password in the secret store (the file store, or under tests/support/
// with-secret-service a keyring read back with secret-tool) used through tinyproxy; and the plug-in with vehicles
// of the station: the eligible vehicles and the chosen one, the region switch, the QML types, the user manual.
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "RemoteIDSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSecretStore.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpsServer.h"
#include "ZvtTestTinyProxy.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// True when ZVT_TEST_SECRET_SERVICE is exactly "running"; an unset variable reads as an empty
// string and gives false. The answer decides how storedPassword() looks the password up and
// whether main() sets ZVT_SECRET_SERVICE_TESTS.
bool keyringRunning()
{
    return qEnvironmentVariable("ZVT_TEST_SECRET_SERVICE") == QLatin1String("running");
}

// Store operations finish asynchronously, so the tests call this before they look at a result. On
// a timeout the macro records a failure and returns from this helper alone; the caller still runs
// on.
void waitStoreIdle()
{
    QTRY_COMPARE_WITH_TIMEOUT(ZvtSecretStore::instance()->pendingOperations(), 0, ZvtTest::scaledMs(10000));
}

// The stored proxy password as seen from outside the station.
QString storedPassword()
{
    // A write or removal still under way would make the lookup below return the old value.
    waitStoreIdle();
    const QString key = QString::fromLatin1(UomSpecificationSettings::proxyPasswordKey);
    if (keyringRunning()) {
        // The exit code is ignored: when secret-tool finds nothing, the output stays empty and the
        // caller's comparison with the expected password fails.
        QByteArray out;
        (void)ZvtTest::runProgram(QStringLiteral("secret-tool"),
                                  {QStringLiteral("lookup"), QStringLiteral("server"), ZvtSecretStore::instance()->service(),
                                   QStringLiteral("user"), key},
                                  &out, nullptr, 20000);
        return QString::fromUtf8(out);
    }
    QString value;
    bool answered = false;
    // The callback writes to the locals above by reference. This object is declared after them and
    // so is destroyed before them when the function returns.
    QObject context;
    ZvtSecretStore::instance()->read(key, &context, [&](ZvtSecretStore::ReadResult, const QString &stored) {
        // The read result is not looked at. If no answer arrives in time, the function returns the
        // empty string value started with.
        value = stored;
        answered = true;
    });
    (void)QTest::qWaitFor([&answered] { return answered; }, ZvtTest::scaledMs(10000));
    return value;
}

// Makes a settings object on the current settings file and hands it to the caller once the
// asynchronous password read is over. Calling it again in the same test stands for a restart of
// the station. A password that never loads gives just a warning, so tests that don't use it can
// still report their own results.
std::unique_ptr<UomSpecificationSettings> setUpSettings()
{
    auto settings = std::make_unique<UomSpecificationSettings>();
    settings->setUp();
    if (!QTest::qWaitFor([&settings] { return settings->proxyPasswordLoaded(); }, ZvtTest::scaledMs(10000))) {
        qWarning("The proxy password was not read");
    }
    // Loading the password can be followed by more store work, such as moving one over from the
    // settings file. Waiting here lets the tests read the file and the store in a settled state.
    waitStoreIdle();
    return settings;
}

// The full settings file key. The argument may name a subgroup too: "RequestApiTime/minInterval"
// becomes "UomSpecification/RequestApiTime/minInterval".
QString group(const char *key)
{
    return QStringLiteral("UomSpecification/") + QLatin1String(key);
}

// The fact belongs to the SettingsManager singleton and outlives a single test function, so a test
// that depends on the region sets it first instead of relying on a start value.
Fact *region()
{
    return SettingsManager::instance()->remoteIDSettings()->region();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before each test
// function and each data row, and cleanupTestCase() once at the end. The settings file and the
// stored password start afresh each time, while the plug-in in _uom is shared.
class UomSpecificationSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaults();
    void forcedSwitches_data();
    void forcedSwitches();
    void requestLists();
    void requestTimesWritten();
    void proxyPassword_data();
    void proxyPassword();
    void pluginIdentityAndTypes();
    void regionSwitch();
    void vehiclesAndChoice();
    void userManual();
    void cleanupTestCase();

private:
    UomSpecification *_plugin();

    // Made by the first call of _plugin(), kept for the later tests and deleted in
    // cleanupTestCase().
    UomSpecification *_uom = nullptr;
};

void UomSpecificationSettingsTest::init()
{
    // The clock asks a port nobody answers.
    SettingsTest::resetSettingsFile({{group("networkClockUrl"), QStringLiteral("https://127.0.0.1:1/")}});
    // The password lives outside the settings file, so resetting the file does not clear it. A
    // password left by an earlier proxyPassword row would otherwise win over the legacy one of the
    // next row.
    ZvtSecretStore::instance()->remove(QString::fromLatin1(UomSpecificationSettings::proxyPasswordKey), this);
    waitStoreIdle();
}

// Makes the plug-in on first use and returns the same one afterwards. _onApplicationInit is called
// by name through the meta-object system; as the object lives in this thread, the call is direct
// and has finished before the pointer is returned.
UomSpecification *UomSpecificationSettingsTest::_plugin()
{
    if (!_uom) {
        _uom = new UomSpecification(this);
        (void)QMetaObject::invokeMethod(_uom, "_onApplicationInit");
    }
    return _uom;
}

// Starts from the file init() leaves, which holds nothing but the clock address, so the values
// checked here come from the code and not from the file.
void UomSpecificationSettingsTest::defaults()
{
    const auto settings = setUpSettings();
    QCOMPARE(settings->integrationTesting(), false);
    QCOMPARE(settings->needToActive(), true);
    QCOMPARE(settings->forceNeedToActive(), false);
    QCOMPARE(settings->enabledSend(), true);
    QCOMPARE(settings->forceSend(), false);
    QCOMPARE(settings->forceBind(), false);
    QCOMPARE(settings->skipUomForSimulator(), true);
    QCOMPARE(settings->minInterval(), quint64(60000));
    QCOMPARE(UomSpecificationSettings::defaultMinInterval, quint64(60000));
    QVERIFY(settings->requestTimes().isEmpty());
    const QList<QPair<QString, QString>> urls = {
        {settings->flightStatusSendUrl(), QStringLiteral("/addFlightRoute")},
        {settings->ridDataSendUrl(), QStringLiteral("/ridData")},
        {settings->verifyRegisterUrl(), QStringLiteral("/api/uom/openapi/uavreg/gqb/verifyRegisterFactory")},
        {settings->reportActiveStateUrl(), QStringLiteral("/api/uom/openapi/uavreg/gqb/reportActiveStateFactory")},
        {settings->cancelRegisterUrl(), QStringLiteral("/api/uom/openapi/uavreg/gqb/cancelRegisterFactory")},
    };
    // Scheme and path are compared, the host is not.
    for (const auto &[url, path] : urls) {
        QCOMPARE(QUrl(url).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrl(url).path(), path);
    }
    // With no proxy host in the file, applying the proxy must leave the client without one.
    UomSpecificationHttpClient client;
    settings->applyProxy(&client);
    QVERIFY(!client.proxyInUse());
    // Nothing was written for the defaults.
    const QVariantMap file = SettingsTest::settingsFileContents();
    // The exact key list shows that neither setUp() nor the getters store a default.
    QCOMPARE(file.keys(), QStringList{group("networkClockUrl")});
}

// "file" is what the settings file holds before setUp(), the two booleans are what the getters
// must return, and "written" is what the file must hold afterwards.
void UomSpecificationSettingsTest::forcedSwitches_data()
{
    QTest::addColumn<QVariantMap>("file");
    QTest::addColumn<bool>("needToActive");
    QTest::addColumn<bool>("enabledSend");
    QTest::addColumn<QVariantMap>("written");

    // The file says enabledSend is false, but forceSend is true, so the getter returns true and
    // the file is corrected to true. needToActive is in neither map and is true by default.
    QTest::newRow("forceSend rewrites enabledSend")
        << QVariantMap{{group("forceSend"), true}, {group("enabledSend"), false}} << true << true
        << QVariantMap{{group("enabledSend"), true}};
    QTest::newRow("forceNeedToActive rewrites needToActive")
        << QVariantMap{{group("forceNeedToActive"), true}, {group("needToActive"), false}} << true << true
        << QVariantMap{{group("needToActive"), true}};
    // Without a force switch the stored false values are respected: the getters return false and
    // the file keeps them.
    QTest::newRow("switched off, not forced") << QVariantMap{{group("enabledSend"), false}, {group("needToActive"), false}}
                                              << false << false
                                              << QVariantMap{{group("enabledSend"), false}, {group("needToActive"), false}};
}

void UomSpecificationSettingsTest::forcedSwitches()
{
    QFETCH(QVariantMap, file);
    QFETCH(bool, needToActive);
    QFETCH(bool, enabledSend);
    QFETCH(QVariantMap, written);
    // The rows list just the switches, so the clock address is added again before this second
    // reset.
    file.insert(group("networkClockUrl"), QStringLiteral("https://127.0.0.1:1/"));
    SettingsTest::resetSettingsFile(file);
    const auto settings = setUpSettings();
    QCOMPARE(settings->needToActive(), needToActive);
    QCOMPARE(settings->enabledSend(), enabledSend);
    const QVariantMap contents = SettingsTest::settingsFileContents();
    // Keys outside "written" are not compared. toBool() makes the check work whether a value reads
    // back as a boolean or as the text "true" or "false".
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        QCOMPARE(contents.value(it.key()).toBool(), it.value().toBool());
    }
}

// The two lists are parallel and paired by position. "c3" gets 1700000000000, "a1" gets 0 because
// its text is no number, and "b2" is dropped because there is no third timestamp. The repaired
// lists go back to the file in the order of the sorted map: "a1", "c3" with "0", "1700000000000".
void UomSpecificationSettingsTest::requestLists()
{
    SettingsTest::resetSettingsFile({{group("RequestApiTime/parameHashs"), QStringList{"c3", "a1", "b2"}},
                                     {group("RequestApiTime/timestamps"), QStringList{"1700000000000", "not a number"}},
                                     {group("RequestApiTime/minInterval"), 1500}});
    const auto settings = setUpSettings();
    QCOMPARE(settings->minInterval(), quint64(1500));
    QCOMPARE(settings->requestTimes(), (QMap<QString, quint64>{{"c3", 1700000000000ull}, {"a1", 0}}));
    const QVariantMap contents = SettingsTest::settingsFileContents();
    QCOMPARE(contents.value(group("RequestApiTime/parameHashs")).toStringList(), (QStringList{"a1", "c3"}));
    QCOMPARE(contents.value(group("RequestApiTime/timestamps")).toStringList(), (QStringList{"0", "1700000000000"}));
}

void UomSpecificationSettingsTest::requestTimesWritten()
{
    const auto settings = setUpSettings();
    // The fingerprint is the SHA-256 of the four arguments joined without a separator, as
    // lower-case hex. It identifies a request by its parameters.
    const QString fingerprint = UomSpecificationSettings::requestFingerprint(
        QStringLiteral("https://x/api"), QStringLiteral("P1"), QStringLiteral("K-1"), QStringLiteral("UPIC"));
    QCOMPARE(fingerprint, QString::fromLatin1(QCryptographicHash::hash("https://x/apiP1K-1UPIC", QCryptographicHash::Sha256).toHex()));
    settings->recordRequestTime(fingerprint, 5);
    settings->recordRequestTime(QStringLiteral("0first"), 7);
    // An empty fingerprint is ignored: the 9 turns up in neither list below.
    settings->recordRequestTime(QString(), 9);
    // Recording a known fingerprint again replaces its time, here 5 by 6, and adds no second
    // entry.
    settings->recordRequestTime(fingerprint, 6);
    QVariantMap contents = SettingsTest::settingsFileContents();
    // The lists follow the sort order of the fingerprints and not the order of recording: "0first"
    // came second but stands first, and its time 7 stands first with it.
    QCOMPARE(contents.value(group("RequestApiTime/parameHashs")).toStringList(), (QStringList{"0first", fingerprint}));
    QCOMPARE(contents.value(group("RequestApiTime/timestamps")).toStringList(), (QStringList{"7", "6"}));
    QVERIFY(settings->hasRequestTime(fingerprint));
    QCOMPARE(settings->requestTime(fingerprint), quint64(6));
    settings->removeRequestTime(QStringLiteral("0first"));
    // The file is read again straight after the removal, so removeRequestTime() must have written
    // the change by the time it returns.
    contents = SettingsTest::settingsFileContents();
    QCOMPARE(contents.value(group("RequestApiTime/parameHashs")).toStringList(), QStringList{fingerprint});
    // A restart reads them back.
    QCOMPARE(setUpSettings()->requestTimes(), (QMap<QString, quint64>{{fingerprint, 6}}));
}

void UomSpecificationSettingsTest::proxyPassword_data()
{
    QTest::addColumn<QString>("legacy");   // in the settings file
    QTest::addColumn<QString>("stored");   // in the secret store before
    QTest::addColumn<QString>("password"); // the one used

    // The password is in the settings file alone, so it must be used from there and also end up in
    // the store.
    QTest::newRow("legacy password moved") << QStringLiteral("pr0xy-pw") << QString() << QStringLiteral("pr0xy-pw");
    // The proxy is started with the store's password. A client that used "old" would give the
    // wrong login.
    QTest::newRow("the store's password wins") << QStringLiteral("old") << QStringLiteral("pr0xy-pw") << QStringLiteral("pr0xy-pw");
    QTest::newRow("in the store only") << QString() << QStringLiteral("pr0xy-pw") << QStringLiteral("pr0xy-pw");
}

void UomSpecificationSettingsTest::proxyPassword()
{
    QFETCH(QString, legacy);
    QFETCH(QString, stored);
    QFETCH(QString, password);
    // The request goes to an HTTPS server with a certificate of the test CA, which the client must
    // accept.
    QVERIFY(ZvtTestHttpsServer::trustTestCa());
    ZvtTestTinyProxy proxy;
    QVERIFY(proxy.start(QStringLiteral("uom"), password));
    ZvtTestHttpsServer server;
    QVERIFY(server.listen());
    server.setRoute("/api", QByteArray(R"({"code":200})"));
    QVariantMap file{{group("proxyHost"), QStringLiteral("127.0.0.1")}, {group("proxyPort"), proxy.port()},
                     {group("proxyUser"), QStringLiteral("uom")}};
    if (!legacy.isEmpty()) {
        file.insert(group("proxyPwd"), legacy);
    }
    SettingsTest::resetSettingsFile(file);
    if (!stored.isEmpty()) {
        // Written after init() has emptied the store and before setUp() reads it; the wait below
        // makes sure setUp() finds it.
        ZvtSecretStore::instance()->write(QString::fromLatin1(UomSpecificationSettings::proxyPasswordKey), stored, this);
        waitStoreIdle();
    }

    // A client given the proxy before the password has been read gets it then.
    UomSpecificationSettings settings;
    // setUpSettings() is not used here because it waits for the password, and applyProxy() has to
    // run before that.
    settings.setUp();
    UomSpecificationHttpClient client;
    settings.applyProxy(&client);
    QTRY_VERIFY_WITH_TIMEOUT(settings.proxyPasswordLoaded(), ZvtTest::scaledMs(10000));
    waitStoreIdle();
    QVERIFY(client.proxyInUse());
    // Both spies are connected before the request is sent, so no signal is missed. The wait below
    // ends with either one, and a failed request then shows up at once in the error count instead
    // of as a timeout.
    QSignalSpy responses(&client, &UomSpecificationHttpClient::responseReceived);
    QSignalSpy errors(&client, &UomSpecificationHttpClient::errorOccurred);
    (void)client.postJson(server.base() + QStringLiteral("/api"), QStringLiteral("{}"));
    QTRY_VERIFY_WITH_TIMEOUT(responses.size() + errors.size() >= 1, ZvtTest::scaledMs(15000));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(responses.size(), 1);
    // The server is on the same machine and could be reached directly, so the response alone
    // proves nothing about the proxy. The CONNECT line with the server's port in tinyproxy's log
    // does.
    QVERIFY(proxy.log().contains("CONNECT 127.0.0.1:" + QByteArray::number(server.port())));

    // The password lives in the secret store only.
    QCOMPARE(storedPassword(), password);
    // The legacy key may disappear a little later than the store write, hence the retry. The
    // search of the whole file text then catches the password under a different key as well.
    QTRY_VERIFY_WITH_TIMEOUT(!SettingsTest::settingsFileContents().contains(group("proxyPwd")), ZvtTest::scaledMs(5000));
    QVERIFY(!SettingsTest::settingsFileText().contains(password.toUtf8()));
}

void UomSpecificationSettingsTest::pluginIdentityAndTypes()
{
    UomSpecification *plugin = _plugin();
    QCOMPARE(plugin->pluginName(), QStringLiteral("UomSpecification"));
    QCOMPARE(plugin->displayName(), QStringLiteral("UOM规范插件"));
    QCOMPARE(plugin->description(), QStringLiteral("这是一个UOM规范插件"));
    QCOMPARE(plugin->version(), QStringLiteral("1.0.0"));
    QCOMPARE(UomSpecification::instance(), plugin);
    QCOMPARE(UomSpecification::clockPeriodMs, 600000);
    QQmlEngine engine;
    // Without an engine there is nothing to register the types with, and the call reports false.
    QVERIFY(!plugin->registerQmlTypes(nullptr, QString(), 1, 0, QString()));
    QVERIFY(plugin->registerQmlTypes(&engine, QString(), 1, 0, QString()));
    QQmlComponent singleton(&engine);
    // UomSpecification is used by its bare name, without creating it, which works in QML when it
    // is registered as a singleton.
    singleton.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nQtObject { property string name: UomSpecification.pluginName }",
                      QUrl(QStringLiteral("qrc:/uom.qml")));
    std::unique_ptr<QObject> object(singleton.create());
    QVERIFY2(object, qPrintable(singleton.errorString()));
    QCOMPARE(object->property("name").toString(), QStringLiteral("UomSpecification"));
    // These types are registered so that QML knows their names, for example for enums, but cannot
    // create them. Checking the message, spelled as the plug-in spells it, tells this refusal from
    // the error for an unknown type.
    for (const char *type : {"UomSettings", "UomVerifyManager", "UomSpecificationSettings"}) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\n") + type + " {}",
                          QUrl(QStringLiteral("qrc:/uncreatable.qml")));
        QVERIFY(component.isError());
        QVERIFY2(component.errorString().contains(QStringLiteral("refrence only")), qPrintable(component.errorString()));
    }
}

void UomSpecificationSettingsTest::regionSwitch()
{
    UomSpecification *plugin = _plugin();
    // Starts from a region other than 2, whatever the earlier tests left. The spy is made
    // afterwards, so this step is not counted.
    region()->setRawValue(0);
    QVERIFY(!plugin->settings());
    QSignalSpy changed(plugin, &UomSpecification::settingsChanged);
    region()->setRawValue(2);
    // Region 2 is the one that brings the settings object into being. The guarded pointer becomes
    // null when the object is destroyed.
    QPointer<UomSpecificationSettings> first = plugin->settings();
    QVERIFY(first);
    QCOMPARE(first->parent(), plugin);
    region()->setRawValue(1);
    QVERIFY(!plugin->settings());
    // No event loop runs in between, so the old object must be deleted during the switch itself
    // and not later.
    QVERIFY(!first);
    region()->setRawValue(2);
    QVERIFY(plugin->settings());
    // One signal each for 2 (made), 1 (dropped) and 2 (made again).
    QCOMPARE(changed.size(), 3);
    QVERIFY(plugin->vehicles().isEmpty());
}

void UomSpecificationSettingsTest::vehiclesAndChoice()
{
    UomSpecification *plugin = _plugin();
    region()->setRawValue(2);
    UomSpecificationSettings *settings = plugin->settings();
    QVERIFY(settings);
    QSignalSpy listChanged(plugin, &UomSpecification::vehiclesChanged);
    // Connected in the order 3, 1, 5, 6, so that the order of connection differs from the order of
    // the ids.
    VehicleTestPeer third(QStringLiteral("Third")), first(QStringLiteral("First")), rover(QStringLiteral("Rover")),
        sub(QStringLiteral("Sub"));
    Vehicle *vehicle3 = VehicleTest::connectVehicle(&third, 3, MAV_AUTOPILOT_ARDUPILOTMEGA);
    Vehicle *vehicle1 = VehicleTest::connectVehicle(&first, 1, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_FIXED_WING);
    Vehicle *vehicle5 = VehicleTest::connectVehicle(&rover, 5, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_GROUND_ROVER);
    Vehicle *vehicle6 = VehicleTest::connectVehicle(&sub, 6, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_SUBMARINE);
    QVERIFY(vehicle3 && vehicle1 && vehicle5 && vehicle6);
    QCOMPARE(listChanged.size(), 4);
    // The signal carries the number of connected vehicles, 4, while vehicles() lists just the two
    // eligible ones, in the order they connected.
    QCOMPARE(listChanged.last().at(0).toInt(), 4);
    QCOMPARE(plugin->vehicles(), (QStringList{"Vehicle 3", "Vehicle 1"}));

    QSignalSpy indexChanged(plugin, &UomSpecification::activeVehicleIndexChanged);
    MultiVehicleManager::instance()->setActiveVehicle(vehicle1);
    // The index counts within the eligible list ("Vehicle 3", "Vehicle 1"), so vehicle 1 is at 1.
    QTRY_COMPARE_WITH_TIMEOUT(plugin->activeVehicleIndex(), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(plugin->activeVehicle(), vehicle1);
    MultiVehicleManager::instance()->setActiveVehicle(vehicle5);
    // A rover is not in that list: the index becomes -1 and there is no chosen vehicle.
    QTRY_COMPARE_WITH_TIMEOUT(plugin->activeVehicleIndex(), -1, ZvtTest::scaledMs(5000));
    QCOMPARE(plugin->activeVehicle(), nullptr);
    // Beyond the two entries; the result is no vehicle, not the previous one.
    plugin->setActiveVehicleIndex(7);
    QCOMPARE(plugin->activeVehicle(), nullptr);
    // The plug-in's choice can differ from the station's active vehicle, which is still the rover
    // here.
    plugin->setActiveVehicleIndex(0);
    QCOMPARE(plugin->activeVehicle(), vehicle3);
    const qsizetype emitted = indexChanged.size();
    plugin->setActiveVehicleIndex(0);
    // Setting the same index again emits nothing.
    QCOMPARE(indexChanged.size(), emitted);

    // Rovers and subs get nothing and are never checked; the others get their objects once.
    QSignalSpy settingsCount(settings, &UomSpecificationSettings::uomSettingsCountChanged);
    // The obtain calls create an object when an eligible vehicle has none yet; the get calls just
    // look one up.
    QCOMPARE(settings->obtainUomSettings(vehicle5), nullptr);
    QCOMPARE(settings->obtainUomVerifyManager(vehicle6), nullptr);
    QCOMPARE(settings->getUomSettings(vehicle5), nullptr);
    QVERIFY(plugin->isArmAllowed(vehicle5));
    QVERIFY(plugin->isArmAllowed(vehicle6));
    UomSettings *uom = settings->obtainUomSettings(vehicle1);
    QVERIFY(uom);
    QCOMPARE(settings->obtainUomSettings(vehicle1), uom);
    QCOMPARE(settings->getUomSettings(vehicle1), uom);
    // Three calls for vehicle 1 made one object, so the count changed once, to 1.
    QCOMPARE(settingsCount.size(), 1);
    QCOMPARE(settingsCount.at(0).at(0).toInt(), 1);
    // An empty serial number must match nothing. Otherwise this lookup would return the object of
    // vehicle 1.
    QCOMPARE(settings->getUomSettings(QString()), nullptr); // the vehicle's serial number is empty too
    QCOMPARE(settings->getUomVerifyManager(QString()), nullptr);
    QCOMPARE(uom->vehicle(), vehicle1);
    QCOMPARE(uom->errorType(), UomSettings::InvalidError);
    QCOMPARE(uom->submitErrorMsg(), QStringLiteral("Incomplete information,Not yet submitted"));
    // With C++ ownership the QML garbage collector won't delete an object that was handed to a
    // script.
    QCOMPARE(QQmlEngine::objectOwnership(uom), QQmlEngine::CppOwnership);

    // The vehicle's objects go with it.
    QSignalSpy verifyCount(settings, &UomSpecificationSettings::uomVerifyCountChanged);
    QPointer<UomVerifyManager> manager = settings->obtainUomVerifyManager(vehicle1);
    QVERIFY(manager);
    QPointer<UomSettings> guard = uom;
    // Closing the link makes the station drop the vehicle, which takes some turns of the event
    // loop. The guarded pointers show that both objects were really destroyed, and the counts
    // below that they left the lists.
    first.closeLink();
    QTRY_VERIFY_WITH_TIMEOUT(!guard && !manager, ZvtTest::scaledMs(10000));
    QCOMPARE(verifyCount.last().at(0).toInt(), 0);
    QCOMPARE(settingsCount.last().at(0).toInt(), 0);
    QCOMPARE(plugin->vehicles(), QStringList{"Vehicle 3"});
}

void UomSpecificationSettingsTest::userManual()
{
    UomSpecification *plugin = _plugin();
    const QString path = plugin->getUserManualFileName();
    QVERIFY(!path.isEmpty());
    QVERIFY(path.endsWith(QStringLiteral("/Uom-User-Manaul.pdf")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes, so the copied file is neither empty nor something else.
    QVERIFY(file.read(5) == "%PDF-");
    file.close();
    // An unchanged modification time after the second call shows that an existing copy is reused
    // and not written again.
    const QDateTime written = QFileInfo(path).lastModified();
    QCOMPARE(plugin->getUserManualFileName(), path);
    QCOMPARE(QFileInfo(path).lastModified(), written);
    // Gone: copied again.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(QFile::remove(path));
    QCOMPARE(plugin->getUserManualFileName(), path);
    QVERIFY(QFile::exists(path));
}

void UomSpecificationSettingsTest::cleanupTestCase()
{
    // Deleting the plug-in also removes it from this object's children, so the parent won't delete
    // it a second time. It happens while the application object still exists.
    delete _uom;
    _uom = nullptr;
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    if (keyringRunning()) {
        // Set before the application object is made, so code that reads it from then on sees it.
        qputenv("ZVT_SECRET_SERVICE_TESTS", "1");
    }
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    UomSpecificationSettingsTest test;
    ZvtTest::endAtOnceAfterListing(argc, argv);
    // The exit code is 0 when all tests passed, otherwise it reflects the failures.
    return QTest::qExec(&test, argc, argv);
}

#include "UomSpecificationSettingsTest.moc"
