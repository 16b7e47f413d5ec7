// The RC channel monitor and the RC-to-parameter dialog against the simulated vehicle over UDP on 127.0.0.1:
// RC_CHANNELS in, the parameter re-read and the PARAM_MAP_RC binding out.
#include "Fact.h"
#include "MavlinkSettings.h"
#include "ParameterManager.h"
#include "RCChannelMonitorController.h"
#include "RCToParamDialogController.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Drives the RC channel monitor and the RC-to-parameter dialog with one simulated vehicle that all
// test functions share. initTestCase starts and connects it, then waits for its parameters, and
// cleanupTestCase closes it again. Inbound, _sendChannels makes the simulator emit RC_CHANNELS
// while signal spies record what the monitor reports. Outbound, the tests search the simulator's
// log of received messages. That log keeps growing from test to test, so a test notes its size
// before acting and searches from there.
class RCControllersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void channelsWithoutValue();
    void dialogFactsFromMetaData();
    void tuningFactWaitsForTheVehicle();
    void paramMapRcOnTheWire_data();
    void paramMapRcOnTheWire();

private:
    bool _sendChannels(int count, const QList<int> &raw);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void RCControllersTest::initTestCase()
{
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--autopilot", "px4"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    ParameterManager *manager = _vehicle->parameterManager();
    // The tuning test fetches NAV_SPEED with getParameter, so the parameter list has to be
    // complete before any test runs.
    QVERIFY(QTest::qWaitFor([manager]() { return manager->parametersReady(); }, 60000));
}

void RCControllersTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// The count is sent as given and is independent of the length of raw, so a report can claim
// channels that carry no value. Returns whether the simulator accepted the message.
bool RCControllersTest::_sendChannels(int count, const QList<int> &raw)
{
    QJsonObject fields{{"time_boot_ms", 1000}, {"chancount", count}, {"rssi", 200}};
    for (int i = 0; i < 18; i++) {
        // The list counts from 0 and the field names from 1. Channels past the end of the list get
        // 65535, MAVLink's mark for an unused channel: four values fill chan1_raw to chan4_raw,
        // and chan5_raw to chan18_raw are 65535.
        fields.insert(QStringLiteral("chan%1_raw").arg(i + 1), i < raw.size() ? raw.at(i) : 65535);
    }
    return _sim->send(QStringLiteral("RC_CHANNELS"), fields);
}

void RCControllersTest::channelsWithoutValue()
{
    RCChannelMonitorController controller;
    // No vehicle was handed over, so the controller must have found the connected one while being
    // constructed.
    QCOMPARE(controller.vehicle(), _vehicle);
    QSignalSpy counts(&controller, &RCChannelMonitorController::channelCountChanged);
    QSignalSpy values(&controller, &RCChannelMonitorController::channelRCValueChanged);

    QVERIFY(_sendChannels(4, {1500, 65535, 1100, 1900}));
    // The values may arrive while the send waits for the simulated vehicle's answer.
    QTRY_COMPARE_WITH_TIMEOUT(values.count(), 3, ZvtTest::scaledMs(5000));
    // Not waited for: the count has to be up to date by the time the third value is in.
    QCOMPARE(controller.channelCount(), 4);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.first().at(0).toInt(), 4);
    QList<QPair<int, int>> got;
    // A spy entry holds the arguments of one emission, here channel index and value. Index 1 must
    // be absent because its raw value was 65535.
    for (const QList<QVariant> &v : values) {
        got.append({v.at(0).toInt(), v.at(1).toInt()});
    }
    QCOMPARE(got, (QList<QPair<int, int>>{{0, 1500}, {2, 1100}, {3, 1900}}));

    // Only the second channel is missing now: the count still moves.
    values.clear();
    QVERIFY(_sendChannels(2, {65535, 65535}));
    QTRY_COMPARE_WITH_TIMEOUT(controller.channelCount(), 2, 5000);
    QCOMPARE(values.count(), 0);

    // A report without channels changes nothing.
    QVERIFY(_sendChannels(0, {}));
    // The empty report has no effect to wait for, so a normal one follows it and marks the point
    // where it has been handled.
    QVERIFY(_sendChannels(3, {1000, 1001, 1002}));
    QTRY_COMPARE_WITH_TIMEOUT(values.count(), 3, 5000);
    QCOMPARE(controller.channelCount(), 3);
    // The counts reported are 4, 2 and 3. A fourth entry would mean the empty report had been
    // taken as a change to 0.
    QCOMPARE(counts.count(), 3);
}

void RCControllersTest::dialogFactsFromMetaData()
{
    RCToParamDialogController controller;
    QCOMPARE(controller.scale()->name(), QStringLiteral("Scale"));
    QCOMPARE(controller.scale()->rawValue().toDouble(), 1.0);
    QCOMPARE(controller.scale()->shortDescription(), QStringLiteral("Scale the RC range"));
    QCOMPARE(controller.scale()->rawMin().toDouble(), -1.0);
    QCOMPARE(controller.center()->rawMax().toDouble(), 180.0);
    QCOMPARE(controller.center()->decimalPlaces(), 7);
    QCOMPARE(controller.min()->shortDescription(), QStringLiteral("Minimum parameter value"));
    QCOMPARE(controller.max()->name(), QStringLiteral("MaxValue"));
    QCOMPARE(controller.property("ready").toBool(), false);
}

void RCControllersTest::tuningFactWaitsForTheVehicle()
{
    RCToParamDialogController controller;
    Fact *fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("NAV_SPEED"));
    QSignalSpy ready(&controller, &RCToParamDialogController::readyChanged);
    QSignalSpy tuning(&controller, &RCToParamDialogController::tuningFactChanged);
    // Set before the fact is chosen, to show further down that choosing a fact leaves the scale
    // alone.
    controller.scale()->setRawValue(0.5);
    const int from = int(_sim->received().size());
    controller.setTuningFact(fact);
    controller.setTuningFact(fact); // twice: two connections, ready on the first answer
    QCOMPARE(tuning.count(), 2);
    QCOMPARE(controller.center()->rawValue().toDouble(), 5.5);
    QCOMPARE(controller.min()->rawValue().toDouble(), fact->rawMin().toDouble());
    QCOMPARE(controller.max()->rawValue().toDouble(), fact->rawMax().toDouble());
    QCOMPARE(controller.scale()->rawValue().toDouble(), 0.5);
    // The limits are filled in at once, but ready has to wait for the vehicle's answer to the
    // re-read.
    QVERIFY(!controller.property("ready").toBool());

    const auto read = _sim->waitForMessage(QStringLiteral("PARAM_REQUEST_READ"), 5000,
                                           [](const ZvtSimVehicle::Message &m) {
                                               return m.text("param_id") == QLatin1String("NAV_SPEED");
                                           },
                                           from);
    QVERIFY(read);
    // The answer may have come in while waitForMessage was running. Waiting without looking at the
    // count first would then time out on a signal already emitted.
    QVERIFY(ready.count() || ready.wait(5000));
    QVERIFY(controller.property("ready").toBool());
    QCOMPARE(ready.first().at(0).toBool(), true);
}

void RCControllersTest::paramMapRcOnTheWire_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tuningIndex");
    QTest::addColumn<QString>("sentName");
    QTest::newRow("tuning 1") << "NAV_SPEED" << 0 << "NAV_SPEED";
    // Exactly 16 characters fill param_id with no room for a terminator, so the last one must not
    // be lost.
    QTest::newRow("tuning 2, 16 characters") << "MPC_XY_VEL_P_ACC" << 1 << "MPC_XY_VEL_P_ACC";
    QTest::newRow("tuning 3, long name cut") << "A_NAME_LONGER_THAN_16" << 2 << "A_NAME_LONGER_TH";
}

void RCControllersTest::paramMapRcOnTheWire()
{
    QFETCH(QString, name);
    QFETCH(int, tuningIndex);
    QFETCH(QString, sentName);
    const int from = int(_sim->received().size());
    // The values all differ, so two swapped arguments would show in the checks below. The
    // fractions 0.5 and 10.25 are exact in a float, which allows plain comparison.
    _vehicle->sendParamMapRC(name, 0.5, 10.25, tuningIndex, -5, 20);
    const auto map = _sim->waitForMessage(QStringLiteral("PARAM_MAP_RC"), 5000, {}, from);
    QVERIFY(map);
    QCOMPARE(map->sysid, 255);
    QCOMPARE(map->compid, 190);
    QCOMPARE(map->number("target_system"), 1.0);
    QCOMPARE(map->number("target_component"), 1.0);
    QCOMPARE(map->text("param_id"), sentName);
    // An index of -1 tells the vehicle to go by param_id.
    QCOMPARE(map->number("param_index"), -1.0);
    QCOMPARE(map->number("parameter_rc_channel_index"), double(tuningIndex));
    QCOMPARE(map->number("param_value0"), 10.25);
    QCOMPARE(map->number("scale"), 0.5);
    QCOMPARE(map->number("param_value_min"), -5.0);
    QCOMPARE(map->number("param_value_max"), 20.0);
    // One message per confirmation.
    QTest::qWait(200);
    int sent = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PARAM_MAP_RC"))) {
        // The log still holds the bindings of earlier rows. Only messages numbered from the one
        // just found count, so in the third row the first two are left out.
        sent += m.n >= map->n ? 1 : 0;
    }
    QCOMPARE(sent, 1);
}

ZVT_VEHICLE_TEST_MAIN(RCControllersTest)
#include "RCControllersTest.moc"
