#pragma once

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
    /// of the last read, and never longer than the hold limit of the streams that come.
    static constexpr qint64 holdDatagrams = 32;
    /// For this long after the station sent anything but heartbeats nothing waits: a reply is read as it comes.
    static constexpr qint64 replyWindowNsecs = 100'000'000;
    /// Datagrams read with one call to the system.
    static constexpr int batchDatagrams = 16;

    /// Safe from any thread.
    bool isConnected() const { return _connected.load(); }

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString &errorString);
    void dataReceived(const QByteArray &data);
    void dataSent(const QByteArray &data);

public slots:
    void setupSocket();
    void connectLink();
    void disconnectLink();
    void writeData(const QByteArray &data);
    /// The signing key of the link's channel (empty: none): a sender becomes a peer only by a frame the
    /// channel would accept, signed with this key when one is set.
    void setSigningKey(const QByteArray &key);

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
    bool _replying() const;
    /// Reads again in nsecs, the notifier off meanwhile.
    void _holdUntil(qint64 nsecs);
    void _dropReadNotifier();
    /// Hands on one datagram from _sender and learns the sender as a peer.
    void _takeDatagram(const char *bytes, qint64 size, QByteArray &buffer, QElapsedTimer &timer);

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
    /// Since the last datagram sent.
    QElapsedTimer _sinceWrite;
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
    /// The sender of an earlier datagram, known as a peer until the peers are cleared: a stream of one sender
    /// is looked up once.
    QHostAddress _peerSender;
    quint16 _peerSenderPort = 0;

    bool _signingEnabled = false;
    mavlink_signing_t _signing{};
    mavlink_signing_streams_t _signingStreams{};
};
