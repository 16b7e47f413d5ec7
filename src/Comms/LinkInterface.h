#pragma once

#include "LinkConfiguration.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>

#include <functional>

class LinkManager;
class QIODevice;
class QThread;

// The base of every live link. The link object lives on the GUI thread, owns the MAVLink channel its bytes are
// parsed and packed on, counts the vehicles that use it and emits what arrives. The socket, port or file lives
// in a worker object on a thread of its own, reached only by queued invocations by name; the worker answers
// only by queued signals.
class LinkInterface : public QObject
{
    Q_OBJECT

    friend class LinkManager;

public:
    explicit LinkInterface(SharedLinkConfigurationPtr config, QObject *parent = nullptr);
    ~LinkInterface() override;

    static constexpr uint8_t noMavlinkChannel = 255;
    /// Longest wait for a worker thread when its link is destroyed.
    static constexpr int workerThreadWaitMs = 3000;

    /// Writes all of data to a worker's device; returns the error text, empty when every byte went out.
    static QString writeAll(QIODevice *device, const QByteArray &data);

    SharedLinkConfigurationPtr linkConfiguration() const { return _config; }

    /// The link's MAVLink channel; 255, with a warning, when none is set.
    uint8_t mavlinkChannel() const;
    bool mavlinkChannelIsSet() const { return _mavlinkChannel != noMavlinkChannel; }

    bool firstFrameDecoded() const { return _firstFrameDecoded; }
    void setFirstFrameDecoded(bool decoded) { _firstFrameDecoded = decoded; }

    /// Callable from any thread: the bytes are copied and reach the worker in call order.
    void writeBytesThreadSafe(const char *bytes, int length);

    void addVehicleReference() { ++_vehicleReferenceCount; }
    /// Drops one vehicle; the last one going disconnects the link.
    void removeVehicleReference();
    int vehicleReferenceCount() const { return _vehicleReferenceCount; }

    /// Sets up MAVLink 2 signing on the link's channel from the current signing key; a secure link switches
    /// signing off on its channel.
    bool initMavlinkSigning();

    /// Bytes of one sender among the received bytes of a link that many send to: they end at end (exclusive).
    struct ReceivedPart
    {
        qsizetype end = 0;
        /// Non-zero; the same for every datagram of one sender.
        quint64 sender = 0;
    };
    /// While bytesReceived is emitted: the senders of its bytes, in order; empty on a link of one peer.
    const QList<ReceivedPart> &receivedParts() const { return _receivedParts; }

    /// A vehicle on the link waits for the answer to an exchange (a command, parameters, a mission, a file).
    /// While any waiter waits the link hands on what comes at once; a waiter that is destroyed waits no more.
    void setAwaitingReply(const QObject *waiter, bool awaiting);
    bool awaitingReply() const { return !_replyWaiters.isEmpty(); }

    Q_INVOKABLE virtual void disconnect() = 0;
    Q_INVOKABLE virtual bool isConnected() const = 0;
    virtual bool isLogReplay() const { return false; }
    /// True for a link that needs no signing (a loopback or USB-direct link).
    virtual bool isSecureConnection() const { return false; }

    /// Called on the GUI thread as a link starts to disconnect (and as a network link is destroyed), before
    /// its worker is told; the edition's no-fly-zone manager registers one to restore what it changed.
    using DisconnectHook = std::function<void(LinkInterface *link)>;
    static void setDisconnectHook(DisconnectHook hook);

signals:
    void bytesReceived(LinkInterface *link, const QByteArray &data);
    void bytesSent(LinkInterface *link, const QByteArray &data);
    void connected();
    void disconnected();
    void communicationError(const QString &title, const QString &error);

protected:
    /// Emits bytesReceived with the senders of its parts.
    void _emitBytesReceived(const QByteArray &data, const QList<ReceivedPart> &parts);
    /// Whether any waiter waits changed.
    virtual void _awaitingReplyChanged(bool awaiting) { Q_UNUSED(awaiting) }

    /// The signing key now in force on the channel (empty: none); kinds that check peers themselves keep it.
    virtual void _signingKeyChanged(const QByteArray &key) { Q_UNUSED(key) }

    /// For the link manager only.
    virtual bool _allocateMavlinkChannel();
    virtual void _freeMavlinkChannel();
    virtual bool _connect() = 0;
    /// Runs the disconnect hook for this link.
    void _runDisconnectHook();
    /// Ends the link's worker thread, waiting at most timeoutMs. A thread that is still running then is let go:
    /// it deletes itself once it ends and keeps the link's configuration alive until then. False on a timeout.
    bool _endWorkerThread(QThread *thread, int timeoutMs = workerThreadWaitMs);

private slots:
    virtual void _writeBytes(const QByteArray &bytes) = 0;

private:
    SharedLinkConfigurationPtr _config;
    uint8_t _mavlinkChannel = noMavlinkChannel;
    bool _firstFrameDecoded = false;
    int _vehicleReferenceCount = 0;
    QList<ReceivedPart> _receivedParts;
    QHash<const QObject *, QMetaObject::Connection> _replyWaiters;
};

Q_DECLARE_METATYPE(LinkInterface::ReceivedPart)

using SharedLinkInterfacePtr = QSharedPointer<LinkInterface>;
using WeakLinkInterfacePtr = QWeakPointer<LinkInterface>;
