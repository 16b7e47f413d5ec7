// The battery kinds against the simulated ArduPilot vehicle over UDP on 127.0.0.1: the per-battery parameter
// names, what each kind's setup writes (read from the vehicle's record) and how it ends, and what it compares.
#include "MrvAPMAnalogBattery.h"
#include "MrvAPMCANBattery.h"
#include "MrvAPMNoneBattery.h"
#include "MrvAPMOtherBattery.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The unscaled limit; the tests pass it through ZvtTest::scaledMs() both to setup() or teardown()
// and to their own wait for the result.
constexpr int kTimeoutMs = 10000;

// Picks the class makeKind() builds. The rows store it as an int, since the data columns are of
// type int.
enum KindRow { Analog, Can, None, Other };

// Builds one battery of the given kind, owned by the caller. The analog and CAN kinds are given a
// name, which groups() expects back as remoteName(); the other two are built from the instance and
// vehicle alone.
std::unique_ptr<MrvBattery> makeKind(int kind, int instance, Vehicle *vehicle)
{
    switch (kind) {
    case Analog:
        return std::make_unique<MrvAPMAnalogBattery>(QStringLiteral("Wrenlow"), QStringLiteral("qrc:/w.png"), instance,
                                                     vehicle);
    case Can:
        return std::make_unique<MrvAPMCANBattery>(QStringLiteral("Corvent"), QStringLiteral("qrc:/c.png"), instance,
                                                  vehicle);
    case None:
        return std::make_unique<MrvAPMNoneBattery>(instance, vehicle);
    default:
        return std::make_unique<MrvAPMOtherBattery>(instance, vehicle);
    }
}

} // namespace

class BatteryKindsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this before every data row, not just once per test function, so each row starts
    // from the same monitor values and a new mark.
    void init();

    void parameterNames_data();
    void parameterNames();
    void groups_data();
    void groups();
    void setup_data();
    void setup();
    void isMatch_data();
    void isMatch();
    void otherKindCompletesAtOnce();

private:
    // The PARAM_SET messages the vehicle has received since _mark, as "NAME=value" in order of
    // arrival.
    QStringList _sets() const;
    // Changes a parameter on the vehicle's side and waits until the ground side's Fact shows it.
    // False when the command is refused or the value doesn't arrive in time.
    bool _setVehicleValue(const QString &name, double value);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Index into the simulator's record of received messages. Whatever lies before it belongs to
    // the preparation or to an earlier row.
    int _mark = 0;
};

void BatteryKindsTest::initTestCase()
{
    // Battery 1 has no multipliers yet; battery 2 has them; the second CAN port has no driver parameter.
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, {"--rate", "0", "--autopilot", "ardupilot", "--param", "BATT_MONITOR=0:INT8", "--param",
                "BATT2_MONITOR=0:INT8", "--param", "BATT2_VOLT_MULT=10", "--param", "BATT2_AMP_PERVLT=10", "--param",
                "CAN_P1_DRIVER=0:INT8"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // The tests look up Facts by name and compare them with the vehicle, so none may start before
    // the parameters are loaded.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
}

void BatteryKindsTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void BatteryKindsTest::init()
{
    // An earlier row may have left its own monitor type or multiplier behind. With both monitors
    // at 0, a setup that wants 4 or 8 has something to write.
    QVERIFY(_setVehicleValue(QStringLiteral("BATT_MONITOR"), 0));
    QVERIFY(_setVehicleValue(QStringLiteral("BATT2_MONITOR"), 0));
    QVERIFY(_setVehicleValue(QStringLiteral("BATT2_VOLT_MULT"), 10));
    // The mark is taken only after the sync, so that messages still on their way from earlier work
    // are counted before it and don't show up in _sets().
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    _mark = _sim->receivedCount();
}

bool BatteryKindsTest::_setVehicleValue(const QString &name, double value)
{
    if (!_sim->command(QStringLiteral("param %1 %2").arg(name).arg(value))) {
        return false;
    }
    Fact *fact = _vehicle->parameterManager()->getParameter(-1, name);
    // The exact comparison of doubles holds because the values used here are small whole numbers,
    // which a float parameter carries without rounding.
    return QTest::qWaitFor([fact, value]() { return fact->rawValue().toDouble() == value; }, ZvtTest::scaledMs(5000));
}

QStringList BatteryKindsTest::_sets() const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QStringList sets;
    for (int i = _mark; i < _sim->receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = _sim->received().at(i);
        if (m.name == QLatin1String("PARAM_SET")) {
            sets << QStringLiteral("%1=%2").arg(m.text("param_id")).arg(m.number("param_value"));
        }
    }
    return sets;
}

void BatteryKindsTest::parameterNames_data()
{
    QTest::addColumn<int>("instance");
    QTest::addColumn<QString>("monitor");
    // Instances 0 and 1 share the prefix without a number; from 2 on the number follows BATT.
    QTest::newRow("0") << 0 << "BATT_MONITOR";
    QTest::newRow("1") << 1 << "BATT_MONITOR";
    QTest::newRow("2") << 2 << "BATT2_MONITOR";
    QTest::newRow("9") << 9 << "BATT9_MONITOR";
}

void BatteryKindsTest::parameterNames()
{
    QFETCH(int, instance);
    QFETCH(QString, monitor);
    QCOMPARE(MrvBattery::parameterName(instance, QStringLiteral("MONITOR")), monitor);
    // The expected name is derived from the row's monitor name, so BATT2_MONITOR becomes
    // BATT2_VOLT_MULT and the prefix rule is checked for a second suffix.
    QCOMPARE(MrvBattery::parameterName(instance, QStringLiteral("VOLT_MULT")),
             QString(monitor).replace(QLatin1String("MONITOR"), QLatin1String("VOLT_MULT")));
}

void BatteryKindsTest::groups_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("instance");
    QTest::addColumn<QStringList>("entries"); // name=value flags (i ignore-if-missing, w skip-write, v skip-verify)
    QTest::addColumn<int>("monitorType");
    QTest::addColumn<bool>("rebootStage");
    QTest::addColumn<bool>("can");
    QTest::addColumn<QString>("remoteName");

    // 18 and 24 are what an analog battery holds until setMultipliers() is called. While the
    // monitor isn't ready, both multipliers carry all three flags, so they are neither written nor
    // compared.
    QTest::newRow("analog 1") << int(Analog) << 1
                              << QStringList{"BATT_MONITOR=4", "BATT_VOLT_MULT=18 iwv", "BATT_AMP_PERVLT=24 iwv"} << 4
                              << true << false << "Wrenlow";
    QTest::newRow("analog 2") << int(Analog) << 2
                              << QStringList{"BATT2_MONITOR=4", "BATT2_VOLT_MULT=18 iwv", "BATT2_AMP_PERVLT=24 iwv"} << 4
                              << true << false << "Wrenlow";
    // Both CAN drivers come before the monitor, and no entry has a flag: a missing driver
    // parameter is therefore an error, which the CAN rows of setup() and isMatch() rely on.
    QTest::newRow("CAN 2") << int(Can) << 2 << QStringList{"CAN_P1_DRIVER=1", "CAN_P2_DRIVER=1", "BATT2_MONITOR=8"} << 8
                           << false << true << "Corvent";
    QTest::newRow("none 1") << int(None) << 1 << QStringList{"BATT_MONITOR=0"} << 0 << false << false << "None";
    QTest::newRow("other 2") << int(Other) << 2 << QStringList() << 0 << false << false << "other";
}

void BatteryKindsTest::groups()
{
    QFETCH(int, kind);
    QFETCH(int, instance);
    QFETCH(QStringList, entries);
    QFETCH(int, monitorType);
    QFETCH(bool, rebootStage);
    QFETCH(bool, can);
    QFETCH(QString, remoteName);

    const std::unique_ptr<MrvBattery> battery = makeKind(kind, instance, _vehicle);
    MrvParameterGroup *group = battery->setupGroup();
    QVERIFY(group);
    QCOMPARE(group, battery->parameterGroup());
    QVERIFY(!battery->teardownGroup());
    // Written at once, without a parameter refresh first.
    QVERIFY(group->parameters().isEmpty());
    QStringList actual;
    for (MrvParameter *parameter : group->postRefreshParameters()) {
        // The letters are always joined in the order i, w, v, and the space is added only when
        // there is a flag; the rows must spell their entries the same way, as in
        // "BATT_VOLT_MULT=18 iwv".
        QString flags = QString(parameter->ignoreIfMissing() ? "i" : "") + (parameter->skipWrite() ? "w" : "")
                        + (parameter->skipVerify() ? "v" : "");
        QCOMPARE(parameter->mode(), int(MrvParameter::Assign));
        actual << (parameter->name() + "=" + parameter->value().toString() + (flags.isEmpty() ? "" : " " + flags));
    }
    QCOMPARE(actual, entries);
    QCOMPARE(battery->monitorType(), monitorType);
    QCOMPARE(battery->hasRebootStage(), rebootStage);
    QCOMPARE(battery->isCAN(), can);
    // Read by name through the meta-object as well, the way QML reaches it.
    QCOMPARE(battery->property("isCAN").toBool(), can);
    QCOMPARE(battery->remoteName(), remoteName);
    QVERIFY(battery->settingsURL().isEmpty());
    QVERIFY(!battery->rebootRequired() && !battery->monitorReady());
}

void BatteryKindsTest::setup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("instance");
    QTest::addColumn<bool>("monitorReady");
    QTest::addColumn<bool>("customMultipliers");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<bool>("completed");

    QTest::newRow("analog before the reboot") << int(Analog) << 1 << false << false << QStringList{"BATT_MONITOR=4"} << true;
    // Ready, so the multipliers are due, but the vehicle has none for battery 1. Being ignored if
    // missing, they don't keep the setup from completing.
    QTest::newRow("analog ready, multipliers missing: skipped")
        << int(Analog) << 1 << true << false << QStringList{"BATT_MONITOR=4"} << true;
    // The vehicle holds 10 for both multipliers, so 31 and 24 are real changes and both are sent.
    QTest::newRow("analog 2 ready") << int(Analog) << 2 << true << true
                                    << QStringList{"BATT2_MONITOR=4", "BATT2_VOLT_MULT=31", "BATT2_AMP_PERVLT=24"} << true;
    QTest::newRow("analog 2 before the reboot, multipliers there")
        << int(Analog) << 2 << false << true << QStringList{"BATT2_MONITOR=4"} << true;
    // The missing second driver doesn't stop the group: the monitor after it is still written, and
    // the setup then ends as failed.
    QTest::newRow("CAN without CAN_P2_DRIVER") << int(Can) << 1 << false << false
                                               << QStringList{"CAN_P1_DRIVER=1", "BATT_MONITOR=8"} << false;
    // init() has already put the monitor at 0, the value this kind wants, so nothing is sent and
    // the setup still completes.
    QTest::newRow("none 2") << int(None) << 2 << true << false << QStringList() << true;
}

void BatteryKindsTest::setup()
{
    QFETCH(int, kind);
    QFETCH(int, instance);
    QFETCH(bool, monitorReady);
    QFETCH(bool, customMultipliers);
    QFETCH(QStringList, sets);
    QFETCH(bool, completed);

    const std::unique_ptr<MrvBattery> battery = makeKind(kind, instance, _vehicle);
    battery->setMonitorReady(monitorReady);
    if (customMultipliers) {
        // The cast is valid only for the analog kind; a row may set customMultipliers for no
        // other.
        static_cast<MrvAPMAnalogBattery *>(battery.get())->setMultipliers(31.0f, 24.0f);
    }
    // Both spies are in place before setup() is called, because a kind with nothing to write emits
    // its signal inside that call.
    QSignalSpy done(battery.get(), &MrvPeripheral::setupCompleted);
    QSignalSpy failed(battery.get(), &MrvPeripheral::setupFailed);
    // 0 is expected even for the row that fails later: the return value tells about the start, the
    // signals about the outcome.
    QCOMPARE(battery->setup(ZvtTest::scaledMs(kTimeoutMs)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || !failed.isEmpty(), ZvtTest::scaledMs(kTimeoutMs));
    QCOMPARE(done.size(), completed ? 1 : 0);
    if (!completed) {
        // at(0) exists here: the wait ended with one of the two signals, and the line above has
        // ruled out setupCompleted.
        QCOMPARE(failed.at(0).at(0).toBool(), false);
    }
    QVERIFY(!battery->running());
    // Sorted: a parameter that needs a reboot is read back before it is written.
    QStringList written = _sets();
    written.sort();
    sets.sort();
    QCOMPARE(written, sets);
    // What the setup wrote is what is compared from now on.
    QCOMPARE(battery->isMatch(), completed);
}

void BatteryKindsTest::isMatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("match");
    // Matches although the vehicle's BATT2_VOLT_MULT is 10 and the battery's is 18, since a
    // multiplier that skips verification isn't compared.
    QTest::newRow("fresh analog: monitor alone") << int(Analog) << 2 << 4 << true;
    QTest::newRow("analog, monitor off") << int(Analog) << 1 << 0 << false;
    // The monitor already has the wanted 8; the missing driver parameter alone prevents the match.
    QTest::newRow("CAN without CAN_P2_DRIVER") << int(Can) << 1 << 8 << false;
    QTest::newRow("none") << int(None) << 1 << 0 << true;
    QTest::newRow("none, monitor on") << int(None) << 1 << 4 << false;
    // This kind's group is empty, so there is nothing that could differ and a monitor of 4 matches
    // too.
    QTest::newRow("other") << int(Other) << 1 << 4 << true;
}

void BatteryKindsTest::isMatch()
{
    QFETCH(int, kind);
    QFETCH(int, instance);
    QFETCH(int, monitor);
    QFETCH(bool, match);
    QVERIFY(_setVehicleValue(MrvBattery::parameterName(instance, QStringLiteral("MONITOR")), monitor));
    const std::unique_ptr<MrvBattery> battery = makeKind(kind, instance, _vehicle);
    QCOMPARE(battery->isMatch(), match);
}

void BatteryKindsTest::otherKindCompletesAtOnce()
{
    MrvAPMOtherBattery battery(1, _vehicle);
    QSignalSpy done(&battery, &MrvPeripheral::setupCompleted);
    QSignalSpy tornDown(&battery, &MrvPeripheral::teardownCompleted);
    QCOMPARE(battery.setup(ZvtTest::scaledMs(kTimeoutMs)), 0);
    // Checked without running the event loop: with an empty group, setup() has to emit the signal
    // before it returns. The same holds for teardown() below, though this kind has no teardown
    // group.
    QCOMPARE(done.size(), 1);
    QVERIFY(battery.teardown(ZvtTest::scaledMs(kTimeoutMs)));
    QCOMPARE(tornDown.size(), 1);
    QCOMPARE(_sets(), QStringList());
}

ZVT_VEHICLE_TEST_MAIN(BatteryKindsTest)
#include "BatteryKindsTest.moc"
