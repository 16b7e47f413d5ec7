#pragma once

// Whether a station that a test starts opens the UDP auto-connect link. That link listens on one port with a
// shared address, so every station on the machine listens there together, and a vehicle that anything on the
// machine sends to that port joins each of them. A test's station goes without it unless the test is about it.
#include <QtCore/QSettings>
#include <QtCore/QString>

namespace ZvtTest {

enum class UdpAutoConnect { Off, On };

/// The settings key the station reads for it (the auto-connect settings' group and fact).
inline QString udpAutoConnectKey()
{
    return QStringLiteral("AutoConnect/autoConnectUDP");
}

/// Writes into the station's settings file (ZvtAppServices::settingsFilePath() in the test's own process, once the
/// application object is made) whether it opens the link; before the station starts, which reads it.
inline void useUdpAutoConnect(const QString &settingsFile, UdpAutoConnect udp)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(udpAutoConnectKey(), udp == UdpAutoConnect::On);
}

} // namespace ZvtTest
