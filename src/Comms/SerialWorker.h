#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtSerialPort/QSerialPort>

#include <atomic>

class QTimer;
class SerialConfiguration;

// Owns the serial port of a SerialLink on the link's thread: opens, closes, reads and writes it, and closes it
// when its device node disappears or a read fails.
class SerialWorker : public QObject
{
    Q_OBJECT

public:
    /// What a connect uses, taken from the configuration on the GUI thread when the connect is asked for.
    struct PortSettings
    {
        QString portName; ///< system location
        int baud = 57600;
        int dataBits = 8;
        int flowControl = 0;
        int stopBits = 1;
        int parity = 0;
        bool autoConnect = false;
    };

    explicit SerialWorker(const SerialConfiguration *config, QObject *parent = nullptr);
    ~SerialWorker() override;

    static PortSettings portSettings(const SerialConfiguration *config);

    /// Safe from any thread.
    bool isConnected() const { return _connected.load(); }

    static constexpr int portAvailabilityIntervalMs = 1000;

signals:
    void connected();
    void disconnected();
    void dataReceived(const QByteArray &data);
    void dataSent(const QByteArray &data);
    void errorOccurred(const QString &errorString);

public slots:
    void setupPort();
    void connectToPort(const SerialWorker::PortSettings &settings);
    void disconnectFromPort();
    void writeData(const QByteArray &data);

private slots:
    void _onPortConnected();
    void _onPortDisconnected();
    void _onPortReadyRead();
    void _onPortBytesWritten(qint64 bytes) const;
    void _onPortErrorOccurred(QSerialPort::SerialPortError error);
    void _checkPortAvailability();

private:
    const SerialConfiguration *_config = nullptr;
    PortSettings _settings;
    QSerialPort *_port = nullptr;
    QTimer *_timer = nullptr;
    bool _errorEmitted = false;
    bool _opening = false;
    bool _settingLines = false;
    bool _readFailed = false;
    std::atomic<bool> _connected{false};
};

Q_DECLARE_METATYPE(SerialWorker::PortSettings)
