/*
 * Drives one QTcpSocket with slots that run on the worker's thread, and reports results by
 * signals. setupSocket() has to run first: until then there is no socket and a connect request is
 * dropped. A connection attempt ends in connected(), or in errorOccurred() followed by
 * disconnected(). _errorEmitted keeps one failure from being reported twice, and the atomic
 * _connected carries the state to other threads.
 */
#include "TCPWorker.h"

#include "LinkInterface.h"
#include "ZvtLoggingCategory.h"

#include <QtNetwork/QTcpSocket>

ZVT_LOGGING_CATEGORY(TCPLinkLog, "zvt.comms.tcplink")

TCPWorker::TCPWorker(QObject *parent)
    : QObject(parent)
{
}

TCPWorker::~TCPWorker()
{
    disconnectFromHost();
}

// False as well while setupSocket() has not run, so callers need no null check of their own.
bool TCPWorker::_socketConnected() const
{
    return _socket && _socket->isOpen() && _socket->state() == QAbstractSocket::ConnectedState;
}

void TCPWorker::setupSocket()
{
    _socket = new QTcpSocket(this);
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    _socket->setSocketOption(QAbstractSocket::TypeOfServiceOption, typeOfService);

    (void)connect(_socket, &QTcpSocket::connected, this, &TCPWorker::_onSocketConnected);
    (void)connect(_socket, &QTcpSocket::disconnected, this, &TCPWorker::_onSocketDisconnected);
    (void)connect(_socket, &QTcpSocket::readyRead, this, &TCPWorker::_onSocketReadyRead);
    (void)connect(_socket, &QTcpSocket::errorOccurred, this, &TCPWorker::_onSocketErrorOccurred);

    // The link reads the state from the GUI thread: it gets this copy, never the socket.
    (void)connect(_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        qCDebug(TCPLinkLog) << "TCP State Changed:" << state;
        // A socket that is closing already counts as not connected, before its disconnected()
        // signal comes.
        _connected = state == QAbstractSocket::ConnectedState;
    });
    // Decided once, at setup: enabling debug output later does not add this message.
    if (TCPLinkLog().isDebugEnabled()) {
        (void)connect(_socket, &QTcpSocket::hostFound, this, []() { qCDebug(TCPLinkLog) << "TCP Host Found"; });
    }
}

void TCPWorker::connectToHost(const QString &host, quint16 port)
{
    if (!_socket) {
        return;
    }
    if (_socketConnected()) {
        qCWarning(TCPLinkLog) << "Already connected to" << _host << ":" << _port;
        return;
    }
    _host = host;
    _port = port;

    // One failed attempt can show up twice, through the socket's error signal during the wait and
    // again after it. Whichever comes first sets the flag and is the one reported.
    _errorEmitted = false;
    qCDebug(TCPLinkLog) << "Attempting to connect to host:" << host << "port:" << port;

    if (host.isEmpty()) {
        // Never try an empty address: the user is told what is missing.
        qCWarning(TCPLinkLog) << "Connection to" << host << ":" << port << "failed:" << "no host";
        _errorEmitted = true;
        emit errorOccurred(tr("Connection Failed: %1").arg(tr("No host address set")));
        // No connection was opened, so the socket has no disconnected() to send; the direct call
        // tells the link that the attempt is over.
        _onSocketDisconnected();
        return;
    }

    _socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Blocks this thread, so queued writes and disconnects wait meanwhile. On success
    // _onSocketConnected() has already run inside this call and emitted connected(), which is why
    // nothing is emitted here.
    if (_socket->waitForConnected(connectWaitMsecs)) {
        qCDebug(TCPLinkLog) << "Successfully connected to host:" << host << "port:" << port;
        return;
    }

    // Taken before abort(), while the socket still holds the reason for this attempt.
    const QString errorString = _socket->errorString();
    qCWarning(TCPLinkLog) << "Connection to" << host << ":" << port << "failed:" << errorString;
    if (!_errorEmitted) {
        _errorEmitted = true;
        emit errorOccurred(tr("Connection Failed: %1").arg(errorString));
    }
    // Drops whatever is left of the attempt, so that the next connect starts from an unconnected
    // socket.
    _socket->abort();
    _onSocketDisconnected();
}

void TCPWorker::disconnectFromHost()
{
    if (!_socket) {
        return;
    }
    if (_socketConnected()) {
        qCDebug(TCPLinkLog) << "Attempting to disconnect from host:" << _host << "port:" << _port;
        // Qt first writes out pending data, then closes; _onSocketDisconnected() runs once that is
        // done.
        _socket->disconnectFromHost();
    } else {
        qCDebug(TCPLinkLog) << "Already disconnected from host:" << _host << "port:" << _port;
    }
}

void TCPWorker::writeData(const QByteArray &data)
{
    if (data.isEmpty()) {
        // The checks in this method bypass _errorEmitted, so each refused write is reported, even
        // several in a row.
        emit errorOccurred(tr("Data to Send is Empty"));
        return;
    }
    if (!_socketConnected()) {
        emit errorOccurred(tr("Socket is not connected"));
        return;
    }

    // An empty text means success, and dataSent() is emitted just for that case.
    const QString error = LinkInterface::writeAll(_socket, data);
    if (!error.isEmpty()) {
        emit errorOccurred(error);
        return;
    }
    emit dataSent(data);
}

void TCPWorker::_onSocketConnected()
{
    qCDebug(TCPLinkLog) << "Socket connected:" << _host << _port;
    _errorEmitted = false;
    _connected = true;
    emit connected();
}

// Runs on the socket's signal and also directly from connectToHost() after a failed attempt.
// Resetting the flag lets the next failure be reported again.
void TCPWorker::_onSocketDisconnected()
{
    qCDebug(TCPLinkLog) << "Socket disconnected:" << _host << _port;
    _errorEmitted = false;
    _connected = false;
    emit disconnected();
}

void TCPWorker::_onSocketReadyRead()
{
    const QByteArray data = _socket->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void TCPWorker::_onSocketBytesWritten(qint64 bytes)
{
    qCDebug(TCPLinkLog) << _host << "Wrote" << bytes << "bytes";
}

void TCPWorker::_onSocketErrorOccurred(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    const QString errorString = _socket->errorString();
    qCWarning(TCPLinkLog) << "Socket error:" << errorString;
    // The log gets each error, the link just the first until a connect or disconnect resets the
    // flag.
    if (!_errorEmitted) {
        _errorEmitted = true;
        emit errorOccurred(errorString);
    }
}
