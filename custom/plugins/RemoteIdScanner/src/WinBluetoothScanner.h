#pragma once

#include "RemoteIdScannerInterface.h"

#include <QtCore/QTimer>

class BluetoothAdvertisementSource;

// The remote-ID receiver for Bluetooth LE: watches every advertisement, cuts the remote-ID payloads out of the
// service data of UUID 0xFFFA, switches the radio on when it is off and polls the radio every 3 s.
class WinBluetoothScanner : public RemoteIdScannerInterface
{
    Q_OBJECT

public:
    static constexpr int radioPollMs = 3000;
    static constexpr int minimumServiceDataSize = 28;

    /// A null source takes the platform's.
    explicit WinBluetoothScanner(QObject *parent = nullptr, BluetoothAdvertisementSource *source = nullptr);
    ~WinBluetoothScanner() override;

    bool start() override;
    bool stop() override;

    /// The remote-ID payloads in an advertisement's data sections, in order.
    static QList<QByteArray> remoteIdPayloads(const QByteArray &sections);

public slots:
    void onTimerout();

private:
    void _onAdvertisementReceived(quint64 address, int rssi, const QByteArray &sections);
    void _onAdvertisementWatcherStopped();

    BluetoothAdvertisementSource *_source = nullptr;
    QTimer _timer;
};
