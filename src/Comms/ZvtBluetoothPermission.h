#pragma once

#include <functional>

class QObject;

// The Bluetooth access permission. Qt before 6.5 has no permission API: there the desktop counts as granted.
namespace ZvtBluetoothPermission {

enum class Status {
    Undetermined,
    Granted,
    Denied
};

/// The permission as known now, without asking the user.
Status status();
/// Asks the user; answered once on context's thread (at once where nothing needs asking).
void request(QObject *context, const std::function<void(Status)> &answer);

} // namespace ZvtBluetoothPermission
