#pragma once

#include "ZvtPermission.h"

#include <functional>

class QObject;

// The Bluetooth access permission. Qt before 6.5 has no permission API: there the desktop counts as granted.
namespace ZvtBluetoothPermission {

using Status = ZvtPermission::Status;

/// The permission as known now, without asking the user.
inline Status status()
{
    return ZvtPermission::status(ZvtPermission::Kind::Bluetooth);
}
/// Asks the user; answered once on context's thread (at once where nothing needs asking).
inline void request(QObject *context, const std::function<void(Status)> &answer)
{
    ZvtPermission::request(ZvtPermission::Kind::Bluetooth, context, answer);
}

} // namespace ZvtBluetoothPermission
