/*
 * Maps Qt's Bluetooth permission to the Status type, for a check and for a request with a
 * callback; before Qt 6.5 both give a fixed answer.
 */
#include "ZvtBluetoothPermission.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtCore/QPermissions>
#endif

namespace ZvtBluetoothPermission {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

namespace {

// Shared by the check and the request so that both concern the same mode; advertising is not part
// of it.
QBluetoothPermission accessPermission()
{
    QBluetoothPermission permission;
    permission.setCommunicationModes(QBluetoothPermission::Access);
    return permission;
}

Status fromQt(Qt::PermissionStatus status)
{
    switch (status) {
    case Qt::PermissionStatus::Granted:
        return Status::Granted;
    case Qt::PermissionStatus::Denied:
        return Status::Denied;
    case Qt::PermissionStatus::Undetermined:
        break;
    }
    return Status::Undetermined;
}

} // namespace

Status status()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object nothing can be checked, which is reported as Denied, not
    // Undetermined.
    return app ? fromQt(app->checkPermission(accessPermission())) : Status::Denied;
}

void request(QObject *context, const std::function<void(Status)> &answer)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        answer(Status::Denied);
        return;
    }
    // The lambda holds its own copy of answer, since the reply can come after request() has
    // returned.
    app->requestPermission(accessPermission(), context,
                           [answer](const QPermission &permission) { answer(fromQt(permission.status())); });
}

#else

Status status()
{
    return Status::Granted;
}

void request(QObject *context, const std::function<void(Status)> &answer)
{
    Q_UNUSED(context)
    answer(Status::Granted);
}

#endif

} // namespace ZvtBluetoothPermission
