/*
 * Runs a TCP client connection on a thread of its own and presents it as a link. Connect, write
 * and disconnect are queued to the worker and return at once; the results come back as queued
 * worker signals, which the slots here pass on as the link's own signals. The constructor starts
 * the thread, and the destructor ends it, which also deletes the worker.
 */
#include "TCPLink.h"

#include "TCPConfiguration.h"
#include "TCPWorker.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>

TCPLink::TCPLink(SharedLinkConfigurationPtr &config, QObject *parent)
    : LinkInterface(config, parent)
    , _tcpConfig(qobject_cast<const TCPConfiguration *>(config.get()))
    , _worker(new TCPWorker())
    , _workerThread(new QThread(this))
{
    Q_ASSERT(_tcpConfig);
    config->setTryAutoConnectFrequency(tryAutoConnectFrequencyMsecs);

    _workerThread->setObjectName(QStringLiteral("TCP_%1").arg(_tcpConfig->name()));
    // moveToThread() refuses an object that has a parent, which is why the worker is created
    // without one.
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);

    (void)connect(_workerThread, &QThread::started, _worker, &TCPWorker::setupSocket);
    // Deleted on its own thread as that ends: a deferred delete posted there was never run.
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);

    (void)connect(_worker, &TCPWorker::connected, this, &TCPLink::_onConnected, Qt::QueuedConnection);
    (void)connect(_worker, &TCPWorker::disconnected, this, &TCPLink::_onDisconnected, Qt::QueuedConnection);
    (void)connect(_worker, &TCPWorker::errorOccurred, this, &TCPLink::_onErrorOccurred, Qt::QueuedConnection);
    (void)connect(_worker, &TCPWorker::dataReceived, this, &TCPLink::_onDataReceived, Qt::QueuedConnection);
    (void)connect(_worker, &TCPWorker::dataSent, this, &TCPLink::_onDataSent, Qt::QueuedConnection);

    // Started last, so that setupSocket() is already connected to started(). That signal comes on
    // the new thread before its event loop runs, so the socket exists before a queued
    // connectToHost() is handled.
    _workerThread->start();
}

TCPLink::~TCPLink()
{
    // The worker's destructor disconnects once more, which covers a queued call that the ending
    // thread does not get to.
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectFromHost", Qt::QueuedConnection);
    if (!_endWorkerThread(_workerThread)) {
        qCWarning(TCPLinkLog) << "Failed to wait for TCP Thread to close";
    }
}

// Returns before the socket is closed; disconnected() follows through _onDisconnected(). If the
// socket is not connected, this call brings no such signal.
void TCPLink::disconnect()
{
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectFromHost", Qt::QueuedConnection);
}

bool TCPLink::isConnected() const
{
    // Can already be true while the queued connected() signal is still on its way to this thread.
    return _worker->isConnected();
}

bool TCPLink::isSecureConnection() const
{
    return QHostAddress(_tcpConfig->host()).isLoopback();
}

// The result tells whether the call was queued, not whether the connection succeeded.
bool TCPLink::_connect()
{
    // The worker gets what to connect to now: it never reads the configuration from its thread.
    return QMetaObject::invokeMethod(_worker, "connectToHost", Qt::QueuedConnection,
                                     Q_ARG(QString, _tcpConfig->host()), Q_ARG(quint16, _tcpConfig->port()));
}

void TCPLink::_writeBytes(const QByteArray &bytes)
{
    (void)QMetaObject::invokeMethod(_worker, "writeData", Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
}

void TCPLink::_onConnected()
{
    emit connected();
}

void TCPLink::_onDisconnected()
{
    emit disconnected();
}

void TCPLink::_onErrorOccurred(const QString &errorString)
{
    qCWarning(TCPLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("TCP Link Error"),
                            tr("Link %1: (Host: %2 Port: %3) %4")
                                .arg(_tcpConfig->name(), _tcpConfig->host(), QString::number(_tcpConfig->port()),
                                     errorString));
}

void TCPLink::_onDataReceived(const QByteArray &data)
{
    emit bytesReceived(this, data);
}

void TCPLink::_onDataSent(const QByteArray &data)
{
    emit bytesSent(this, data);
}
