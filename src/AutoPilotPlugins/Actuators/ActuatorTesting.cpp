/*
 * Drives the tests as a small state machine per actuator. Slider calls and the watchdog mark
 * records as Running or StopRequested, _sendNextCommand picks the next marked record, and the
 * answer in _handleAck clears the in-flight flag and picks again. A running record is sent over
 * and over in this way until a stop is asked for. _lastServed links the pending answer to its
 * record.
 */
#include "ActuatorTesting.h"

#include "ActuatorsConfigLog.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"

#include <QtCore/QPointer>

#include <limits>
#include <memory>

namespace ActuatorTesting {

namespace {

// What a test command's answer needs to find its test again.
class TestCommandContext : public QObject
{
public:
    TestCommandContext(QObject *parent, ActuatorTest *test)
        : QObject(parent)
        , test(test)
    {
    }

    // Turns null when the test object is destroyed before the answer arrives, so a late answer is
    // dropped.
    QPointer<ActuatorTest> test;
};

} // namespace

Actuator::Actuator(QObject *parent, const QString &label, float min, float max, float defaultValue, int function,
                   bool isMotor)
    : QObject(parent)
    , _label(label)
    , _min(min)
    , _max(max)
    , _defaultValue(defaultValue)
    , _function(function)
    , _isMotor(isMotor)
{
}

ActuatorTest::ActuatorTest(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _actuators(new QmlObjectListModel(this))
{
    (void)connect(&_watchdog, &QTimer::timeout, this, &ActuatorTest::_checkTimeouts);
    _watchdog.start(kTimeoutMs);
}

ActuatorTest::~ActuatorTest()
{
    _watchdog.stop();
    _actuators->clearAndDeleteContents();
    delete _allMotorsActuator;
}

void ActuatorTest::setActive(bool active)
{
    qCDebug(ActuatorsConfigLog) << "setting active: " << active;
    // Stops are requested before the flag changes. stopControl does not look at _active, so they
    // still go out while the test is inactive.
    if (!active) {
        stopControl(-1);
    }
    _active = active;
}

void ActuatorTest::setChannelTo(int index, float value)
{
    if (!_active || index < 0 || index >= _records.size()) {
        return;
    }
    qCDebug(ActuatorsConfigLog) << "setting actuator: index:" << index << "value:" << value;
    Record &record = _records[index];
    record.value = value;
    record.state = TestState::Running;
    // Restarted with each slider call. A record in Running therefore has a started timer, which
    // _checkTimeouts relies on.
    record.lastUpdate.start();
    _sendNextCommand();
}

// An index of -1 addresses all records; other negatives and indexes past the end are ignored. Idle
// and already stopping records keep their state, so a repeated call asks for no second stop.
void ActuatorTest::stopControl(int index)
{
    if (index < -1 || index >= _records.size()) {
        return;
    }
    qCDebug(ActuatorsConfigLog) << "stop actuator control: index:" << index;
    for (int i = 0; i < _records.size(); ++i) {
        if ((index == -1 || index == i) && _records.at(i).state == TestState::Running) {
            _records[i].state = TestState::StopRequested;
        }
    }
    _sendNextCommand();
}

void ActuatorTest::setActuators(const QList<Actuator *> &actuators)
{
    _actuators->clearAndDeleteContents();
    if (_allMotorsActuator) {
        _allMotorsActuator->deleteLater();
        _allMotorsActuator = nullptr;
    }
    const Actuator *lastMotor = nullptr;
    for (Actuator *actuator : actuators) {
        _actuators->append(actuator);
        if (actuator->isMotor()) {
            lastMotor = actuator;
        }
    }
    if (lastMotor) {
        // Takes its limits and function number from the last motor in the list. It is kept outside
        // the list, has no test record and no parent, and is deleted separately.
        _allMotorsActuator = new Actuator(nullptr, tr("All Motors"), lastMotor->min(), lastMotor->max(),
                                          lastMotor->defaultValue(), lastMotor->function(), true);
    }
    _clearStates();
    emit actuatorsChanged();
}

void ActuatorTest::_clearStates()
{
    // An answer still pending then matches no record, and the next round starts at index 0.
    _lastServed = -1;
    _records = QList<Record>(_actuators->count());
}

void ActuatorTest::_sendNextCommand()
{
    if (_commandInFlight || _records.isEmpty()) {
        return;
    }
    for (int examined = 0; examined < _records.size(); ++examined) {
        // Round robin: with three records and 2 served last, the search goes 0, 1, 2, so one busy
        // slider cannot hold back the others.
        _lastServed = (_lastServed + 1) % int(_records.size());
        Record &record = _records[_lastServed];
        const int function = _actuators->value<Actuator *>(_lastServed)->function();
        if (record.state == TestState::Running) {
            _sendTestCommand(function, record.value, 1.f);
            return;
        }
        if (record.state == TestState::StopRequested) {
            // Lets the accepted answer return the record to Idle. A slider move in the meantime
            // sets Running again, and that state is kept.
            record.state = TestState::Stopping;
            _sendTestCommand(function, std::numeric_limits<float>::quiet_NaN(), 0.f);
            return;
        }
    }
}

// A stop arrives here as NaN with timeout 0, a running value with timeout 1. The function number
// goes out shifted by 1000, so function 101 is sent as 1101.
void ActuatorTest::_sendTestCommand(int function, float value, float timeout)
{
    qCDebug(ActuatorsConfigLog) << "Sending actuator test function:" << function << "value:" << value;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = [](void *context, int, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        // Takes ownership back, so the context is deleted when the handler returns, also if the
        // test is gone.
        std::unique_ptr<TestCommandContext> test(static_cast<TestCommandContext *>(context));
        if (test->test) {
            test->test->_handleAck(ack.result, failureCode == Vehicle::MavCmdResultNoResponse);
        }
    };
    // A child of the vehicle: a command still waiting when the vehicle goes takes its context along.
    handlers.resultContext = new TestCommandContext(_vehicle, this);
    // Set before the send, so an answer delivered during the call could already clear it.
    _commandInFlight = true;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_ACTUATOR_TEST, value, timeout, 0.f, 0.f,
                                        float(function + 1000), 0.f, 0.f);
}

void ActuatorTest::_handleAck(int result, bool noResponse)
{
    _commandInFlight = false;
    if (noResponse) {
        return;
    }
    const bool validIndex = _lastServed >= 0 && _lastServed < _records.size();
    if (result != MAV_RESULT_ACCEPTED) {
        if (validIndex) {
            _records[_lastServed].state = TestState::Idle;
        }
        // Shown for the first failure only: the flag is not reset, so a rejected command that is
        // sent repeatedly does not flood the user with messages.
        if (!_hadFailure) {
            QString message;
            switch (result) {
            case MAV_RESULT_TEMPORARILY_REJECTED:
                message = tr("Actuator test command temporarily rejected");
                break;
            case MAV_RESULT_DENIED:
                message = tr("Actuator test command denied");
                break;
            case MAV_RESULT_UNSUPPORTED:
                message = tr("Actuator test command not supported");
                break;
            default:
                message = tr("Actuator test command failed");
                break;
            }
            ZvtAppServices::instance()->showAppMessage(message);
            _hadFailure = true;
            emit hadFailureChanged();
        }
    } else if (validIndex && _records.at(_lastServed).state == TestState::Stopping) {
        _records[_lastServed].state = TestState::Idle;
    }
    _sendNextCommand();
}

void ActuatorTest::_checkTimeouts()
{
    for (int i = 0; i < _records.size(); ++i) {
        Record &record = _records[i];
        // A record refreshed 60 ms before a tick passes that tick and is stopped at the next one,
        // at about 160 ms.
        if (record.state == TestState::Running && record.lastUpdate.elapsed() > kTimeoutMs) {
            record.state = TestState::StopRequested;
            qCWarning(ActuatorsConfigLog) << "Stopping actuator due to timeout:" << i;
        }
    }
    _sendNextCommand();
}

} // namespace ActuatorTesting
