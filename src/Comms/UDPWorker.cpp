#include "UDPWorker.h"

#include "MAVLinkSigning.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QUdpSocket>

#include <algorithm>

ZVT_LOGGING_CATEGORY(UDPLinkLog, "zvt.comms.udplink")

UDPWorker::UDPWorker(const UDPConfiguration *config, QObject *parent)
    : QObject(parent)
    , _config(config)
{
}

UDPWorker::~UDPWorker()
{
    if (_socket && _socket->isValid() && _connected) {
        (void)_socket->leaveMulticastGroup(QHostAddress(QString::fromLatin1(multicastGroup)));
        _socket->close();
    }
    QMutexLocker locker(&_peerMutex);
    _sessionTargets.clear();
    _forgetPeerSender();
}

bool UDPWorker::_socketBound() const
{
    return _socket && _socket->isValid() && _connected;
}

void UDPWorker::setupSocket()
{
    _socket = new QUdpSocket(this);
    _holdTimer = new QTimer(this);
    _holdTimer->setSingleShot(true);
    _holdTimer->setTimerType(Qt::PreciseTimer);
    (void)connect(_holdTimer, &QTimer::timeout, this, [this]() {
        if (_socketBound()) {
            _readPending();
        }
    });

    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    _localAddresses = QSet<QHostAddress>(addresses.cbegin(), addresses.cend());

    _socket->setProxy(QNetworkProxy::NoProxy);

    (void)connect(_socket, &QUdpSocket::connected, this, &UDPWorker::_onSocketConnected);
    (void)connect(_socket, &QUdpSocket::disconnected, this, &UDPWorker::_onSocketDisconnected);
    (void)connect(_socket, &QUdpSocket::readyRead, this, &UDPWorker::_onSocketReadyRead);
    (void)connect(_socket, &QUdpSocket::errorOccurred, this, &UDPWorker::_onSocketErrorOccurred);
    (void)connect(_socket, &QUdpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        qCDebug(UDPLinkLog) << "UDP State Changed:" << state;
        switch (state) {
        case QAbstractSocket::BoundState:
            _onSocketConnected();
            break;
        case QAbstractSocket::ClosingState:
        case QAbstractSocket::UnconnectedState:
            _onSocketDisconnected();
            break;
        default:
            break;
        }
    });
    if (UDPLinkLog().isDebugEnabled()) {
        (void)connect(_socket, &QUdpSocket::hostFound, this, []() { qCDebug(UDPLinkLog) << "UDP Host Found"; });
    }
}

void UDPWorker::connectLink()
{
    if (!_socket) {
        return;
    }
    const quint16 localPort = _config->localPort();
    if (_socketBound()) {
        qCWarning(UDPLinkLog) << "Already connected to" << localPort;
        return;
    }

    _errorEmitted = false;
    qCDebug(UDPLinkLog) << "Attempting to bind to port:" << localPort;
    if (_socket->bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qCDebug(UDPLinkLog) << "Attempting to join multicast group:" << multicastGroup;
        if (!_socket->joinMulticastGroup(QHostAddress(QString::fromLatin1(multicastGroup)))) {
            qCWarning(UDPLinkLog) << "Failed to join multicast group";
        }
    } else {
        qCWarning(UDPLinkLog) << "Failed to bind UDP socket to port" << localPort;
        if (!_errorEmitted) {
            _errorEmitted = true;
            emit errorOccurred(tr("Failed to bind UDP socket to port"));
        }
    }
}

void UDPWorker::disconnectLink()
{
    if (_holdTimer) {
        _holdTimer->stop();
    }
    if (_socket && _socket->isValid() && _connected) {
        (void)_socket->leaveMulticastGroup(QHostAddress(QString::fromLatin1(multicastGroup)));
        _socket->close();
    } else {
        // A link whose bind failed still has to be able to go away.
        emit disconnected();
    }
    QMutexLocker locker(&_peerMutex);
    _sessionTargets.clear();
    _forgetPeerSender();
}

void UDPWorker::setSigningKey(const QByteArray &key)
{
    _signing = mavlink_signing_t{};
    _signingStreams = mavlink_signing_streams_t{};
    _signingEnabled = !key.isEmpty();
    if (_signingEnabled) {
        const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        memcpy(_signing.secret_key, digest.constData(), sizeof(_signing.secret_key));
        _signing.timestamp = MAVLinkSigning::timestampFor(QDateTime::currentDateTimeUtc());
    }
}

bool UDPWorker::_containsAcceptedFrame(const QByteArray &data)
{
    mavlink_status_t status{};
    mavlink_message_t buffer{};
    mavlink_message_t message{};
    status.parse_state = MAVLINK_PARSE_STATE_IDLE;
    if (_signingEnabled) {
        status.signing = &_signing;
        status.signing_streams = &_signingStreams;
    }
    for (const char byte : data) {
        if (mavlink_frame_char_buffer(&buffer, &status, static_cast<uint8_t>(byte), &message, nullptr) != MAVLINK_FRAMING_OK) {
            continue;
        }
        // With a key set only a signed frame counts: the library also passes a few unsigned ones.
        if (!_signingEnabled || (message.incompat_flags & MAVLINK_IFLAG_SIGNED)) {
            return true;
        }
    }
    return false;
}

void UDPWorker::_forgetPeerSender()
{
    _peerSender.clear();
    _peerSenderPort = 0;
}

bool UDPWorker::_isPeer(const QHostAddress &address, quint16 port)
{
    const UDPClient client(address, port);
    QMutexLocker locker(&_peerMutex);
    return std::any_of(_sessionTargets.cbegin(), _sessionTargets.cend(),
                       [&](const SharedUDPClientPtr &peer) { return *peer == client; });
}

void UDPWorker::_onSocketReadyRead()
{
    if (_holdTimer->isActive()) {
        return;
    }
    // A datagram left unread keeps the socket from signalling the next: they are read together when the hold ends.
    const qint64 waited = _sinceRead.isValid() ? _sinceRead.nsecsElapsed() : _holdNsecs;
    const bool replying = _sinceWrite.isValid() && _sinceWrite.nsecsElapsed() < replyWindowNsecs;
    if (waited < _holdNsecs && !replying) {
        _holdTimer->start(int((_holdNsecs - waited + 999'999) / 1'000'000));
        return;
    }
    _readPending();
}

void UDPWorker::_readPending()
{
    if (!_socketBound()) {
        emit errorOccurred(tr("Could Not Read Data - Link is Disconnected!"));
        return;
    }
    QByteArray buffer;
    QElapsedTimer timer;
    timer.start();
    qint64 datagrams = 0;

    if (_datagram.size() != maxDatagramSize) {
        _datagram.resize(maxDatagramSize);
    }
    // Always one read, whether or not a datagram is there: a signal of the socket that no read follows (one can
    // come for a datagram read already, after a read outside the signal) would keep it from signalling again.
    do {
        // One read of the datagram into a buffer that holds any.
        const qint64 size = _socket->readDatagram(_datagram.data(), maxDatagramSize, &_sender, &_senderPort);
        if (size <= 0) {
            continue;
        }
        ++datagrams;
        const QByteArray data = QByteArray::fromRawData(_datagram.constData(), size);

        // Most wake-ups bring one datagram, handed on in a block of its own size; a second one makes it a
        // block of the usual size.
        if (buffer.isNull()) {
            buffer = QByteArray(data.constData(), size);
        } else {
            if (buffer.capacity() < receiveBlockSize) {
                buffer.reserve(receiveBlockSize);
            }
            buffer.append(data);
        }
        if (buffer.size() > receiveBlockSize || timer.elapsed() > receiveTimeLimitMsecs) {
            emit dataReceived(buffer);
            buffer.clear();
            timer.restart();
        }

        if (_senderPort == _peerSenderPort && _sender == _peerSender) {
            continue;
        }
        const QHostAddress address = (_sender.isLoopback() || _localAddresses.contains(_sender))
                                         ? QHostAddress(QHostAddress::LocalHost)
                                         : _sender;
        const quint16 port = _senderPort;
        if (_isPeer(address, port)) {
            _peerSender = _sender;
            _peerSenderPort = _senderPort;
            continue;
        }
        // Any datagram could come from anyone: only a sender of a frame the channel accepts is answered.
        if (!_containsAcceptedFrame(data)) {
            qCDebug(UDPLinkLog) << "UDP datagram without an accepted MAVLink frame from" << address << port;
            continue;
        }
        QMutexLocker locker(&_peerMutex);
        qCDebug(UDPLinkLog) << "UDP Adding target:" << address << port;
        _sessionTargets.append(std::make_shared<UDPClient>(address, port));
        _peerSender = _sender;
        _peerSenderPort = _senderPort;
    } while (_socket->hasPendingDatagrams());

    if (datagrams == 0) {
        return;
    }
    // The next read waits for about holdDatagrams at this read's rate, never longer than holdMaxNsecs.
    const qint64 interval = _sinceRead.isValid() ? _sinceRead.nsecsElapsed() : holdMaxNsecs;
    _holdNsecs = std::min(holdMaxNsecs, interval * holdDatagrams / datagrams);
    _sinceRead.start();

    // A block handed on by the last datagram leaves nothing behind to send.
    if (!buffer.isEmpty()) {
        emit dataReceived(buffer);
    }
}

void UDPWorker::writeData(const QByteArray &data)
{
    if (!_socketBound()) {
        emit errorOccurred(tr("Could Not Send Data - Link is Disconnected!"));
        return;
    }

    {
        QMutexLocker locker(&_peerMutex);

        const QList<SharedUDPClientPtr> targets = _config->targetHosts();
        for (const SharedUDPClientPtr &target : targets) {
            const bool alsoPeer = std::any_of(_sessionTargets.cbegin(), _sessionTargets.cend(),
                                              [&](const SharedUDPClientPtr &peer) { return *peer == *target; });
            if (!alsoPeer && _socket->writeDatagram(data, target->address, target->port) < 0) {
                qCWarning(UDPLinkLog) << "Could Not Send Data - Write Failed!";
            }
        }
        for (const SharedUDPClientPtr &peer : std::as_const(_sessionTargets)) {
            if (_socket->writeDatagram(data, peer->address, peer->port) < 0) {
                qCWarning(UDPLinkLog) << "Could Not Send Data - Write Failed!";
            }
        }
    }

    // A reply to what was sent is read as it comes: reads wait only while the station has sent nothing lately.
    _sinceWrite.start();
    if (_holdTimer->isActive()) {
        _holdTimer->stop();
        _readPending();
    }

    emit dataSent(data);
}

void UDPWorker::_onSocketConnected()
{
    if (_connected) {
        return;
    }
    qCDebug(UDPLinkLog) << "UDP connected to" << _config->localPort();
    _connected = true;
    _errorEmitted = false;
    emit connected();
}

void UDPWorker::_onSocketDisconnected()
{
    if (!_connected) {
        return;
    }
    qCDebug(UDPLinkLog) << "UDP disconnected from" << _config->localPort();
    _connected = false;
    _errorEmitted = false;
    emit disconnected();
}

void UDPWorker::_onSocketBytesWritten(qint64 bytes)
{
    qCDebug(UDPLinkLog) << "Wrote" << bytes << "bytes";
}

void UDPWorker::_onSocketErrorOccurred(QAbstractSocket::SocketError error)
{
    // A read that found no datagram.
    if (error == QAbstractSocket::TemporaryError) {
        return;
    }
    const QString errorString = _socket->errorString();
    qCWarning(UDPLinkLog) << "UDP Link error:" << error << errorString;
    if (!_errorEmitted) {
        _errorEmitted = true;
        emit errorOccurred(errorString);
    }
}
