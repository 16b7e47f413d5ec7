#pragma once

#include <QtCore/QObject>

// The bits of a vehicle's airframe settings status (AirframeSettings::settingsStatus), for C++ and QML.
namespace AirframeSettingsStatus {
Q_NAMESPACE

enum StatusBitMask {
    NotingStatusBitMask = 0,
    /// A frame parameter changed: the vehicle must reboot.
    RebootTipStatusBitMask = 1,
    /// The plane was made a QuadPlane before all its frame parameters exist.
    FWToVtolStatusBitMask = 2,
    /// Read from stored documents only.
    VtolTiltEnabledStatusBitMask = 4,
    /// An enabled QuadPlane lacks a parameter needed to set Q_MAV_TYPE.
    MavTypeNoFinishedStatusBitMask = 8,
};
Q_ENUM_NS(StatusBitMask)

} // namespace AirframeSettingsStatus
