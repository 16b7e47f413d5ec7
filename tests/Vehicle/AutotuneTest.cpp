#include "Autotune.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QSet>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

// The autotune of a PX4 vehicle behind a real UDP link: the test's socket is the vehicle, it sees every
// MAV_CMD_DO_AUTOTUNE_ENABLE and answers with acknowledgements fed into the vehicle.
class AutotuneTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void progressTexts_data();
    void progressTexts();
    void progressKeepsResending();
    void waitForDisarmShownOnce();
    void successEndsTheRun();
    void failedAndDeniedAcknowledgements_data();
    void failedAndDeniedAcknowledgements();
    void pendingRequestIsNotSentAgain();
    void acknowledgementWithoutRunChangesNothing();

private:
    void _ack(uint8_t result, uint8_t progress)
    {
        _vehicle->_mavlinkMessageReceived(
            _peer->link(), VehicleTest::commandAck(MAV_CMD_DO_AUTOTUNE_ENABLE, result, 1, 1, 255, 190, progress));
    }
    int _requests() const { return VehicleTest::countCommands(_peer->received(), MAV_CMD_DO_AUTOTUNE_ENABLE); }
    ZvtTestApplication *_app() const { return qobject_cast<ZvtTestApplication *>(qApp); }

    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
    Autotune *_autotune = nullptr;
    std::optional<ScopedTimerScale> _shorter;
};

void AutotuneTest::init()
{
    // The cases that wait for ticks of the request timer connect their vehicle under the short timers; the one
    // whose command must not time out meanwhile keeps the product's.
    static const QSet<QByteArray> waitingForTicks{"progressKeepsResending", "waitForDisarmShownOnce",
                                                  "successEndsTheRun", "failedAndDeniedAcknowledgements"};
    if (waitingForTicks.contains(QTest::currentTestFunction())) {
        _shorter.emplace(ScopedTimerScale::shortFactor());
    }
    _peer = new VehicleTestPeer();
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
    // From now on the test answers.
    _peer->setCommandAnswer(-1);
    _peer->clearReceived();
    _autotune = _vehicle->autotune();
    QVERIFY(_autotune);
    _app()->clearAppMessages();
}

void AutotuneTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    _autotune = nullptr;
    const bool closed = VehicleTest::waitForNoVehicles();
    _shorter.reset();
    QVERIFY(closed);
}

void AutotuneTest::startState()
{
    QCOMPARE(_vehicle->property("autotune").value<QObject *>(), _autotune);
    QCOMPARE(_autotune->parent(), _vehicle);
    QVERIFY(!_autotune->autotuneInProgress());
    QCOMPARE(_autotune->autotuneProgress(), 0.0f);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: Not performed"));

    QSignalSpy changed(_autotune, &Autotune::autotuneChanged);
    _autotune->autotuneRequest();
    QVERIFY(_autotune->autotuneInProgress());
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: In progress"));
    QCOMPARE(changed.count(), 1);
    const auto command = _peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE);
    QVERIFY(command);
    QCOMPARE(command->param1, 1.0f);
    QCOMPARE(int(command->target_component), int(MAV_COMP_ID_AUTOPILOT1));
}

void AutotuneTest::progressTexts_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("running");

    QTest::newRow("0") << 0 << "Autotune: initializing" << true;
    QTest::newRow("19") << 19 << "Autotune: initializing" << true;
    QTest::newRow("20") << 20 << "Autotune: roll" << true;
    QTest::newRow("39") << 39 << "Autotune: roll" << true;
    QTest::newRow("40") << 40 << "Autotune: pitch" << true;
    QTest::newRow("60") << 60 << "Autotune: yaw" << true;
    QTest::newRow("80") << 80 << "Autotune: in progress" << true;
    QTest::newRow("94") << 94 << "Autotune: in progress" << true;
    QTest::newRow("95") << 95 << "Wait for disarm" << true;
    QTest::newRow("99") << 99 << "Autotune: in progress" << true;
    QTest::newRow("100") << 100 << "Autotune: Success" << false;
    QTest::newRow("101") << 101 << "Autotune: Unknown error" << false;
    QTest::newRow("255") << 255 << "Autotune: Unknown error" << false;
}

void AutotuneTest::progressTexts()
{
    QFETCH(int, progress);
    QFETCH(QString, status);
    QFETCH(bool, running);

    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    QSignalSpy changed(_autotune, &Autotune::autotuneChanged);
    _ack(MAV_RESULT_IN_PROGRESS, uint8_t(progress));
    QCOMPARE(_autotune->autotuneStatus(), status);
    QCOMPARE(_autotune->autotuneProgress(), progress / 100.0f);
    QCOMPARE(_autotune->autotuneInProgress(), running);
    QCOMPARE(changed.count(), 1);
}

void AutotuneTest::progressKeepsResending()
{
    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    // An in-progress answer ends the pending command of a PX4 vehicle: the next second sends again.
    _ack(MAV_RESULT_IN_PROGRESS, 30);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: roll"));
    const int deadline = VehicleTest::protocolDeadline(Autotune::requestIntervalMsecs);
    QTRY_COMPARE_WITH_TIMEOUT(_requests(), 2, deadline);
    _ack(MAV_RESULT_IN_PROGRESS, 45);
    QTRY_COMPARE_WITH_TIMEOUT(_requests(), 3, deadline);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: pitch"));
    QVERIFY(_autotune->autotuneInProgress());
}

void AutotuneTest::waitForDisarmShownOnce()
{
    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    _ack(MAV_RESULT_IN_PROGRESS, 95);
    QTRY_COMPARE_WITH_TIMEOUT(_requests(), 2, VehicleTest::protocolDeadline(Autotune::requestIntervalMsecs));
    _ack(MAV_RESULT_IN_PROGRESS, 95);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Wait for disarm"));
    const auto messages = _app()->appMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().first, QString());
    QCOMPARE(messages.first().second, QStringLiteral("Land and disarm the vehicle in order to apply the parameters."));
}

void AutotuneTest::successEndsTheRun()
{
    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    _ack(MAV_RESULT_ACCEPTED, 100);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: Success"));
    QVERIFY(!_autotune->autotuneInProgress());
    QCOMPARE(_app()->appMessages().size(), 1);
    QCOMPARE(_app()->appMessages().first().second, QStringLiteral("Autotune successful."));
    // No more requests once the run has ended: two ticks and a half of the request timer.
    QTest::qWait(ZvtTimerScale::ms(2 * Autotune::requestIntervalMsecs + Autotune::requestIntervalMsecs / 2));
    QVERIFY(_peer->sync());
    QCOMPARE(_requests(), 1);
}

void AutotuneTest::failedAndDeniedAcknowledgements_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("status");

    QTest::newRow("failed") << int(MAV_RESULT_FAILED) << "Autotune: Failed";
    QTest::newRow("denied") << int(MAV_RESULT_DENIED) << "Autotune: Ack error 2";
    QTest::newRow("unsupported") << int(MAV_RESULT_UNSUPPORTED) << "Autotune: Ack error 3";
}

void AutotuneTest::failedAndDeniedAcknowledgements()
{
    QFETCH(int, result);
    QFETCH(QString, status);

    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    _ack(uint8_t(result), 0);
    QCOMPARE(_autotune->autotuneStatus(), status);
    QVERIFY(!_autotune->autotuneInProgress());
    QTest::qWait(ZvtTimerScale::ms(2 * Autotune::requestIntervalMsecs + Autotune::requestIntervalMsecs / 2));
    QVERIFY(_peer->sync());
    QCOMPARE(_requests(), 1);

    // A new run starts from any end.
    _autotune->autotuneRequest();
    QVERIFY(_autotune->autotuneInProgress());
    QTRY_COMPARE_WITH_TIMEOUT(_requests(), 2, VehicleTest::protocolDeadline(Autotune::requestIntervalMsecs));
}

// The request timer fires every interval while the vehicle's answer may take up to the queue's wait: a resend
// of the pending command would be refused as a duplicate, and the tune shown as failed while it runs.
void AutotuneTest::pendingRequestIsNotSentAgain()
{
    QSignalSpy changed(_autotune, &Autotune::autotuneChanged);
    QElapsedTimer sent;
    sent.start();
    _autotune->autotuneRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    QVERIFY(_vehicle->isMavCommandPending(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_DO_AUTOTUNE_ENABLE));
    // Past at least one tick of the request timer, but within the queue's wait for the answer.
    QTest::qWait(ZvtTimerScale::ms(Autotune::requestIntervalMsecs + Autotune::requestIntervalMsecs / 2));
    if (sent.elapsed() >= ZvtTimerScale::ms(Vehicle::mavCommandAckTimeoutMsecs)) {
        QSKIP("the machine was too busy to look within the command's wait");
    }
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: In progress"));
    QVERIFY(_autotune->autotuneInProgress());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_requests(), 1);

    // The late answer still counts.
    _ack(MAV_RESULT_IN_PROGRESS, 50);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: pitch"));

    // A vehicle that stops answering ends the run when the queue gives up on the command.
    QTRY_COMPARE_WITH_TIMEOUT(_requests(), 2, VehicleTest::protocolDeadline(Autotune::requestIntervalMsecs));
    QTRY_COMPARE_WITH_TIMEOUT(_autotune->autotuneStatus(), QStringLiteral("Autotune: Failed"),
                              VehicleTest::protocolDeadline(2 * Vehicle::mavCommandAckTimeoutMsecs));
    QVERIFY(!_autotune->autotuneInProgress());
}

void AutotuneTest::acknowledgementWithoutRunChangesNothing()
{
    QSignalSpy changed(_autotune, &Autotune::autotuneChanged);
    // A request sent outside a run: its answer reaches the handler while nothing runs.
    _autotune->sendMavlinkRequest();
    QVERIFY(_peer->waitForCommand(MAV_CMD_DO_AUTOTUNE_ENABLE));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ack received for a command different")));
    _ack(MAV_RESULT_ACCEPTED, 50);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!_autotune->autotuneInProgress());
    QCOMPARE(_autotune->autotuneProgress(), 0.0f);
    QCOMPARE(_autotune->autotuneStatus(), QStringLiteral("Autotune: Not performed"));
}

ZVT_VEHICLE_TEST_MAIN(AutotuneTest)
#include "AutotuneTest.moc"
