#pragma once

#include "WiFiConnectorInterface.h"

#include <QtCore/QString>

namespace Mrv {

// The Wi-Fi connector over NetworkManager's D-Bus API on the system bus: joins by adding and activating a
// WPA2-PSK connection (the passphrase travels only in the D-Bus connection settings), leaves by deactivating
// the device's connection, and follows the device's state for the joined network.
class NMWiFiConnector : public WiFiConnectorInterface
{
    Q_OBJECT

public:
    explicit NMWiFiConnector(QObject *parent = nullptr);

    bool connectToWiFi(const QString &ssid, const QString &password) override;
    bool disconnectWiFi() override;
    QString currentSSID() override;

    static constexpr int maxSsidBytes = 32;

private slots:
    void _onDeviceStateChanged(uint newState, uint oldState, uint reason);

private:
    bool _ensureOpen();
    QString _findAccessPoint(const QByteArray &ssid) const;

    QString _devicePath;
};

} // namespace Mrv
