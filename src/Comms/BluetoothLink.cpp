#include "BluetoothLink.h"

#include "BluetoothConfiguration.h"
#include "BluetoothWorker.h"
#include "ZvtBluetoothPermission.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>

ZVT_LOGGING_CATEGORY(BluetoothLinkLog, "zvt.comms.bluetoothlink")

BluetoothLink::BluetoothLink(SharedLinkConfigurationPtr config, QObject *parent)
    : LinkInterface(config, parent)
    , _bluetoothConfig(qobject_cast<const BluetoothConfiguration *>(config.get()))
    , _worker(new BluetoothWorker(_bluetoothConfig))
    , _workerThread(new QThread(this))
{
    Q_ASSERT(_bluetoothConfig);
    _workerThread->setObjectName(QStringLiteral("Bluetooth_%1").arg(config->name()));
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);

    (void)connect(_workerThread, &QThread::started, _worker, &BluetoothWorker::setupSocket);
    // Deleted on its own thread as that ends: a deferred delete posted there was never run.
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);

    (void)connect(_worker, &BluetoothWorker::connected, this, &BluetoothLink::_onConnected, Qt::QueuedConnection);
    (void)connect(_worker, &BluetoothWorker::disconnected, this, &BluetoothLink::_onDisconnected, Qt::QueuedConnection);
    (void)connect(_worker, &BluetoothWorker::errorOccurred, this, &BluetoothLink::_onErrorOccurred, Qt::QueuedConnection);
    (void)connect(_worker, &BluetoothWorker::dataReceived, this, &BluetoothLink::_onDataReceived, Qt::QueuedConnection);
    (void)connect(_worker, &BluetoothWorker::dataSent, this, &BluetoothLink::_onDataSent, Qt::QueuedConnection);

    _checkPermission();
    // Discovery errors of the configuration in use reach the user as link errors too.
    (void)connect(_bluetoothConfig, &BluetoothConfiguration::errorOccurred, this, &BluetoothLink::_onErrorOccurred);

    _workerThread->start(QThread::InheritPriority);
}

BluetoothLink::~BluetoothLink()
{
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectLink", Qt::QueuedConnection);
    if (!_endWorkerThread(_workerThread)) {
        qCWarning(BluetoothLinkLog) << "Failed to wait for Bluetooth Thread to close";
    }
}

void BluetoothLink::_checkPermission()
{
    switch (ZvtBluetoothPermission::status()) {
    case ZvtBluetoothPermission::Status::Granted:
        _applyPermission(true);
        break;
    case ZvtBluetoothPermission::Status::Denied:
        _applyPermission(false);
        break;
    case ZvtBluetoothPermission::Status::Undetermined:
        ZvtBluetoothPermission::request(this, [this](ZvtBluetoothPermission::Status answer) {
            _applyPermission(answer == ZvtBluetoothPermission::Status::Granted);
        });
        break;
    }
}

void BluetoothLink::_applyPermission(bool granted)
{
    if (granted) {
        _permissionDenied = false;
        qCDebug(BluetoothLinkLog) << "Bluetooth Permission Granted";
        return;
    }
    _permissionDenied = true;
    qCWarning(BluetoothLinkLog) << "Bluetooth Permission Denied";
    // Queued: the answer may come while the link is still being made, before anyone listens.
    QMetaObject::invokeMethod(this, [this]() {
        _onErrorOccurred(tr("Bluetooth Permission Denied"));
        emit disconnected();
    }, Qt::QueuedConnection);
}

bool BluetoothLink::_connect()
{
    if (_permissionDenied) {
        return false;
    }
    return QMetaObject::invokeMethod(_worker, "connectLink", Qt::QueuedConnection,
                                     Q_ARG(QString, _bluetoothConfig->deviceName()),
                                     Q_ARG(QString, _bluetoothConfig->address()));
}

void BluetoothLink::disconnect()
{
    _runDisconnectHook();
    (void)QMetaObject::invokeMethod(_worker, "disconnectLink", Qt::QueuedConnection);
}

bool BluetoothLink::isConnected() const
{
    return _worker && _worker->isConnected();
}

void BluetoothLink::_writeBytes(const QByteArray &bytes)
{
    (void)QMetaObject::invokeMethod(_worker, "writeData", Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
}

void BluetoothLink::_onConnected()
{
    emit connected();
}

void BluetoothLink::_onDisconnected()
{
    emit disconnected();
}

void BluetoothLink::_onErrorOccurred(const QString &errorString)
{
    qCWarning(BluetoothLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("Bluetooth Link Error"),
                            tr("Link %1: (Device: %2) %3")
                                .arg(linkConfiguration()->name(), _bluetoothConfig->deviceName(), errorString));
}

void BluetoothLink::_onDataReceived(const QByteArray &data)
{
    emit bytesReceived(this, data);
}

void BluetoothLink::_onDataSent(const QByteArray &data)
{
    emit bytesSent(this, data);
}
