/*
 * Pairs each time-out or interval read from a product class with the number it must equal. Qt Test
 * calls the data slot first to build the table, then the test slot once per row, so a wrong value
 * fails under its own name while the other rows still run. The values are read straight from the
 * classes, without creating a vehicle or a link or waiting for a timer. A deliberate change to one
 * of them therefore needs the same change in its row here.
 */
#include "APMFirmwarePlugin.h"
#include "Autotune.h"
#include "LinkConfiguration.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "RemoteIDManager.h"
#include "StatusTextHandler.h"
#include "TCPLink.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleStateWaiter.h"

#include <QtTest/QtTest>

// The protocol time-outs and intervals of the vehicle core, the firmware plug-ins, the parameter store and the
// links as the product runs them. The other tests run them shortened (ZvtTimerScale), so their lengths are
// checked here, once.
class VehicleProtocolTimersTest : public QObject
{
    Q_OBJECT

private slots:
    void productValues_data();
    void productValues();
};

void VehicleProtocolTimersTest::productValues_data()
{
    // The sources may use different integer types. Both columns are qint64 and each value is cast
    // to match, because Qt Test requires the streamed type to be the column's own.
    QTest::addColumn<qint64>("constant");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("command response check") << qint64(Vehicle::mavCommandResponseCheckTimeoutMsecs) << qint64(500);
    QTest::newRow("command acknowledgement") << qint64(Vehicle::mavCommandAckTimeoutMsecs) << qint64(3000);
    // The high-latency wait is 40 times the ordinary one, 120000 against 3000, so it has a row of
    // its own.
    QTest::newRow("command acknowledgement, high latency")
        << qint64(Vehicle::mavCommandAckTimeoutMsecsHighLatency) << qint64(120000);
    QTest::newRow("requested message") << qint64(Vehicle::requestMessageWaitMsecs) << qint64(1000);
    QTest::newRow("repeated sends") << qint64(Vehicle::sendMessageMultipleIntervalMsecs) << qint64(500);
    QTest::newRow("system id change reboot") << qint64(Vehicle::sysIdChangeRebootDelayMsecs) << qint64(1000);
    QTest::newRow("system id change disconnect") << qint64(Vehicle::sysIdChangeDisconnectDelayMsecs) << qint64(100);
    QTest::newRow("link loss check") << qint64(VehicleLinkManager::commLostCheckMsecs) << qint64(1000);
    QTest::newRow("link loss") << qint64(VehicleLinkManager::heartbeatMaxElapsedMsecs) << qint64(3500);
    QTest::newRow("reconnect attempts") << qint64(MultiVehicleManager::autoReconnectAttemptMSecs) << qint64(3000);
    QTest::newRow("reconnect time-out") << qint64(MultiVehicleManager::autoReconnectTimeoutMSecs) << qint64(120000);
    QTest::newRow("remote ID arm status time-out") << qint64(RemoteIDManager::odidTimeoutMsecs) << qint64(20000);
    QTest::newRow("remote ID sends") << qint64(RemoteIDManager::sendIntervalMsecs) << qint64(1000);
    QTest::newRow("autotune requests") << qint64(Autotune::requestIntervalMsecs) << qint64(1000);
    QTest::newRow("arm and flight mode wait checks") << qint64(VehicleStateWaiter::checkIntervalMsecs) << qint64(100);
    QTest::newRow("ArduPilot stream watchdog") << qint64(APMFirmwarePlugin::streamWatchdogMsecs) << qint64(10000);
    QTest::newRow("parameter list") << qint64(ParameterManager::initialListTimeoutMsecs) << qint64(5000);
    QTest::newRow("parameter re-requests") << qint64(ParameterManager::waitingParamTimeoutMsecs) << qint64(3000);
    QTest::newRow("status text chunks") << qint64(StatusTextHandler::chunkTimeoutMsecs) << qint64(1000);
    QTest::newRow("auto-connect pass") << qint64(LinkManager::autoConnectIntervalMsecs) << qint64(1000);
    QTest::newRow("auto-connect retry") << qint64(LinkConfiguration::defaultTryAutoConnectFrequency) << qint64(1000);
    // TCP links have a value of their own, 60000 against the default 1000 in the row above.
    QTest::newRow("auto-connect retry, TCP") << qint64(TCPLink::tryAutoConnectFrequencyMsecs) << qint64(60000);
}

void VehicleProtocolTimersTest::productValues()
{
    // QFETCH finds a column by the variable's name, so both names must match those given to
    // addColumn.
    QFETCH(qint64, constant);
    QFETCH(qint64, expected);
    QCOMPARE(constant, expected);
}

QTEST_GUILESS_MAIN(VehicleProtocolTimersTest)
#include "VehicleProtocolTimersTest.moc"
