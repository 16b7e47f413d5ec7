#pragma once

#include <QtBluetooth/QBluetoothSocket>
#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <atomic>

class BluetoothConfiguration;

// Owns the RFCOMM socket of a BluetoothLink on the link's thread: connects, disconnects, reads and writes.
class BluetoothWorker : public QObject
{
    Q_OBJECT

public:
    explicit BluetoothWorker(const BluetoothConfiguration *config, QObject *parent = nullptr);
    ~BluetoothWorker() override;

    /// Safe from any thread.
    bool isConnected() const { return _connected.load(); }

    static constexpr const char *serialPortServiceUuid = "00001101-0000-1000-8000-00805F9B34FB";

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString &errorString);
    void dataReceived(const QByteArray &data);
    void dataSent(const QByteArray &data);

public slots:
    void setupSocket();
    /// The device as chosen when the connect was asked for on the GUI thread.
    void connectLink(const QString &deviceName, const QString &address);
    void disconnectLink();
    void writeData(const QByteArray &data);

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onSocketReadyRead();
    void _onSocketErrorOccurred(QBluetoothSocket::SocketError socketError);

private:
    bool _socketConnected() const;
    /// Emits disconnected() once for the connection or attempt under way.
    void _endActive();

    const BluetoothConfiguration *_config = nullptr;
    QBluetoothSocket *_socket = nullptr;
    QString _deviceName;
    std::atomic<bool> _connected{false};
    /// Connected or trying to connect: what ends either is reported as one disconnected().
    bool _active = false;
};
