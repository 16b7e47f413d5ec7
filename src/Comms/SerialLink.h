#pragma once

#include "LinkInterface.h"
#include "ZvtSerialPortInfo.h"

class QThread;
class SerialConfiguration;
class SerialWorker;

// MAVLink over a serial port. The port lives in a SerialWorker on the thread "Serial_<name>".
class SerialLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit SerialLink(SharedLinkConfigurationPtr config, QObject *parent = nullptr);
    ~SerialLink() override;

    /// Longest wait for the worker thread when the link is destroyed.
    static constexpr int threadWaitMs = workerThreadWaitMs;

    Q_INVOKABLE void disconnect() override;
    bool isConnected() const override;
    /// A flight controller on its own USB port gets no MAVLink signing.
    bool isSecureConnection() const override;
    /// The listed port the link's configuration names (description, maker, USB ids); null while the link is
    /// not connected or when the port is not listed.
    ZvtSerialPortInfo portInfo() const;

protected:
    bool _connect() override;

private slots:
    void _writeBytes(const QByteArray &bytes) override;
    void _onConnected();
    void _onDisconnected();
    void _onDataReceived(const QByteArray &data);
    void _onDataSent(const QByteArray &data);
    void _onErrorOccurred(const QString &errorString);

private:
    const SerialConfiguration *_serialConfig = nullptr;
    SerialWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
};
