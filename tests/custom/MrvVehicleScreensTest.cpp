// The edition's vehicle framework in the assembled station, in a real window: a confirmed change of a parameter
// that needs a reboot reaches the main window through the edition's reboot manager, "Reboot now" asks the
// vehicle's rebooter, and a second prompt within two minutes is not shown; with a second vehicle, a prompt the
// window refused starts no interval, the prompt names its vehicle, and one whose vehicle went away closes and
// reboots no other; an SD card that fails every load brings the settings widget's banner, and a save is refused.
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

class MrvVehicleScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void unhealthyCardBanner();
    void promptShownOnceAndRebootsThroughRebooter();
    void secondVehiclePrompts();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    QObject *_dialog() const { return _window()->findChild<QObject *>(QStringLiteral("rebootMessageDialog")); }
    static int _rebootCommands(const ZvtSimVehicle &sim);
    int _rebootCommands() const { return _rebootCommands(_sim); }
    /// Starts the simulated ArduPilot vehicle with these arguments more and opens the station's link to it.
    static SharedLinkConfigurationPtr _startSim(ZvtSimVehicle &sim, const QString &name, const QStringList &more);
    /// Confirms a change of the reboot-requiring BATT_MONITOR of the vehicle to value.
    static bool _changeBattMonitor(Vehicle *vehicle, int value);

    ZvtSimVehicle _sim;
    QTemporaryDir _card;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

int MrvVehicleScreensTest::_rebootCommands(const ZvtSimVehicle &sim)
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += m.number(QStringLiteral("command")) == 246 ? 1 : 0;
    }
    return count;
}

void MrvVehicleScreensTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    QVERIFY(app->mainWindow());
    QVERIFY(ScreenTest::acceptDisclaimer(app->mainWindow()));
    QVERIFY(_dialog());

    _config = _startSim(_sim, QStringLiteral("SimLink"), {"--ftp-root", _card.path()});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT((_vehicle = MultiVehicleManager::instance()->getVehicleById(1)), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
}

SharedLinkConfigurationPtr MrvVehicleScreensTest::_startSim(ZvtSimVehicle &sim, const QString &name, const QStringList &more)
{
    const quint16 stationPort = VehicleTest::freePort();
    if (!sim.start(QStringList{"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "0",
                               "--autopilot", "ardupilot", "--command", "246=never", "--param", "BATT_MONITOR=4:UINT8",
                               "--param", "BATT2_MONITOR=0:UINT8"} + more)) {
        return {};
    }
    auto *config = new UDPConfiguration(name);
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), sim.port());
    SharedLinkConfigurationPtr shared = LinkManager::instance()->_appendConfiguration(config);
    return LinkManager::instance()->createConnectedLink(shared, false) ? shared : SharedLinkConfigurationPtr();
}

bool MrvVehicleScreensTest::_changeBattMonitor(Vehicle *vehicle, int value)
{
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_MONITOR"));
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(value);
    return QTest::qWaitFor([&]() { return !updated.isEmpty() && fact->rawValue().toInt() == value; }, ZvtTest::scaledMs(10000));
}

void MrvVehicleScreensTest::promptShownOnceAndRebootsThroughRebooter()
{
    Fact *fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_MONITOR"));
    QVERIFY(fact->vehicleRebootRequired());
    (void)ScreenTest::dismissMessages(_window());
    fact->setRawValue(5);
    QTRY_VERIFY_WITH_TIMEOUT(_dialog()->property("visible").toBool(), ZvtTest::scaledMs(10000));
    QCOMPARE(_dialog()->property("title").toString(), QStringLiteral("Setup Complete"));
    QCOMPARE(_dialog()->property("text").toString(),
             QStringLiteral("Change of parameter BATT_MONITOR requires a Vehicle reboot to take effect."));

    // A second confirmed change within two minutes: no second prompt. (Made before the reboot is asked for: a
    // vehicle that does not answer its reboot is closed by the station, and the vehicle that comes back has a
    // rebooter of its own.)
    const QStringList before = _window()->property("shownMessages").toStringList();
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(6);
    QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty() && fact->rawValue().toInt() == 6, ZvtTest::scaledMs(10000));
    QVERIFY(ScreenTest::waitForFrame(_window()));
    QCOMPARE(_window()->property("shownMessages").toStringList(), before);
    QVERIFY(_dialog()->property("visible").toBool());

    // "Reboot now" goes through the vehicle's rebooter, which then waits for the vehicle's answer. The rebooter
    // goes with its vehicle once the station gives the unanswered reboot up: its states are recorded as they come.
    QPointer<Vehicle> vehicle(_vehicle);
    QPointer<Rebooter> rebooter(RebootManager::instance()->getRebooter(_vehicle));
    QVERIFY(rebooter);
    QList<int> states;
    QObject recording;
    connect(rebooter, &Rebooter::rebootStateChanged, &recording, [&states, rebooter] { states.append(rebooter->rebootState()); });
    QVERIFY(ScreenTest::waitForFrame(_window()));
    QVERIFY(ScreenTest::click(_window(), ScreenTest::findVisible(_window(), QStringLiteral("rebootNowButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!_dialog()->property("visible").toBool(), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_rebootCommands(), 1, ZvtTest::scaledMs(10000));
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.constFirst(), int(Rebooter::RebootStateWaitResponse));

    // Unanswered, the reboot counts as under way: the station closes the vehicle and connects to it again.
    _vehicle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(vehicle.isNull(), VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs, 10000));
    QVERIFY((_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(30000))));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
}

void MrvVehicleScreensTest::secondVehiclePrompts()
{
    // Two vehicles of this case's own: the first is the active one, the prompts are the other's.
    QTemporaryDir cards[2];
    ZvtSimVehicle sims[2];
    SharedLinkConfigurationPtr configs[2];
    Vehicle *vehicles[2] = {nullptr, nullptr};
    auto closeAll = qScopeGuard([&]() {
        for (int i = 0; i < 2; i++) {
            if (configs[i] && configs[i]->link()) {
                configs[i]->link()->disconnect();
            }
            (void)sims[i].stop();
        }
    });
    for (int i = 0; i < 2; i++) {
        const int id = 2 + i;
        configs[i] = _startSim(sims[i], QStringLiteral("SimLink%1").arg(id), {"--sysid", QString::number(id), "--ftp-root", cards[i].path()});
        QVERIFY(configs[i]);
        QTRY_VERIFY_WITH_TIMEOUT((vehicles[i] = MultiVehicleManager::instance()->getVehicleById(id)), ZvtTest::scaledMs(15000));
        QTRY_VERIFY_WITH_TIMEOUT(vehicles[i]->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
    }
    // The station's own vehicle may still be active (or going with its reboot): this case's first is made active.
    Vehicle *active = vehicles[0];
    MultiVehicleManager::instance()->setActiveVehicle(active);
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), active, ZvtTest::scaledMs(10000));
    Vehicle *second = vehicles[1];
    Rebooter *rebooter = RebootManager::instance()->getRebooter(second);
    QVERIFY(rebooter);
    (void)ScreenTest::dismissMessages(_window());

    // A prompt refused while a configuration suppresses it starts no two-minute interval.
    rebooter->addSuppressRequest();
    QVERIFY(_changeBattMonitor(second, 5));
    QVERIFY(ScreenTest::waitForFrame(_window()));
    QVERIFY(!_dialog()->property("visible").toBool());
    rebooter->removeSuppressRequest();
    QVERIFY(_changeBattMonitor(second, 6));
    QTRY_VERIFY_WITH_TIMEOUT(_dialog()->property("visible").toBool(), ZvtTest::scaledMs(10000));
    QQuickItem *prompt = ScreenTest::findVisible(_window(), QStringLiteral("rebootMessageText"));
    QVERIFY(prompt);
    QCOMPARE(prompt->property("text").toString(), QStringLiteral("Vehicle 3: ") + _dialog()->property("text").toString());
    QVERIFY(ScreenTest::shootSizesAndPalettes(_window(), QStringLiteral("reboot-question")));

    // The vehicle of the open prompt goes away: the prompt closes by itself and reboots no other vehicle.
    Rebooter *first = RebootManager::instance()->getRebooter(active);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(first->rebootState() != int(Rebooter::RebootStateWaitResponse)
                                 && first->rebootState() != int(Rebooter::RebootStateRebooting),
                             ZvtTest::scaledMs(30000));
    const int activeState = first->rebootState();
    configs[1]->link()->disconnect();
    LinkManager::instance()->removeConfiguration(configs[1].get());
    configs[1].reset();
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(3), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!_dialog()->property("visible").toBool(), ZvtTest::scaledMs(5000));
    // No reboot of the active vehicle was asked for.
    QCOMPARE(first->rebootState(), activeState);
    QCOMPARE(_rebootCommands(sims[0]), 0);
}

void MrvVehicleScreensTest::unhealthyCardBanner()
{
    // The first load (on the vehicle's arrival) finds no file; from now on the card fails every open.
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_vehicle);
    QVERIFY(settings);
    QTRY_VERIFY_WITH_TIMEOUT(settings->isLoaded() && !settings->loading(), ZvtTest::scaledMs(30000));
    QVERIFY(_sim.command(QStringLiteral(R"(ftp-reset {"faults":{"4":"nak=1"}})")));

    QQmlEngine *engine = qmlEngine(_window());
    QQmlComponent component(engine);
    component.setData("import QtQuick\nimport Custom.Widgets\nMrvRemoteConfigChecker { }", QUrl(QStringLiteral("qrc:/checker.qml")));
    std::unique_ptr<QObject> checker(component.create());
    QVERIFY2(checker, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(checker.get())->setParentItem(_window()->contentItem());
    checker->setProperty("activeVehicle", QVariant::fromValue(_vehicle));
    QCOMPARE(checker->property("rs").value<QObject *>(), settings);

    QVERIFY(settings->load());
    QTRY_COMPARE_WITH_TIMEOUT(settings->healthy(), Mrv::RemoteSettings::Unhealthy, ZvtTest::scaledMs(30000));
    const QString warning = QStringLiteral("Detected SD card is unhealthy, it will affect the configurations, please check "
                                           "whether the SD card is damaged or not installed.");
    QCOMPARE(checker->property("shownWarning").toString(), warning);
    QQuickItem *banner = ScreenTest::findVisible(_window(), QStringLiteral("banner"));
    QVERIFY(banner);
    bool found = false;
    for (QObject *child : banner->findChildren<QObject *>()) {
        found = found || child->property("text").toString() == warning;
    }
    QVERIFY(found);

    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    QVERIFY(!proxy.save());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 2);
}

void MrvVehicleScreensTest::cleanupTestCase()
{
    _vehicle = nullptr;
    if (_config) {
        LinkManager::instance()->disconnectAll();
    }
    QVERIFY(_sim.stop());
}

void MrvVehicleScreensTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    MrvVehicleScreensTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "MrvVehicleScreensTest.moc"
