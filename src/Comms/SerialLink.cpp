/*
 * Hands connect, disconnect and write requests to a SerialWorker on a thread of its own as queued
 * calls, and passes the worker's signals on as the link's own. Requests therefore return before
 * their outcome is known, and the result arrives later as a signal. Only isConnected reads the
 * worker directly, through its atomic flag.
 */
#include "SerialLink.h"

#include "SerialConfiguration.h"
#include "SerialWorker.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>
#include <QtSerialPort/QSerialPort>

ZVT_LOGGING_CATEGORY(SerialLinkLog, "zvt.comms.seriallink")

SerialLink::SerialLink(SharedLinkConfigurationPtr config, QObject *parent)
    : LinkInterface(config, parent)
    , _serialConfig(qobject_cast<const SerialConfiguration *>(config.get()))
    , _worker(new SerialWorker(_serialConfig))
    , _workerThread(new QThread(this))
{
    // The cast in the initializer list gives null for any other kind of configuration.
    Q_ASSERT(_serialConfig);
    _workerThread->setObjectName(QStringLiteral("Serial_%1").arg(config->name()));
    // The worker is created without a parent because Qt refuses to move an object that has one.
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);

    (void)connect(_workerThread, &QThread::started, _worker, &SerialWorker::setupPort);
    // Deleted on its own thread as that ends: a deferred delete posted there was never run.
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);

    (void)connect(_worker, &SerialWorker::connected, this, &SerialLink::_onConnected, Qt::QueuedConnection);
    (void)connect(_worker, &SerialWorker::disconnected, this, &SerialLink::_onDisconnected, Qt::QueuedConnection);
    (void)connect(_worker, &SerialWorker::dataReceived, this, &SerialLink::_onDataReceived, Qt::QueuedConnection);
    (void)connect(_worker, &SerialWorker::dataSent, this, &SerialLink::_onDataSent, Qt::QueuedConnection);
    (void)connect(_worker, &SerialWorker::errorOccurred, this, &SerialLink::_onErrorOccurred, Qt::QueuedConnection);

    // Started only after the connections above, so that the started signal is sure to reach
    // setupPort.
    _workerThread->start(QThread::InheritPriority);
}

SerialLink::~SerialLink()
{
    if (_workerThread->isRunning()) {
        // Queued rather than blocking, so that a hung worker thread cannot hang the GUI thread: the worker
        // closes its port when it is deleted at the end of the thread in any case.
        (void)QMetaObject::invokeMethod(_worker, "disconnectFromPort", Qt::QueuedConnection);
    }
    if (!_endWorkerThread(_workerThread, threadWaitMs)) {
        qCWarning(SerialLinkLog) << "Failed to wait for Serial Thread to close";
    }
}

bool SerialLink::_connect()
{
    // True means that the request was queued, not that the port is open. The settings are copied
    // here on the calling thread, so the worker need not read a configuration that may be
    // changing.
    return QMetaObject::invokeMethod(_worker, "connectToPort", Qt::QueuedConnection,
                                     Q_ARG(SerialWorker::PortSettings, SerialWorker::portSettings(_serialConfig)));
}

void SerialLink::disconnect()
{
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectFromPort", Qt::QueuedConnection);
}

bool SerialLink::isConnected() const
{
    // Can already be true before connected() is emitted here, since that signal still waits in
    // this thread's event queue.
    return _worker && _worker->isConnected();
}

bool SerialLink::isSecureConnection() const
{
    return _serialConfig && _serialConfig->usbDirect();
}

ZvtSerialPortInfo SerialLink::portInfo() const
{
    if (!_serialConfig || !isConnected()) {
        return ZvtSerialPortInfo();
    }
    // Only named, never opened: the worker thread owns the open port.
    QSerialPort port;
    port.setPortName(_serialConfig->portName());
    return ZvtSerialPortInfo(port);
}

void SerialLink::_writeBytes(const QByteArray &bytes)
{
    (void)QMetaObject::invokeMethod(_worker, "writeData", Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
}

void SerialLink::_onConnected()
{
    emit connected();
}

void SerialLink::_onDisconnected()
{
    emit disconnected();
}

void SerialLink::_onDataReceived(const QByteArray &data)
{
    emit bytesReceived(this, data);
}

void SerialLink::_onDataSent(const QByteArray &data)
{
    emit bytesSent(this, data);
}

void SerialLink::_onErrorOccurred(const QString &errorString)
{
    qCWarning(SerialLinkLog) << "Communication error:" << errorString;
    // The three-text form of arg() fills all places in one pass, so a "%2" inside a link name
    // stays as it is.
    emit communicationError(tr("Serial Link Error"),
                            tr("Link %1: (Port: %2) %3")
                                .arg(linkConfiguration()->name(), _serialConfig->portName(), errorString));
}
