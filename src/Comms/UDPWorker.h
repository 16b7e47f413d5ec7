#pragma once

#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "UDPConfiguration.h"
#include "UDPHoldLimit.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(UDPLinkLog)

class QSocketNotifier;
class QTimer;
class QUdpSocket;

// Owns the UDP socket of a UDPLink on the link's thread: binds the local port, learns the peers that send
// valid MAVLink to it and sends every block once to each configured target and learnt peer.
class UDPWorker : public QObject
{
    Q_OBJECT

public:
    explicit UDPWorker(const UDPConfiguration *config, QObject *parent = nullptr);
    ~UDPWorker() override;

    static constexpr const char *multicastGroup = "224.0.0.1";
    static constexpr qsizetype receiveBlockSize = 10240;
    static constexpr int receiveTimeLimitMsecs = 50;
    /// Room for the largest UDP datagram.
    static constexpr qsizetype maxDatagramSize = 65536;
    /// After a read, datagrams wait in the socket for the next one, so that a stream's datagrams are read (and
    /// handed on) a few at a time instead of each with a wake-up of its own: at most about this many at the rate
    /// of the last read, never longer than the hold limit of the streams that come, and never while a vehicle on
    /// the link waits for an answer.
    static constexpr qint64 holdDatagrams = 32;
    /// Datagrams read with one call to the system.
    static constexpr int batchDatagrams = 16;
    /// The receive buffer asked of the system: what a gigabit link brings in a hold (125 MB/s for 16 ms is
    /// about 2 MB), twice over for what the system counts for each datagram beside its bytes.
    static constexpr int receiveBufferBytes = 4 * 1024 * 1024;

    /// Safe from any thread.
    bool isConnected() const { return _connected.load(); }
    /// How many times datagrams were left to wait for a timed read. Safe from any thread.
    quint64 holdCount() const { return _holdCount.load(); }

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString &errorString);
    void dataReceived(const QByteArray &data, const QList<LinkInterface::ReceivedPart> &parts);
    void dataSent(const QByteArray &data);

public slots:
    void setupSocket();
    void connectLink();
    void disconnectLink();
    void writeData(const QByteArray &data);
    /// The signing key of the link's channel (empty: none): a sender becomes a peer only by a frame the
    /// channel would accept, signed with this key when one is set.
    void setSigningKey(const QByteArray &key);
    /// A vehicle on the link waits for an answer: nothing waits in the socket meanwhile.
    void setAwaitingReply(bool awaiting);

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onReadable();
    void _onSocketBytesWritten(qint64 bytes);
    void _onSocketErrorOccurred(QAbstractSocket::SocketError error);

private:
    /// The socket's own state; the worker's thread only.
    bool _socketBound() const;
    bool _containsAcceptedFrame(const QByteArray &data);
    bool _isPeer(const QHostAddress &address, quint16 port);
    void _forgetPeerSender();
    void _readPending();
    /// Reads again in nsecs, the notifier off meanwhile.
    void _holdUntil(qint64 nsecs);
    void _dropReadNotifier();
    /// Asks for the receive buffer and the datagrams' arrival times.
    void _setUpReceiving();
    /// What the system holds for the socket now, and the most it holds.
    void _noteSocketFill();
    /// How long the socket takes to fill half its buffer at the rate the datagrams now in it came.
    qint64 _halfFillNsecs(qint64 sinceOldestNsecs) const;
    /// Hands on one datagram from _sender and learns the sender as a peer.
    void _takeDatagram(const char *bytes, qint64 size, QByteArray &buffer, QElapsedTimer &timer);
    void _emitBlock(QByteArray &buffer);

    const UDPConfiguration *_config = nullptr;
    QUdpSocket *_socket = nullptr;
    /// Signals a datagram while no read waits (Qt's own socket signals only its first).
    QSocketNotifier *_readNotifier = nullptr;
    /// The socket's descriptor as the notifier and the reads use it (-1: none).
    int _readDescriptor = -1;
    /// Runs while a read waits, the notifier off.
    QTimer *_holdTimer = nullptr;
    /// Since the end of the last read, and how long that read's datagrams may wait.
    QElapsedTimer _sinceRead;
    qint64 _holdNsecs = 0;
    UDPHoldLimit _holdLimit;
    std::atomic<quint64> _holdCount = 0;
    bool _awaitingReply = false;
    /// What the system held for the socket when the read began, and the most it holds.
    quint32 _socketFill = 0;
    quint32 _socketBuffer = 0;
    QMutex _peerMutex;
    QList<SharedUDPClientPtr> _sessionTargets;
    std::atomic_bool _connected = false;
    bool _errorEmitted = false;
    QSet<QHostAddress> _localAddresses;
    /// Room for the datagrams of one batched read.
    QByteArray _batch;
    /// The sender of the last datagram read, also as the system gave it to a batched read (zero otherwise).
    QHostAddress _sender;
    quint16 _senderPort = 0;
    quint32 _senderRawAddress = 0;
    quint16 _senderRawPort = 0;
    /// The senders of the block being gathered.
    QList<LinkInterface::ReceivedPart> _parts;
    /// The sender of an earlier datagram, known as a peer until the peers are cleared: a stream of one sender
    /// is looked up once.
    QHostAddress _peerSender;
    quint16 _peerSenderPort = 0;

    bool _signingEnabled = false;
    mavlink_signing_t _signing{};
    mavlink_signing_streams_t _signingStreams{};
};
