#pragma once

#include <functional>

class QObject;

// The platform's access permissions (Bluetooth, camera). Qt before 6.5 has no permission API: there the
// desktop counts as granted.
namespace ZvtPermission {

enum class Kind {
    Bluetooth,
    Camera
};

enum class Status {
    Undetermined,
    Granted,
    Denied
};

/// The permission as known now, without asking the user.
Status status(Kind kind);
/// Asks the user; answered once on context's thread (at once where nothing needs asking).
void request(Kind kind, QObject *context, const std::function<void(Status)> &answer);

} // namespace ZvtPermission
