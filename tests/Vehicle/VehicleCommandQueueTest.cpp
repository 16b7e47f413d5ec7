#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScopedTimerScale.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>

#include <cstring>
#include <optional>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The queue's timers as this test runs them, and how much earlier than its send a frame may be received.
int ackTimeout()
{
    return ZvtTimerScale::ms(Vehicle::mavCommandAckTimeoutMsecs);
}
int checkInterval()
{
    return ZvtTimerScale::ms(Vehicle::mavCommandResponseCheckTimeoutMsecs);
}
// Receive times of two frames may be closer than their sends by as much as the first one came late.
int early()
{
    return ZvtTest::scaledMs(100);
}

// A link that is never connected: sends to it must be refused.
class UnconnectedLink : public LinkInterface
{
public:
    UnconnectedLink()
        : LinkInterface(SharedLinkConfigurationPtr(new UDPConfiguration(QStringLiteral("Unconnected"))))
    {
    }
    void disconnect() override {}
    bool isConnected() const override { return false; }

protected:
    bool _connect() override { return false; }

private:
    void _writeBytes(const QByteArray & /*bytes*/) override {}
};

struct CommandOutcome
{
    int calls = 0;
    int compId = -1;
    int result = -1;
    int failureCode = -1;
    int progressCalls = 0;
    int lastProgress = -1;
    QElapsedTimer clock;
    qint64 at = -1;
};

void onResult(void *context, int compId, const mavlink_command_ack_t &ack, Vehicle::MavCmdResultFailureCode_t failureCode)
{
    auto *outcome = static_cast<CommandOutcome *>(context);
    outcome->calls++;
    outcome->compId = compId;
    outcome->result = ack.result;
    outcome->failureCode = failureCode;
    outcome->at = outcome->clock.isValid() ? outcome->clock.elapsed() : -1;
}

void onProgress(void *context, int /*compId*/, const mavlink_command_ack_t &ack)
{
    auto *outcome = static_cast<CommandOutcome *>(context);
    outcome->progressCalls++;
    outcome->lastProgress = ack.progress;
}

struct RequestOutcome
{
    int calls = 0;
    int result = -1;
    int failureCode = -1;
    uint32_t msgid = 0;
    qint64 at = -1;
    QElapsedTimer clock;
};

void onRequestResult(void *context, MAV_RESULT result, Vehicle::RequestMessageFailureCode failureCode,
                     const mavlink_message_t &message)
{
    auto *outcome = static_cast<RequestOutcome *>(context);
    outcome->calls++;
    outcome->result = result;
    outcome->failureCode = failureCode;
    outcome->msgid = message.msgid;
    outcome->at = outcome->clock.isValid() ? outcome->clock.elapsed() : -1;
}

} // namespace

// The vehicle's command queue against a socket of the test that plays the vehicle and answers, or not.
class VehicleCommandQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLongOnTheWire();
    void duplicateIsRefused();
    void componentAllIsRefused();
    void motorTestMayRepeat();
    void oneTryThenNoResponse();
    void resendsWaitTheirFullTime();
    void inProgressStopsResends();
    void ackMustBeForThisStation();
    void failingResultShowsText();
    void commandIntFrames();
    void requestedMessageBeforeAck();
    void requestedMessageThatNeverComes();
    void requestDuplicate();
    void dueAckSettlesNoOtherRequest_data();
    void dueAckSettlesNoOtherRequest();
    void forcedDisarmTakesThePlaceOfArm_data();
    void forcedDisarmTakesThePlaceOfArm();
    void noLinkFailsAtOnce();
    void unconnectedLinkIsRefused();
    void highLatencyLinkWaitsLonger();
    void answersAreAwaitedOnTheLink();

private:
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }

    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
    QElapsedTimer _clock;
    QHash<int, QList<qint64>> _times;
    std::optional<ScopedTimerScale> _shorter;
};

void VehicleCommandQueueTest::init()
{
    _app()->clearAppMessages();
    _peer = new VehicleTestPeer();
    _times.clear();
    _clock.start();
    // The cases that wait for the queue's time-outs to run out connect their vehicle under the short timers.
    static const QSet<QByteArray> waitingForTimeOuts{
        "oneTryThenNoResponse",      "resendsWaitTheirFullTime",       "inProgressStopsResends",
        "requestedMessageBeforeAck", "requestedMessageThatNeverComes", "highLatencyLinkWaitsLonger",
        "answersAreAwaitedOnTheLink"};
    if (waitingForTimeOuts.contains(QTest::currentTestFunction())) {
        _shorter.emplace(ScopedTimerScale::shortFactor());
    }
    (void)connect(_peer, &VehicleTestPeer::messageReceived, this, [this](const mavlink_message_t &message) {
        if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
            mavlink_command_long_t command;
            mavlink_msg_command_long_decode(&message, &command);
            _times[command.command].append(_clock.elapsed());
        }
    });
    // The connection sequence runs through on refusals first, so that its requests are out of the way.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
    _peer->setCommandAnswer(-1);
    _peer->clearReceived();
    _times.clear();
    _app()->clearAppMessages();
}

void VehicleCommandQueueTest::cleanup()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    const bool closed = VehicleTest::waitForNoVehicles();
    _shorter.reset();
    QVERIFY(closed);
}

void VehicleCommandQueueTest::commandLongOnTheWire()
{
    _vehicle->sendCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true);
    const auto command = _peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM);
    QVERIFY(command);
    const auto frame = _peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_COMMAND_LONG; });
    QCOMPARE(frame->sysid, uint8_t(255));
    QCOMPARE(frame->compid, uint8_t(MAV_COMP_ID_MISSIONPLANNER));
    QCOMPARE(command->target_system, uint8_t(1));
    QCOMPARE(command->target_component, uint8_t(1));
    QCOMPARE(command->confirmation, uint8_t(0));
    QCOMPARE(command->param1, 0.0f);
    QCOMPARE(command->param7, 0.0f);

    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED));
    QVERIFY(result.wait(3000));
    QCOMPARE(result.at(0), (QVariantList{1, 1, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_ACCEPTED), 0}));
    QVERIFY(_app()->appMessages().isEmpty());
}

void VehicleCommandQueueTest::duplicateIsRefused()
{
    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0), (QVariantList{1, 1, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_FAILED),
                                         int(Vehicle::MavCmdResultDuplicate)}));
    QCOMPARE(_app()->appMessages().size(), 1);
    // The reason ends with its own full stop, and the frame adds one.
    QCOMPARE(_app()->appMessages().at(0).second,
             QStringLiteral("Unable to send command: Waiting on previous response to same command.."));
    QVERIFY(_peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM));
    QVERIFY(_peer->sync());
    QCOMPARE(VehicleTest::countCommands(_peer->received(), MAV_CMD_COMPONENT_ARM_DISARM), 1);

    // With a handler the refusal goes to the handler.
    CommandOutcome outcome;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &outcome;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_COMPONENT_ARM_DISARM, 1);
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.result, int(MAV_RESULT_FAILED));
    QCOMPARE(outcome.failureCode, int(Vehicle::MavCmdResultDuplicate));
}

void VehicleCommandQueueTest::componentAllIsRefused()
{
    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    _vehicle->sendMavCommand(MAV_COMP_ID_ALL, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0), (QVariantList{1, 0, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_FAILED),
                                         int(Vehicle::MavCmdResultOnly)}));
    QCOMPARE(_app()->appMessages().at(0).second,
             QStringLiteral("Unable to send command: Internal error - MAV_COMP_ID_ALL not supported."));
    QVERIFY(_peer->sync());
    QCOMPARE(VehicleTest::countCommands(_peer->received(), MAV_CMD_COMPONENT_ARM_DISARM), 0);
}

void VehicleCommandQueueTest::motorTestMayRepeat()
{
    _vehicle->sendMavCommand(1, MAV_CMD_DO_MOTOR_TEST, false, 1);
    _vehicle->sendMavCommand(1, MAV_CMD_DO_MOTOR_TEST, false, 2);
    QTRY_COMPARE(VehicleTest::countCommands(_peer->received(), MAV_CMD_DO_MOTOR_TEST), 2);
    QVERIFY(_app()->appMessages().isEmpty());
}

void VehicleCommandQueueTest::oneTryThenNoResponse()
{
    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    const qint64 start = _clock.elapsed();
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    QTRY_VERIFY_WITH_TIMEOUT(result.count() == 1, VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs));
    const qint64 after = _clock.elapsed() - start;
    QVERIFY2(after >= ackTimeout(), qPrintable(QString::number(after)));
    QCOMPARE(result.at(0), (QVariantList{1, 1, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_FAILED),
                                         int(Vehicle::MavCmdResultNoResponse)}));
    QCOMPARE(_app()->appMessages().last().second,
             QStringLiteral("Vehicle did not respond to command: MAV_CMD(%1)").arg(int(MAV_CMD_COMPONENT_ARM_DISARM)));
    QCOMPARE(_times.value(MAV_CMD_COMPONENT_ARM_DISARM).size(), 1);
}

void VehicleCommandQueueTest::resendsWaitTheirFullTime()
{
    // Three tries: each send waits its full time (checked at the queue's interval) before the next.
    CommandOutcome outcome;
    outcome.clock.start();
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &outcome;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_PREFLIGHT_STORAGE, 1);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.calls == 1, VehicleTest::protocolDeadline(4 * Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(outcome.failureCode, int(Vehicle::MavCmdResultNoResponse));
    QCOMPARE(outcome.result, int(MAV_RESULT_FAILED));

    QCOMPARE(_times.value(MAV_CMD_PREFLIGHT_STORAGE).size(), 3);
    // Each of the three waited out the time-out before the next or the give-up: by a clock started before the
    // command was queued, so only a lower bound, which load can only lengthen (the peer's receive times, which a
    // loaded machine bunches, do not time it).
    QVERIFY2(outcome.at >= 3 * ackTimeout(), qPrintable(QString::number(outcome.at)));
    QCOMPARE(_vehicle->pendingCommandCount(), 0);
}

void VehicleCommandQueueTest::inProgressStopsResends()
{
    CommandOutcome outcome;
    outcome.clock.start();
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &outcome;
    handlers.onProgress = &onProgress;
    handlers.progressContext = &outcome;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_PREFLIGHT_STORAGE, 1);
    QVERIFY(_peer->waitForCommand(MAV_CMD_PREFLIGHT_STORAGE));
    // Half-way through the wait for the answer.
    QTest::qWait(ackTimeout() / 2);
    _peer->send(VehicleTest::commandAck(MAV_CMD_PREFLIGHT_STORAGE, MAV_RESULT_IN_PROGRESS, 1, 1, 255, 190, 40));
    const qint64 inProgressAt = outcome.clock.elapsed();
    QTRY_COMPARE(outcome.progressCalls, 1);
    QCOMPARE(outcome.lastProgress, 40);
    QCOMPARE(outcome.calls, 0);

    // No resend follows; the command is given up a full wait after the last IN_PROGRESS.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.calls == 1, VehicleTest::protocolDeadline(2 * Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(outcome.failureCode, int(Vehicle::MavCmdResultNoResponse));
    QVERIFY2(outcome.at - inProgressAt >= ackTimeout() - early(), qPrintable(QString::number(outcome.at - inProgressAt)));
    QCOMPARE(_times.value(MAV_CMD_PREFLIGHT_STORAGE).size(), 1);
}

void VehicleCommandQueueTest::ackMustBeForThisStation()
{
    CommandOutcome outcome;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &outcome;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_COMPONENT_ARM_DISARM, 1);
    QVERIFY(_peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM));

    // An answer to another ground station, and one that claims to come from system 0.
    const uint before = _vehicle->messagesReceived();
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED, 1, 1, 77, 190));
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED, 0, 1, 255, 190));
    QTRY_VERIFY(_vehicle->messagesReceived() >= before + 2);
    QCOMPARE(outcome.calls, 0);

    // A MAVLink 1 answer has no target: it counts.
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED, 1, 1, 0, 0));
    QTRY_COMPARE(outcome.calls, 1);
    QCOMPARE(outcome.result, int(MAV_RESULT_ACCEPTED));
    QCOMPARE(outcome.failureCode, int(Vehicle::MavCmdResultOnly));
    QCOMPARE(outcome.compId, 1);

    // And the one to this station.
    CommandOutcome second;
    handlers.resultContext = &second;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_COMPONENT_ARM_DISARM, 0);
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_DENIED, 1, 1, 255, 190));
    QTRY_COMPARE(second.calls, 1);
    QCOMPARE(second.result, int(MAV_RESULT_DENIED));
}

void VehicleCommandQueueTest::failingResultShowsText()
{
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_DENIED));
    QTRY_COMPARE(_app()->appMessages().size(), 1);
    QCOMPARE(_app()->appMessages().at(0).second,
             QStringLiteral("MAV_CMD(%1) command denied").arg(int(MAV_CMD_COMPONENT_ARM_DISARM)));

    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, false, 1);
    const uint before = _vehicle->messagesReceived();
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_UNSUPPORTED));
    QTRY_VERIFY(_vehicle->messagesReceived() > before);
    QCOMPARE(_vehicle->pendingCommandCount(), 0);
    QCOMPARE(_app()->appMessages().size(), 1);
}

void VehicleCommandQueueTest::commandIntFrames()
{
    _vehicle->sendMavCommandInt(1, MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL, false, 1, 2, 3, 4, 12.5, -45.25, 30);
    _vehicle->sendMavCommandInt(1, MAV_CMD_DO_SET_ROI_LOCATION, MAV_FRAME_MISSION, false, 0, 0, 0, 0, 7.9, 3.2, 1);
    QTRY_COMPARE(_peer->received(MAVLINK_MSG_ID_COMMAND_INT).size(), 2);
    QList<mavlink_command_int_t> commands;
    for (const mavlink_message_t &m : _peer->received(MAVLINK_MSG_ID_COMMAND_INT)) {
        mavlink_command_int_t c;
        mavlink_msg_command_int_decode(&m, &c);
        commands << c;
    }
    QCOMPARE(commands.at(0).command, uint16_t(MAV_CMD_DO_REPOSITION));
    QCOMPARE(commands.at(0).x, 125000000);
    QCOMPARE(commands.at(0).y, -452500000);
    QCOMPARE(commands.at(0).z, 30.0f);
    QCOMPARE(commands.at(0).param4, 4.0f);
    QCOMPARE(commands.at(0).current, uint8_t(0));
    QCOMPARE(commands.at(0).autocontinue, uint8_t(0));
    QCOMPARE(commands.at(1).frame, uint8_t(MAV_FRAME_MISSION));
    QCOMPARE(commands.at(1).x, 7);
    QCOMPARE(commands.at(1).y, 3);
}

void VehicleCommandQueueTest::requestedMessageBeforeAck()
{
    RequestOutcome outcome;
    _vehicle->requestMessage(&onRequestResult, &outcome, 1, MAVLINK_MSG_ID_HOME_POSITION);
    QVERIFY(_peer->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_HOME_POSITION));
    mavlink_home_position_t home{};
    home.latitude = 473977420;
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, home));
    QTRY_COMPARE(outcome.calls, 1);
    QCOMPARE(outcome.failureCode, int(Vehicle::RequestMessageOk));
    QCOMPARE(outcome.result, int(MAV_RESULT_ACCEPTED));
    QCOMPARE(outcome.msgid, uint32_t(MAVLINK_MSG_ID_HOME_POSITION));

    // The late acknowledgement is not in the list any more; the request was not resent.
    _peer->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, MAV_RESULT_ACCEPTED));
    // Past the time a resend would have gone out.
    QTest::qWait(ackTimeout() + 2 * checkInterval());
    QVERIFY(_peer->sync());
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(_times.value(MAV_CMD_REQUEST_MESSAGE).size(), 1);
}

void VehicleCommandQueueTest::requestedMessageThatNeverComes()
{
    // The vehicle accepts the request, then falls silent: the wait still ends.
    RequestOutcome outcome;
    outcome.clock.start();
    _vehicle->requestMessage(&onRequestResult, &outcome, 1, MAVLINK_MSG_ID_HOME_POSITION);
    QVERIFY(_peer->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_HOME_POSITION));
    // When the vehicle has taken the acknowledgement in.
    qint64 ackedAt = -1;
    QObject receiver;
    (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, &receiver, [&](const mavlink_message_t &message) {
        if (message.msgid == MAVLINK_MSG_ID_COMMAND_ACK && ackedAt < 0) {
            ackedAt = outcome.clock.elapsed();
        }
    });
    _peer->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, MAV_RESULT_ACCEPTED));
    QTRY_VERIFY(ackedAt >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.calls == 1, VehicleTest::protocolDeadline(Vehicle::requestMessageWaitMsecs));
    QCOMPARE(outcome.failureCode, int(Vehicle::RequestMessageNotReceived));
    QCOMPARE(outcome.result, int(MAV_RESULT_FAILED));
    const qint64 waited = outcome.at - ackedAt;
    const int wait = ZvtTimerScale::ms(Vehicle::requestMessageWaitMsecs);
    QVERIFY2(waited >= wait - early(), qPrintable(QString::number(waited)));
}

void VehicleCommandQueueTest::requestDuplicate()
{
    RequestOutcome first;
    RequestOutcome second;
    RequestOutcome third;
    _vehicle->requestMessage(&onRequestResult, &first, 1, MAVLINK_MSG_ID_HOME_POSITION);
    // The same message, and another one of the same component while its request is unanswered.
    _vehicle->requestMessage(&onRequestResult, &second, 1, MAVLINK_MSG_ID_HOME_POSITION);
    _vehicle->requestMessage(&onRequestResult, &third, 1, MAVLINK_MSG_ID_EXTENDED_SYS_STATE);
    QCOMPARE(second.calls, 1);
    QCOMPARE(second.failureCode, int(Vehicle::RequestMessageDuplicate));
    QCOMPARE(second.result, int(MAV_RESULT_FAILED));
    QCOMPARE(third.calls, 1);
    QCOMPARE(third.failureCode, int(Vehicle::RequestMessageDuplicate));
    QCOMPARE(first.calls, 0);

    mavlink_home_position_t home{};
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, home));
    QTRY_COMPARE(first.calls, 1);
    QCOMPARE(first.failureCode, int(Vehicle::RequestMessageOk));
}

void VehicleCommandQueueTest::dueAckSettlesNoOtherRequest_data()
{
    QTest::addColumn<bool>("newLink");
    // A new link of the vehicle asks for the board identity straight on that link, outside the queue.
    QTest::newRow("identity request of a new link") << true;
    // The message came before its acknowledgement, and another request went out.
    QTest::newRow("message before its acknowledgement") << false;
}

void VehicleCommandQueueTest::dueAckSettlesNoOtherRequest()
{
    // A REQUEST_MESSAGE acknowledgement does not say which message was asked for: one still due for an earlier
    // request must not be taken as the answer to the one the queue waits for, whose refusal then went unheard.
    QFETCH(bool, newLink);
    RequestOutcome outcome;
    VehicleTestPeer second(QStringLiteral("SecondLink"));
    VehicleTestPeer *dueOn = _peer;
    if (newLink) {
        _vehicle->requestMessage(&onRequestResult, &outcome, 1, MAVLINK_MSG_ID_HOME_POSITION);
        QVERIFY(_peer->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_HOME_POSITION));
        QSignalSpy added(_vehicle->vehicleLinkManager(), &VehicleLinkManager::vehicleLinkAdded);
        second.send(VehicleTest::heartbeat(1));
        QVERIFY(added.count() == 1 || added.wait(ZvtTest::scaledMs(5000)));
        QVERIFY(second.waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AUTOPILOT_VERSION));
        dueOn = &second;
    } else {
        RequestOutcome first;
        _vehicle->requestMessage(&onRequestResult, &first, 1, MAVLINK_MSG_ID_EXTENDED_SYS_STATE);
        QVERIFY(_peer->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_EXTENDED_SYS_STATE));
        mavlink_extended_sys_state_t state{};
        _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_EXTENDED_SYS_STATE, state));
        QTRY_COMPARE(first.calls, 1);
        QCOMPARE(first.failureCode, int(Vehicle::RequestMessageOk));
        _vehicle->requestMessage(&onRequestResult, &outcome, 1, MAVLINK_MSG_ID_HOME_POSITION);
        QVERIFY(_peer->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_HOME_POSITION));
    }

    // The due acknowledgement first, handled before the refusal goes out (two links keep no order between them).
    bool dueHandled = false;
    QObject receiver;
    (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, &receiver, [&](const mavlink_message_t &message) {
        dueHandled = dueHandled || message.msgid == MAVLINK_MSG_ID_COMMAND_ACK;
    });
    dueOn->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, MAV_RESULT_ACCEPTED));
    QTRY_VERIFY(dueHandled);
    QCOMPARE(outcome.calls, 0);
    _peer->send(VehicleTest::commandAck(MAV_CMD_REQUEST_MESSAGE, MAV_RESULT_UNSUPPORTED));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.calls == 1, VehicleTest::protocolDeadline(Vehicle::requestMessageWaitMsecs));
    QCOMPARE(outcome.failureCode, int(Vehicle::RequestMessageCommandError));
    QCOMPARE(outcome.result, int(MAV_RESULT_UNSUPPORTED));
}

void VehicleCommandQueueTest::forcedDisarmTakesThePlaceOfArm_data()
{
    QTest::addColumn<bool>("armHandler");
    QTest::addColumn<bool>("armAnswerComes");
    // The arm's refusal comes after the disarm went out: it is not the disarm's answer.
    QTest::newRow("arm answered late") << true << true;
    // The arm's answer is lost: the disarm's first answer is taken for the arm's, and the disarm is sent again.
    QTest::newRow("arm answer lost") << false << false;
}

void VehicleCommandQueueTest::forcedDisarmTakesThePlaceOfArm()
{
    // An emergency stop is not held back while an arm waits for its answer: it goes out at once in its place.
    QFETCH(bool, armHandler);
    QFETCH(bool, armAnswerComes);
    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    CommandOutcome arm;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &arm;
    if (armHandler) {
        _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_COMPONENT_ARM_DISARM, 1);
    } else {
        _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    }
    QVERIFY(_peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM, 1));
    if (!armAnswerComes) {
        _peer->setCommandAnswer(MAV_RESULT_ACCEPTED);
    }

    const QVariantList refused{1, 1, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_FAILED),
                               int(Vehicle::MavCmdResultDuplicate)};
    _vehicle->emergencyStop();
    // The arm leaves the queue, told as a duplicate is.
    if (armHandler) {
        QCOMPARE(arm.calls, 1);
        QCOMPARE(arm.result, int(MAV_RESULT_FAILED));
        QCOMPARE(arm.failureCode, int(Vehicle::MavCmdResultDuplicate));
        QCOMPARE(result.count(), 0);
    } else {
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0), refused);
    }
    QVERIFY(_app()->appMessages().isEmpty());
    // Another ordinary ARM_DISARM still meets the duplicate rule.
    const qsizetype before = result.count();
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 0);
    QCOMPARE(result.count(), before + 1);
    QCOMPARE(result.last(), refused);
    QCOMPARE(_app()->appMessages().size(), 1);
    QCOMPARE(_app()->appMessages().at(0).second,
             QStringLiteral("Unable to send command: Waiting on previous response to same command.."));
    QCOMPARE(_vehicle->pendingCommandCount(), 1);

    const auto disarm = _peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM, 0);
    QVERIFY(disarm);
    QCOMPARE(disarm->param2, Vehicle::forceDisarmMagic);
    if (armAnswerComes) {
        bool ackHandled = false;
        QObject receiver;
        (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, &receiver, [&](const mavlink_message_t &message) {
            ackHandled = ackHandled || message.msgid == MAVLINK_MSG_ID_COMMAND_ACK;
        });
        _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_DENIED));
        QTRY_VERIFY(ackHandled);
        QCOMPARE(result.count(), before + 1);
        QCOMPARE(arm.calls, armHandler ? 1 : 0);
        QCOMPARE(_vehicle->pendingCommandCount(), 1);
        _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED));
    }
    // Settled by its own answer.
    QTRY_VERIFY_WITH_TIMEOUT(result.count() == before + 2,
                             VehicleTest::protocolDeadline(2 * Vehicle::mavCommandAckTimeoutMsecs));
    QCOMPARE(result.last(), (QVariantList{1, 1, int(MAV_CMD_COMPONENT_ARM_DISARM), int(MAV_RESULT_ACCEPTED),
                                          int(Vehicle::MavCmdResultOnly)}));
    QCOMPARE(_app()->appMessages().size(), 1);
    QCOMPARE(_vehicle->pendingCommandCount(), 0);
}

void VehicleCommandQueueTest::noLinkFailsAtOnce()
{
    // The offline-editing vehicle has no link: nothing can go out, and the caller learns it at once.
    Vehicle *offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    QVERIFY(!offline->vehicleLinkManager()->primaryLink());

    CommandOutcome outcome;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &onResult;
    handlers.resultContext = &outcome;
    offline->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_COMPONENT_ARM_DISARM, 1);
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.result, int(MAV_RESULT_FAILED));
    // Told apart from a command that went out and got no answer.
    QCOMPARE(outcome.failureCode, int(Vehicle::MavCmdResultNotSent));
    QCOMPARE(offline->pendingCommandCount(), 0);

    QSignalSpy result(offline, &Vehicle::mavCommandResult);
    offline->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, true, 1);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(4).toInt(), int(Vehicle::MavCmdResultNotSent));
    QCOMPARE(_app()->appMessages().last().second, QStringLiteral("Unable to send command: no link to the vehicle."));

    RequestOutcome request;
    offline->requestMessage(&onRequestResult, &request, 1, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
    QCOMPARE(request.calls, 1);
    QCOMPARE(request.failureCode, int(Vehicle::RequestMessageCommandNoAck));
    // No request stays pending: asking again is not a duplicate.
    offline->requestMessage(&onRequestResult, &request, 1, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
    QCOMPARE(request.calls, 2);
    QCOMPARE(request.failureCode, int(Vehicle::RequestMessageCommandNoAck));
}

void VehicleCommandQueueTest::unconnectedLinkIsRefused()
{
    UnconnectedLink link;
    const uint sent = _vehicle->messagesSent();
    mavlink_message_t message = VehicleTest::heartbeat(255, 190);
    QVERIFY(!_vehicle->sendMessageOnLinkThreadSafe(&link, message));
    QVERIFY(!_vehicle->sendMessageOnLinkThreadSafe(nullptr, message));
    QCOMPARE(_vehicle->messagesSent(), sent);
    QVERIFY(_vehicle->sendMessageOnLinkThreadSafe(_peer->link(), message));
    QCOMPARE(_vehicle->messagesSent(), sent + 1);
}

void VehicleCommandQueueTest::highLatencyLinkWaitsLonger()
{
    VehicleTestPeer highLatency(QStringLiteral("HighLatency"), true);
    Vehicle *vehicle = VehicleTest::connectVehicle(&highLatency, 7);
    QVERIFY(vehicle);
    QCOMPARE(vehicle->vehicleLinkManager()->primaryLink().get(), highLatency.link());
    QSignalSpy result(vehicle, &Vehicle::mavCommandResult);
    // Queued already: the high-latency transmission's start and the standard modes request.
    QVERIFY(highLatency.waitForCommand(MAV_CMD_CONTROL_HIGH_LATENCY, 1));
    const int pending = vehicle->pendingCommandCount();
    vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, false, 1);
    QVERIFY(highLatency.waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM));
    // Longer than a normal link waits for the answer.
    QTest::qWait(ackTimeout() + 2 * checkInterval() + ZvtTimerScale::ms(500));
    QVERIFY(highLatency.sync());
    QCOMPARE(result.count(), 0);
    QCOMPARE(VehicleTest::countCommands(highLatency.received(), MAV_CMD_COMPONENT_ARM_DISARM), 1);
    QCOMPARE(vehicle->pendingCommandCount(), pending + 1);
    highLatency.closeLink();
}

void VehicleCommandQueueTest::answersAreAwaitedOnTheLink()
{
    LinkInterface *link = _peer->link();
    QVERIFY(link);
    QTRY_VERIFY(!link->awaitingReply());

    // A command waits for its acknowledgement.
    QSignalSpy result(_vehicle, &Vehicle::mavCommandResult);
    _vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, false, 1);
    QVERIFY(_peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM));
    QVERIFY(link->awaitingReply());
    _peer->send(VehicleTest::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED));
    QVERIFY(result.wait(3000));
    QTRY_VERIFY(!link->awaitingReply());

    // A parameter write waits for the vehicle's echo.
    _vehicle->parameterManager()->getParameter(1, QStringLiteral("TEST_PARAM"))->setRawValue(2.0);
    QVERIFY(_peer->waitFor([](const mavlink_message_t &m) { return m.msgid == MAVLINK_MSG_ID_PARAM_SET; }));
    QVERIFY(link->awaitingReply());
    mavlink_param_value_t value{};
    value.param_value = 2;
    value.param_count = 1;
    value.param_type = MAV_PARAM_TYPE_REAL32;
    std::strncpy(value.param_id, "TEST_PARAM", sizeof(value.param_id));
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_PARAM_VALUE, value));
    QTRY_VERIFY(!link->awaitingReply());

    // Another exchange tells the vehicle; one that goes waits no more.
    auto *exchange = new QObject(this);
    _vehicle->setAwaitingReply(exchange, true);
    QVERIFY(link->awaitingReply());
    _vehicle->setAwaitingReply(exchange, false);
    QTRY_VERIFY(!link->awaitingReply());
    _vehicle->setAwaitingReply(exchange, true);
    QVERIFY(link->awaitingReply());
    delete exchange;
    QTRY_VERIFY(!link->awaitingReply());
}

ZVT_VEHICLE_TEST_MAIN(VehicleCommandQueueTest)

#include "VehicleCommandQueueTest.moc"
