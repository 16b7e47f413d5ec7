// The CN region's arming check in the assembled station, in a real window: the plug-in made by the edition's
// factory at start-up, the simulated ArduPilot vehicle and the service's stand-in answering "unregistered". The arm
// request sends no COMMAND_LONG 400 and the main window's banner says why; once registered and activated the arm
// goes out.
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "RemoteIDSettings.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "UomServiceStandIn.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

namespace {

const QString kKeyId = QStringLiteral("0123456789abcdeffedcba9876543210");

} // namespace

// Qt Test runs the test slots in the order they are declared, and both work on the one vehicle
// that initTestCase connects. The refused arm has to come first: it ends by checking that the
// vehicle is disarmed, while the registered arm leaves it armed and the manager activated.
class UomArmCheckScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusedArmShowsBanner();
    void registeredArmGoesOut();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// COMMAND_LONG 400 with this param1 (1 arm, 0 disarm) the vehicle received.
    int _armCommands(int param1 = 1) const;
    QString _bannerText() const;
    /// Runs the manager's periodic check of the request limits itself rather than wait for its period.
    bool _waitVerifyEnabled() const
    {
        // The slot is called by its name as a string, so renaming it still compiles, but the call
        // then fails at run time. The condition is tried repeatedly while events are processed,
        // and _manager must already be set.
        return QTest::qWaitFor([this] {
            QMetaObject::invokeMethod(_manager, "_onCheckRequestApiEnabledTimeout");
            return _manager->verifyRegisterApiEnabled();
        }, ZvtTest::scaledMs(5000));
    }

    UomServiceStandIn _service{kKeyId};
    ZvtSimVehicle _sim;
    // Stays null until initTestCase has added the link configuration; cleanupTestCase relies on
    // that.
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    UomVerifyManager *_manager = nullptr;
};

int UomArmCheckScreenTest::_armCommands(int param1) const
{
    // The count covers everything in the simulator's record, not just the current test, so callers
    // take a number beforehand and compare against it.
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += m.number(QStringLiteral("command")) == 400 && m.number(QStringLiteral("param1")) == param1 ? 1 : 0;
    }
    return count;
}

QString UomArmCheckScreenTest::_bannerText() const
{
    // An empty text stands for "no banner yet", which lets the caller poll until the expected
    // words appear.
    QQuickItem *banner = ScreenTest::findVisible(_window(), QStringLiteral("banner"));
    if (!banner) {
        return QString();
    }
    // The search goes through all descendants. An object without a text property yields an empty
    // string and is passed over; the first text that is not empty wins.
    for (QObject *child : banner->findChildren<QObject *>()) {
        const QString text = child->property("text").toString();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString();
}

void UomArmCheckScreenTest::initTestCase()
{
    QVERIFY(_service.listen());
    {
        // The service and the clock are the stand-in's; the request window closes at the next check.
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        // These values have to be in the settings before init() below starts the station. The
        // enclosing block ends the QSettings object's life first, and its destructor writes out
        // what is still pending.
        const QVariantMap keys = _service.settingsKeys();
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            settings->setValue(it.key(), it.value());
        }
        settings->setValue(QStringLiteral("UomSpecification/RequestApiTime/minInterval"), 0);
    }
    ZvtApplication *app = zvtApp();
    app->init();
    // With automatic UDP connection off, the link created below is the one the vehicle comes in
    // on.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    QVERIFY(_window());
    QVERIFY(ScreenTest::acceptDisclaimer(_window()));
    UomSpecification *plugin = UomSpecification::instance();
    QVERIFY(plugin);
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
    QVERIFY(plugin->settings());

    // Each side needs the other's port. The station's is picked first because the simulator takes
    // it as its target; the simulator's own is read with port() after it has started.
    const quint16 stationPort = VehicleTest::freePort();
    QVERIFY(_sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "0",
                        "--autopilot", "ardupilot"}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink"));
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim.port());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    // The assignment is part of the polled condition, so _vehicle is filled on the first try that
    // finds vehicle 1 and is not null afterwards.
    QTRY_VERIFY_WITH_TIMEOUT((_vehicle = MultiVehicleManager::instance()->getVehicleById(1)), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
    // Nothing arms a vehicle whose position is unknown: the arms below wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->coordinate().isValid(), ZvtTest::scaledMs(15000));

    // The aircraft's identity, as the settings page would enter it once the vehicle's stored data are read; its
    // first query is answered "registered".
    Mrv::RemoteSettings *card = RemoteSettingsManager::instance()->getRemoteSettings(_vehicle);
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(card->isLoaded() && !card->loading(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(plugin->settings()->getDataBaseManager(_vehicle), ZvtTest::scaledMs(10000));
    // The answer is in place before the identity is entered, since that entry leads to the first
    // query. A value of 0 ends in RegisteredStatus; refusedArmShowsBanner uses 99 for the
    // opposite.
    _service.setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":0}})");
    _manager = plugin->settings()->obtainUomVerifyManager(_vehicle);
    QVERIFY(_manager);
    _manager->setProducerId(QStringLiteral("P-1"));
    _manager->setKeyId(kKeyId);
    _manager->setSn(QStringLiteral("UPIC-SCREEN"));
    // Both tests start from a manager that has already completed one query.
    QTRY_COMPARE_WITH_TIMEOUT(_manager->registerStatus(), UomVerifyManager::RegisteredStatus, ZvtTest::scaledMs(10000));
}

void UomArmCheckScreenTest::refusedArmShowsBanner()
{
    // The manager still holds the registered status from initTestCase, so the refusal has to come
    // from a new query made by the arm request.
    _service.setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":99}})");
    QVERIFY(_waitVerifyEnabled());
    // Cleared after the wait and right before the arm, so that the count of 1 below covers the
    // arm's own query alone.
    _service.clear();
    const int before = _armCommands();
    _vehicle->setArmed(true, false);
    // Compared without waiting: the query must already be recorded when setArmed returns.
    QCOMPARE(_service.count(UomServiceStandIn::verifyPath), 1);
    QCOMPARE(_service.received().first().body.value(QStringLiteral("UPIC_MSN")).toString(), QStringLiteral("UPIC-SCREEN"));
    QTRY_COMPARE_WITH_TIMEOUT(_bannerText(),
                              QStringLiteral("It has been detected that the drone has not undergone real-name registration. "
                                             "Please log in to the UOM system to complete the real-name registration first."),
                              ZvtTest::scaledMs(5000));
    // A command sent after the refused one reaches the vehicle; the arm never did.
    const int disarms = _armCommands(0);
    _vehicle->setArmed(false, false);
    // Any increase will do here, because this disarm only marks that later commands have arrived.
    // The arm count is compared after it; checked straight after the request, it could pass merely
    // because nothing had arrived yet.
    QTRY_VERIFY_WITH_TIMEOUT(_armCommands(0) > disarms, ZvtTest::scaledMs(10000));
    QCOMPARE(_armCommands(), before);
    QVERIFY(!_vehicle->armed());
}

void UomArmCheckScreenTest::registeredArmGoesOut()
{
    _service.setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":0}})");
    // A registered answer is not enough for this case: the manager is also marked activated before
    // the arm.
    _manager->setActived(true);
    QVERIFY(_waitVerifyEnabled());
    const int before = _armCommands();
    _vehicle->setArmed(true, false);
    // The count must reach exactly one more than before, for example 1 if no arm had been received
    // so far.
    QTRY_COMPARE_WITH_TIMEOUT(_armCommands(), before + 1, ZvtTest::scaledMs(10000));
    // The command's arrival and the station's view of the vehicle as armed are separate steps, so
    // the state gets a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->armed(), ZvtTest::scaledMs(10000));
}

void UomArmCheckScreenTest::cleanupTestCase()
{
    // Both pointers are dropped before the link closes, so nothing here can use them once the
    // vehicle goes.
    _vehicle = nullptr;
    _manager = nullptr;
    // This slot also runs when initTestCase has failed, possibly before there was a link to
    // disconnect.
    if (_config) {
        LinkManager::instance()->disconnectAll();
    }
    QVERIFY(_sim.stop());
}

void UomArmCheckScreenTest::cleanup()
{
    // Runs after each test slot. Whatever is still open is closed first and reported second, so a
    // failure here does not carry over into the next test's window.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the temporary directory outlives the application that
    // uses it as its home. It has to be set before the application is constructed.
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    // Written before the tests run, because initTestCase calls init().
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // Closing the last window must not end the application while tests are still running.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    UomArmCheckScreenTest test;
    // The result is kept so that shutdown() can run after the tests and the process still returns
    // their outcome.
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "UomArmCheckScreenTest.moc"
