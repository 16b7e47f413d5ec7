// The station a window test starts goes without the UDP auto-connect link: a vehicle that sends to the port that
// link would listen on never joins it. The port here is one of the test's own, not the usual one that every
// station on this machine shares.
#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace ScreenTest;

class ScreenStationLinksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void vehicleOnAutoConnectPortStaysAway();

private:
    quint16 _port = 0;
};

void ScreenStationLinksTest::initTestCase()
{
    // The auto-connect link's port moved to a free one, so that the station would open that link there.
    _port = VehicleTest::freePort();
    QVERIFY(_port != 0);
    {
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QStringLiteral("AutoConnect/udpListenPort"), _port);
    }
    QVERIFY(startStation());
    AutoConnectSettings *autoConnect = SettingsManager::instance()->autoConnectSettings();
    QCOMPARE(autoConnect->udpListenPort()->rawValue().toUInt(), uint(_port));
    QVERIFY(!autoConnect->autoConnectUDP()->rawValue().toBool());
}

void ScreenStationLinksTest::cleanup()
{
    const QString left = closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void ScreenStationLinksTest::vehicleOnAutoConnectPortStaysAway()
{
    ZvtSimVehicle sim;
    QVERIFY(sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(_port), "--rate", "10", "--log-tx"}));
    // Heartbeats sent to the port over four of the link manager's auto-connect passes: a link there would have
    // taken them and made the vehicle.
    const double span = 4.0 * double(ZvtTimerScale::ms(LinkManager::autoConnectIntervalMsecs));
    const auto sentOver = [&sim, span]() {
        const QList<ZvtSimVehicle::Message> &sent = sim.sent();
        int beats = 0;
        for (const ZvtSimVehicle::Message &message : sent) {
            beats += int(message.name == QLatin1String("HEARTBEAT"));
        }
        return beats >= 3 && !sent.isEmpty() && sent.last().t - sent.first().t >= span;
    };
    QVERIFY2(QTest::qWaitFor(sentOver, ZvtTest::scaledMs(30000) + int(span)), "the vehicle sent no heartbeats");
    QVERIFY(!hasUdpAutoConnectLink());
    QVERIFY(LinkManager::instance()->links().isEmpty());
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 0);
    QVERIFY(sim.stop());
}

ZVT_SCREEN_TEST_MAIN(ScreenStationLinksTest)

#include "ScreenStationLinksTest.moc"
