#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>

// The common face of the remote-ID receivers: started and stopped by the registry, they report whether they
// scan and whether their radio is usable, and hand over each received remote-ID payload with its transmitter.
// Their signals may come from a platform thread; receivers connect them queued.
class RemoteIdScannerInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    enum ScannerType { WiFiBeacon = 1, WiFiNaN = 2, Bluetooth = 3 };
    Q_ENUM(ScannerType)

    RemoteIdScannerInterface(ScannerType scannerType, QObject *parent = nullptr);

    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() const { return _running.load(); }
    /// Stores and signals only on a change; safe from any thread.
    virtual void setRunning(bool running);

    bool isOpened() const { return _isOpened.load(); }
    ScannerType scannerType() const { return _scannerType; }

    /// "0a:1b:2c:3d:4e:5f" from the six bytes, most significant first.
    static QString addressText(const QByteArray &address);
    /// The address text without its colons read as a hexadecimal number.
    static quint64 addressNumber(const QString &addressText);

signals:
    void receiveData(QByteArray data, qulonglong timestamp, QString macAddress, qulonglong macAddressLong, int rssi,
                     QString transportType);
    void errorOccurred(QString error);
    void runningChanged();
    void isOpenedChanged();

protected:
    void setIsOpened(bool isOpened);

private:
    const ScannerType _scannerType;
    std::atomic_bool _running{false};
    std::atomic_bool _isOpened{true};
};
