/*
 * Runs a table of state functions in order, driven by calls to advance(): entering a state calls
 * its function, and the next call enters the one after it. A state that advances at once does so
 * inside the running call, so skipped states nest on the stack. Running off the table and fail()
 * both clear _active before they call their hook, so a hook may restart the machine.
 */
#include "StateMachine.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(StateMachineLog, "zvt.utilities.statemachine")

StateMachine::StateMachine(QObject *parent)
    : QObject(parent)
{
}

void StateMachine::start()
{
    // _stateIndex is kept: after a failure in state 2, start() goes on with state 3, while
    // restart() begins again at 0.
    _active = true;
    _failed = false;
    _errorString.clear();
    advance();
}

void StateMachine::restart()
{
    _stateIndex = -1;
    start();
}

void StateMachine::advance()
{
    if (!_active) {
        return;
    }
    ++_stateIndex;
    if (_stateIndex < stateCount()) {
        qCDebug(StateMachineLog) << metaObject()->className() << "state" << _stateIndex;
        stateFunctions()[_stateIndex](this);
    } else {
        _active = false;
        qCDebug(StateMachineLog) << metaObject()->className() << "completed";
        statesCompleted();
    }
}

void StateMachine::statesCompleted()
{
}

void StateMachine::statesFailed(const QString &errorString)
{
    Q_UNUSED(errorString)
}

void StateMachine::fail(const QString &errorString)
{
    if (!_active) {
        return;
    }
    _active = false;
    _failed = true;
    _errorString = errorString;
    qCDebug(StateMachineLog) << metaObject()->className() << "failed in state" << _stateIndex << errorString;
    statesFailed(errorString);
}

int StateMachine::_weightOf(int index) const
{
    const int *weights = stateWeights();
    return weights ? weights[index] : 1;
}

int StateMachine::totalWeight() const
{
    int total = 0;
    for (int i = 0; i < stateCount(); ++i) {
        total += _weightOf(i);
    }
    return total;
}

float StateMachine::progress(double stateProgress) const
{
    const int count = stateCount();
    const int total = totalWeight();
    if (total <= 0) {
        return (_stateIndex >= count) ? 1.0f : 0.0f;
    }
    // The index is -1 before the first state and at least the count after the last, hence the
    // clamp. With weights 1, 3, 1, index 1 and stateProgress 0.5, the result is (1.5 + 1) / 5 =
    // 0.5.
    const int index = qBound(-1, _stateIndex, count);
    int before = 0;
    for (int i = 0; i < index && i < count; ++i) {
        before += _weightOf(i);
    }
    if (index < 0 || index >= count) {
        return static_cast<float>(before) / static_cast<float>(total);
    }
    const float current = static_cast<float>(_weightOf(index)) * static_cast<float>(qBound(0.0, stateProgress, 1.0));
    return (current + static_cast<float>(before)) / static_cast<float>(total);
}
