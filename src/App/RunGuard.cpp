#include "RunGuard.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

RunGuard::RunGuard(const QString &baseKey)
    : _baseKey(baseKey)
    , _lockPath(runtimeDirectory() + QLatin1Char('/') + hashKey(baseKey, QStringLiteral("_sharedmemKey")) + QStringLiteral(".lock"))
{
}

RunGuard::~RunGuard()
{
    release();
}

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

QString RunGuard::runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath() + QStringLiteral("/runtime-uid%1").arg(getuid());
    }
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

bool RunGuard::claim()
{
    if (_fd >= 0) {
        return true;
    }
    const int fd = ::open(QFile::encodeName(_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

void RunGuard::release()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}
