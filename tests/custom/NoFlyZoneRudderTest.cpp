// The rudder-arming block against the simulated ArduPilot vehicle: ARMING_RUDDER backed up in the vehicle's
// settings file on its card (read back with python3-cbor2 from the folder its FTP server serves) and set to 0, the
// remote-ID module's GCS_ARMABLE on its DroneCAN bus, and both given back on release, reboot and close; a backup
// left by an earlier run, a vehicle without the parameter, and card files this must never write over.
#include "AppSettings.h"
#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneRemoteParamManager.h"
#include "NoFlyZoneRemoteSettings.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "ScopedTimerScale.h"
#include "ParameterManager.h"
#include "RemoteSettingsManager.h"
#include "SettingsCardFile.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtCorePlugin.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

const QGeoCoordinate kHome(46.5191, 6.5668, 402.0);
const QList<QPointF> kZoneHome{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
constexpr int kReboot = 246;
constexpr int kCanForward = 32000;

int cycles(int count)
{
    return VehicleTest::protocolDeadline(NoFlyZoneManager::flyIntervalMs * count);
}

} // namespace

class NoFlyZoneRudderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blockAndRelease();
    void rebootGivesItBackFirst();
    void closeWaitsForTheVehicle();
    void linkLossGivesItBackOnTheLink();
    void withoutArmingRudder();
    void backupLeftByAnEarlierRun_data();
    void backupLeftByAnEarlierRun();
    void groupThatIsNoObjectIsKept();
    void unreadableCardToldAndReplaced();
    void forwardingStartedElsewhereStaysOn();

private:
    bool _connect(const QStringList &options, bool waitForModule = true);
    bool _moveTo(double east, double north);
    QString _cardFile() const { return _card.path() + SettingsCardFile::cardPath; }
    /// The vehicle's settings in the card file: below its serial, or the whole file while it keeps the older layout
    /// of one vehicle's settings (nothing was saved over it).
    QJsonObject _cardSettings() const;
    QJsonObject _cardGroup() const;
    /// The values ARMING_RUDDER was set to over the wire, from the record index from on.
    QList<int> _armingRudderSets(int from = 0) const;
    /// The values written to GCS_ARMABLE on the bus, in order, a value sent again in a row once.
    QList<int> _gcsArmableWrites() const;
    int _indexOf(const QString &name, const std::function<bool(const ZvtSimVehicle::Message &)> &match, int from = 0) const;
    Fact *_armingRudder() const { return _vehicle->parameterManager()->getParameter(-1, QStringLiteral("ARMING_RUDDER")); }
    NoFlyZoneSettings *_settings() const { return _manager->noFlyZoneSettings(); }

    QTemporaryDir _save;
    QTemporaryDir _card;
    NoFlyZoneManager *_manager = nullptr;
    int _cycleMs = 0; ///< the manager's in-flight cycle
    DroneCan *_droneCan = nullptr;
    RemoteSettingsManager *_remoteSettings = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void NoFlyZoneRudderTest::initTestCase()
{
    QVERIFY(SettingsCardFile::available());
    (void)ZvtCorePlugin::instance();
    QVERIFY(_save.isValid() && _card.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    QVERIFY(NoFlyZoneTestFiles::writeKml(_save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0/home.kml"),
                                         offsets(kHome, kZoneHome)));
    _remoteSettings = new RemoteSettingsManager(this);
    _remoteSettings->_onAppInitialized();
    _droneCan = new DroneCan(this);
    QVERIFY(_droneCan->initialize());
    QVERIFY(QMetaObject::invokeMethod(_droneCan, "_onAppInitialized"));
    {
        // Every case waits for in-flight cycles: the manager's cycle is short, the rest keeps product length.
        ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        _manager = new NoFlyZoneManager(this);
        _manager->_onApplicationInit();
        _cycleMs = ZvtTimerScale::ms(NoFlyZoneManager::flyIntervalMs);
    }
}

void NoFlyZoneRudderTest::init()
{
    QDir(_card.path()).removeRecursively();
    QVERIFY(QDir().mkpath(_card.path()));
    QVERIFY(SettingsCardFile::clearLocalCopies());
    _settings()->setEnabledForNoFly(true);
    _settings()->setEnabledControlForNoFly(false);
    _settings()->setEnabledControlForNoFly(true);
}

void NoFlyZoneRudderTest::cleanup()
{
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

bool NoFlyZoneRudderTest::_connect(const QStringList &options, bool waitForModule)
{
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--autopilot", "ardupilot", "--type", "quadrotor", "--rate", "10", "--ftp-root", _card.path(), "--with",
                           "dronecan", "--rid-module", "{}", "--param", "CAN_P1_DRIVER=1:UINT8", "--param", "DID_ENABLE=1:UINT8"}
                   + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    if (!_vehicle || !QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete() && !_vehicle->sn().isEmpty(); },
                                      ZvtTest::scaledMs(30000))) {
        return false;
    }
    // The start-up restore has run once the vehicle's settings file was loaded (or made).
    if (!QTest::qWaitFor([this]() { return _manager->remoteParamManager()->isInitialised(_vehicle); }, ZvtTest::scaledMs(15000))) {
        qWarning() << "the vehicle's settings were never loaded";
        return false;
    }
    if (!waitForModule) {
        return true;
    }
    DroneCANMonitor *monitor = _droneCan->monitor(_vehicle);
    return monitor && QTest::qWaitFor([monitor]() { return monitor->isParameterReady() && !monitor->droneCANManager()->running(); },
                                      VehicleTest::protocolDeadline(10000));
}

bool NoFlyZoneRudderTest::_moveTo(double east, double north)
{
    const QGeoCoordinate target = offset(kHome, east, north);
    return _sim->setState(QJsonObject{{"lat", target.latitude()}, {"lon", target.longitude()}})
           && QTest::qWaitFor([&]() { return _vehicle->coordinate().distanceTo(target) < 1.0; }, ZvtTest::scaledMs(10000));
}

QJsonObject NoFlyZoneRudderTest::_cardSettings() const
{
    const QJsonObject file = SettingsCardFile::read(_cardFile());
    return file.contains(_vehicle->sn()) ? file.value(_vehicle->sn()).toObject() : file;
}

QJsonObject NoFlyZoneRudderTest::_cardGroup() const
{
    return _cardSettings().value(QStringLiteral("noflyzone")).toObject();
}

QList<int> NoFlyZoneRudderTest::_armingRudderSets(int from) const
{
    QList<int> values;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (qsizetype i = from; i < received.size(); ++i) {
        if (received.at(i).name == QLatin1String("PARAM_SET") && received.at(i).text("param_id") == QLatin1String("ARMING_RUDDER")) {
            values.append(int(received.at(i).number("param_value")));
        }
    }
    return values;
}

QList<int> NoFlyZoneRudderTest::_gcsArmableWrites() const
{
    QList<int> values;
    for (const QJsonObject &event : _sim->events()) {
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("dronecan-request")
            && event.value(QStringLiteral("name")).toString() == QLatin1String("GCS_ARMABLE") && !event.value(QStringLiteral("value")).isNull()) {
            // A write that a loaded module answers late goes again: the values in their order count, not the sends.
            const int value = event.value(QStringLiteral("value")).toInt();
            if (values.isEmpty() || values.constLast() != value) {
                values.append(value);
            }
        }
    }
    return values;
}

int NoFlyZoneRudderTest::_indexOf(const QString &name, const std::function<bool(const ZvtSimVehicle::Message &)> &match, int from) const
{
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    for (qsizetype i = from; i < received.size(); ++i) {
        if (received.at(i).name == name && match(received.at(i))) {
            return int(i);
        }
    }
    return -1;
}

void NoFlyZoneRudderTest::blockAndRelease()
{
    QVERIFY(_connect({"--param", "ARMING_RUDDER=2:INT8"}));
    // The card had no settings file: the station made one.
    QCOMPARE(_cardGroup().value(QStringLiteral("init")).toInt(), 1);

    // Disarmed inside the zone: blocked.
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudderSets(), QList<int>{0}, cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 2, VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, VehicleTest::protocolDeadline(3000));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 0, VehicleTest::protocolDeadline(3000));
    // The forwarding this write started stops a second later.
    QTRY_VERIFY_WITH_TIMEOUT(!_droneCan->monitor(_vehicle)->droneCANManager()->running(), VehicleTest::protocolDeadline(3000));
    // Blocking again keeps the first backup (the current value is 0 now).
    _manager->_processVehiclePositionOnFly();
    QCOMPARE(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 2);
    QCOMPARE(_armingRudderSets(), QList<int>{0});

    // Out of the zone: released.
    QVERIFY(_moveTo(1000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudderSets(), (QList<int>{0, 2}), cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), (QList<int>{0, 1}), VehicleTest::protocolDeadline(3000));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 2, VehicleTest::protocolDeadline(3000));
    // The backup stays on the card until the next connection.
    QCOMPARE(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 2);
    QTest::qWait(_cycleMs * 3);
    QCOMPARE(_armingRudderSets(), (QList<int>{0, 2}));
}

void NoFlyZoneRudderTest::rebootGivesItBackFirst()
{
    // The station's wait for the heartbeat of the rebooting vehicle, and the vehicle's return.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({"--param", "ARMING_RUDDER=3:INT8"}));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 0, cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 3, VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, VehicleTest::protocolDeadline(3000));
    const int from = _sim->receivedCount();
    _vehicle->rebootVehicle();
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                 [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == kReboot; }, from));
    const int restore = _indexOf(QStringLiteral("PARAM_SET"), [](const ZvtSimVehicle::Message &m) {
        return m.text("param_id") == QLatin1String("ARMING_RUDDER") && int(m.number("param_value")) == 3;
    }, from);
    const int reboot = _indexOf(QStringLiteral("COMMAND_LONG"), [](const ZvtSimVehicle::Message &m) {
        return int(m.number("command")) == kReboot;
    }, from);
    QVERIFY(restore >= 0);
    QVERIFY(restore < reboot);
    // The remote-ID module's write goes on the bus before the reboot too, and reaches the module.
    const int moduleWrite = _indexOf(QStringLiteral("CAN_FRAME"), [](const ZvtSimVehicle::Message &) { return true; }, from);
    QVERIFY(moduleWrite >= 0);
    QVERIFY(moduleWrite < reboot);
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), (QList<int>{0, 1}), VehicleTest::protocolDeadline(3000));
    QVERIFY(!_manager->flyTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(_manager->flyTimerActive(), ZvtTest::scaledMs(2000));
}

void NoFlyZoneRudderTest::closeWaitsForTheVehicle()
{
    QVERIFY(_connect({"--param", "ARMING_RUDDER=2:INT8"}));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 0, cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 2, VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, VehicleTest::protocolDeadline(3000));
    QSignalSpy restoring(_manager, &NoFlyZoneManager::restoringChanged);
    // The main window's close: no nested wait, the restore goes out and the vehicle confirms it.
    _manager->vehicleDisconnect();
    QVERIFY(!_manager->flyTimerActive());
    QVERIFY(_manager->restoring());
    QVERIFY(restoring.wait(VehicleTest::protocolDeadline(NoFlyZoneRemoteParamManager::restoreTimeoutMs)));
    QVERIFY(!_manager->restoring());
    QCOMPARE(_armingRudderSets(), (QList<int>{0, 2}));
    QCOMPARE(_armingRudder()->rawValue().toInt(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), (QList<int>{0, 1}), VehicleTest::protocolDeadline(3000));
    // Nothing more: the timer stays stopped without a link.
    QTest::qWait(_cycleMs * 2);
    QCOMPARE(_armingRudderSets(), (QList<int>{0, 2}));
}

void NoFlyZoneRudderTest::linkLossGivesItBackOnTheLink()
{
    QVERIFY(_connect({"--param", "ARMING_RUDDER=2:INT8"}));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 0, cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_cardGroup().value(QStringLiteral("ARMING_RUDDER")).toInt(-1), 2, VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, VehicleTest::protocolDeadline(3000));
    // The link goes: both restores are written before the link lets go of its socket, with no wait for an answer.
    _config->link()->disconnect();
    QVERIFY(QTest::qWaitFor([this]() { return _armingRudderSets() == QList<int>{0, 2}; }, VehicleTest::protocolDeadline(2000)));
    QVERIFY(QTest::qWaitFor([this]() { return _gcsArmableWrites() == QList<int>{0, 1}; }, VehicleTest::protocolDeadline(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(1), ZvtTest::scaledMs(15000));
    _vehicle = nullptr;
}

void NoFlyZoneRudderTest::withoutArmingRudder()
{
    ZvtTest::MessageLog log;
    QVERIFY(_connect({}));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, cycles(3));
    QVERIFY(!ZvtTest::matching(log.warnings(), QStringLiteral("ARMING_RUDDER not exist")).isEmpty());
    QVERIFY(_armingRudderSets().isEmpty());
    QVERIFY(!_cardGroup().contains(QStringLiteral("ARMING_RUDDER")));
}

void NoFlyZoneRudderTest::backupLeftByAnEarlierRun_data()
{
    QTest::addColumn<bool>("armingBlockedBySettings");
    QTest::newRow("arming allowed in zones") << false;
    QTest::newRow("arming blocked in zones") << true;
}

void NoFlyZoneRudderTest::backupLeftByAnEarlierRun()
{
    QFETCH(bool, armingBlockedBySettings);
    // The last run left the vehicle at 0 with its backup of 2 on the card (a file of one vehicle's settings).
    QVERIFY(SettingsCardFile::write(_cardFile(), R"({"noflyzone":{"ARMING_RUDDER":2,"init":1},"other":{"keep":true}})"));
    if (!armingBlockedBySettings) {
        _settings()->setEnabledArmdForNoFly(true);
    }
    QVERIFY(_connect({"--param", "ARMING_RUDDER=0:INT8", "--set",
                      QStringLiteral("state.lat=%1").arg(offset(kHome, 1000, 0).latitude(), 0, 'f', 8), "--set",
                      QStringLiteral("state.lon=%1").arg(offset(kHome, 1000, 0).longitude(), 0, 'f', 8)}));
    // Restored either way: at connection when arming is allowed, at the first release otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudderSets(), QList<int>{2}, cycles(3));
    QTRY_COMPARE_WITH_TIMEOUT(_armingRudder()->rawValue().toInt(), 2, VehicleTest::protocolDeadline(3000));
    const QJsonObject document = _cardSettings();
    QCOMPARE(document.value(QStringLiteral("other")).toObject().value(QStringLiteral("keep")).toBool(), true);
    // The start-up restore removes the backup; a backup kept at connection stays until a later one.
    QTRY_COMPARE_WITH_TIMEOUT(_cardGroup().contains(QStringLiteral("ARMING_RUDDER")), armingBlockedBySettings,
                              VehicleTest::protocolDeadline(3000));
}

void NoFlyZoneRudderTest::groupThatIsNoObjectIsKept()
{
    QVERIFY(SettingsCardFile::write(_cardFile(), R"({"noflyzone":"keep me","other":{"keep":true}})"));
    ZvtTest::MessageLog log;
    QVERIFY(_connect({"--param", "ARMING_RUDDER=2:INT8"}));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, cycles(3));
    _manager->_processVehiclePositionOnFly();
    // Without a place for the backup, rudder arming is left as it is, and the group is not written over.
    QVERIFY(_armingRudderSets().isEmpty());
    QCOMPARE(NoFlyZoneRemoteSettings::noBackup, _manager->remoteParamManager()->remoteSettings(_vehicle)->getArmingRudder());
    const QJsonObject document = _cardSettings();
    QCOMPARE(document.value(QStringLiteral("noflyzone")).toString(), QStringLiteral("keep me"));
    QCOMPARE(document.value(QStringLiteral("other")).toObject().value(QStringLiteral("keep")).toBool(), true);
    QVERIFY(!ZvtTest::matching(log.warnings(), QStringLiteral("save failed.")).isEmpty());
}

void NoFlyZoneRudderTest::unreadableCardToldAndReplaced()
{
    const QByteArray garbage("\xff\x00 not a settings document", 25);
    {
        QFile out(_cardFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(garbage), qint64(garbage.size()));
    }
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    ZvtTest::MessageLog log;
    QVERIFY(_connect({"--param", "ARMING_RUDDER=0:INT8"}, false));
    QVERIFY(!ZvtTest::matching(log.warnings(), QStringLiteral("could not load settings: ")).isEmpty());
    QVERIFY(ZvtTest::matching(log.messages(), QStringLiteral("init successful.")).isEmpty());
    // The user is told that the file cannot be read; the module's next save replaces it with a readable one.
    QVERIFY(!ZvtTest::matching(app->appMessageTexts(), QStringLiteral("could not be read")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(SettingsCardFile::read(_cardFile()).contains(_vehicle->sn()), ZvtTest::scaledMs(20000));
    QVERIFY(_cardGroup().contains(QStringLiteral("ARMING_RUDDER")));
}

void NoFlyZoneRudderTest::forwardingStartedElsewhereStaysOn()
{
    QVERIFY(_connect({"--param", "ARMING_RUDDER=2:INT8"}));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), QList<int>{0}, cycles(3));
    QTRY_VERIFY_WITH_TIMEOUT(!_droneCan->monitor(_vehicle)->droneCANManager()->running(), VehicleTest::protocolDeadline(3000));
    // The DroneCAN page forwards the bus; the release's write leaves its forwarding on.
    DroneCANManager *manager = _droneCan->monitor(_vehicle)->droneCANManager();
    manager->start(true);
    // The stop after the release's write, which must not come.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_moveTo(1000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(_gcsArmableWrites(), (QList<int>{0, 1}), cycles(3));
    QTest::qWait(ZvtTimerScale::ms(NoFlyZoneRemoteParamManager::canForwardStopDelayMs) * 2);
    QVERIFY(manager->running());
    manager->start(false);
}

ZVT_VEHICLE_TEST_MAIN(NoFlyZoneRudderTest)

#include "NoFlyZoneRudderTest.moc"
