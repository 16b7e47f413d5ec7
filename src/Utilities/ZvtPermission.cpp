/*
 * Maps the permission kinds used here to Qt's permission API and its results back to Status. With
 * Qt older than 6.5, which lacks that API, both functions report Granted.
 */
#include "ZvtPermission.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtCore/QPermissions>
#endif

namespace ZvtPermission {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

namespace {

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

QPermission permissionOf(Kind kind)
{
    if (kind == Kind::Camera) {
        return QCameraPermission();
    }
    // Every kind other than Camera ends up here, so a new kind needs its own branch above.
    QBluetoothPermission permission;
    permission.setCommunicationModes(QBluetoothPermission::Access);
    return permission;
}

} // namespace

Status status(Kind kind)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is nothing to ask, and the result is Denied.
    return app ? fromQt(app->checkPermission(permissionOf(kind))) : Status::Denied;
}

void request(Kind kind, QObject *context, const std::function<void(Status)> &answer)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        answer(Status::Denied);
        return;
    }
    // The answer usually arrives later, through the event loop; Qt drops it if context has been
    // destroyed by then.
    app->requestPermission(permissionOf(kind), context,
                           [answer](const QPermission &permission) { answer(fromQt(permission.status())); });
}

#else

Status status(Kind kind)
{
    Q_UNUSED(kind)
    return Status::Granted;
}

void request(Kind kind, QObject *context, const std::function<void(Status)> &answer)
{
    Q_UNUSED(kind)
    Q_UNUSED(context)
    answer(Status::Granted);
}

#endif

} // namespace ZvtPermission
