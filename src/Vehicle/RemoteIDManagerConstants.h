#pragma once

#include <QtCore/QByteArray>

// Constants of the vehicle's remote-ID manager.
namespace RemoteIDManagerConstants {

/// Size of the id_or_mac field of the Open Drone ID messages.
constexpr qsizetype idOrMacSize = 20;
/// What the manager places in id_or_mac: all zero, allocated once at start-up.
inline const QByteArray zeroIdOrMac(idOrMacSize, '\0');

} // namespace RemoteIDManagerConstants
