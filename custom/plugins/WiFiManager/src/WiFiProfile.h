#pragma once

#include <QtCore/QString>

namespace Mrv {

// The WLAN profile document of a WPA2-PSK network: SSID as name and hex, passphrase as key material, both
// XML-escaped.
class WiFiProfile
{
public:
    static QString build(const QString &ssid, const QString &password);
};

} // namespace Mrv
