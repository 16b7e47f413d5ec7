/*
 * Drives the station's real vehicle code with a simulated vehicle process and checks what each end
 * sees. Every test starts its own simulator through _start, which keeps the process in _sim and
 * the station's link in _config, and then works on the Vehicle object the station makes from the
 * traffic. Telemetry is checked on the vehicle's facts, ping replies in the simulator's log of
 * received messages, and autotune by its change signals together with that log. cleanup takes the
 * links down and then the process, also after a test that stopped at a failed check.
 */
#include "Autotune.h"
#include "Fact.h"
#include "LinkManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTemperatureFactGroup.h"
#include "VehicleTestSupport.h"
#include "VehicleWindFactGroup.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// High-latency telemetry, PING and autotune against the simulated vehicle over UDP on 127.0.0.1.
class VehicleTelemetrySimTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void highLatency2Stream();
    void pingAnsweredOnTheLinkItCameOn();
    void autotuneWithSlowAnswers();

private:
    bool _start(const QStringList &options);
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }

    // Owned here through a plain pointer: closeSimVehicle deletes it and sets it back to null in
    // cleanup.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Filled by the ping test alone, and empty in the others.
    SharedLinkConfigurationPtr _secondConfig;
};

bool VehicleTelemetrySimTest::_start(const QStringList &options)
{
    // Stored before the connection is tried, so that cleanup still finds and deletes the object
    // when connectSimVehicle fails and leaves _config empty.
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options);
    return bool(_config);
}

void VehicleTelemetrySimTest::init()
{
    // The application object outlives the single tests, and the autotune test compares the whole
    // message list, so it must start empty.
    _app()->clearAppMessages();
}

void VehicleTelemetrySimTest::cleanup()
{
    // The second link goes first: closeSimVehicle, when it waits for all vehicles, also waits
    // until the station has no links left, and this one would hold that up.
    if (_secondConfig) {
        if (LinkInterface *link = _secondConfig->link()) {
            link->disconnect();
        }
        LinkManager::instance()->removeConfiguration(_secondConfig.get());
        _secondConfig.reset();
    }
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void VehicleTelemetrySimTest::highLatency2Stream()
{
    // No heartbeat: the high-latency message alone makes the vehicle and carries its state.
    QVERIFY(_start({"--heartbeat-rate", "0", "--high-latency", "2", "--high-latency-rate", "4", "--set",
                    "state.heading=270", "--set", "state.groundspeed=12.4", "--set", "state.climb=-1.5", "--set",
                    "state.failureFlags=1", "--set", R"(state.wind={"direction":200,"speed":5})", "--set",
                    "state.temperatureAir=-12"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QCOMPARE(vehicle->firmwareType(), int(MAV_AUTOPILOT_PX4));

    // The test values are ones that the coarse fields of HIGH_LATENCY2 hold exactly: heading
    // travels in steps of two degrees (135 * 2 = 270), ground speed in fifths of a metre per
    // second (62 / 5 = 12.4) and climb in tenths. A heading of 271 could not come back unchanged.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->heading()->rawValue().toDouble() == 270.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->groundSpeed()->rawValue().toDouble(), 12.4, 5000);
    QCOMPARE(vehicle->climbRate()->rawValue().toDouble(), -1.5);
    // Altitude, position, arming and mode are not among the options above, so these checks depend
    // on the simulator's own start state.
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 402.0);
    QCOMPARE(vehicle->coordinate().latitude(), 46.5191);
    QVERIFY(vehicle->armed());
    // PX4 keeps its main mode in bits 16 to 23, so 0x10000 is main mode 1, shown as Manual. The
    // message has a 16-bit mode field, which holds just that upper half.
    QCOMPARE(vehicle->customMode(), 0x10000u);
    QCOMPARE(vehicle->flightMode(), QStringLiteral("Manual"));
    // The two bit sets differ: failure flag 1 means GPS in the message and must come out as the
    // GPS sensor bit, which is 32.
    QCOMPARE(vehicle->sensorsUnhealthyBits(), int(MAV_SYS_STATUS_SENSOR_GPS));
    QVERIFY(!vehicle->allSensorsHealthy());
    QCOMPARE(vehicle->windFactGroup()->getFact("direction")->rawValue().toDouble(), 200.0);
    QCOMPARE(vehicle->windFactGroup()->getFact("speed")->rawValue().toDouble(), 5.0);
    QCOMPARE(vehicle->temperatureFactGroup()->getFact("temperature1")->rawValue().toDouble(), -12.0);

    // The failure clears on the vehicle: so it does at the station.
    QVERIFY(_sim->setState(QJsonObject{{"failureFlags", 0}}));
    // Each message must replace the failure bits. If new ones were merely added to the old, this
    // would time out.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->sensorsUnhealthyBits(), 0, 10000);
    QVERIFY(vehicle->allSensorsHealthy());
}

void VehicleTelemetrySimTest::pingAnsweredOnTheLinkItCameOn()
{
    // A second UDP link of the vehicle ("udp1") to a second station link.
    const quint16 secondStationPort = VehicleTest::freePort();
    // connectSimVehicle already passes one pair of these options. The second pair adds another
    // link, whose port is port(1) below.
    QVERIFY(_start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(secondStationPort)}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink2"));
    config->setDynamic(true);
    config->setLocalPort(secondStationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim->port(1));
    _secondConfig = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_secondConfig, false));

    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    // Both links must belong to the vehicle before the primary one is read, since the choice of
    // the other link rests on it.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->vehicleLinkManager()->linkNames().size(), 2, 10000);
    // The request goes on the link that is not the primary one.
    const bool firstIsPrimary = vehicle->vehicleLinkManager()->primaryLink().get() == _config->link();
    const QString requestLink = firstIsPrimary ? QStringLiteral("udp1") : QStringLiteral("udp0");

    const auto isPingAnswer = [](const ZvtSimVehicle::Message &m) { return m.sysid == 255 && m.compid == 190; };
    const int from = _sim->receivedCount();
    const QJsonObject sent =
        _sim->control(QStringLiteral("send-ping {\"seq\":77,\"link\":\"%1\"}").arg(requestLink));
    QCOMPARE(sent.value("event").toString(), QStringLiteral("done"));
    const auto answer = _sim->waitForMessage(QStringLiteral("PING"), 10000, isPingAnswer, from);
    QVERIFY(answer);
    QCOMPARE(answer->link, requestLink);
    QCOMPARE(answer->number("seq"), 77.0);
    // Compared as text because the field is 64 bits wide, and a JSON number read as a double is
    // exact just up to 2^53.
    QCOMPARE(answer->text("time_usec"), sent.value("result").toObject().value("time_usec").toString());
    QCOMPARE(answer->number("target_system"), 1.0);
    QCOMPARE(answer->number("target_component"), 1.0);

    // A request to the station itself gets no answer.
    QVERIFY(_sim->command(QStringLiteral("send-ping {\"seq\":78,\"target_system\":255,\"target_component\":190}")));
    QVERIFY(_sim->command(QStringLiteral("send-ping {\"seq\":79}")));
    const auto answers = [&](int seq) {
        int count = 0;
        for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PING"))) {
            count += isPingAnswer(m) && int(m.number("seq")) == seq ? 1 : 0;
        }
        return count;
    };
    // 79 went on both links: one answer on each. 78, sent before it, has none.
    QTRY_COMPARE_WITH_TIMEOUT(answers(79), 2, 10000);
    // The wait for 79 gives this zero its meaning: an answer to the earlier request would have had
    // its time to arrive.
    QCOMPARE(answers(78), 0);
    QCOMPARE(answers(77), 1);
}

// The vehicle answers each request late, after the next tick of the request timer (one and a half of its
// intervals) but within the queue's wait for the answer: the run goes through every step to its end without
// being shown as failed.
void VehicleTelemetrySimTest::autotuneWithSlowAnswers()
{
    // Multiplied before divided: in integers 3 / 2 is 1, which would put the answer on the tick
    // itself instead of half an interval after it.
    const int delay = ZvtTimerScale::ms(3 * Autotune::requestIntervalMsecs / 2);
    QVERIFY(delay < ZvtTimerScale::ms(Vehicle::mavCommandAckTimeoutMsecs));
    QVERIFY(_start({"--autotune-delay", QString::number(delay), "--autotune-steps", "10,30,95,100"}));
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), 20000);
    Autotune *autotune = vehicle->autotune();

    QStringList statuses;
    // Declared after statuses and so destroyed before it. That ends the connection on each way
    // out, including a failed check, before the list the lambda writes to is gone.
    QObject receiver;
    (void)connect(autotune, &Autotune::autotuneChanged, &receiver, [&]() {
        // The signal may come again with an unchanged status, so repeats in a row are kept as one
        // entry.
        if (statuses.isEmpty() || statuses.last() != autotune->autotuneStatus()) {
            statuses << autotune->autotuneStatus();
        }
    });
    autotune->autotuneRequest();
    QTRY_VERIFY_WITH_TIMEOUT(!autotune->autotuneInProgress(), VehicleTest::protocolDeadline(10 * Autotune::requestIntervalMsecs));

    const QStringList expected = {"Autotune: In progress", "Autotune: initializing", "Autotune: roll",
                                  "Wait for disarm", "Autotune: Success"};
    QCOMPARE(statuses, expected);
    QCOMPARE(autotune->autotuneProgress(), 1.0f);
    int requests = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        requests += int(m.number("command")) == MAV_CMD_DO_AUTOTUNE_ENABLE ? 1 : 0;
    }
    // One request for each of the four steps. A tick that passes while an answer is pending must
    // not send another, or the count would be higher.
    QCOMPARE(requests, 4);
    QStringList messages;
    for (const auto &message : _app()->appMessages()) {
        messages << message.second;
    }
    QCOMPARE(messages, QStringList({"Land and disarm the vehicle in order to apply the parameters.",
                                    "Autotune successful."}));
}

ZVT_VEHICLE_TEST_MAIN(VehicleTelemetrySimTest)
#include "VehicleTelemetrySimTest.moc"
