/*
 * Counts succeeded and failed steps against a total. The setters ignore a value that would lift
 * succeeded plus failed above the total, and emit done when a change leaves _complete() true.
 */
#include "Counter.h"

Counter::Counter(QObject *parent)
    : QObject(parent)
{
}

void Counter::setTotal(uint total)
{
    // Summed in 64 bits so that large counts cannot wrap. With 4 succeeded and 2 failed, a total
    // of 5 is ignored.
    if (total == _total || quint64(total) < quint64(_succeeded) + _failed) {
        return;
    }
    _total = total;
    emit totalChanged();
    if (_complete()) {
        emit done();
    }
}

void Counter::setSucceeded(uint succeeded)
{
    if (succeeded == _succeeded || quint64(succeeded) + _failed > _total) {
        return;
    }
    _succeeded = succeeded;
    emit succeededChanged();
    if (_complete()) {
        emit done();
    }
}

void Counter::setFailed(uint failed)
{
    if (failed == _failed || quint64(_succeeded) + failed > _total) {
        return;
    }
    _failed = failed;
    emit failedChanged();
    if (_complete()) {
        emit done();
    }
}

void Counter::addSucceeded(uint n)
{
    if (n > 0 && _fits(n)) {
        _succeeded += n;
        emit succeededChanged();
        if (_complete()) {
            emit done();
        }
    }
    // Emitted even when n is 0 or was not counted.
    emit succeededAdded(int(n));
}

void Counter::addFailed(uint n)
{
    if (n > 0 && _fits(n)) {
        _failed += n;
        emit failedChanged();
        if (_complete()) {
            emit done();
        }
    }
    emit failedAdded(int(n));
}

void Counter::addTotal(uint n)
{
    // A sum beyond the largest 32-bit value is ignored instead of wrapping to a small total.
    if (n == 0 || quint64(_total) + n > 0xffffffffull) {
        return;
    }
    _total += n;
    emit totalChanged();
}

void Counter::reset()
{
    // done only follows a step that changed a count.
    if (_failed != 0) {
        // The counts fall before the total, so their sum does not exceed it in between.
        _failed = 0;
        emit failedChanged();
        if (_complete()) {
            emit done();
        }
    }
    if (_succeeded != 0) {
        _succeeded = 0;
        emit succeededChanged();
        if (_complete()) {
            emit done();
        }
    }
    if (_total != 0) {
        _total = 0;
        emit totalChanged();
    }
}
