#include "UDPWorker.h"

#include "MAVLinkSigning.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QUdpSocket>

#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ZVT_LOGGING_CATEGORY(UDPLinkLog, "zvt.comms.udplink")

namespace {

// How long ago the system took in the datagram a read gave with its arrival time; -1 when it gave none.
qint64 sinceArrivalNsecs(msghdr &header)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec came{};
            timespec wall{};
            memcpy(&came, CMSG_DATA(c), sizeof(came));
            (void)clock_gettime(CLOCK_REALTIME, &wall);
            return (qint64(wall.tv_sec) - came.tv_sec) * 1'000'000'000 + (wall.tv_nsec - came.tv_nsec);
        }
    }
    return -1;
}

} // namespace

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
    _dropReadNotifier();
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
    // Qt's socket is not read through: it signals its first datagram only, and the worker's notifier reads.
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
        _dropReadNotifier();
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

void UDPWorker::setAwaitingReply(bool awaiting)
{
    _awaitingReply = awaiting;
    // What waits now may be the answer.
    if (awaiting && _holdTimer && _holdTimer->isActive()) {
        _holdTimer->stop();
        _readPending();
    }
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

void UDPWorker::_onReadable()
{
    if (_holdTimer->isActive()) {
        _readNotifier->setEnabled(false);
        return;
    }
    const qint64 waited = _sinceRead.isValid() ? _sinceRead.nsecsElapsed() : _holdNsecs;
    if (waited < _holdNsecs && !_awaitingReply) {
        _holdUntil(_holdNsecs - waited);
        return;
    }
    _readPending();
}

void UDPWorker::_holdUntil(qint64 nsecs)
{
    ++_holdCount;
    // The notifier is off while the timer runs: a datagram that comes meanwhile wakes nobody.
    _readNotifier->setEnabled(false);
    _holdTimer->start(int((nsecs + 999'999) / 1'000'000));
}

void UDPWorker::_dropReadNotifier()
{
    if (_holdTimer) {
        _holdTimer->stop();
    }
    delete _readNotifier;
    _readNotifier = nullptr;
    if (_readDescriptor >= 0) {
        (void)::close(_readDescriptor);
        _readDescriptor = -1;
    }
}

void UDPWorker::_readPending()
{
    if (!_socketBound() || !_readNotifier) {
        emit errorOccurred(tr("Could Not Read Data - Link is Disconnected!"));
        return;
    }
    QByteArray buffer;
    QElapsedTimer timer;
    timer.start();
    qint64 datagrams = 0;

    // How full the socket is as the read begins: with the arrival of its oldest datagram, the rate it fills at.
    _noteSocketFill();
    qint64 sinceOldestNsecs = -1;

    // What waits comes in a few calls to the system, many datagrams each.
    if (_batch.size() != batchDatagrams * maxDatagramSize) {
        _batch.resize(batchDatagrams * maxDatagramSize);
    }
    std::array<mmsghdr, batchDatagrams> headers{};
    std::array<iovec, batchDatagrams> vectors{};
    std::array<sockaddr_in, batchDatagrams> senders{};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(timespec))> arrival{};
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch()).count();
    for (;;) {
        for (int i = 0; i < batchDatagrams; i++) {
            vectors[i] = {_batch.data() + i * maxDatagramSize, size_t(maxDatagramSize)};
            headers[i] = {};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_name = &senders[i];
            headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        }
        if (datagrams == 0) {
            headers[0].msg_hdr.msg_control = arrival.data();
            headers[0].msg_hdr.msg_controllen = arrival.size();
        }
        const int count = ::recvmmsg(_readDescriptor, headers.data(), batchDatagrams, MSG_DONTWAIT, nullptr);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // An error the socket had pending (an earlier send refused): the next read goes on.
            qCDebug(UDPLinkLog) << "UDP read failed:" << qt_error_string(errno);
        }
        if (count > 0 && datagrams == 0) {
            sinceOldestNsecs = sinceArrivalNsecs(headers[0].msg_hdr);
        }
        for (int i = 0; i < count; i++) {
            // The socket is bound to an IPv4 address: every sender is one.
            const sockaddr_in &from = senders[i];
            if (from.sin_addr.s_addr != _senderRawAddress || from.sin_port != _senderRawPort) {
                _senderRawAddress = from.sin_addr.s_addr;
                _senderRawPort = from.sin_port;
                _sender.setAddress(qFromBigEndian<quint32>(from.sin_addr.s_addr));
                _senderPort = qFromBigEndian<quint16>(from.sin_port);
            }
            ++datagrams;
            const char *bytes = _batch.constData() + i * maxDatagramSize;
            _holdLimit.note(bytes, qint64(headers[i].msg_len), now);
            _takeDatagram(bytes, qint64(headers[i].msg_len), buffer, timer);
        }
        if (count < batchDatagrams) {
            break;
        }
    }

    if (datagrams > 0) {
        // The next read waits for about holdDatagrams at this read's rate, never longer than the streams allow,
        // and ends before the socket is half full at the rate it filled.
        const qint64 limit = _holdLimit.limitNsecs();
        const qint64 interval = _sinceRead.isValid() ? _sinceRead.nsecsElapsed() : limit;
        _holdNsecs = std::min({limit, interval * holdDatagrams / datagrams, _halfFillNsecs(sinceOldestNsecs)});
        _sinceRead.start();
    }
    // While a stream comes the next read is at the end of its wait, without a wake-up for its first datagram; a
    // read that found nothing, or an answer awaited, waits for the socket again.
    if (datagrams > 0 && !_awaitingReply) {
        _holdUntil(_holdNsecs);
    } else {
        _readNotifier->setEnabled(true);
    }

    // A block handed on by the last datagram leaves nothing behind to send.
    if (!buffer.isEmpty()) {
        _emitBlock(buffer);
    }
}

void UDPWorker::_noteSocketFill()
{
    std::array<quint32, SK_MEMINFO_VARS> memInfo{};
    socklen_t memInfoSize = sizeof(memInfo);
    if (::getsockopt(_readDescriptor, SOL_SOCKET, SO_MEMINFO, memInfo.data(), &memInfoSize) == 0) {
        _socketFill = memInfo[SK_MEMINFO_RMEM_ALLOC];
        _socketBuffer = memInfo[SK_MEMINFO_RCVBUF];
    }
}

qint64 UDPWorker::_halfFillNsecs(qint64 sinceOldestNsecs) const
{
    if (_socketFill == 0 || _socketBuffer == 0) {
        return std::numeric_limits<qint64>::max();
    }
    // A time the system could not tell counts as none: the datagrams may have come at once.
    const qint64 since = std::max<qint64>(sinceOldestNsecs, 0);
    return since * qint64(_socketBuffer / 2) / qint64(_socketFill);
}

void UDPWorker::_emitBlock(QByteArray &buffer)
{
    emit dataReceived(buffer, _parts);
    buffer.clear();
    _parts.clear();
}

void UDPWorker::_takeDatagram(const char *bytes, qint64 size, QByteArray &buffer, QElapsedTimer &timer)
{
    const QByteArray data = QByteArray::fromRawData(bytes, size);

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
    // Each sender's bytes are parsed on their own: the block tells whose they are.
    const quint64 sender = (quint64(_senderRawAddress) << 16) | _senderRawPort;
    if (!_parts.isEmpty() && _parts.last().sender == sender) {
        _parts.last().end = buffer.size();
    } else {
        _parts.append({buffer.size(), sender});
    }
    if (buffer.size() > receiveBlockSize || timer.elapsed() > receiveTimeLimitMsecs) {
        _emitBlock(buffer);
        timer.restart();
    }

    if (_senderPort == _peerSenderPort && _sender == _peerSender) {
        return;
    }
    const QHostAddress address = (_sender.isLoopback() || _localAddresses.contains(_sender))
                                     ? QHostAddress(QHostAddress::LocalHost)
                                     : _sender;
    const quint16 port = _senderPort;
    if (_isPeer(address, port)) {
        _peerSender = _sender;
        _peerSenderPort = _senderPort;
        return;
    }
    // Any datagram could come from anyone: only a sender of a frame the channel accepts is answered.
    if (!_containsAcceptedFrame(data)) {
        qCDebug(UDPLinkLog) << "UDP datagram without an accepted MAVLink frame from" << address << port;
        return;
    }
    QMutexLocker locker(&_peerMutex);
    qCDebug(UDPLinkLog) << "UDP Adding target:" << address << port;
    _sessionTargets.append(std::make_shared<UDPClient>(address, port));
    _peerSender = _sender;
    _peerSenderPort = _senderPort;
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

    emit dataSent(data);
}

void UDPWorker::_onSocketConnected()
{
    if (_connected) {
        return;
    }
    qCDebug(UDPLinkLog) << "UDP connected to" << _config->localPort();
    // A descriptor of its own for the same socket: one event loop watches each descriptor once.
    _readDescriptor = ::fcntl(int(_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (_readDescriptor < 0) {
        const QString reason = qt_error_string(errno);
        qCWarning(UDPLinkLog) << "UDP socket cannot be read:" << reason;
        _errorEmitted = true;
        emit errorOccurred(tr("Could Not Read Data - %1").arg(reason));
        return;
    }
    _setUpReceiving();
    _readNotifier = new QSocketNotifier(_readDescriptor, QSocketNotifier::Read, this);
    (void)connect(_readNotifier, &QSocketNotifier::activated, this, &UDPWorker::_onReadable);
    _connected = true;
    _errorEmitted = false;
    emit connected();
}

void UDPWorker::_setUpReceiving()
{
    const int on = 1;
    if (::setsockopt(_readDescriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on)) != 0) {
        qCDebug(UDPLinkLog) << "UDP arrival times not available:" << qt_error_string(errno);
    }
    _socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferBytes);
    const int granted = _socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    if (granted < receiveBufferBytes) {
        // The system's limit (net.core.rmem_max on Linux): reads then end their holds sooner.
        qCWarning(UDPLinkLog) << "UDP receive buffer: the system granted" << granted << "bytes of"
                              << receiveBufferBytes << "asked";
    }
    _socketBuffer = quint32(std::max(granted, 0));
    _socketFill = 0;
}

void UDPWorker::_onSocketDisconnected()
{
    if (!_connected) {
        return;
    }
    qCDebug(UDPLinkLog) << "UDP disconnected from" << _config->localPort();
    _dropReadNotifier();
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
    // A send the system could not take at once.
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
