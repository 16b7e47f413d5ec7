// The reboot manager's rebooters against the simulated vehicle over UDP on 127.0.0.1: the reboot command, its
// acknowledgement, the vehicle going away and coming back, and the requests that block or silence reboots.
#include "MultiVehicleManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Runs rebooters through their states, from none to waiting for a response to rebooting, error or
// timeout, by choosing how the simulated vehicle answers the reboot command. One manager serves
// the whole run, while a case that needs a vehicle gets a new simulator through _connect(), and
// cleanup() closes it afterwards. Cases either let the simulator answer by itself, or silence it
// and supply the acknowledgement or link signal themselves. Checks that nothing happened first
// wait for the link to be worked through, since they would otherwise pass too early.
class RebootManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void acceptedThenVehicleGoes();
    void linkLossAndReturn();
    void deniedShowsErrorThenTimeout();
    void px4SentAndNotTracked();
    void secondRebootRefused();
    void otherAcknowledgementsIgnored();
    void disabledRefusesWithMessage();
    void requestCounts_data();
    void requestCounts();
    void rebooterFollowsVehicle();

private:
    Vehicle *_connect(const QStringList &options);
    int _rebootCommands() const;
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }

    // Replaced by each _connect() and closed together with _config in cleanup().
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // A child of the test object, made once in initTestCase().
    RebootManager *_manager = nullptr;
};

void RebootManagerTest::initTestCase()
{
    _manager = new RebootManager(this);
    QCOMPARE(RebootManager::instance(), _manager);
    // Called directly, before the first vehicle connects, so that the manager is set up when
    // vehicles appear.
    _manager->_onAppInitialized();
}

// Runs after requestCounts() too, which connects nothing, and after rebooterFollowsVehicle(),
// which has already closed its vehicle.
void RebootManagerTest::cleanup()
{
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _app()->clearAppMessages();
}

// Starts a simulator with the given options and returns its vehicle once the initial connection is
// complete, or null if a step fails. The simulator and the link configuration are stored in
// members first, so cleanup() can close them after a failure as well.
Vehicle *RebootManagerTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!_vehicle || !QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(60000))) {
        return nullptr;
    }
    return _vehicle;
}

// Counts the reboot commands the simulator has received since it started. It syncs first, so that
// commands already on their way are included.
int RebootManagerTest::_rebootCommands() const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        // In MAVLink, command 246 is the reboot and shutdown command, and 1 in its first parameter
        // asks the autopilot to reboot.
        count += m.number(QStringLiteral("command")) == 246 && m.number(QStringLiteral("param1")) == 1 ? 1 : 0;
    }
    return count;
}

void RebootManagerTest::acceptedThenVehicleGoes()
{
    // At product length: the reboot command is sent once, and its acceptance must come within that send's wait.
    QVERIFY(_connect({"--autopilot", "ardupilot", "--reboot-time", "8000"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    QVERIFY(rebooter);
    // Turns null when the rebooter is deleted, which is how the case sees it go.
    QPointer<Rebooter> guarded(rebooter);
    QList<int> states;
    connect(rebooter, &Rebooter::rebootStateChanged, this, [&]() { states << guarded->rebootState(); });
    QVERIFY(rebooter->reboot());
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateWaitResponse));
    // Waits for two changes, but the comparison below takes the whole list, so an extra or
    // repeated state fails.
    QVERIFY(QTest::qWaitFor([&]() { return states.size() >= 2; }, ZvtTest::scaledMs(10000)));
    QCOMPARE(states, (QList<int>{Rebooter::RebootStateWaitResponse, Rebooter::RebootStateRebooting}));
    QCOMPARE(_rebootCommands(), 1);
    // The station lets go of an accepted reboot's vehicle; its rebooter goes with it, the returning vehicle gets
    // a new one.
    QVERIFY(QTest::qWaitFor([&guarded]() { return guarded.isNull(); }, ZvtTest::scaledMs(10000)));
    // The old pointer is replaced here, because the returning vehicle is a new object. The wait of
    // 20 s leaves room for the 8 s reboot.
    QVERIFY(_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(20000)));
    Rebooter *returned = _manager->getRebooter(_vehicle);
    QVERIFY(returned);
    QCOMPARE(returned->rebootState(), int(Rebooter::RebootStateNone));
}

void RebootManagerTest::linkLossAndReturn()
{
    // No answer: the vehicle's links report the loss and the return.
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "246=never"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    VehicleLinkManager *links = _vehicle->vehicleLinkManager();
    QVERIFY(rebooter->reboot());
    // The signal is emitted by hand while the link stays up. The state is checked right after it
    // without a wait, so the rebooter has to react within the emit.
    emit links->communicationLostChanged(true);
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateRebooting));
    // A second loss during the reboot must leave the state as it is.
    emit links->communicationLostChanged(true);
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateRebooting));
    emit links->communicationLostChanged(false);
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateNone));
}

void RebootManagerTest::deniedShowsErrorThenTimeout()
{
    // The reboot's time limit; the rebooter is made with the vehicle.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "246=denied"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    QElapsedTimer clock;
    QStringList seen;
    // Declared after the clock and the list, so it is destroyed before them and the connection
    // ends while the captured references are still valid.
    QObject scope; // the recording ends with this function: the last request below is still answered afterwards
    connect(rebooter, &Rebooter::rebootStateChanged, &scope,
            [&]() { seen << QStringLiteral("%1@%2").arg(rebooter->rebootState()).arg(clock.elapsed()); });
    // Started before the request, because the first state change already reads the clock.
    clock.start();
    QVERIFY(rebooter->reboot());
    QVERIFY(QTest::qWaitFor([&]() { return rebooter->rebootState() == Rebooter::RebootStateError; }, ZvtTest::scaledMs(10000)));
    QVERIFY(_app()->appMessageTexts().contains(QStringLiteral("Vehicle [1] failed to restart. Error code: MAV_RESULT_DENIED.")));
    // The time limit still runs: an error turns into a timeout.
    QVERIFY(QTest::qWaitFor([&]() { return rebooter->rebootState() == Rebooter::RebootStateTimeout; }, ZvtTest::scaledMs(30000)));
    // Not before the time limit (Qt's timers may end a long interval a few per cent early).
    QVERIFY2(clock.elapsed() >= ZvtTimerScale::ms(Rebooter::rebootTimeoutMs) * 95 / 100,
             qPrintable(QStringLiteral("%1 ms: %2").arg(clock.elapsed()).arg(seen.join(QLatin1Char(' ')))));
    // A new request is taken after a timeout.
    QVERIFY(rebooter->reboot());
}

// For PX4 the request succeeds and the command goes out, but the rebooter does not follow the
// reboot: its state stays none and no change is signalled. Waiting for the command first gives a
// wrong state change time to show.
void RebootManagerTest::px4SentAndNotTracked()
{
    QVERIFY(_connect({"--autopilot", "px4", "--command", "246=never"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    QSignalSpy changed(rebooter, &Rebooter::rebootStateChanged);
    QVERIFY(rebooter->reboot());
    QVERIFY(QTest::qWaitFor([this]() { return _rebootCommands() >= 1; }, ZvtTest::scaledMs(10000)));
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateNone));
    QVERIFY(changed.isEmpty());
}

void RebootManagerTest::secondRebootRefused()
{
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "246=never"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    QVERIFY(rebooter->reboot());
    // Refused while the first request still waits for its response, and that wait goes on
    // undisturbed, as the state below shows.
    QVERIFY(!rebooter->reboot());
    QVERIFY(QTest::qWaitFor([this]() { return _rebootCommands() >= 1; }, ZvtTest::scaledMs(10000)));
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateWaitResponse));
}

void RebootManagerTest::otherAcknowledgementsIgnored()
{
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "246=never"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    // An acknowledgement before any request changes nothing.
    QVERIFY(_sim->send(QStringLiteral("COMMAND_ACK"), {{"command", 246}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    // Makes sure the station has handled the acknowledgement before the state is read; without it,
    // an unchanged state would prove nothing.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateNone));
    QVERIFY(rebooter->reboot());
    // Accepted, but for another command than the reboot, so the rebooter has to go on waiting.
    QVERIFY(_sim->send(QStringLiteral("COMMAND_ACK"), {{"command", 400}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(rebooter->rebootState(), int(Rebooter::RebootStateWaitResponse));
    // The matching acknowledgement. The simulator never answers 246 by itself here, so this
    // message alone moves the state on.
    QVERIFY(_sim->send(QStringLiteral("COMMAND_ACK"), {{"command", 246}, {"result", 0}, {"target_system", 255}, {"target_component", 190}}));
    QVERIFY(QTest::qWaitFor([&]() { return rebooter->rebootState() == Rebooter::RebootStateRebooting; }, ZvtTest::scaledMs(10000)));
}

void RebootManagerTest::disabledRefusesWithMessage()
{
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "246=never"}));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    rebooter->addDisableRequest();
    QVERIFY(!rebooter->reboot());
    // The whole list is compared, so the refusal must show exactly one message.
    QCOMPARE(_app()->appMessageTexts(),
             QStringList{"A settings operation is currently in progress. Restart is not allowed. Please try again later."});
    // Without this sync, a count of 0 could just mean that the command had not arrived yet.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_rebootCommands(), 0);
    rebooter->removeDisableRequest();
    QVERIFY(rebooter->reboot());
}

void RebootManagerTest::requestCounts_data()
{
    // Steps: "+" add, "-" remove; the switch after each step.
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("states");
    // Requests are counted: the count runs 1, 2, 1, 0, and reboots are enabled again only at 0.
    QTest::newRow("disable: two requests, two removals") << false << "++--" << "0001";
    // A removal at 0 leaves the count at 0. If it fell to -1, the following request would bring it
    // back to 0 and block nothing, but the middle digit expects a block.
    QTest::newRow("disable: removal without a request") << false << "-+-" << "101";
    // The same counting with the switch reversed: suppress() is on while the count is above 0.
    QTest::newRow("suppress: two requests, two removals") << true << "++--" << "1110";
    QTest::newRow("suppress: removal without a request") << true << "-+-" << "010";
}

void RebootManagerTest::requestCounts()
{
    QFETCH(bool, suppress);
    QFETCH(QString, steps);
    QFETCH(QString, states);
    // Made without a vehicle, since the counting needs none.
    Rebooter rebooter(nullptr);
    QString seen;
    for (const QChar step : steps) {
        if (suppress) {
            step == QLatin1Char('+') ? rebooter.addSuppressRequest() : rebooter.removeSuppressRequest();
            seen += rebooter.suppress() ? QLatin1Char('1') : QLatin1Char('0');
        } else {
            step == QLatin1Char('+') ? rebooter.addDisableRequest() : rebooter.removeDisableRequest();
            seen += rebooter.enabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
    }
    QCOMPARE(seen, states);
    // The rows end with no request left, so this refusal comes from the missing vehicle and not
    // from a block.
    QVERIFY(!rebooter.reboot());
}

void RebootManagerTest::rebooterFollowsVehicle()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    QObject notAVehicle;
    // An address the manager does not know must give null. The object is no Vehicle, so the
    // manager may look the pointer up but not use it as one.
    QVERIFY(!_manager->getRebooter(reinterpret_cast<Vehicle *>(&notAVehicle)));
    Rebooter *rebooter = _manager->getRebooter(_vehicle);
    // Asking twice gives the same rebooter, so a state reached through one pointer is seen through
    // the other.
    QCOMPARE(_manager->getRebooter(_vehicle), rebooter);
    QPointer<Rebooter> guarded(rebooter);
    // Closes the vehicle inside the case, to see that its rebooter is deleted with it.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QVERIFY(QTest::qWaitFor([&guarded]() { return guarded.isNull(); }, ZvtTest::scaledMs(10000)));
}

ZVT_VEHICLE_TEST_MAIN(RebootManagerTest)
#include "RebootManagerTest.moc"
