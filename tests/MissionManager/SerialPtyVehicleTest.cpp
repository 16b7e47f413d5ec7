// The simulated vehicle behind a pseudo-terminal (socat bridges it to the vehicle's TCP server), as a simulator's
// or a radio bridge's virtual port: the system's port list does not show it, and the link keeps running.
#include "LinkInterface.h"
#include "LinkManager.h"
#include "PlanTestHooks.h"
#include "ScopedTimerScale.h"
#include "SerialConfiguration.h"
#include "SerialPtyPair.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

class SerialPtyVehicleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ZvtVehicleHooks::setInstance(&_hooks); }
    void cleanupTestCase() { ZvtVehicleHooks::setInstance(nullptr); }
    void cleanup();
    void vehicleOnPseudoTerminalStaysConnected();

private:
    PlanTestHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void SerialPtyVehicleTest::cleanup()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void SerialPtyVehicleTest::vehicleOnPseudoTerminalStaysConnected()
{
    // Fifteen auto-connect periods; the vehicle is connected at the same factor.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _sim = new ZvtSimVehicle();
    QVERIFY2(_sim->start({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--autopilot"), QStringLiteral("ardupilot")}),
             qPrintable(_sim->standardError()));
    SerialPtyPair pty;
    QVERIFY2(pty.startBridge(QStringLiteral("tcp:127.0.0.1:%1").arg(_sim->port())), qPrintable(pty.errorString()));
    auto *config = new SerialConfiguration(QStringLiteral("PtyLink"));
    config->setPortName(pty.locationA());
    config->setBaud(115200);
    QElapsedTimer clock;
    clock.start();
    _config = VehicleTest::connectLink(config);
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QVERIFY(_sim->waitForMessage(QStringLiteral("PARAM_REQUEST_LIST"), VehicleTest::protocolDeadline(3000)));
    QVERIFY(_sim->waitForMessage(QStringLiteral("MISSION_REQUEST_LIST"), VehicleTest::protocolDeadline(30000, 20000)));

    // Many availability checks later (fifteen auto-connect passes) the link is still the vehicle's, and the
    // station still talks to it.
    const qint64 checks = 15 * ZvtTimerScale::ms(qint64(LinkManager::autoConnectIntervalMsecs));
    while (clock.elapsed() < checks) {
        QTest::qWait(ZvtTimerScale::ms(250));
        QVERIFY2(_config->link() && _config->link()->isConnected(), qPrintable(QString::number(clock.elapsed())));
    }
    const int from = int(_sim->received().size());
    QVERIFY(_sim->waitForMessage(QStringLiteral("HEARTBEAT"), ZvtTest::scaledMs(5000), {}, from));
    QCOMPARE(vehicle->vehicleLinkManager()->primaryLink().get(), _config->link());
    const auto *app = static_cast<ZvtTestApplication *>(QCoreApplication::instance());
    for (const auto &[title, text] : app->appMessages()) {
        QVERIFY2(!title.contains(QLatin1String("Serial")) && !text.contains(QLatin1String("Port")), qPrintable(title + QLatin1String(": ") + text));
    }
}

ZVT_VEHICLE_TEST_MAIN(SerialPtyVehicleTest)
#include "SerialPtyVehicleTest.moc"
