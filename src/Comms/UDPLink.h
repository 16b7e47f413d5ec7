#pragma once

#include "LinkInterface.h"

class QThread;
class UDPConfiguration;
class UDPWorker;

// A MAVLink link over UDP datagrams. The socket lives in a UDPWorker on the thread "UDP_<name>".
class UDPLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit UDPLink(SharedLinkConfigurationPtr &config, QObject *parent = nullptr);
    ~UDPLink() override;

    void disconnect() override;
    bool isConnected() const override;
    /// Never: a listening socket answers whoever sends to it, so a set signing key always applies.
    bool isSecureConnection() const override { return false; }
    /// How many times datagrams were left in the socket to wait for a timed read.
    quint64 holdCount() const;

protected:
    void _signingKeyChanged(const QByteArray &key) override;
    void _awaitingReplyChanged(bool awaiting) override;

private slots:
    void _writeBytes(const QByteArray &bytes) override;
    void _onConnected();
    void _onDisconnected();
    void _onErrorOccurred(const QString &errorString);
    void _onDataReceived(const QByteArray &data, const QList<LinkInterface::ReceivedPart> &parts);
    void _onDataSent(const QByteArray &data);

private:
    bool _connect() override;

    const UDPConfiguration *_udpConfig = nullptr;
    UDPWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
};
