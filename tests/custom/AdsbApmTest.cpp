// The ADS-B message rate against simulated vehicles over UDP on 127.0.0.1: MAV_CMD_SET_MESSAGE_INTERVAL for
// ADSB_VEHICLE to every ArduPilot vehicle and none to PX4, the answers of the vehicle's policies (temporarily
// rejected, unsupported, none) and a newer rate replacing an older one still being retried.
#include "AdsbApm.h"
#include "MultiVehicleManager.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleCommandExecutor.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kWarning = QStringLiteral("could not execute set message interval, msg is MAVLINK_MSG_ID_ADSB_VEHICLE");

struct SimLink
{
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
};

} // namespace

class AdsbApmTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void productValues();
    void rateToArduPilotOnly();
    void zeroOrSameSendsNothing_data();
    void zeroOrSameSendsNothing();
    void laterVehicleGetsCurrentRate();
    void temporarilyRejectedThenAccepted();
    void unsupportedWarnsOnce();
    void silentVehicleAskedAgain();
    void newerRateEndsOlderRequest();

private:
    /// Starts a simulated vehicle with these options and waits for its vehicle.
    bool _connect(SimLink &link, int sysid, const QStringList &options);
    /// The SET_MESSAGE_INTERVAL requests for ADSB_VEHICLE the vehicle received: their intervals in microseconds.
    QList<double> _intervals(const SimLink &link, QList<double> *times = nullptr) const;
    /// The same, with a resend of a request (the vehicle's queue sends a command again when its answer is late)
    /// counted once: consecutive equal intervals are one request.
    QList<double> _requested(const SimLink &link) const;
    /// Waits until the vehicle has no request of this plug-in running.
    bool _waitDone(const SimLink &link) const;
    static double _interval(uint hz) { return double(float(1000000.0f / float(hz))); }

    std::unique_ptr<AdsbApm> _apm;
    SimLink _ardupilot;
    SimLink _px4;
};

void AdsbApmTest::initTestCase()
{
    _apm = std::make_unique<AdsbApm>();
    QVERIFY(_apm->initialize());
}

void AdsbApmTest::cleanupTestCase()
{
    _apm.reset();
}

void AdsbApmTest::cleanup()
{
    for (SimLink *link : {&_ardupilot, &_px4}) {
        if (link->sim) {
            QVERIFY(VehicleTest::closeSimVehicle(link->config, link->sim, link->vehicle ? link->vehicle->id() : -1));
        }
        *link = SimLink();
    }
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
}

bool AdsbApmTest::_connect(SimLink &link, int sysid, const QStringList &options)
{
    link.sim = new ZvtSimVehicle();
    link.config = VehicleTest::connectSimVehicle(*link.sim, QStringList{"--rate", "0", "--sysid", QString::number(sysid)} + options,
                                                 QStringLiteral("SimLink%1").arg(sysid));
    link.vehicle = link.config ? VehicleTest::waitForVehicle(sysid, ZvtTest::scaledMs(10000)) : nullptr;
    return link.vehicle != nullptr;
}

QList<double> AdsbApmTest::_intervals(const SimLink &link, QList<double> *times) const
{
    (void)VehicleTest::syncToSimVehicle(*link.sim, link.vehicle);
    QList<double> intervals;
    for (const ZvtSimVehicle::Message &m : link.sim->received(QStringLiteral("COMMAND_LONG"))) {
        if (int(m.number(QStringLiteral("command"))) == MAV_CMD_SET_MESSAGE_INTERVAL
            && m.number(QStringLiteral("param1")) == MAVLINK_MSG_ID_ADSB_VEHICLE) {
            intervals << m.number(QStringLiteral("param2"));
            if (times) {
                times->append(m.t);
            }
        }
    }
    return intervals;
}

QList<double> AdsbApmTest::_requested(const SimLink &link) const
{
    QList<double> requested;
    for (const double interval : _intervals(link)) {
        if (requested.isEmpty() || requested.constLast() != interval) {
            requested.append(interval);
        }
    }
    return requested;
}

bool AdsbApmTest::_waitDone(const SimLink &link) const
{
    return QTest::qWaitFor([this, &link]() { return !_apm->executor(link.vehicle); }, ZvtTest::scaledMs(20000));
}

void AdsbApmTest::productValues()
{
    QCOMPARE(AdsbApm::defaultFrequency, 50u);
    QCOMPARE(AdsbApm().frequency(), 50u);
    QCOMPARE(VehicleCommandExecutor::retryIntervalMs, 2000);
    QCOMPARE(_interval(50), 20000.0);
    QCOMPARE(_interval(20), 50000.0);
}

void AdsbApmTest::rateToArduPilotOnly()
{
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot"}));
    QVERIFY(_connect(_px4, 2, {"--autopilot", "px4"}));
    const uint before = _apm->frequency();
    QVERIFY(_waitDone(_ardupilot));
    QCOMPARE(_requested(_ardupilot), QList<double>{_interval(before)});

    const uint next = before == 20 ? 25 : 20;
    QSignalSpy changed(_apm.get(), &AdsbApm::frequencyChanged);
    _apm->setFrequency(next);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(_apm->frequency(), next);
    QVERIFY(_apm->executor(_ardupilot.vehicle));
    QVERIFY(!_apm->executor(_px4.vehicle));
    QVERIFY(_waitDone(_ardupilot));
    QCOMPARE(_requested(_ardupilot), (QList<double>{_interval(before), _interval(next)}));
    QVERIFY(_intervals(_px4).isEmpty());
}

void AdsbApmTest::zeroOrSameSendsNothing_data()
{
    QTest::addColumn<bool>("zero");
    QTest::newRow("0 Hz") << true;
    QTest::newRow("the current rate") << false;
}

void AdsbApmTest::zeroOrSameSendsNothing()
{
    QFETCH(bool, zero);
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot"}));
    QVERIFY(_waitDone(_ardupilot));
    const uint current = _apm->frequency();
    const qsizetype sent = _intervals(_ardupilot).size();
    QSignalSpy changed(_apm.get(), &AdsbApm::frequencyChanged);
    _apm->setFrequency(zero ? 0 : current);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(_apm->frequency(), current);
    QVERIFY(!_apm->executor(_ardupilot.vehicle));
    QCOMPARE(_intervals(_ardupilot).size(), sent);
    QCOMPARE(_requested(_ardupilot), QList<double>{_interval(current)});
}

void AdsbApmTest::laterVehicleGetsCurrentRate()
{
    _apm->setFrequency(8);
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot"}));
    QVERIFY(_waitDone(_ardupilot));
    QCOMPARE(_requested(_ardupilot), QList<double>{125000});
}

void AdsbApmTest::temporarilyRejectedThenAccepted()
{
    // The executor's retry after the rejection.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot"}));
    QVERIFY(_waitDone(_ardupilot));
    // The station's own interval requests count too: the next one the vehicle gets is rejected, then accepted.
    (void)VehicleTest::syncToSimVehicle(*_ardupilot.sim, _ardupilot.vehicle);
    int received = 0;
    for (const ZvtSimVehicle::Message &m : _ardupilot.sim->received(QStringLiteral("COMMAND_LONG"))) {
        received += int(m.number(QStringLiteral("command"))) == MAV_CMD_SET_MESSAGE_INTERVAL ? 1 : 0;
    }
    QVERIFY(_ardupilot.sim->command(
        QStringLiteral(R"(config {"commands":{"511":"temporarily-rejected,times=%1"}})").arg(received + 1)));

    const uint next = _apm->frequency() == 2 ? 3 : 2;
    _apm->setFrequency(next);
    QPointer<VehicleCommandExecutor> executor = _apm->executor(_ardupilot.vehicle);
    QVERIFY(executor);
    QSignalSpy accepted(executor.data(), &VehicleCommandExecutor::accepted);
    QSignalSpy failed(executor.data(), &VehicleCommandExecutor::failed);
    QVERIFY(QTest::qWaitFor([&executor]() { return executor.isNull(); }, ZvtTest::scaledMs(20000)));
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(failed.size(), 0);
    // The rejected request was sent again (it was accepted after the rejection), and nothing else was asked.
    QCOMPARE(_requested(_ardupilot).mid(1), QList<double>{_interval(next)});
    QVERIFY(_intervals(_ardupilot).count(_interval(next)) >= 2);
}

void AdsbApmTest::unsupportedWarnsOnce()
{
    // The retry interval it waits past.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(kWarning));
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot", "--command", "511=unsupported"}));
    QPointer<VehicleCommandExecutor> executor = _apm->executor(_ardupilot.vehicle);
    QVERIFY(executor);
    QSignalSpy failed(executor.data(), &VehicleCommandExecutor::failed);
    QVERIFY(QTest::qWaitFor([&executor]() { return executor.isNull(); }, ZvtTest::scaledMs(20000)));
    // Gone with its timer: nothing is sent again, also after its retry interval.
    QCOMPARE(failed.size(), 1);
    const qsizetype sent = _intervals(_ardupilot).size();
    QCOMPARE(_requested(_ardupilot).size(), 1);
    QTest::qWait(2 * ZvtTimerScale::ms(VehicleCommandExecutor::retryIntervalMs));
    QCOMPARE(_intervals(_ardupilot).size(), sent);
}

void AdsbApmTest::silentVehicleAskedAgain()
{
    // The queue's waits for the answers, and the executor's retries.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot", "--command", "511=never"}));
    Vehicle *vehicle = _ardupilot.vehicle;
    const auto pending = [vehicle]() {
        return vehicle->isMavCommandPending(vehicle->defaultComponentId(), MAV_CMD_SET_MESSAGE_INTERVAL);
    };
    // The station's own interval requests of the connection are over.
    QVERIFY(QTest::qWaitFor([vehicle]() { return vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000)));
    // Each round: the command waits in the vehicle's queue, the queue reports the missing answer, and the
    // executor, still there, sends it again.
    for (int round = 0; round < 3; round++) {
        QVERIFY2(QTest::qWaitFor(pending, ZvtTest::scaledMs(20000)), qPrintable(QString::number(round)));
        QVERIFY(QTest::qWaitFor([&pending]() { return !pending(); },
                                VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs)));
        QVERIFY(_apm->executor(vehicle));
    }
    QVERIFY(QTest::qWaitFor(pending, VehicleTest::protocolDeadline(VehicleCommandExecutor::retryIntervalMs)));
    QVERIFY(_intervals(_ardupilot).size() >= 4);
}

void AdsbApmTest::newerRateEndsOlderRequest()
{
    // The queue's waits for the unanswered requests ahead of the newer one.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect(_ardupilot, 1, {"--autopilot", "ardupilot", "--command", "511=never"}));
    QVERIFY(QTest::qWaitFor([this]() { return !_intervals(_ardupilot).isEmpty(); }, ZvtTest::scaledMs(10000)));
    const double older = _interval(_apm->frequency());
    QPointer<VehicleCommandExecutor> first = _apm->executor(_ardupilot.vehicle);
    QVERIFY(first);
    const uint next = _apm->frequency() == 4 ? 5 : 4;
    _apm->setFrequency(next);
    QVERIFY(first.isNull());
    QVERIFY(_apm->executor(_ardupilot.vehicle));

    // The vehicle answers from now on: whatever the queue still holds of the older request, the newer rate is
    // the last one the vehicle gets.
    QVERIFY(_ardupilot.sim->command(QStringLiteral(R"(config {"commands":{"511":"accepted"}})")));
    QVERIFY(_waitDone(_ardupilot));
    const QList<double> intervals = _intervals(_ardupilot);
    QVERIFY(!intervals.isEmpty());
    QCOMPARE(intervals.last(), _interval(next));
    const qsizetype newest = intervals.indexOf(_interval(next));
    QVERIFY2(!intervals.mid(newest).contains(older), qPrintable(QVariant(QVariantList(intervals.cbegin(), intervals.cend())).toString()));
}

ZVT_VEHICLE_TEST_MAIN(AdsbApmTest)
#include "AdsbApmTest.moc"
