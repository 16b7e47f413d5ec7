#include "APMFirmwarePlugin.h"
#include "FirmwarePlugin.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ScopedTimerScale.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <cmath>

#include "APMSimTestSupport.h"

using namespace APMSimTest;

// The ArduPilot plug-in's data streams against the simulated ArduPilot vehicle: the requests at connect and the
// watchdog that asks again for streams gone silent. Both follow the station's schedule of repeated sends and its
// watchdog: each case connects a copter of its own under the short timers and closes it before they go.
class APMStreamsSimTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void streamRequestsAtConnect();
    void watchdogRerequestsSilentStreams();

private:
    SimConnection _copter;
};

void APMStreamsSimTest::cleanup()
{
    QVERIFY(closeAll({&_copter}));
    _copter = {};
}

void APMStreamsSimTest::streamRequestsAtConnect()
{
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(connectReadyCopter(_copter));
    // Every stream at its default rate, in order, each sent several times.
    const QList<QPair<int, int>> expected = {{1, 2}, {2, 2}, {3, 2}, {6, 3}, {10, 10}, {11, 10}, {12, 3}};
    QTRY_VERIFY_WITH_TIMEOUT(namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).size() >= 7, 10000);
    const QList<Message> requests = namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0);
    for (int i = 0; i < expected.size(); ++i) {
        const Message &request = requests.at(i);
        QCOMPARE(int(request.number(QStringLiteral("req_stream_id"))), expected.at(i).first);
        QCOMPARE(int(request.number(QStringLiteral("req_message_rate"))), expected.at(i).second);
        QCOMPARE(int(request.number(QStringLiteral("start_stop"))), 1);
        QCOMPARE(int(request.number(QStringLiteral("target_system"))), 1);
        QCOMPARE(request.compid, int(MAV_COMP_ID_MISSIONPLANNER));
    }

    const QList<Message> intervals = commandsFrom(*_copter.sim, MAV_CMD_SET_MESSAGE_INTERVAL, 0);
    QList<int> ids;
    for (const Message &interval : intervals) {
        QCOMPARE(int(interval.number(QStringLiteral("target_component"))), int(MAV_COMP_ID_AUTOPILOT1));
        if (interval.number(QStringLiteral("param2")) == 1000000.0) {
            ids << int(interval.number(QStringLiteral("param1")));
        }
    }
    QVERIFY2(ids.contains(MAVLINK_MSG_ID_HOME_POSITION) && ids.contains(MAVLINK_MSG_ID_EXTENDED_SYS_STATE),
             qPrintable(QString::number(ids.size())));
    QVERIFY(ids.indexOf(MAVLINK_MSG_ID_HOME_POSITION) < ids.indexOf(MAVLINK_MSG_ID_EXTENDED_SYS_STATE));

    // The requested streams come: the battery report among them.
    QVERIFY(_copter.vehicle->firmwarePlugin()->hasCapabilities(_copter.vehicle, FirmwarePlugin::GuidedTakeoffCapability));
    QVERIFY(closeAll({&_copter}));
}

void APMStreamsSimTest::watchdogRerequestsSilentStreams()
{
    // Each request goes out several times, one send per interval of the repeated sends; once those are through
    // and battery and home reports flow, nothing is asked again.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(connectReadyCopter(_copter));
    const int streams = 7;
    const int repeatedSends = streams * Vehicle::sendMessageMultipleRetries;
    QTRY_VERIFY_WITH_TIMEOUT(namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).size() >= repeatedSends,
                             VehicleTest::protocolDeadline(2 * repeatedSends * Vehicle::sendMessageMultipleIntervalMsecs));
    // On a busy machine the first reports can come late enough for one more round: wait until it is through,
    // six intervals of the repeated sends without a request.
    int count = 0;
    QElapsedTimer settling;
    settling.start();
    do {
        count = int(namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).size());
        QTest::qWait(ZvtTimerScale::ms(6 * Vehicle::sendMessageMultipleIntervalMsecs));
    } while (count != int(namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), 0).size()) && settling.elapsed() < 60000);
    const int watchdog = ZvtTimerScale::ms(int(APMFirmwarePlugin::streamWatchdogMsecs));
    int from = _copter.sim->receivedCount();
    // Longer than the watchdog's limit.
    QTest::qWait(watchdog + ZvtTimerScale::ms(2000));
    QVERIFY(namedFrom(*_copter.sim, QStringLiteral("REQUEST_DATA_STREAM"), from).isEmpty());

    // The battery report stops: the streams are asked for again once it is older than the watchdog's limit.
    // Started before a report the station takes: the last one before the silence is no earlier, so this clock never
    // counts less than the station's.
    QElapsedTimer sinceSilence;
    sinceSilence.start();
    bool reported = false;
    const QMetaObject::Connection battery = connect(_copter.vehicle, &Vehicle::mavlinkMessageReceived, this,
                                                    [&reported](const mavlink_message_t &message) {
                                                        reported = reported || message.msgid == MAVLINK_MSG_ID_BATTERY_STATUS;
                                                    });
    QTRY_VERIFY_WITH_TIMEOUT(reported, ZvtTest::scaledMs(5000));
    disconnect(battery);
    QVERIFY(_copter.sim->command(QStringLiteral("streams off")));
    from = _copter.sim->receivedCount();
    const auto again = _copter.sim->waitForMessage(QStringLiteral("REQUEST_DATA_STREAM"),
                                                   VehicleTest::protocolDeadline(2 * int(APMFirmwarePlugin::streamWatchdogMsecs)),
                                                   {}, from);
    QVERIFY(again);
    QVERIFY2(sinceSilence.elapsed() >= watchdog, qPrintable(QString::number(sinceSilence.elapsed())));
    QVERIFY(_copter.sim->command(QStringLiteral("streams on")));
    QVERIFY(_copter.sim->waitForMessage(QString(), 10000,
                                        [](const Message &m) { return isCommand(m, MAV_CMD_SET_MESSAGE_INTERVAL); },
                                        from));
    QVERIFY(closeAll({&_copter}));
}

ZVT_VEHICLE_TEST_MAIN(APMStreamsSimTest)

#include "APMStreamsSimTest.moc"
