/*
 * Sets up or tears down a device by writing its parameter chain through a writer made for that one
 * run. setup and teardown refuse while a run is going; otherwise _startWrite marks the object
 * running and ties the writer's signals to the slot pair for that direction. Those slots call
 * _finishWrite, then emit the outcome. isMatch only compares and leaves the running flag alone.
 */
#include "MrvBasicPeripheral.h"

#include "MrvParameterGroup.h"

MrvBasicPeripheral::MrvBasicPeripheral(int instance, Vehicle *vehicle, QObject *parent)
    : MrvPeripheral(instance, vehicle, parent)
{
}

bool MrvBasicPeripheral::_startWrite(MrvParameterGroup *group, int timeoutMs, bool teardown)
{
    // Set before write(), as are the connections below, because a chain without parameters can
    // report writeDone inside that call.
    setRunning(true);
    auto *writer = new MrvParameterWriter(vehicle(), this);
    if (teardown) {
        connect(writer, &MrvParameterWriter::writeDone, this, &MrvBasicPeripheral::onTeardownWriteCompleted);
        connect(writer, &MrvParameterWriter::writeTimeout, this, &MrvBasicPeripheral::onTeardownWriteTimeout);
    } else {
        connect(writer, &MrvParameterWriter::writeDone, this, &MrvBasicPeripheral::onWriteCompleted);
        connect(writer, &MrvParameterWriter::writeTimeout, this, &MrvBasicPeripheral::onWriteTimeout);
    }
    if (writer->write(group, timeoutMs)) {
        return true;
    }
    // A refused write sends no signal, so the flag and the writer are cleared here.
    setRunning(false);
    writer->deleteLater();
    return false;
}

int MrvBasicPeripheral::setup(int timeoutMs)
{
    if (running()) {
        return -1;
    }
    MrvParameterGroup *group = setupGroup();
    if (!group) {
        // Emitted before setup returns, so a directly connected listener runs first.
        emit setupCompleted();
        return 0;
    }
    return _startWrite(group, timeoutMs, false) ? 0 : -1;
}

bool MrvBasicPeripheral::teardown(int timeoutMs)
{
    if (running()) {
        return false;
    }
    MrvParameterGroup *group = teardownGroup();
    if (!group) {
        emit teardownCompleted();
        return true;
    }
    return _startWrite(group, timeoutMs, true);
}

bool MrvBasicPeripheral::isMatch()
{
    return isMatch(MrvParameterWriter::Matcher());
}

bool MrvBasicPeripheral::isMatch(const MrvParameterWriter::Matcher &matcher)
{
    MrvParameterGroup *group = setupGroup();
    if (!group) {
        return true;
    }
    // The comparison finishes before matches() returns, so a writer on the stack is enough.
    MrvParameterWriter writer(vehicle());
    return writer.matches(group, matcher);
}

// The writer that reported: not running any more and deleted later. False for another sender.
bool MrvBasicPeripheral::_finishWrite()
{
    auto *writer = qobject_cast<MrvParameterWriter *>(sender());
    if (!writer) {
        return false;
    }
    // Cleared before the calling slot emits the outcome, so a listener can start the next run at
    // once. The writer is still emitting at this point, hence deleteLater.
    setRunning(false);
    writer->deleteLater();
    return true;
}

void MrvBasicPeripheral::onWriteCompleted(int succeeded, int failed)
{
    Q_UNUSED(succeeded);
    if (!_finishWrite()) {
        return;
    }
    // One failure is enough: 5 succeeded and 1 failed gives setupFailed(false).
    if (failed > 0) {
        emit setupFailed(false);
    } else {
        emit setupCompleted();
    }
}

void MrvBasicPeripheral::onWriteTimeout()
{
    if (_finishWrite()) {
        emit setupFailed(true);
    }
}

void MrvBasicPeripheral::onTeardownWriteCompleted(int succeeded, int failed)
{
    Q_UNUSED(succeeded);
    if (!_finishWrite()) {
        return;
    }
    if (failed > 0) {
        emit teardownFailed(false);
    } else {
        emit teardownCompleted();
    }
}

void MrvBasicPeripheral::onTeardownWriteTimeout()
{
    if (_finishWrite()) {
        emit teardownFailed(true);
    }
}
