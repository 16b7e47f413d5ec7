/*
 * Keeps one simulated vehicle connected for the whole class and creates gimbal controllers on top
 * of its remote settings. initTestCase connects the vehicle and makes the manager, which hands out
 * the settings object the tests share. init resets the card and the local copies before each test
 * but doesn't renew that object, so tests that depend on stored ports first load a known document
 * with _loadDocument. Tests of saving then change an instance, wait with _waitSaved and compare
 * the file through _cardEntry. Tests that replace or drop the settings object put a loaded one
 * back at their end, because the next test relies on it.
 */
#include "APMAutoPilotPlugin.h"
#include "APMGimbalComponentController.h"
#include "FirmwarePluginHooks.h"
#include "GimbalSerialSettings.h"
#include "MrvSetupHooks.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Gives the vehicle the ArduPilot plugin. The kind is ignored, since this program connects a
// single vehicle and it runs ArduPilot.
class GimbalHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// Name, value and type of the simulated parameters. Three MNTn_TYPE entries give three gimbal
// instances, even though two of them have the value 0. SERIAL5_BAUD is left out on purpose of the
// port list test, while SERIAL6_BAUD follows the gap.
const QStringList kParams = {"MNT1_TYPE=1:INT8",      "MNT2_TYPE=0:INT8",       "MNT3_TYPE=0:INT8",
                             "SERIAL1_BAUD=57:INT32", "SERIAL2_BAUD=57:INT32",  "SERIAL3_BAUD=38:INT32",
                             "SERIAL4_BAUD=38:INT32", "SERIAL6_BAUD=115:INT32", "SERIAL2_PROTOCOL=8:INT8"};

// Newer than any copy the station keeps, so that a card written by the test is what a load takes.
const QString kCardTime = QStringLiteral("2099-01-01 00:00:00.000");

// Parses expected JSON with Qt, so a number too large for a 64-bit integer loses digits here.
// Comparing such a number through this function is therefore not exact.
QJsonObject stored(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The ArduPilot gimbal page's controller on the simulated ArduPilot vehicle, with the edition's remote settings of
// that vehicle: the settings file on the vehicle's card (written and read with python3-cbor2) over MAVLink FTP.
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
    // The simulator serves _root over FTP, so the test reaches the same file directly on disk,
    // even while FTP faults are set. The path is appended without a separator, so cardPath has to
    // start with one.
    QString _cardFile() const { return _root.path() + SettingsCardFile::cardPath; }
    /// Writes the card with this JSON as the vehicle's object and loads it.
    void _loadDocument(const QByteArray &entry);
    /// The vehicle's object on the card, without its time.
    QJsonObject _cardEntry() const;
    /// Waits until the saves asked for so far are answered.
    bool _waitSaved(const QSignalSpy &saved) const;
    bool _waitLoaded() const;
    /// New settings for the vehicle, which take their retry interval now and start their first load at once.
    void _renewSettings();
    /// New settings at the product's retry interval, loaded from a card that answers again.
    bool _restoreSettings();

    // Registered by address in initTestCase, so it has to live until cleanupTestCase takes the
    // registration back.
    GimbalHooks _hooks;
    MrvSetupHooks _setupHooks;
    QTemporaryDir _root;
    std::unique_ptr<RemoteSettingsManager> _manager;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Serial number of the vehicle; the card file holds one object per vehicle under this key.
    QString _serial;
    // Borrowed from _manager and replaced by _renewSettings. A spy stays on the object it was made
    // for, so tests create their spies after renewing.
    Mrv::RemoteSettings *_settings = nullptr;
};

void APMGimbalSetupTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(SettingsCardFile::available());
    // Must be in place before the vehicle connects, because the vehicle asks the hooks for its
    // plugin.
    FirmwarePluginHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle();
    QStringList options{"--autopilot", "ardupilot", "--rate", "0", "--ftp-root", _root.path()};
    for (const QString &param : kParams) {
        options << "--param" << param;
    }
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000)));
    // The controller reads mounts and serial ports from the parameters, so tests can't start
    // before these have arrived.
    QVERIFY(_vehicle->parameterManager()->parametersReady());
    _serial = _vehicle->sn();
    QVERIFY(!_serial.isEmpty());
    // The vehicle's settings start their first load at once; the card holds no file yet.
    _manager = std::make_unique<RemoteSettingsManager>();
    _settings = _manager->getRemoteSettings(_vehicle);
    QVERIFY(_settings);
    // A card without a file still counts as loaded; missing settings are not a failure.
    QVERIFY(_waitLoaded());
}

void APMGimbalSetupTest::cleanupTestCase()
{
    // Teardown runs against the order of setup: first the borrowed pointer, then the manager that
    // works with the vehicle, then the vehicle, and the hooks at the very end.
    _settings = nullptr;
    _manager.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

// Runs before each test and each data row. An empty ftp-reset lifts the faults of the previous
// test. The local copies go as well as the card file, since otherwise a load could bring back
// ports from an earlier test.
void APMGimbalSetupTest::init()
{
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    (void)QFile::remove(_cardFile());
    QVERIFY(SettingsCardFile::clearLocalCopies());
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearBannerMessages();
}

bool APMGimbalSetupTest::_waitLoaded() const
{
    // Both conditions are needed: settings that loaded once can be loading again, and then
    // isLoaded alone says nothing about the load in progress.
    return QTest::qWaitFor([this] { return _settings->isLoaded() && !_settings->loading(); }, ZvtTest::scaledMs(30000));
}

void APMGimbalSetupTest::_renewSettings()
{
    // The manager has to forget the vehicle first; otherwise it would have no reason to make new
    // settings for it. The old pointer must not be used after this.
    _manager->onVehicleRemoved(_vehicle);
    _settings = _manager->getRemoteSettings(_vehicle);
}

bool APMGimbalSetupTest::_restoreSettings()
{
    // Faults are lifted before the renewal, because the new settings start loading at once and
    // would run into the failing card.
    if (!_sim->command(QStringLiteral("ftp-reset {}"))) {
        return false;
    }
    _renewSettings();
    return _settings && _waitLoaded();
}

void APMGimbalSetupTest::_loadDocument(const QByteArray &entry)
{
    // As text, so that the numbers reach the card as written.
    QVERIFY(entry.startsWith('{') && entry.size() > 2);
    // The entry loses its opening brace and joins the time in one object. With the serial S,
    // {"Other":1} becomes {"S":{"lastUpdateTime":"...","Other":1}}; the entry's own closing brace
    // ends the inner object and the added one the outer.
    const QByteArray card = "{\"" + _serial.toUtf8() + "\":{\"lastUpdateTime\":\"" + kCardTime.toUtf8() + "\"," + entry.mid(1) + "}";
    QVERIFY(SettingsCardFile::write(_cardFile(), card));
    // The spy is created before load(), so that the answer can't be missed.
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(_settings->load());
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    // The first argument of loadCompleted is the result: 0 for success, while notLoaded sees 1 for
    // a failing card.
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
}

QJsonObject APMGimbalSetupTest::_cardEntry() const
{
    QJsonObject entry = SettingsCardFile::read(_cardFile()).value(_serial).toObject();
    entry.remove(QStringLiteral("lastUpdateTime"));
    return entry;
}

bool APMGimbalSetupTest::_waitSaved(const QSignalSpy &saved) const
{
    // One change may ask for several saves, so an answer alone isn't enough; nothing may be
    // running either. Callers that save twice clear the spy in between, or the earlier answer
    // would end the wait.
    return QTest::qWaitFor([this, &saved] { return !saved.isEmpty() && !_settings->saving(); }, ZvtTest::scaledMs(30000));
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
    // Protocol and baud start at -1, meaning not set: the controller doesn't fill them from the
    // serial parameters.
    QCOMPARE(first->protocol(), -1);
    QCOMPARE(first->baud(), -1);
    QCOMPARE(first->controller(), &controller);
}

void APMGimbalSetupTest::storedPorts_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QList<int>>("ports");
    // One digit per instance. In the rows below an instance is valid exactly where its port isn't
    // 0.
    QTest::addColumn<QString>("valid");
    // The array is shorter than the model; instances without an element get port 0.
    QTest::newRow("one stored") << QByteArray(R"({"GimbalSerialSettings":[{"Port":2}]})") << QList<int>{2, 0, 0} << "100";
    QTest::newRow("two of three") << QByteArray(R"({"GimbalSerialSettings":[{"Port":2},{"Port":4}]})")
                                  << QList<int>{2, 4, 0} << "110";
    // The fourth element has no instance to go to and is dropped.
    QTest::newRow("more than instances")
        << QByteArray(R"({"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":3},{"Port":4}]})")
        << QList<int>{1, 2, 3} << "111";
    // A bad element gives port 0 but keeps its place, so the 3 still goes to the second instance
    // and doesn't move up.
    QTest::newRow("an element without Port") << QByteArray(R"({"GimbalSerialSettings":[{"Baud":2},{"Port":3}]})")
                                             << QList<int>{0, 3, 0} << "010";
    // Text isn't converted, even if it reads as a number.
    QTest::newRow("a Port that is text") << QByteArray(R"({"GimbalSerialSettings":[{"Port":"2"},{"Port":3}]})")
                                         << QList<int>{0, 3, 0} << "010";
    QTest::newRow("null, array and object Ports")
        << QByteArray(R"({"GimbalSerialSettings":[{"Port":null},{"Port":[1]},{"Port":{"n":1}}]})")
        << QList<int>{0, 0, 0} << "000";
    // Unlike text, a boolean is converted: true becomes port 1.
    QTest::newRow("a boolean Port") << QByteArray(R"({"GimbalSerialSettings":[{"Port":true}]})") << QList<int>{1, 0, 0}
                                    << "100";
    QTest::newRow("a floating Port") << QByteArray(R"({"GimbalSerialSettings":[{"Port":3.0}]})") << QList<int>{3, 0, 0}
                                     << "100";
    // The number and the string take up the first two places, so the object's port reaches the
    // third instance.
    QTest::newRow("elements that are no objects") << QByteArray(R"({"GimbalSerialSettings":[3, "x", {"Port":1}]})")
                                                  << QList<int>{0, 0, 1} << "001";
    // An object in place of the array is ignored as a whole, although it has a Port of its own.
    QTest::newRow("not an array") << QByteArray(R"({"GimbalSerialSettings":{"Port":1}})") << QList<int>{0, 0, 0}
                                  << "000";
    QTest::newRow("no gimbal entry") << QByteArray(R"({"Other":1})") << QList<int>{0, 0, 0} << "000";
}

// The document is loaded before the controller exists, so this covers the ports a controller picks
// up when it is created; loadedLater covers a load that comes afterwards.
void APMGimbalSetupTest::storedPorts()
{
    QFETCH(QByteArray, document);
    QFETCH(QList<int>, ports);
    QFETCH(QString, valid);
    _loadDocument(document);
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
    _loadDocument(R"({"Other":1})");
    APMGimbalComponentController controller;
    // Loaded says that the settings arrived, not that they contain gimbal ports.
    QVERIFY(controller.loaded());
    // A new document comes: the controller takes it.
    _loadDocument(R"({"GimbalSerialSettings":[{"Port":3}]})");
    QCOMPARE(_ports(controller), (QList<int>{3, 0, 0}));
}

void APMGimbalSetupTest::notLoaded()
{
    // New settings for the vehicle, whose first load finds a card that fails every open.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"open":"nak=1"}})")));
    {
        // The scale is needed just while the settings are created, when they take their retry
        // interval; the waits further down run at the normal scale.
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        _renewSettings();
    }
    QVERIFY(_settings);
    // The load is still retrying at this point, so the spy and the controller below are there
    // before its answer.
    QVERIFY(_settings->loading());
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    APMGimbalComponentController controller;
    QVERIFY(!controller.loaded());
    // QtTest fails the test if an announced message doesn't come, so this line also checks that
    // the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not load settings: ")));
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(loaded.at(0).at(0).toInt(), 1);
    QVERIFY(!_settings->isLoaded());
    QVERIFY(!controller.loaded());
    // Unloaded, it stores nothing.
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    // The instance accepts the port, but no save starts: writing now would replace stored settings
    // that were never read.
    _instance(controller, 0)->setPort(2);
    QVERIFY(!_settings->saving());
    QVERIFY(saved.isEmpty());
    QVERIFY(!QFile::exists(_cardFile()));
    // Leaves loaded settings at the normal retry interval for the tests that follow.
    QVERIFY(_restoreSettings());
}

void APMGimbalSetupTest::savesPorts()
{
    // "Big" does not fit the page's JSON numbers: the card keeps it as it was.
    _loadDocument(R"({"Other":1,"Big":18446744073709551615,"GimbalSerialSettings":[{"Port":1}]})");
    APMGimbalComponentController controller;
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    // Changing one instance writes the whole array, one element per instance. The third had none
    // before and appears with port 0, while entries the controller doesn't know stay.
    _instance(controller, 1)->setPort(2);
    QVERIFY(_waitSaved(saved));
    QCOMPARE(saved.constLast().at(1).toInt(), 0);
    QCOMPARE(_cardEntry(), stored(R"({"Other":1,"Big":18446744073709551615,"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":0}]})"));
    // The page copying the port's protocol and baud saves the ports again; they are not stored.
    saved.clear();
    // 8 and 57 are the SERIAL2 values from kParams, matching port 2 chosen above.
    _instance(controller, 1)->setProtocol(8);
    _instance(controller, 1)->setBaud(57);
    QVERIFY(_waitSaved(saved));
    QCOMPARE(saved.constLast().at(1).toInt(), 0);
    QCOMPARE(_cardEntry(), stored(R"({"Other":1,"Big":18446744073709551615,"GimbalSerialSettings":[{"Port":1},{"Port":2},{"Port":0}]})"));
    // The comparison above goes through Qt's JSON numbers, where 18446744073709551615 is rounded
    // to a double. Python reads the integer exactly and so shows that every digit survived the two
    // saves.
    QCOMPARE(SettingsCardFile::python(QStringLiteral("import cbor2, sys; print(cbor2.loads(open(sys.argv[1], 'rb').read())[sys.argv[2]]['Big'])"),
                                      {_cardFile(), _serial}),
             QByteArray("18446744073709551615\n"));
    QVERIFY(static_cast<ZvtTestApplication *>(QCoreApplication::instance())->bannerMessages().isEmpty());
}

void APMGimbalSetupTest::twoViewsKeepEachOthersPorts()
{
    _loadDocument(R"({"GimbalSerialSettings":[{"Port":1},{"Port":1}]})");
    // Both controllers start from the ports 1 and 1, so each soon holds an outdated value for the
    // port the other one changes.
    APMGimbalComponentController first;
    APMGimbalComponentController second;
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    _instance(first, 0)->setPort(3);
    // Follows without waiting for the first save. If the second view wrote its own list, the first
    // port would fall back from 3 to 1.
    _instance(second, 1)->setPort(4);
    // The second view's save keeps the port the first view chose.
    QVERIFY(_waitSaved(saved));
    QCOMPARE(_cardEntry(), stored(R"({"GimbalSerialSettings":[{"Port":3},{"Port":4},{"Port":0}]})"));
    saved.clear();
    // The same in the other direction: a change that isn't stored still saves the ports, and the 4
    // chosen in the second view must not return to 1.
    _instance(first, 2)->setProtocol(5);
    QVERIFY(_waitSaved(saved));
    QCOMPARE(_cardEntry(), stored(R"({"GimbalSerialSettings":[{"Port":3},{"Port":4},{"Port":0}]})"));
}

void APMGimbalSetupTest::saveFailed()
{
    _loadDocument(R"({"GimbalSerialSettings":[{"Port":1}]})");
    APMGimbalComponentController controller;
    // The card refuses to create the file.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"create":"nak=1"}})")));
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not save settings: ")));
    _instance(controller, 0)->setPort(2);
    QVERIFY(_waitSaved(saved));
    QCOMPARE(saved.size(), 1);
    // The second argument of saveCompleted is the result; anything but 0 is a failure.
    QCOMPARE(saved.at(0).at(1).toInt(), 1);
    QCOMPARE(static_cast<ZvtTestApplication *>(QCoreApplication::instance())->bannerMessages(),
             (QStringList{QStringLiteral("Vehicle [%1]: Frame: Save Failed – Check SD/TF Card").arg(_vehicle->id())}));
    // The refused save left the old file untouched, with port 1 and no elements added.
    QCOMPARE(_cardEntry(), stored(R"({"GimbalSerialSettings":[{"Port":1}]})"));
}

void APMGimbalSetupTest::storageUnhealthy()
{
    // Settings whose retries of the failing card run short.
    {
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        // Renewed while the card still works, so that the settings load normally first and just
        // their retries are short.
        _renewSettings();
    }
    QVERIFY(_waitLoaded());
    _loadDocument(R"({"GimbalSerialSettings":[{"Port":1}]})");
    APMGimbalComponentController controller;
    // A load that finds the card failing leaves the settings unhealthy and the controller loaded.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"open":"nak=1"}})")));
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    // load() returns true because the load was started; its failure arrives later with
    // loadCompleted.
    QVERIFY(_settings->load());
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(_settings->healthy(), Mrv::RemoteSettings::Unhealthy);
    QVERIFY(controller.loaded());
    // The save is refused at once, and its answer brings the banner.
    QSignalSpy saved(_settings, &Mrv::RemoteSettings::saveCompleted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not save settings: ")));
    QTest::ignoreMessage(QtWarningMsg, "save failed.");
    _instance(controller, 0)->setPort(2);
    // These checks follow setPort without running the event loop, so the refusal and the banner
    // have to come within the call itself.
    QVERIFY(!_settings->saving());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(1).toInt(), int(Mrv::RemoteSettings::errorCardUnhealthy));
    QCOMPARE(static_cast<ZvtTestApplication *>(QCoreApplication::instance())->bannerMessages().size(), 1);
    QCOMPARE(_cardEntry(), stored(R"({"GimbalSerialSettings":[{"Port":1}]})"));
    // Replaces the unhealthy settings with their short retry interval, so the next test starts
    // from a working card.
    QVERIFY(_restoreSettings());
}

void APMGimbalSetupTest::noRemoteSettings()
{
    // Without the edition's manager no vehicle has remote settings.
    _settings = nullptr;
    // The pointer above is cleared first, because the settings it refers to go away with the
    // manager.
    _manager.reset();
    {
        // Announced before the controller is built, since the warning comes from its constructor.
        QTest::ignoreMessage(QtWarningMsg, "Error: RemoteSettings is nullptr.");
        APMGimbalComponentController controller;
        QVERIFY(!controller.loaded());
        // The choice still works on the page; nothing is stored.
        _instance(controller, 0)->setPort(2);
        QCOMPARE(_instance(controller, 0)->port(), 2);
    }
    // Runs after the inner block has destroyed the controller that was made without settings. The
    // new manager gives cleanupTestCase the same state as after the other tests.
    _manager = std::make_unique<RemoteSettingsManager>();
    _settings = _manager->getRemoteSettings(_vehicle);
    QVERIFY(_settings);
    QVERIFY(_waitLoaded());
}

ZVT_VEHICLE_TEST_MAIN(APMGimbalSetupTest)

#include "APMGimbalSetupTest.moc"
