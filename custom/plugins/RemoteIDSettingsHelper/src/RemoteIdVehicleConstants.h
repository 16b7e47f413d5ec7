#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Constants of one vehicle's remote-ID set-up.
namespace RemoteIdVehicleConstants {

/// The vehicle's parameters that tell its remote-ID state.
inline const QString didEnableParameter = QStringLiteral("DID_ENABLE");
inline const QString didOptionsParameter = QStringLiteral("DID_OPTIONS");

/// Size of the id_or_mac field of the Open Drone ID messages.
constexpr qsizetype idOrMacSize = 20;
/// What the vehicle object places in id_or_mac: all zero, allocated once at start-up.
inline const QByteArray zeroIdOrMac(idOrMacSize, '\0');

} // namespace RemoteIdVehicleConstants
