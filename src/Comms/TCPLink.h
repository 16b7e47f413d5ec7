#pragma once

#include "LinkInterface.h"

class QThread;
class TCPConfiguration;
class TCPWorker;

// A MAVLink link over one TCP client connection. The socket lives in a TCPWorker on the thread "TCP_<name>".
class TCPLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit TCPLink(SharedLinkConfigurationPtr &config, QObject *parent = nullptr);
    ~TCPLink() override;

    /// Least time between two automatic connection attempts of a TCP configuration.
    static constexpr int tryAutoConnectFrequencyMsecs = 60000;

    void disconnect() override;
    bool isConnected() const override;
    /// Only a link to a loopback address needs no signing.
    bool isSecureConnection() const override;

protected:
    bool _connect() override;

private slots:
    void _writeBytes(const QByteArray &bytes) override;
    void _onConnected();
    void _onDisconnected();
    void _onErrorOccurred(const QString &errorString);
    void _onDataReceived(const QByteArray &data);
    void _onDataSent(const QByteArray &data);

private:
    const TCPConfiguration *_tcpConfig = nullptr;
    TCPWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
};
