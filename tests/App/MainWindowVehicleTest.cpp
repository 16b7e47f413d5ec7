// The main window in a real window with a simulated vehicle on UDP: the vehicle appears, its telemetry is shown and
// follows the vehicle, a silent link is shown as lost, and the panel empties when the link goes; a log replay
// shows the fly view's replay bar while it runs, below the telemetry values.
#include "FlyViewSettings.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

class MainWindowVehicleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vehicleShownWithTelemetry();
    void lostLinkShown();
    void panelEmptiesWhenLinkGoes();
    void replayBarShownWhileReplaying();
    void cleanupTestCase();

private:
    QObject *_panel() const;
    QString _title() const;
    QStringList _lines() const;
    QString _linkState() const { return _panel()->property("linkState").toString(); }

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

QObject *MainWindowVehicleTest::_panel() const
{
    QObject *root = zvtApp()->engineRootObject();
    return root ? root->findChild<QObject *>(QStringLiteral("vehicleSummary")) : nullptr;
}

QString MainWindowVehicleTest::_title() const
{
    QObject *title = _panel()->findChild<QObject *>(QStringLiteral("vehicleSummaryTitle"));
    return title ? title->property("text").toString() : QString();
}

QStringList MainWindowVehicleTest::_lines() const
{
    QVariant lines;
    QMetaObject::invokeMethod(_panel(), "telemetryLines", Q_RETURN_ARG(QVariant, lines));
    return lines.toStringList();
}

void MainWindowVehicleTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    QVERIFY(app->mainWindow());
    QVERIFY(_panel());
    QCOMPARE(_title(), QStringLiteral("Waiting for a vehicle"));

    // The station's end on a free port, the vehicle streaming at 10 Hz towards it.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 stationPort = probe.localPort();
    probe.close();
    QVERIFY(_sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "10"}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink"));
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim.port());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
}

void MainWindowVehicleTest::vehicleShownWithTelemetry()
{
    QTRY_COMPARE_WITH_TIMEOUT(_title(), QStringLiteral("Vehicles: 1"), 15000);
    QTRY_VERIFY(MultiVehicleManager::instance()->activeVehicle());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Link: SimLink"), 5000);

    // The vehicle turns and speeds up; the panel follows.
    QVERIFY(_sim.setState(QJsonObject{{"heading", 135}, {"groundspeed", 7.5}}));
    const auto hasLine = [this](const QString &prefix) {
        for (const QString &line : _lines()) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(QStringLiteral("Heading: 135")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(QStringLiteral("Ground Speed: 7.5")), 10000);
    QCOMPARE(_lines().size(), 7);
}

void MainWindowVehicleTest::lostLinkShown()
{
    QVERIFY(_sim.silence());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Communication lost"), 15000);
    QVERIFY(_sim.resume());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Link: SimLink"), 15000);
}

void MainWindowVehicleTest::panelEmptiesWhenLinkGoes()
{
    _config->link()->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(_title(), QStringLiteral("Waiting for a vehicle"), 15000);
    QTRY_VERIFY(_lines().isEmpty());
    QTRY_COMPARE(_linkState(), QString());
}

void MainWindowVehicleTest::replayBarShownWhileReplaying()
{
    Fact *shown = SettingsManager::instance()->flyViewSettings()->showLogReplayStatusBar();
    QCOMPARE(shown->rawValue().toBool(), false);
    QObject *root = zvtApp()->engineRootObject();
    QVERIFY(root && root->setProperty("currentView", QStringLiteral("fly")));
    auto *bar = root->findChild<QQuickItem *>(QStringLiteral("logReplayBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    // The recorded flight's vehicle appears, the bar shows on the fly view while the log plays.
    QPointer<LogReplayLink> link =
        LinkManager::instance()->startLogReplay(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QVERIFY(link);
    // A failed check does not leave the log playing to its end.
    const auto closeLeftOver = qScopeGuard([&link]() {
        if (link) {
            LinkManager::instance()->closeLogReplay(link);
        }
    });
    // Waits by the clock's deadline, not by counted polls: a slow frame must not stretch a failing wait.
    const int deadline = ZvtTest::scaledMs(15000);
    QVERIFY(QTest::qWaitFor([bar]() { return bar->isVisible() && bar->width() > 0; }, deadline));
    QVERIFY(shown->rawValue().toBool());
    QVERIFY(QTest::qWaitFor([this]() { return _linkState() == QStringLiteral("Link: vtol.tlog"); }, deadline));
    // The telemetry values stand above the bar, not under it.
    auto *values = root->findChild<QQuickItem *>(QStringLiteral("telemetryValues"));
    QVERIFY(values);
    QVERIFY(QTest::qWaitFor([values]() { return values->isVisible(); }, deadline));
    const auto sceneRect = [](const QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    QVERIFY2(sceneRect(values).bottom() <= sceneRect(bar).top(),
             qPrintable(QStringLiteral("%1 over %2").arg(sceneRect(values).bottom()).arg(sceneRect(bar).top())));

    // Closed, the replay takes the bar with it.
    LinkManager::instance()->closeLogReplay(link);
    link = nullptr;
    QVERIFY(QTest::qWaitFor([bar]() { return !bar->isVisible(); }, deadline));
    QCOMPARE(shown->rawValue().toBool(), false);
    QVERIFY(QTest::qWaitFor([this]() { return _title() == QStringLiteral("Waiting for a vehicle"); }, deadline));
}

void MainWindowVehicleTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    app.setQuitOnLastWindowClosed(false);
    MainWindowVehicleTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "MainWindowVehicleTest.moc"
