/*
 * Runs one Bluetooth serial connection and turns the socket's signals into the worker's own.
 * connectLink() creates the socket on first use and starts an attempt; the outcome arrives in the
 * private slots, where _connected and _active are updated. Attempts and connections both end
 * through _endActive(), so listeners get a single disconnected() for either. writeData() sends
 * only on a connected socket and answers with dataSent() or errorOccurred().
 */
#include "BluetoothWorker.h"

#include "LinkInterface.h"
#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QLoggingCategory>

// Everything Bluetooth logs to the link's category.
Q_DECLARE_LOGGING_CATEGORY(BluetoothLinkLog)

BluetoothWorker::BluetoothWorker(const BluetoothConfiguration *config, QObject *parent)
    : QObject(parent)
    , _config(config)
{
}

BluetoothWorker::~BluetoothWorker()
{
    disconnectLink();
}

void BluetoothWorker::setupSocket()
{
    if (_socket) {
        return;
    }
    _socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    (void)connect(_socket, &QBluetoothSocket::connected, this, &BluetoothWorker::_onSocketConnected);
    (void)connect(_socket, &QBluetoothSocket::disconnected, this, &BluetoothWorker::_onSocketDisconnected);
    (void)connect(_socket, &QBluetoothSocket::readyRead, this, &BluetoothWorker::_onSocketReadyRead);
    (void)connect(_socket, &QBluetoothSocket::errorOccurred, this, &BluetoothWorker::_onSocketErrorOccurred);
    if (BluetoothLinkLog().isDebugEnabled()) {
        (void)connect(_socket, &QBluetoothSocket::stateChanged, this, [](QBluetoothSocket::SocketState state) {
            qCDebug(BluetoothLinkLog) << "Bluetooth State Changed:" << state;
        });
    }
}

bool BluetoothWorker::_socketConnected() const
{
    return _socket && _socket->isOpen() && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void BluetoothWorker::connectLink(const QString &deviceName, const QString &address)
{
    setupSocket();
    if (_socketConnected()) {
        qCWarning(BluetoothLinkLog) << "Already connected to" << _deviceName;
        return;
    }
    _deviceName = deviceName;
    qCDebug(BluetoothLinkLog) << "Attempting to connect to" << _deviceName;
    // Set before the call, so that an error raised while it runs still finds an attempt to end and
    // disconnected() follows.
    _active = true;
    _socket->connectToService(QBluetoothAddress(address), QBluetoothUuid(QString::fromLatin1(serialPortServiceUuid)),
                              QIODevice::ReadWrite);
}

void BluetoothWorker::disconnectLink()
{
    if (_socketConnected()) {
        qCDebug(BluetoothLinkLog) << "Attempting to disconnect from device:" << _deviceName;
        // _connected is not cleared here but in _onSocketDisconnected(), once the socket reports
        // the end.
        _socket->disconnectFromService();
    } else {
        qCDebug(BluetoothLinkLog) << "Already disconnected from device:" << _deviceName;
        // An attempt still under way is given up.
        if (_active && _socket) {
            _socket->abort();
        }
        // If abort() has already led to _endActive() through _onSocketDisconnected(), _active is
        // false by now and this call emits nothing.
        _endActive();
    }
}

void BluetoothWorker::_endActive()
{
    _connected = false;
    if (_active) {
        // Cleared before the signal: a directly connected slot may start a new attempt, and its
        // _active must not be wiped afterwards.
        _active = false;
        emit disconnected();
    }
}

void BluetoothWorker::_onSocketConnected()
{
    qCDebug(BluetoothLinkLog) << "Socket connected to device:" << _deviceName;
    _active = true;
    _connected = true;
    emit connected();
}

void BluetoothWorker::_onSocketDisconnected()
{
    qCDebug(BluetoothLinkLog) << "Socket disconnected from device:" << _deviceName;
    _endActive();
}

void BluetoothWorker::_onSocketReadyRead()
{
    const QByteArray data = _socket->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void BluetoothWorker::_onSocketErrorOccurred(QBluetoothSocket::SocketError socketError)
{
    const QString errorString = _socket->errorString();
    qCWarning(BluetoothLinkLog) << "Socket error:" << socketError << errorString;
    // An error need not end the connection: with the socket still connected this stays true and
    // only errorOccurred() goes out. Otherwise errorOccurred() comes first and disconnected()
    // after it.
    _connected = _socketConnected();
    emit errorOccurred(errorString);
    // An error without a connection ends the attempt: the socket itself reports no disconnect then.
    if (!_connected) {
        _endActive();
    }
}

void BluetoothWorker::writeData(const QByteArray &data)
{
    if (data.isEmpty()) {
        emit errorOccurred(tr("Data to Send is Empty"));
        return;
    }
    if (!_socketConnected()) {
        emit errorOccurred(tr("Socket is not connected"));
        return;
    }
    if (!_socket->isWritable()) {
        emit errorOccurred(tr("Socket is not Writable"));
        return;
    }

    // dataSent() needs every byte accepted: after a failure part of the data may already have gone
    // out, yet only errorOccurred() is emitted.
    const QString error = LinkInterface::writeAll(_socket, data);
    if (!error.isEmpty()) {
        emit errorOccurred(error);
        return;
    }
    emit dataSent(data);
}
