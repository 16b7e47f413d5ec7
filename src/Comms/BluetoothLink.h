#pragma once

#include "LinkInterface.h"

class BluetoothConfiguration;
class BluetoothWorker;
class QThread;

// MAVLink over a Bluetooth RFCOMM connection. The socket lives in a BluetoothWorker on the thread "Bluetooth_<name>".
class BluetoothLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit BluetoothLink(SharedLinkConfigurationPtr config, QObject *parent = nullptr);
    ~BluetoothLink() override;

    Q_INVOKABLE void disconnect() override;
    bool isConnected() const override;
    bool isLogReplay() const override { return false; }
    bool isSecureConnection() const override { return false; }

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
    void _checkPermission();
    void _applyPermission(bool granted);

    const BluetoothConfiguration *_bluetoothConfig = nullptr;
    BluetoothWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
    bool _permissionDenied = false;
};
