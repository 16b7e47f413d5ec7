// Transmitter tuning of the tuning pages' controller against a simulated ArduPilot multicopter and QuadPlane:
// the live values of the gains the "TUNE" or "TUNE_PARAM" option moves, their refresh with PARAM_REQUEST_READ,
// the first value of an option, and the write of the current values, which the vehicle receives unchanged.
#include "Fact.h"
#include "MrvAPMTuningComponentController.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "TuningTestVehicles.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <cmath>

namespace {

// One simulated vehicle with its link and the station's view of it. The vehicle pointer stays null
// until the station has seen the vehicle, and cleanupTestCase() relies on that.
struct SimVehicle
{
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
};

} // namespace

// Three vehicles stay connected for the whole run, and a case picks one with _use() before it
// makes its own controller, so controller state never carries over. Parameter values on the
// vehicles do carry over: a case that depends on the tuning option sets it first, and one that
// moves a gain has to put it back.
class TransmitterTuningTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void productValues();
    void copterValues_data();
    void copterValues();
    void firstValue();
    void refreshedEverySecond();
    void quadPlaneValues_data();
    void quadPlaneValues();
    void writeCurrentValues_data();
    void writeCurrentValues();
    void nothingToWrite();
    void planeWithoutQuadPlane();

private:
    SimVehicle &_use(int index);
    bool _connect(SimVehicle &target, int sysid, const QStringList &options);
    void _setParam(SimVehicle &target, const QString &name, const QVariant &value);
    /// The PARAM_SET (name, value) the vehicle received from record index `from` on.
    static QList<QPair<QString, double>> _paramSets(const ZvtSimVehicle &sim, int from);

    // Index 0 is the multicopter, 1 the QuadPlane, 2 the plane with Q_ENABLE=0. Their system ids
    // are 1, 2 and 3.
    SimVehicle _vehicles[3];
};

void TransmitterTuningTest::initTestCase()
{
    using namespace TuningTestVehicles;
    QVERIFY(_connect(_vehicles[0], 1, paramsOption(copterOldNames()) + QStringList{"--type", "quadrotor"}));
    QVERIFY(_connect(_vehicles[1], 2, paramsOption(quadPlane()) + QStringList{"--type", "1"}));
    // A plane without the QuadPlane option.
    QStringList plane = quadPlane();
    // The entry must match the one in quadPlane() to the letter: otherwise indexOf() gives -1,
    // which is no valid position for replace(). All other entries stay, the Q_ gains among them.
    plane.replace(plane.indexOf(QStringLiteral("Q_ENABLE=1:INT8")), QStringLiteral("Q_ENABLE=0:INT8"));
    QVERIFY(_connect(_vehicles[2], 3, paramsOption(plane) + QStringList{"--type", "1"}));
}

// Returns true only once the parameters are loaded, since the cases read facts right away. On
// failure the target keeps what was already made, so that cleanupTestCase() can still close it.
bool TransmitterTuningTest::_connect(SimVehicle &target, int sysid, const QStringList &options)
{
    target.sim = new ZvtSimVehicle();
    QStringList all{"--autopilot", "ardupilot", "--rate", "0", "--sysid", QString::number(sysid)};
    all << options;
    // The link name carries the system id, for example "SimLink2", to keep the three links apart
    // while they are open together.
    target.config = VehicleTest::connectSimVehicle(*target.sim, all, QStringLiteral("SimLink%1").arg(sysid));
    if (!target.config || !(target.vehicle = VehicleTest::waitForVehicle(sysid, ZvtTest::scaledMs(10000)))) {
        return false;
    }
    Vehicle *vehicle = target.vehicle;
    return QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(30000));
}

void TransmitterTuningTest::cleanupTestCase()
{
    for (SimVehicle &target : _vehicles) {
        // A vehicle the station never saw has no id to pass, so -1 is given instead.
        QVERIFY(VehicleTest::closeSimVehicle(target.config, target.sim, target.vehicle ? target.vehicle->id() : -1));
    }
}

// Makes this vehicle the active one and waits for the switch, up to 5 s before scaling. Call it
// before constructing a controller, as the cases do.
SimVehicle &TransmitterTuningTest::_use(int index)
{
    SimVehicle &target = _vehicles[index];
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    manager->setActiveVehicle(target.vehicle);
    (void)QTest::qWaitFor([&] { return manager->activeVehicle() == target.vehicle; }, ZvtTest::scaledMs(5000));
    return target;
}

// Writes a parameter through the station and returns when the vehicle has answered. A value that
// is already set returns early, without a write or a wait. The QVERIFY leaves only this helper:
// after a timeout the calling case runs on, already marked as failed.
void TransmitterTuningTest::_setParam(SimVehicle &target, const QString &name, const QVariant &value)
{
    Fact *fact = target.vehicle->parameterManager()->getParameter(-1, name);
    if (fact->rawValue() == value) {
        return;
    }
    // Connected before the write, so that a quick answer is not missed.
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(value);
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
}

// Keeps the order of arrival, which writeCurrentValues() compares by index. Take `from` from
// receivedCount() just before the action under test.
QList<QPair<QString, double>> TransmitterTuningTest::_paramSets(const ZvtSimVehicle &sim, int from)
{
    QList<QPair<QString, double>> sets;
    const QList<ZvtSimVehicle::Message> &all = sim.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("PARAM_SET")) {
            sets.append({all[i].text("param_id"), all[i].number("param_value")});
        }
    }
    return sets;
}

void TransmitterTuningTest::productValues()
{
    // The refresh test derives its deadlines from this interval, so a changed period shows here
    // first.
    QCOMPARE(MrvAPMTuningComponentController::tuneRefreshIntervalMs, 1000);
    QCOMPARE(MrvAPMTuningComponentController::copterTuneTable().size(), 35);
    QCOMPARE(MrvAPMTuningComponentController::quadPlaneTuneTable().size(), 44);
}

// "values" is the controller's joined text, "list" the same gains as numbers. One option can move
// several gains: 4 gives roll 0.135 and then pitch 0.125. Options without a gain on this vehicle
// expect both to be empty.
void TransmitterTuningTest::copterValues_data()
{
    QTest::addColumn<int>("tune");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QVariantList>("list");
    // Codes of our metadata's TUNE options.
    QTest::newRow("Rate Roll/Pitch kP") << 4 << "0.135,0.125" << QVariantList{0.135f, 0.125f};
    QTest::newRow("Rate Roll/Pitch kD") << 21 << "0.0036,0.0036" << QVariantList{0.0036f, 0.0036f};
    QTest::newRow("Motor Yaw Headroom") << 55 << "200" << QVariantList{200};
    // Its gains are not on this vehicle.
    QTest::newRow("SysID Magnitude") << 58 << "" << QVariantList{};
    QTest::newRow("None") << 0 << "" << QVariantList{};
    // A value without a label of the metadata.
    QTest::newRow("unknown option") << 99 << "" << QVariantList{};
}

void TransmitterTuningTest::copterValues()
{
    QFETCH(int, tune);
    QFETCH(QString, values);
    QFETCH(QVariantList, list);
    SimVehicle &target = _use(0);
    _setParam(target, QStringLiteral("TUNE"), tune);
    MrvAPMTuningComponentController controller;
    QSignalSpy changed(&controller, &MrvAPMTuningComponentController::tuneValuesChanged);
    controller.reCalcTuneValues();
    QCOMPARE(controller.tuneValues(), values);
    // Sizes are compared first, since the loop indexes both lists by the expected length.
    QCOMPARE(controller.tuneValueList().size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCOMPARE(controller.tuneValueList().at(i).toFloat(), list.at(i).toFloat());
    }
    // A new controller starts with empty text, so the first recalculation signals only if it finds
    // values: option 4 turns "" into "0.135,0.125" and signals, option 58 leaves "" and stays
    // silent.
    QCOMPARE(changed.isEmpty(), values.isEmpty());
    // Nothing new: no signal.
    changed.clear();
    controller.reCalcTuneValues();
    QVERIFY(changed.isEmpty());
}

// getTuneValueFirst() takes a position in the option list of TUNE, not the option's code, so
// positions are looked up by label. The answer does not hang on the option currently set, and this
// case leaves TUNE as it finds it.
void TransmitterTuningTest::firstValue()
{
    _use(0);
    MrvAPMTuningComponentController controller;
    Fact *tune = controller.getParameterFact(-1, QStringLiteral("TUNE"));
    const int rateRollPitchP = int(tune->enumStrings().indexOf(QStringLiteral("Rate Roll/Pitch kP")));
    // Rules out -1, a label not found, and also 0, which is expected to give NaN below.
    QVERIFY(rateRollPitchP > 0);
    // The table is filled by the first recalculation only.
    QVERIFY(std::isnan(controller.getTuneValueFirst(rateRollPitchP)));
    controller.reCalcTuneValues();
    // The option moves two gains, 0.135 and 0.125; only the first is returned.
    QCOMPARE(controller.getTuneValueFirst(rateRollPitchP), 0.135f);
    QCOMPARE(controller.getTuneValueFirst(int(tune->enumStrings().indexOf(QStringLiteral("Motor Yaw Headroom")))), 200.0f);
    // -1 and size() are the nearest positions outside the list on either side; both must give NaN
    // rather than read past it.
    QVERIFY(std::isnan(controller.getTuneValueFirst(-1)));
    QVERIFY(std::isnan(controller.getTuneValueFirst(int(tune->enumStrings().size()))));
    QVERIFY(std::isnan(controller.getTuneValueFirst(int(tune->enumStrings().indexOf(QStringLiteral("SysID Magnitude"))))));
    // Position 0 lies inside the list but has no gain, so it gives NaN as well.
    QVERIFY(std::isnan(controller.getTuneValueFirst(0)));
}

void TransmitterTuningTest::refreshedEverySecond()
{
    SimVehicle &target = _use(0);
    _setParam(target, QStringLiteral("TUNE"), 4);
    // The controller takes its period when it is made.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    MrvAPMTuningComponentController controller;
    // Stopping an idle refresh does nothing.
    controller.startUpdateTuneValues(false);
    // Synchronised before the mark is taken, so that requests sent earlier, such as those from
    // loading the parameters, are not counted.
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    const int mark = target.sim->receivedCount();
    // Counts the read requests for one parameter since the mark. The record is fetched anew on
    // each call because it grows while the test waits.
    const auto reads = [&target, mark](const QString &name) {
        int count = 0;
        const QList<ZvtSimVehicle::Message> &all = target.sim->received();
        for (qsizetype i = mark; i < all.size(); ++i) {
            count += all[i].name == QLatin1String("PARAM_REQUEST_READ") && all[i].text("param_id") == name;
        }
        return count;
    };
    controller.startUpdateTuneValues(true);
    // Three ticks: both gains are asked for each time; the values follow.
    QVERIFY(QTest::qWaitFor([&] { return reads(QStringLiteral("ATC_RAT_PIT_P")) >= 3; },
                            VehicleTest::protocolDeadline(3 * MrvAPMTuningComponentController::tuneRefreshIntervalMs)));
    // Checked without a further wait, so this also expects that the roll gain is asked for no
    // later than the pitch gain in a tick.
    QVERIFY(reads(QStringLiteral("ATC_RAT_RLL_P")) >= 3);
    QCOMPARE(controller.tuneValues(), QStringLiteral("0.135,0.125"));
    // The pilot's knob moves the roll gain on the vehicle.
    QVERIFY(target.sim->command(QStringLiteral("param ATC_RAT_RLL_P 0.15")));
    // Two periods are allowed, because the change can land just after a tick and is then read only
    // by the next one.
    QTRY_COMPARE_WITH_TIMEOUT(controller.tuneValues(), QStringLiteral("0.15,0.125"),
                              VehicleTest::protocolDeadline(2 * MrvAPMTuningComponentController::tuneRefreshIntervalMs));
    controller.startUpdateTuneValues(false);
    // Puts the roll gain back, since the "copter gains" row of writeCurrentValues() uses the same
    // vehicle and expects 0.135. The wait below makes sure the station holds it too.
    QVERIFY(target.sim->command(QStringLiteral("param ATC_RAT_RLL_P 0.135")));
    QTRY_COMPARE(controller.getParameterFact(-1, QStringLiteral("ATC_RAT_RLL_P"))->rawValue().toFloat(), 0.135f);
    // Only other kinds are asked.
    const QStringList other{"ATC_RAT_RLL_I", "ATC_RAT_RLL_D", "ATC_RAT_YAW_P"};
    // The count runs over the whole case since the mark, so one stray request for another gain
    // during the refresh would fail it.
    for (const QString &name : other) {
        QCOMPARE(reads(name), 0);
    }
}

// Unlike the multicopter, the QuadPlane's values are shown with three decimals, and its list holds
// "name: value" texts instead of numbers. Option 9 with gains of 0.3 and 0.03 gives "0.300,0.030".
// The order of the entries is part of the expectation.
void TransmitterTuningTest::quadPlaneValues_data()
{
    QTest::addColumn<int>("tuneParam");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("Set_RateRollPitch")
        << 101 << "0.003,0.250,0.251,0.004,0.200,0.201"
        << QStringList{"Q_A_RAT_RLL_D: 0.003", "Q_A_RAT_RLL_P: 0.250", "Q_A_RAT_RLL_I: 0.251",
                       "Q_A_RAT_PIT_D: 0.004", "Q_A_RAT_PIT_P: 0.200", "Q_A_RAT_PIT_I: 0.201"};
    QTest::newRow("RateYawPI") << 9 << "0.300,0.030" << QStringList{"Q_A_RAT_YAW_P: 0.300", "Q_A_RAT_YAW_I: 0.030"};
    // Q_A_RAT_YAW_D is not on this vehicle.
    QTest::newRow("RateYawD") << 12 << "" << QStringList{};
}

void TransmitterTuningTest::quadPlaneValues()
{
    QFETCH(int, tuneParam);
    QFETCH(QString, values);
    QFETCH(QStringList, list);
    SimVehicle &target = _use(1);
    _setParam(target, QStringLiteral("TUNE_PARAM"), tuneParam);
    MrvAPMTuningComponentController controller;
    controller.reCalcTuneValues();
    QCOMPARE(controller.tuneValues(), values);
    QStringList entries;
    for (const QVariant &entry : controller.tuneValueList()) {
        entries << entry.toString();
    }
    QCOMPARE(entries, list);
    // The multicopter option does not apply.
    QVERIFY(std::isnan(controller.getTuneValueFirst(1)));
}

// "names" is in the order in which the vehicle must receive the writes, and "values" holds plain
// numbers, not the rounded display text.
void TransmitterTuningTest::writeCurrentValues_data()
{
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QString>("tuneParameter");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("copter gains") << 0 << "TUNE" << 4 << QStringList{"ATC_RAT_RLL_P", "ATC_RAT_PIT_P"}
                                  << QList<double>{0.135, 0.125};
    // An integer parameter goes out with its own value.
    QTest::newRow("copter integer") << 0 << "TUNE" << 55 << QStringList{"MOT_YAW_HEADROOM"} << QList<double>{200};
    QTest::newRow("QuadPlane set") << 1 << "TUNE_PARAM" << 9 << QStringList{"Q_A_RAT_YAW_P", "Q_A_RAT_YAW_I"}
                                   << QList<double>{0.3, 0.03};
}

void TransmitterTuningTest::writeCurrentValues()
{
    QFETCH(int, vehicle);
    QFETCH(QString, tuneParameter);
    QFETCH(int, option);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    SimVehicle &target = _use(vehicle);
    _setParam(target, tuneParameter, option);
    MrvAPMTuningComponentController controller;
    // The table is taken as it is: none yet.
    QVERIFY(!controller.writeCurrentValue());
    // Fills the table that writeCurrentValue() sends; before this the call was refused.
    controller.reCalcTuneValues();
    // _setParam() may itself have sent a PARAM_SET for the option. It has to lie before the mark,
    // or it would be counted as one of the gains.
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    const int mark = target.sim->receivedCount();
    QSignalSpy finished(&controller, &MrvAPMTuningComponentController::writeFinished);
    QVERIFY(controller.writeCurrentValue());
    // wait() needs a signal that arrives after it begins, so the write has to finish through the
    // event loop and not inside writeCurrentValue().
    QVERIFY(finished.wait(VehicleTest::protocolDeadline(MrvAPMTuningComponentController::writeTimeoutMs)));
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("currentValue"));
    QVERIFY(finished.at(0).at(1).toBool());
    // Synchronised again, so that the record is complete before the writes are counted.
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    const QList<QPair<QString, double>> sets = _paramSets(*target.sim, mark);
    // An exact count: a gain written twice, or one outside the option, fails here.
    QCOMPARE(sets.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(sets.at(i).first, names.at(i));
        // Compared as floats, because MAVLink carries the value in 32 bits: 0.135 that went
        // through a float is no longer equal to the double 0.135.
        QCOMPARE(float(sets.at(i).second), float(values.at(i)));
        QCOMPARE(controller.getParameterFact(-1, names.at(i))->rawValue().toFloat(), float(values.at(i)));
    }
}

// Option 99 has no gains, so the recalculated table is empty. The write must then be refused at
// once, with nothing sent and no writeFinished, so a caller cannot wait for that signal after a
// false return.
void TransmitterTuningTest::nothingToWrite()
{
    SimVehicle &target = _use(0);
    _setParam(target, QStringLiteral("TUNE"), 99);
    MrvAPMTuningComponentController controller;
    controller.reCalcTuneValues();
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    const int mark = target.sim->receivedCount();
    QSignalSpy finished(&controller, &MrvAPMTuningComponentController::writeFinished);
    QVERIFY(!controller.writeCurrentValue());
    // Gives a write that was sent by mistake time to reach the record before it is checked for
    // being empty.
    QVERIFY(VehicleTest::syncToSimVehicle(*target.sim, target.vehicle));
    QVERIFY(_paramSets(*target.sim, mark).isEmpty());
    QVERIFY(finished.isEmpty());
}

// Option 101 yields six gains on the QuadPlane. This vehicle has the same parameter list apart
// from Q_ENABLE=0, so the empty result comes from that setting and not from gains it lacks.
void TransmitterTuningTest::planeWithoutQuadPlane()
{
    SimVehicle &target = _use(2);
    _setParam(target, QStringLiteral("TUNE_PARAM"), 101);
    MrvAPMTuningComponentController controller;
    controller.reCalcTuneValues();
    QCOMPARE(controller.tuneValues(), QString());
    QVERIFY(controller.tuneValueList().isEmpty());
    QVERIFY(!controller.writeCurrentValue());
}

ZVT_VEHICLE_TEST_MAIN(TransmitterTuningTest)

#include "TransmitterTuningTest.moc"
