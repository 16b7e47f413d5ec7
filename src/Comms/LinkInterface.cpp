/*
 * Carries what the kinds of link share: channel and signing setup, vehicle counting, waiters for
 * replies, the disconnect hook and the end of a worker thread. Outgoing bytes enter through
 * writeBytesThreadSafe() and go on to the _writeBytes() of the kind; writeAll() does the writing
 * to a device. _allocateMavlinkChannel() must come before signing, which works on that channel,
 * and _freeMavlinkChannel() gives it back. The last vehicle to leave starts the disconnect.
 */
#include "LinkInterface.h"

#include <QtCore/QIODevice>
#include <QtCore/QThread>

#include "LinkManager.h"
#include "MAVLinkSigning.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(LinkInterfaceLog, "zvt.comms.linkinterface")

LinkInterface::LinkInterface(SharedLinkConfigurationPtr config, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

LinkInterface::~LinkInterface()
{
    if (_vehicleReferenceCount != 0) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "still have vehicle references:" << _vehicleReferenceCount;
    }
    _config.reset();
}

void LinkInterface::_emitBytesReceived(const QByteArray &data, const QList<ReceivedPart> &parts)
{
    // Valid only during the emit: directly connected slots can read receivedParts(), a queued one
    // runs too late for it. Ends of 10 and 25 mean bytes 0 to 9 from the first sender and 10 to 24
    // from the second.
    _receivedParts = parts;
    emit bytesReceived(this, data);
    _receivedParts.clear();
}

void LinkInterface::setAwaitingReply(const QObject *waiter, bool awaiting)
{
    if (!waiter || _replyWaiters.contains(waiter) == awaiting) {
        return;
    }
    const bool before = awaitingReply();
    if (awaiting) {
        _replyWaiters.insert(waiter, connect(waiter, &QObject::destroyed, this,
                                             [this, waiter]() { setAwaitingReply(waiter, false); }));
    } else {
        (void)QObject::disconnect(_replyWaiters.take(waiter));
    }
    // Only the first waiter in and the last one out change the answer: with two waiting, one
    // leaving calls nothing.
    if (awaitingReply() != before) {
        _awaitingReplyChanged(awaitingReply());
    }
}

namespace {

LinkInterface::DisconnectHook &disconnectHook()
{
    static LinkInterface::DisconnectHook s_hook;
    return s_hook;
}

} // namespace

void LinkInterface::setDisconnectHook(DisconnectHook hook)
{
    disconnectHook() = std::move(hook);
}

void LinkInterface::_runDisconnectHook()
{
    if (const DisconnectHook &hook = disconnectHook()) {
        hook(this);
    }
}

bool LinkInterface::_endWorkerThread(QThread *thread, int timeoutMs)
{
    // Set up before the wait, so that no end of the thread can slip between a timeout and these connections;
    // after a wait that succeeds the thread goes with the link and the queued calls with it.
    (void)connect(thread, &QThread::finished, thread, [config = _config]() { Q_UNUSED(config) });
    (void)connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // quit() only ends the event loop, so a worker call still running has to return first; the
    // wait blocks the caller for up to timeoutMs.
    thread->quit();
    if (thread->wait(timeoutMs)) {
        return true;
    }
    // Destroying a running thread aborts the process: it is let go, and deletes itself on this thread once it
    // ends, holding the configuration its worker may still read until then.
    thread->setParent(nullptr);
    return false;
}

uint8_t LinkInterface::mavlinkChannel() const
{
    if (!mavlinkChannelIsSet()) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "mavlinkChannelIsSet() == false";
    }
    return _mavlinkChannel;
}

void LinkInterface::writeBytesThreadSafe(const char *bytes, int length)
{
    // Copied because the call is queued when made from another thread, and the caller's buffer may
    // be gone by the time it runs.
    const QByteArray data(bytes, length);
    (void)QMetaObject::invokeMethod(this, "_writeBytes", Qt::AutoConnection, Q_ARG(QByteArray, data));
}

void LinkInterface::removeVehicleReference()
{
    // Keeps the count from going below zero, where a later addVehicleReference() would only bring
    // it back to 0 with a vehicle on the link.
    if (_vehicleReferenceCount <= 0) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "called with no vehicle references";
        return;
    }
    if (--_vehicleReferenceCount == 0) {
        disconnect();
    }
}

bool LinkInterface::initMavlinkSigning()
{
    // A secure link signs nothing, and its channel must not check signatures left by an earlier holder.
    const QByteArray key = isSecureConnection() ? QByteArray()
                                                : SettingsManager::instance()->mavlinkSettings()->mavlink2SigningKey()
                                                      ->rawValue().toString().toUtf8();
    const uint8_t channel = mavlinkChannel();
    if (!MAVLinkSigning::initSigning(static_cast<mavlink_channel_t>(channel), key,
                                     MAVLinkSigning::acceptUnsignedCallback)) {
        qCWarning(LinkInterfaceLog) << "Failed To enable Signing on channel" << channel;
        return false;
    }
    _signingKeyChanged(key);
    qCDebug(LinkInterfaceLog) << (key.isEmpty() ? "Signing disabled on channel" : "Signing enabled on channel")
                              << channel;
    return true;
}

bool LinkInterface::_allocateMavlinkChannel()
{
    if (mavlinkChannelIsSet()) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "already have" << _mavlinkChannel;
        return true;
    }

    const uint8_t channel = LinkManager::instance()->allocateMavlinkChannel();
    if (channel == noMavlinkChannel) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "failed";
        return false;
    }
    // Must be set before initMavlinkSigning(), which asks mavlinkChannel() for it. A signing
    // failure is logged, but the channel stays allocated.
    _mavlinkChannel = channel;
    qCDebug(LinkInterfaceLog) << "_allocateMavlinkChannel" << _mavlinkChannel;
    (void)initMavlinkSigning();
    return true;
}

void LinkInterface::_freeMavlinkChannel()
{
    qCDebug(LinkInterfaceLog) << Q_FUNC_INFO << _mavlinkChannel;
    if (_mavlinkChannel != noMavlinkChannel) {
        LinkManager::instance()->freeMavlinkChannel(_mavlinkChannel);
        // A second call then gives nothing back, so a channel that another link has since taken is
        // not freed.
        _mavlinkChannel = noMavlinkChannel;
    }
}

QString LinkInterface::writeAll(QIODevice *device, const QByteArray &data)
{
    qint64 written = 0;
    while (written < data.size()) {
        // A device may take only part: of 100 bytes, 60 accepted leave 40 to write from offset 60.
        const qint64 result = device->write(data.constData() + written, data.size() - written);
        if (result == -1) {
            return tr("Could Not Send Data - Write Failed: %1").arg(device->errorString());
        }
        // Taken as a failure, since retrying without progress could loop for ever.
        if (result == 0) {
            return tr("Could Not Send Data - Write Returned 0 Bytes");
        }
        written += result;
    }
    return QString();
}
