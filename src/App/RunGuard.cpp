/*
 * Allows one running instance per user by means of an exclusive flock() on a file in a directory
 * that only this user can reach. The constructor settles the lock path or records why there is
 * none, claim() takes the lock without waiting, and release() or the destructor gives it up. The
 * open descriptor is the claim: _fd is -1 whenever the lock is not held.
 */
#include "RunGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RunGuard::RunGuard(const QString &baseKey)
    : _baseKey(baseKey)
{
    const QString dir = runtimeDirectory(&_error);
    if (!dir.isEmpty()) {
        _lockPath = dir + QLatin1Char('/') + hashKey(baseKey, QStringLiteral("_sharedmemKey")) + QStringLiteral(".lock");
    }
}

RunGuard::~RunGuard()
{
    release();
}

// The hex digest gives a name of 40 characters without slashes or spaces, whatever the key
// contains.
QString RunGuard::hashKey(const QString &key, const QString &salt)
{
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString RunGuard::userBaseKey(const QString &product)
{
    return QStringLiteral("%1 RunGuardKey").arg(product) + QStringLiteral(" uid%1").arg(getuid());
}

bool RunGuard::isPrivateDirectory(const QString &path, uint ownerId, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    struct stat info = {};
    // lstat() looks at a symbolic link itself, so a link to a directory fails the next check.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(QCoreApplication::translate("RunGuard", "The runtime folder %1 cannot be read: %2").arg(path, reason));
    }
    if (!S_ISDIR(info.st_mode)) {
        return fail(QCoreApplication::translate("RunGuard", "The runtime folder %1 is not a folder.").arg(path));
    }
    if (info.st_uid != ownerId) {
        return fail(QCoreApplication::translate("RunGuard",
                                                "The runtime folder %1 is owned by another user (user id %2), so "
                                                "that user could take this station's place. Remove it or set "
                                                "XDG_RUNTIME_DIR to a folder of your own.")
                        .arg(path)
                        .arg(info.st_uid));
    }
    // Any group or other bit is refused: 0750 leaves 0050 and fails, 0700 leaves 0 and passes. The
    // message shows the mode as four octal digits.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return fail(QCoreApplication::translate("RunGuard",
                                                "The runtime folder %1 can be reached by other users (mode %2); it "
                                                "must be 0700. Remove it or set XDG_RUNTIME_DIR to a folder of your "
                                                "own.")
                        .arg(path)
                        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    }
    if (error) {
        error->clear();
    }
    return true;
}

QString RunGuard::runtimeDirectory(QString *error)
{
    const uint uid = ::geteuid();
    const QString xdgRuntimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // No error is passed on here, because an unsuitable XDG_RUNTIME_DIR only leads to the fallback
    // folder; a reason reported later concerns that folder.
    if (!xdgRuntimeDir.isEmpty() && isPrivateDirectory(xdgRuntimeDir, uid)) {
        if (error) {
            error->clear();
        }
        return xdgRuntimeDir;
    }

    // A folder of the shared temporary folder: made owner-only here, and one that is already there is used only
    // when it is this user's own and nobody else's, as the rules for the runtime folder require. Its mode is
    // never changed: whatever another user could put in it before would stay.
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-uid%1").arg(uid);
    // An existing folder is no failure yet; the check below decides on its owner and mode. For
    // user id 1000 and /tmp the path is /tmp/runtime-uid1000.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (error) {
            *error = QCoreApplication::translate("RunGuard", "The runtime folder %1 cannot be made: %2").arg(dir, reason);
        }
        return QString();
    }
    if (!isPrivateDirectory(dir, uid, error)) {
        return QString();
    }
    return dir;
}

bool RunGuard::claim()
{
    if (_fd >= 0) {
        return true;
    }
    if (_lockPath.isEmpty()) {
        return false;
    }
    // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
    // the lock after this process ends. O_NOFOLLOW makes the open fail if the lock file's name is
    // a symbolic link.
    const int fd = ::open(QFile::encodeName(_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        _error = QCoreApplication::translate("RunGuard", "The instance lock %1 cannot be opened: %2").arg(_lockPath, reason);
        return false;
    }
    // LOCK_NB returns at once when another holder has the lock; _error is not touched then, as
    // that is no fault to report.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

void RunGuard::release()
{
    // Closing gives up the lock but leaves the file in place. Deleting it could let one process
    // lock the old file while another creates and locks a new one under the same name.
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}
