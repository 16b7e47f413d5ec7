// The parameter write-and-verify framework and the peripherals built on it, against the simulated ArduPilot
// vehicle over UDP on 127.0.0.1; what the station sent is read from the vehicle's record.
#include "Counter.h"
#include "Fact.h"
#include "MrvBasicPeripheral.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "MrvParameterWriter.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// A peripheral of a test: its set-up chain is whatever the test gives it.
class TestPeripheral : public MrvBasicPeripheral
{
public:
    // The peripheral keeps bare pointers and never deletes them, so the groups must outlive it.
    // The tests declare their groups before the peripheral on the stack, which destroys the
    // peripheral first. A null setup group is allowed and stands for nothing to write.
    TestPeripheral(Vehicle *vehicle, MrvParameterGroup *setup)
        : MrvBasicPeripheral(1, vehicle)
        , _setup(setup)
    {
    }
    QString name() const override { return QStringLiteral("Test device"); }
    MrvParameterGroup *setupGroup() override { return _setup; }
    MrvParameterGroup *teardownGroup() override { return _teardown; }
    void setTeardown(MrvParameterGroup *group) { _teardown = group; }

private:
    MrvParameterGroup *_setup;
    // Stays null unless setTeardown is called, so a test that only looks at set-up has no
    // tear-down group.
    MrvParameterGroup *_teardown = nullptr;
};

// Builds one entry of the JSON parameter list handed to the simulator. The extra keys go in last
// and insert replaces an existing key, so an extra named "value" would override the argument of
// that name.
QJsonObject param(const QString &name, const QString &type, double value, const QJsonObject &extra = {})
{
    QJsonObject p{{"name", name}, {"type", type}, {"value", value}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        p.insert(it.key(), it.value());
    }
    return p;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and here that order matters: all
// cases share one vehicle, and postRefreshWaitsForNewParameters needs a parameter list that has
// not been refreshed since connecting.
class MrvParameterWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void counterRules_data();
    void counterRules();
    void counterAnnouncesAfterDone();

    void assignWritesEveryParameterAndVerifies();
    void floatConfirmedInItsOwnType();
    void rebootRequiredAtValueOnlyRead();
    void missingParameter_data();
    void missingParameter();
    void postRefreshWaitsForNewParameters();
    void postRefreshMissingFailsOnceRefreshed();
    void onlyPostRefreshWrittenAtOnce();
    void silentOrChangedEchoTimesOut_data();
    void silentOrChangedEchoTimesOut();
    void emptyChainDoneDuringWrite();
    void writeWhileRunningRefused();
    void chainOfGroups();
    void matches_data();
    void matches();

    void peripheralWithoutGroup();
    void peripheralOutcomes_data();
    void peripheralOutcomes();
    void peripheralBusy();
    void peripheralIsMatch();

private:
    int _sets(const QString &name) const;
    int _count(const QString &message) const;
    /// The write of group: true when writeDone came, with its counts.
    bool _writeAndWait(MrvParameterGroup *group, int *succeeded, int *failed, int timeoutMs = 10000);

    // One simulated vehicle serves the whole run, so a value written by one case is still there in
    // the next. A case that depends on a starting value has to set it itself, as matches() does.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Index into the simulator's record of received messages at which the current case begins;
    // _count and _sets ignore what lies before it.
    int _caseStart = 0;
};

void MrvParameterWriterTest::initTestCase()
{
    // The first six entries behave normally. SILENT_P has its echoes withheld, CHANGED_P answers
    // with 9 whatever was written, and LATE_P and LATE_Q are left out of the list the station gets
    // on connecting and appear only after a later refresh.
    const QJsonArray params{
        param("BAT_CELLS", "UINT8", 4),
        param("RTL_ALT_M", "INT16", 30),
        param("NAV_SPEED", "REAL32", 5.5),
        param("TRIM_RATE", "REAL32", 0.25),
        param("BATT_MONITOR", "UINT8", 4),
        param("LOG_MASK", "UINT32", 0xf0),
        param("SILENT_P", "INT32", 1, {{"dropSets", 100000}}),
        param("CHANGED_P", "INT32", 1, {{"echo", 9}}),
        param("LATE_P", "INT32", 0, {{"listAfter", 1}}),
        param("LATE_Q", "INT32", 0, {{"listAfter", 1}}),
    };
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, {"--rate", "0", "--autopilot", "ardupilot", "--params",
                QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact))});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(_vehicle);
    ParameterManager *manager = _vehicle->parameterManager();
    QVERIFY(QTest::qWaitFor([manager]() { return manager->parametersReady(); }, ZvtTest::scaledMs(60000)));
    // Both waits are needed before the first case: the station asks for the parameter list itself
    // while connecting, and such a request arriving late would spoil the checks that count
    // PARAM_REQUEST_LIST.
    QVERIFY(QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(60000)));
    // Confirms that the late parameters really are unknown at the start; otherwise the refresh
    // case would pass without a refresh being needed.
    QVERIFY(!manager->parameterExists(-1, QStringLiteral("LATE_P")));
}

void MrvParameterWriterTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Runs before each case and before each data row. Traffic is flushed in both directions first, so
// that messages already under way from the previous case are recorded before the new start index
// is taken.
void MrvParameterWriterTest::init()
{
    if (_vehicle) {
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
        QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    }
    _caseStart = _sim ? _sim->receivedCount() : 0;
}

// Counts the messages of one type received since the case began. The sync comes first because a
// message the station has sent may not yet be in the simulator's record. Its result is dropped, so
// after a failed sync the count covers just what has arrived.
int MrvParameterWriterTest::_count(const QString &message) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    int count = 0;
    for (int i = _caseStart; i < _sim->receivedCount(); i++) {
        count += _sim->received().at(i).name == message ? 1 : 0;
    }
    return count;
}

// Counts PARAM_SET messages for one parameter since the case began. Unconfirmed writes are sent
// again, so a single write can give more than one; callers therefore test for at least 1 or for
// exactly 0.
int MrvParameterWriterTest::_sets(const QString &name) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    int count = 0;
    for (int i = _caseStart; i < _sim->receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = _sim->received().at(i);
        count += m.name == QLatin1String("PARAM_SET") && m.text(QStringLiteral("param_id")) == name ? 1 : 0;
    }
    return count;
}

// Runs one write to its end on a writer that lives only for this call. False covers a refused
// write, a time-out, a second writeDone and a writer still running afterwards. In the first three
// cases the two counts are left as the caller set them.
bool MrvParameterWriterTest::_writeAndWait(MrvParameterGroup *group, int *succeeded, int *failed, int timeoutMs)
{
    MrvParameterWriter writer(_vehicle);
    // The spies are attached before write() because writeDone can be emitted inside that call, as
    // emptyChainDoneDuringWrite shows.
    QSignalSpy done(&writer, &MrvParameterWriter::writeDone);
    QSignalSpy timeout(&writer, &MrvParameterWriter::writeTimeout);
    if (!writer.write(group, ZvtTest::scaledMs(timeoutMs))) {
        return false;
    }
    // The wait lasts 5000 ms longer than the writer's own limit, so the writer's time-out comes
    // first and ends the wait: a limit of 10000 ms after scaling gives a wait of 15000 ms. Looking
    // at the spies instead of calling wait() also catches signals that came before the wait.
    if (!QTest::qWaitFor([&]() { return !done.isEmpty() || !timeout.isEmpty(); }, ZvtTest::scaledMs(timeoutMs) + 5000)
        || done.size() != 1) {
        return false;
    }
    *succeeded = done.at(0).at(0).toInt();
    *failed = done.at(0).at(1).toInt();
    return !writer.running();
}

// ---- Counter

void MrvParameterWriterTest::counterRules_data()
{
    // Each step: "t" addTotal, "s" addSucceeded, "f" addFailed, "T" setTotal, "S" setSucceeded, "F" setFailed,
    // "r" reset, with its number. The counts and the done signals after all steps.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<uint>>("counts");  // total, succeeded, failed
    QTest::addColumn<int>("dones");
    QTest::addColumn<QList<int>>("announced"); // succeededAdded, failedAdded emissions
    // 2 succeeded and 1 failed reach the total of 3 on the last step, which gives the single done.
    QTest::newRow("fills up") << QStringList{"t3", "s1", "f1", "s1"} << QList<uint>{3, 2, 1} << 1 << QList<int>{2, 1};
    QTest::newRow("zero changes nothing but is announced")
        << QStringList{"t2", "s0", "f0"} << QList<uint>{2, 0, 0} << 0 << QList<int>{1, 1};
    // With 1 of 2 counted, adding 2 would make 3 and adding 5 would make 6, so neither is taken.
    // Both calls still emit their signal, hence two succeededAdded and one failedAdded.
    QTest::newRow("more than the rest is refused but announced")
        << QStringList{"t2", "s1", "s2", "f5"} << QList<uint>{2, 1, 0} << 0 << QList<int>{2, 1};
    // T1 lies below the 2 already counted and leaves the total at 3. T2 equals the count, so
    // lowering the total is what completes it and emits done.
    QTest::newRow("total below the counted is refused")
        << QStringList{"t3", "s2", "T1", "T2"} << QList<uint>{2, 2, 0} << 1 << QList<int>{1, 0};
    // After S3, F2 would give 5 of 4 and is refused, while F1 gives exactly 4 and finishes the
    // count. The setters emit no added signals, unlike the add calls.
    QTest::newRow("setters keep the sum within the total")
        << QStringList{"T4", "S3", "F2", "F1"} << QList<uint>{4, 3, 1} << 1 << QList<int>{0, 0};
    // After the reset 0 of 0 are counted, which is formally complete, yet done stays at the one
    // emission from s2.
    QTest::newRow("reset of a finished count is not a new done")
        << QStringList{"t2", "s2", "r0"} << QList<uint>{0, 0, 0} << 1 << QList<int>{1, 0};
    // A total of 0 is not taken as finished, so no done is emitted, and s1 is refused because it
    // would exceed the total.
    QTest::newRow("zero total grows only by more than zero")
        << QStringList{"t0", "s1"} << QList<uint>{0, 0, 0} << 0 << QList<int>{1, 0};
}

void MrvParameterWriterTest::counterRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<uint>, counts);
    QFETCH(int, dones);
    QFETCH(QList<int>, announced);
    Counter counter;
    QSignalSpy done(&counter, &Counter::done);
    QSignalSpy succeededAdded(&counter, &Counter::succeededAdded);
    QSignalSpy failedAdded(&counter, &Counter::failedAdded);
    for (const QString &step : steps) {
        // The first character selects the call and the rest is its number, so "t3" becomes
        // addTotal(3). For "r" the number is parsed but not used.
        const uint n = step.mid(1).toUInt();
        switch (step.at(0).toLatin1()) {
        case 't': counter.addTotal(n); break;
        case 's': counter.addSucceeded(n); break;
        case 'f': counter.addFailed(n); break;
        case 'T': counter.setTotal(n); break;
        case 'S': counter.setSucceeded(n); break;
        case 'F': counter.setFailed(n); break;
        case 'r': counter.reset(); break;
        default: QFAIL("bad step");
        }
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QList<uint>{counter.total(), counter.succeeded(), counter.failed()}), counts);
    QCOMPARE(done.size(), dones);
    QCOMPARE(succeededAdded.size(), announced.at(0));
    QCOMPARE(failedAdded.size(), announced.at(1));
}

// Pins the order of the two signals when the last item is counted: done goes out before
// succeededAdded. The lambdas run directly during the emission, so the list shows the emission
// order.
void MrvParameterWriterTest::counterAnnouncesAfterDone()
{
    Counter counter;
    QStringList order;
    connect(&counter, &Counter::done, this, [&order]() { order << "done"; });
    connect(&counter, &Counter::succeededAdded, this, [&order](int n) { order << QStringLiteral("added %1").arg(n); });
    counter.addTotal(1);
    counter.increaseSucceeded();
    QCOMPARE(order, (QStringList{"done", "added 1"}));
}

// ---- Writer

void MrvParameterWriterTest::assignWritesEveryParameterAndVerifies()
{
    MrvParameterGroup group;
    // Without a first stage, and with all three parameters already known to the station, the write
    // can begin without a refresh; the check for zero list requests below relies on this.
    group.addPostRefreshParameter(QStringLiteral("BAT_CELLS"), 6);
    group.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 30); // already the vehicle's value
    group.addPostRefreshParameter(QStringLiteral("NAV_SPEED"), 7.5);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &succeeded, &failed));
    QCOMPARE(succeeded, 3);
    QCOMPARE(failed, 0);
    for (const QString &name : {QStringLiteral("BAT_CELLS"), QStringLiteral("RTL_ALT_M"), QStringLiteral("NAV_SPEED")}) {
        // RTL_ALT_M is included on purpose: a post-refresh parameter is sent even when the vehicle
        // already holds the value.
        QVERIFY2(_sets(name) >= 1, qPrintable(name));
    }
    QCOMPARE(_count(QStringLiteral("PARAM_REQUEST_LIST")), 0);
    QCOMPARE(_vehicle->parameterManager()->getParameter(-1, QStringLiteral("BAT_CELLS"))->rawValue().toInt(), 6);
}

void MrvParameterWriterTest::floatConfirmedInItsOwnType()
{
    // 0.1 as a float is not the double 0.1: the echo still confirms the write.
    MrvParameterGroup group;
    // Stored as REAL32 the value becomes about 0.1000000015. Compared as doubles the echo would
    // never equal 0.1, the write would time out and _writeAndWait would return false.
    group.addPostRefreshParameter(QStringLiteral("TRIM_RATE"), 0.1);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &succeeded, &failed, 5000));
    QCOMPARE(succeeded, 1);
    QCOMPARE(failed, 0);
}

void MrvParameterWriterTest::rebootRequiredAtValueOnlyRead()
{
    Fact *fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_MONITOR"));
    // The case only means something for a parameter flagged as needing a reboot, so the flag is
    // checked before the write.
    QVERIFY(fact->vehicleRebootRequired());
    MrvParameterGroup group;
    group.addParameter(QStringLiteral("BATT_MONITOR"), 4);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &succeeded, &failed));
    QCOMPARE(succeeded, 1);
    QCOMPARE(failed, 0);
    // The vehicle already holds 4, so the writer confirms the value by reading it back and sends
    // no PARAM_SET, yet the parameter counts as succeeded.
    QCOMPARE(_sets(QStringLiteral("BATT_MONITOR")), 0);
    QVERIFY(_count(QStringLiteral("PARAM_REQUEST_READ")) >= 1);
}

// Each row pairs one good parameter with one that does not exist. An ignored missing parameter
// counts as succeeded, giving 2 and 0, otherwise the result is 1 and 1. When ignored, the
// post-refresh stage still logs a warning and the first stage logs nothing.
void MrvParameterWriterTest::missingParameter_data()
{
    QTest::addColumn<bool>("postRefresh");
    QTest::addColumn<bool>("ignoreIfMissing");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("succeeded");
    QTest::newRow("post-refresh, failed") << true << false << "Writer: parameter key [NO_SUCH_P] is not exists" << 1;
    QTest::newRow("post-refresh, ignored") << true << true << "Writer: parameter key [NO_SUCH_P] is not exists, ignore" << 2;
    QTest::newRow("first stage, failed") << false << false << "Writer: parameter key [NO_SUCH_P] is not exists" << 1;
    QTest::newRow("first stage, ignored silently") << false << true << QString() << 2;
}

void MrvParameterWriterTest::missingParameter()
{
    QFETCH(bool, postRefresh);
    QFETCH(bool, ignoreIfMissing);
    QFETCH(QString, warning);
    QFETCH(int, succeeded);
    MrvParameterGroup group;
    if (postRefresh) {
        group.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 30);
        group.addPostRefreshParameter(QStringLiteral("NO_SUCH_P"), 1, 0, ignoreIfMissing);
    } else {
        group.addParameter(QStringLiteral("RTL_ALT_M"), 30);
        group.addParameter(QStringLiteral("NO_SUCH_P"), 1, 0, ignoreIfMissing);
    }
    if (!warning.isEmpty()) {
        // This has to be registered before the write, and Qt Test fails the case if the message
        // never comes, so it also checks that the warning is logged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    int ok = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &ok, &failed));
    QCOMPARE(ok, succeeded);
    QCOMPARE(failed, 2 - succeeded);
    QCOMPARE(_sets(QStringLiteral("NO_SUCH_P")), 0);
}

void MrvParameterWriterTest::postRefreshWaitsForNewParameters()
{
    ParameterManager *manager = _vehicle->parameterManager();
    // If an earlier case had made the station fetch the list again, LATE_P would already exist and
    // there would be nothing to wait for. New cases that refresh the list belong after this one.
    QVERIFY(!manager->parameterExists(-1, QStringLiteral("LATE_P")));
    MrvParameterGroup group;
    // The first stage is what brings about the refresh: a group with only post-refresh parameters
    // asks for no list, as onlyPostRefreshWrittenAtOnce checks.
    group.addParameter(QStringLiteral("BAT_CELLS"), 3);
    group.addPostRefreshParameter(QStringLiteral("LATE_P"), 7);
    group.addPostRefreshParameter(QStringLiteral("LATE_Q"), 8);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &succeeded, &failed));
    QCOMPARE(succeeded, 3);
    QCOMPARE(failed, 0);
    // One refresh serves both late parameters; the list is not fetched once for each of them.
    QCOMPARE(_count(QStringLiteral("PARAM_REQUEST_LIST")), 1);
    // The refresh follows the first stage's write.
    int firstSet = -1;
    // Both positions start at -1 for not found and keep the first hit. The check after the loop
    // needs firstSet to be at least 0 and list to be greater, so a missing list request, still at
    // -1, fails as well.
    int list = -1;
    for (int i = _caseStart; i < _sim->receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = _sim->received().at(i);
        if (firstSet < 0 && m.name == QLatin1String("PARAM_SET") && m.text(QStringLiteral("param_id")) == QLatin1String("BAT_CELLS")) {
            firstSet = i;
        }
        if (list < 0 && m.name == QLatin1String("PARAM_REQUEST_LIST")) {
            list = i;
        }
    }
    QVERIFY(firstSet >= 0 && list > firstSet);
    QVERIFY(_sets(QStringLiteral("LATE_P")) >= 1);
    QVERIFY(_sets(QStringLiteral("LATE_Q")) >= 1);
    QCOMPARE(manager->getParameter(-1, QStringLiteral("LATE_Q"))->rawValue().toInt(), 8);
}

void MrvParameterWriterTest::postRefreshMissingFailsOnceRefreshed()
{
    // A post-refresh parameter the refreshed list still lacks does not exist: the write ends as failed when the
    // refresh is through, long before the writer's time-out (which would end it with writeTimeout).
    MrvParameterGroup group;
    group.addParameter(QStringLiteral("BAT_CELLS"), 4);
    group.addPostRefreshParameter(QStringLiteral("NEVER_P"), 1);
    int succeeded = 0;
    int failed = 0;
    // The limit of 600000 ms is far beyond what the refresh takes, so a writer that merely waited
    // for its time-out would end with writeTimeout and make the helper return false.
    QVERIFY(_writeAndWait(&group, &succeeded, &failed, 600000));
    QCOMPARE(succeeded, 1);
    QCOMPARE(failed, 1);
    QCOMPARE(_count(QStringLiteral("PARAM_REQUEST_LIST")), 1);
    QCOMPARE(_sets(QStringLiteral("NEVER_P")), 0);
}

void MrvParameterWriterTest::onlyPostRefreshWrittenAtOnce()
{
    MrvParameterGroup group;
    group.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 31);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&group, &succeeded, &failed));
    QCOMPARE(succeeded, 1);
    QCOMPARE(_count(QStringLiteral("PARAM_REQUEST_LIST")), 0);
}

void MrvParameterWriterTest::silentOrChangedEchoTimesOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("echo withheld") << "SILENT_P";
    QTest::newRow("echo of another value") << "CHANGED_P";
}

// For SILENT_P no echo arrives, and for CHANGED_P the echo says 9 instead of the 5 written.
// Neither confirms the write, so it has to end with writeTimeout and without writeDone.
void MrvParameterWriterTest::silentOrChangedEchoTimesOut()
{
    QFETCH(QString, name);
    MrvParameterGroup group;
    group.addPostRefreshParameter(name, 5);
    MrvParameterWriter writer(_vehicle);
    QSignalSpy done(&writer, &MrvParameterWriter::writeDone);
    QSignalSpy timeout(&writer, &MrvParameterWriter::writeTimeout);
    QSignalSpy running(&writer, &MrvParameterWriter::runningChanged);
    // The 400 ms are deliberately short and not scaled, because running out of time is the
    // expected result; only the wait for the signal is scaled.
    QVERIFY(writer.write(&group, 400));
    QVERIFY(writer.running());
    QVERIFY(timeout.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(timeout.size(), 1);
    QVERIFY(done.isEmpty());
    QVERIFY(!writer.running());
    // One change when the write starts and one when it ends.
    QCOMPARE(running.size(), 2);
    // The time-out must follow a real attempt, so at least one PARAM_SET has to have reached the
    // vehicle.
    QVERIFY(_sets(name) >= 1);
}

void MrvParameterWriterTest::emptyChainDoneDuringWrite()
{
    MrvParameterGroup first;
    MrvParameterGroup second;
    first.setNext(&second);
    MrvParameterWriter writer(_vehicle);
    QSignalSpy done(&writer, &MrvParameterWriter::writeDone);
    QVERIFY(writer.write(&first, 1000));
    // No event loop runs between write() and this line, so the signal must have been emitted
    // inside the call. A chain without any parameter reports 1 succeeded and 0 failed.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0), (QList<QVariant>{1, 0}));
    QVERIFY(!writer.running());
}

void MrvParameterWriterTest::writeWhileRunningRefused()
{
    MrvParameterGroup group;
    group.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 32);
    MrvParameterGroup other;
    other.addPostRefreshParameter(QStringLiteral("BAT_CELLS"), 2);
    MrvParameterWriter writer(_vehicle);
    QSignalSpy done(&writer, &MrvParameterWriter::writeDone);
    QVERIFY(writer.write(&group, ZvtTest::scaledMs(10000)));
    // The refusal must leave the running write alone: it still finishes with its own single
    // parameter, and nothing of the second group is sent.
    QVERIFY(!writer.write(&other, 1000));
    QVERIFY(done.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(done.at(0), (QList<QVariant>{1, 0}));
    // This must be checked before the next write, which does send BAT_CELLS.
    QCOMPARE(_sets(QStringLiteral("BAT_CELLS")), 0);
    // Idle again: a new write starts.
    QVERIFY(writer.write(&other, ZvtTest::scaledMs(10000)));
    QVERIFY(done.wait(ZvtTest::scaledMs(10000)));
}

void MrvParameterWriterTest::chainOfGroups()
{
    // A group reaches the next only through a non-empty post-refresh stage.
    MrvParameterGroup first;
    first.addParameter(QStringLiteral("BAT_CELLS"), 5);
    // This parameter carries the chain on: without it the second group would not be reached.
    first.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 33);
    MrvParameterGroup second;
    MrvParameter *skipped = second.addPostRefreshParameter(QStringLiteral("NAV_SPEED"), 1.5);
    // A disabled parameter is not sent, but it still belongs to parameterCount and counts as
    // succeeded, which is why both numbers below are 4.
    skipped->setEnabled(false);
    // Bits are added to those the vehicle holds: 0xf0 with 0x0f gives 0xff, where a plain
    // assignment would leave 0x0f.
    second.addPostRefreshParameter(QStringLiteral("LOG_MASK"), 0x0f, MrvParameter::SetBits);
    first.setNext(&second);
    QCOMPARE(first.parameterCount(), 4);
    int succeeded = 0;
    int failed = 0;
    QVERIFY(_writeAndWait(&first, &succeeded, &failed));
    QCOMPARE(succeeded, 4);
    QCOMPARE(failed, 0);
    QCOMPARE(_sets(QStringLiteral("NAV_SPEED")), 0);
    QCOMPARE(_vehicle->parameterManager()->getParameter(-1, QStringLiteral("LOG_MASK"))->rawValue().toUInt(), 0xffu);
}

// The modes are given as plain integers so that a row can also pass one that does not exist. The
// expected results rest on the values that matches() sets first: RTL_ALT_M 30, LOG_MASK 0xf0 and
// TRIM_RATE 0.1.
void MrvParameterWriterTest::matches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ignoreIfMissing");
    QTest::addColumn<bool>("skipVerify");
    QTest::addColumn<bool>("expected");
    QTest::newRow("equal") << "RTL_ALT_M" << QVariant(30) << 0 << false << false << true;
    QTest::newRow("different") << "RTL_ALT_M" << QVariant(99) << 0 << false << false << false;
    QTest::newRow("float in its own type") << "TRIM_RATE" << QVariant(0.1) << 0 << false << false << true;
    // Without verification the value is not compared, so 99 passes against 30; the same flag lets
    // a missing parameter pass further down.
    QTest::newRow("different, not verified") << "RTL_ALT_M" << QVariant(99) << 0 << false << true << true;
    QTest::newRow("missing") << "NO_SUCH_P" << QVariant(1) << 0 << false << false << false;
    QTest::newRow("missing, ignored") << "NO_SUCH_P" << QVariant(1) << 0 << true << false << true;
    QTest::newRow("missing, not verified") << "NO_SUCH_P" << QVariant(1) << 0 << false << true << true;
    // In mode 1 the bits of the value must all be set: 0xf0 & 0x30 is 0x30 and matches, while 0xf0
    // & 0x01 is 0 in the next row and does not.
    QTest::newRow("bits set") << "LOG_MASK" << QVariant(0x30) << 1 << false << false << true;
    QTest::newRow("bits not set") << "LOG_MASK" << QVariant(0x01) << 1 << false << false << false;
    // In mode 3 the parameter may have no bits outside the value: 0xf0 & 0xff is still 0xf0, but
    // 0xf0 & 0x0f is 0 in the next row, so bits would be lost.
    QTest::newRow("bits kept") << "LOG_MASK" << QVariant(0xff) << 3 << false << false << true;
    QTest::newRow("bits outside the mask") << "LOG_MASK" << QVariant(0x0f) << 3 << false << false << false;
    // The values are equal here, so the result is false because of the unknown mode alone.
    QTest::newRow("not a mode") << "RTL_ALT_M" << QVariant(30) << 2 << false << false << false;
}

void MrvParameterWriterTest::matches()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(int, mode);
    QFETCH(bool, ignoreIfMissing);
    QFETCH(bool, skipVerify);
    QFETCH(bool, expected);
    // The earlier cases may have written these; the vehicle's values of this case are set first, and their echoes
    // are in (not every write: the withheld echoes of earlier cases are retried for long after them).
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("RTL_ALT_M"))->setRawValue(30);
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("LOG_MASK"))->setRawValue(0xf0u);
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("TRIM_RATE"))->setRawValue(0.1);
    // The first sync makes sure the three writes have reached the vehicle, the second that its
    // answers have come back. In the other order an echo could still arrive during the comparison.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    MrvParameterGroup group;
    group.addParameter(name, value, mode, ignoreIfMissing, false, skipVerify);
    MrvParameterWriter writer(_vehicle);
    if (!expected && !skipVerify) {
        // A pattern is used because the message goes on with the expected and actual values, which
        // differ by row. The spelling has to stay the same as in the text the writer logs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Paramter Matched: parameter key \\[%1\\]").arg(name)));
    }
    QCOMPARE(writer.matches(&group), expected);
    // A matcher of its own decides instead of the mode.
    if (name != QLatin1String("NO_SUCH_P") && !skipVerify) {
        // The matcher accepts everything, so even the row with 99 against 30 turns into a match.
        // Rows with a missing or unverified parameter are left out.
        QCOMPARE(writer.matches(&group, [](Fact *, MrvParameter *) { return true; }), true);
    }
}

// ---- Peripherals

void MrvParameterWriterTest::peripheralWithoutGroup()
{
    TestPeripheral peripheral(_vehicle, nullptr);
    QSignalSpy completed(&peripheral, &MrvPeripheral::setupCompleted);
    QSignalSpy running(&peripheral, &MrvPeripheral::runningChanged);
    // With no group to write, set-up is complete before setup() returns, so setupCompleted is
    // there without any waiting and the peripheral never becomes busy. Tear-down and matching
    // likewise succeed.
    QCOMPARE(peripheral.setup(20000), 0);
    QCOMPARE(completed.size(), 1);
    QVERIFY(running.isEmpty());
    QVERIFY(peripheral.teardown(20000));
    QVERIFY(peripheral.isMatch());
}

void MrvParameterWriterTest::peripheralOutcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("written") << "BAT_CELLS" << "completed";
    QTest::newRow("failed parameter") << "NO_SUCH_P" << "failed";
    QTest::newRow("timed out") << "SILENT_P" << "timeout";
}

void MrvParameterWriterTest::peripheralOutcomes()
{
    QFETCH(QString, name);
    QFETCH(QString, outcome);
    MrvParameterGroup group;
    group.addPostRefreshParameter(name, 2);
    TestPeripheral peripheral(_vehicle, &group);
    QSignalSpy completed(&peripheral, &MrvPeripheral::setupCompleted);
    QSignalSpy failed(&peripheral, &MrvPeripheral::setupFailed);
    if (outcome == QLatin1String("failed")) {
        QTest::ignoreMessage(QtWarningMsg, "Writer: parameter key [NO_SUCH_P] is not exists");
    }
    // Only the silent parameter needs the time-out to be reached, so it gets a short one; the
    // others get ample time so that a slow machine does not turn them into time-outs.
    const int timeoutMs = outcome == QLatin1String("timeout") ? 400 : ZvtTest::scaledMs(10000);
    // A return of 0 says only that set-up was started or handled, not that it succeeded: the
    // failing rows return 0 too, and the outcome comes with the signals.
    QCOMPARE(peripheral.setup(timeoutMs), 0);
    QVERIFY(QTest::qWaitFor([&]() { return !completed.isEmpty() || !failed.isEmpty(); }, ZvtTest::scaledMs(15000)));
    QVERIFY(!peripheral.running());
    if (outcome == QLatin1String("completed")) {
        QCOMPARE(completed.size(), 1);
        QVERIFY(failed.isEmpty());
    } else {
        QVERIFY(completed.isEmpty());
        QCOMPARE(failed.size(), 1);
        // The argument of setupFailed tells the two failures apart: true for a time-out, false for
        // a parameter that failed.
        QCOMPARE(failed.at(0).at(0).toBool(), outcome == QLatin1String("timeout"));
    }
}

void MrvParameterWriterTest::peripheralBusy()
{
    MrvParameterGroup setup;
    setup.addPostRefreshParameter(QStringLiteral("SILENT_P"), 3);
    MrvParameterGroup teardown;
    teardown.addPostRefreshParameter(QStringLiteral("SILENT_P"), 4);
    TestPeripheral peripheral(_vehicle, &setup);
    peripheral.setTeardown(&teardown);
    QSignalSpy teardownFailed(&peripheral, &MrvPeripheral::teardownFailed);
    // SILENT_P is never confirmed, so this tear-down stays busy for its full 300 ms and the calls
    // below meet a running peripheral.
    QVERIFY(peripheral.teardown(300));
    QVERIFY(peripheral.running());
    QCOMPARE(peripheral.setup(20000), -1);
    // The refused calls ask for 20000 ms. Had one of them replaced the running limit,
    // teardownFailed would come too late for the 5000 ms wait below, unless scaling stretches that
    // wait.
    QVERIFY(!peripheral.teardown(20000));
    QVERIFY(teardownFailed.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(teardownFailed.at(0).at(0).toBool(), true);
    QVERIFY(!peripheral.running());
}

void MrvParameterWriterTest::peripheralIsMatch()
{
    _vehicle->parameterManager()->getParameter(-1, QStringLiteral("RTL_ALT_M"))->setRawValue(30);
    MrvParameterGroup group;
    MrvParameter *parameter = group.addPostRefreshParameter(QStringLiteral("RTL_ALT_M"), 30);
    TestPeripheral peripheral(_vehicle, &group);
    QVERIFY(peripheral.isMatch());
    // The pointer returned when adding refers to the group's own parameter, so the change is seen
    // by the peripheral without adding it again. The group now expects 40 while the vehicle's
    // value is 30.
    parameter->setValue(40);
    QTest::ignoreMessage(QtWarningMsg, "Paramter Matched: parameter key [RTL_ALT_M] not matched, expect: 40, actual: 30");
    QVERIFY(!peripheral.isMatch());
    // The matcher looks only at the vehicle's value, so it accepts 30 although the group still
    // expects 40.
    QVERIFY(peripheral.isMatch([](Fact *fact, MrvParameter *) { return fact->rawValue().toInt() == 30; }));
}

// The test class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be
// included here, after the class.
ZVT_VEHICLE_TEST_MAIN(MrvParameterWriterTest)
#include "MrvParameterWriterTest.moc"
