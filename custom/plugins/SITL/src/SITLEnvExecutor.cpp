/*
 * Holds start requests in a queue whose first entry is the one being started, and listens to that
 * entry's stateChanged. ConnectedState opens the gate and releases the rest; ErrorState or
 * DisconnectedState moves on to the next entry.
 */
#include "SITLEnvExecutor.h"

#include "SITLConnection.h"

namespace Mrv {

SITLEnvExecutor::SITLEnvExecutor(QObject *parent)
    : QObject(parent)
{
}

void SITLEnvExecutor::execute(SITLConnection *connection)
{
    if (!connection) {
        return;
    }
    if (_ready) {
        connection->checkFilesAndStart();
        return;
    }
    if (_waiting.contains(connection)) {
        return;
    }
    _waiting.append(connection);
    // Only the first entry starts here; a later one waits until onStateChanged or remove reaches
    // it.
    if (_waiting.size() == 1) {
        _startNext(nullptr);
    }
}

void SITLEnvExecutor::_startNext(SITLConnection *previous)
{
    if (previous) {
        (void)disconnect(previous, &SITLConnection::stateChanged, this, &SITLEnvExecutor::onStateChanged);
    }
    if (_waiting.isEmpty()) {
        return;
    }
    SITLConnection *first = _waiting.first();
    (void)connect(first, &SITLConnection::stateChanged, this, &SITLEnvExecutor::onStateChanged, Qt::UniqueConnection);
    first->checkFilesAndStart();
}

void SITLEnvExecutor::onStateChanged()
{
    auto *connection = qobject_cast<SITLConnection *>(sender());
    if (!connection || _waiting.isEmpty() || _waiting.first() != connection) {
        return;
    }
    if (_ready || connection->state() == SITLConnection::ConnectedState) {
        _waiting.removeFirst();
        (void)disconnect(connection, &SITLConnection::stateChanged, this, &SITLEnvExecutor::onStateChanged);
        _ready = true;
        // The queue is emptied before the calls, so a start that changes it cannot disturb the
        // loop.
        for (SITLConnection *waiting : std::exchange(_waiting, {})) {
            waiting->checkFilesAndStart();
        }
        return;
    }
    if (connection->state() == SITLConnection::ErrorState || connection->state() == SITLConnection::DisconnectedState) {
        _waiting.removeFirst();
        _startNext(connection);
    }
}

void SITLEnvExecutor::remove(SITLConnection *connection)
{
    if (!connection || _ready) {
        return;
    }
    const qsizetype index = _waiting.indexOf(connection);
    if (index < 0) {
        return;
    }
    _waiting.removeAt(index);
    // Index 0 is the start in progress, so the next entry takes its place; a later one just
    // leaves.
    if (index == 0) {
        _startNext(connection);
    }
}

} // namespace Mrv
