/*
 * Passes calls and results between the link's own thread and a UDPWorker that does all socket work
 * on another. Requests are posted to the worker's event loop and run there in the order posted;
 * its signals come back queued and are emitted again as the link's. Only isConnected() and
 * holdCount() read the worker directly, through atomics.
 */
#include "UDPLink.h"

#include "UDPConfiguration.h"
#include "UDPWorker.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>

UDPLink::UDPLink(SharedLinkConfigurationPtr &config, QObject *parent)
    : LinkInterface(config, parent)
    , _udpConfig(qobject_cast<const UDPConfiguration *>(config.get()))
    , _worker(new UDPWorker(_udpConfig))
    , _workerThread(new QThread(this))
{
    Q_ASSERT(_udpConfig);
    (void)qRegisterMetaType<QList<LinkInterface::ReceivedPart>>();

    _workerThread->setObjectName(QStringLiteral("UDP_%1").arg(_udpConfig->name()));
    // The worker is created without a parent, since Qt does not move an object that has one.
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);

    (void)connect(_workerThread, &QThread::started, _worker, &UDPWorker::setupSocket);
    // Deleted on its own thread as that ends: a deferred delete posted there was never run.
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);

    (void)connect(_worker, &UDPWorker::connected, this, &UDPLink::_onConnected, Qt::QueuedConnection);
    (void)connect(_worker, &UDPWorker::disconnected, this, &UDPLink::_onDisconnected, Qt::QueuedConnection);
    (void)connect(_worker, &UDPWorker::errorOccurred, this, &UDPLink::_onErrorOccurred, Qt::QueuedConnection);
    (void)connect(_worker, &UDPWorker::dataReceived, this, &UDPLink::_onDataReceived, Qt::QueuedConnection);
    (void)connect(_worker, &UDPWorker::dataSent, this, &UDPLink::_onDataSent, Qt::QueuedConnection);

    // Started last, so that no signal is missed. setupSocket runs as the thread starts, before its
    // event loop takes posted calls, so connectLink finds a socket.
    _workerThread->start();
}

UDPLink::~UDPLink()
{
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectLink", Qt::QueuedConnection);
    // The worker is deleted as the thread finishes, so _worker must not be used after this.
    if (!_endWorkerThread(_workerThread)) {
        qCWarning(UDPLinkLog) << "Failed to wait for UDP Thread to close";
    }
}

void UDPLink::disconnect()
{
    // The socket closes later, on the worker's thread: isConnected() may still be true when this
    // returns.
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectLink", Qt::QueuedConnection);
}

bool UDPLink::isConnected() const
{
    // May change before connected() or disconnected() arrives here, as those wait in this thread's
    // queue.
    return _worker->isConnected();
}

quint64 UDPLink::holdCount() const
{
    return _worker->holdCount();
}

void UDPLink::_awaitingReplyChanged(bool awaiting)
{
    (void)QMetaObject::invokeMethod(_worker, "setAwaitingReply", Qt::QueuedConnection, Q_ARG(bool, awaiting));
}

void UDPLink::_signingKeyChanged(const QByteArray &key)
{
    (void)QMetaObject::invokeMethod(_worker, "setSigningKey", Qt::QueuedConnection, Q_ARG(QByteArray, key));
}

bool UDPLink::_connect()
{
    // True means only that the call was posted; a failed bind is reported later through
    // _onErrorOccurred.
    return QMetaObject::invokeMethod(_worker, "connectLink", Qt::QueuedConnection);
}

void UDPLink::_writeBytes(const QByteArray &bytes)
{
    (void)QMetaObject::invokeMethod(_worker, "writeData", Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
}

void UDPLink::_onConnected()
{
    emit connected();
}

void UDPLink::_onDisconnected()
{
    emit disconnected();
}

void UDPLink::_onErrorOccurred(const QString &errorString)
{
    qCWarning(UDPLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("UDP Link Error"), tr("Link %1: %2").arg(_udpConfig->name(), errorString));
}

void UDPLink::_onDataReceived(const QByteArray &data, const QList<LinkInterface::ReceivedPart> &parts)
{
    // Each part ends at an offset into data: 40 bytes from one sender, then 20 from another, give
    // ends 40 and 60.
    _emitBytesReceived(data, parts);
}

void UDPLink::_onDataSent(const QByteArray &data)
{
    emit bytesSent(this, data);
}
