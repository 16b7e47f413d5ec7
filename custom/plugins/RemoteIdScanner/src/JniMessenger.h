#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The bridge to the remote-ID scanners of a mobile build. On the desktop its invokables do nothing and nothing
// creates it.
class JniMessenger : public QObject
{
    Q_OBJECT

public:
    explicit JniMessenger(QObject *parent = nullptr);

    Q_INVOKABLE void printFromJava(const QString &message);
    Q_INVOKABLE void startBluetoothScanner();
    Q_INVOKABLE void stopBluetoothScanner();
    Q_INVOKABLE void startWiFiBeaconScanner();
    Q_INVOKABLE void stopWiFiBeaconScanner();
    Q_INVOKABLE void startWiFiNaNScanner();
    Q_INVOKABLE void stopWiFiNaNScanner();

signals:
    void messageFromJava(QString message);
    void bluetoothScannerRunningChanged(bool running);
    void wiFiBeaconScannerRunningChanged(bool running);
    void wiFiNaNScannerRunningChanged(bool running);
    void receiveDataChanged(QByteArray data, qulonglong timestamp, QString macAddress, qulonglong macAddressLong,
                            int rssi, QString transportType);
};
