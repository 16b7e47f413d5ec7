/*
 * Creates files under fresh random names in one private directory for the process. open() first
 * makes sure that the directory exists, then takes a name from uniqueTempFilePath() and creates
 * the file exclusively, going round again only when the name was taken meanwhile. The directory is
 * made again if it disappears while the process runs.
 */
#include "ZvtTemporaryFile.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

ZVT_LOGGING_CATEGORY(ZvtTemporaryFileLog, "zvt.utilities.zvttemporaryfile")

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int kMaxOpenAttempts = 100;

// Created on first use with a unique name and owner-only mode; removed with its content at exit.
QTemporaryDir *processTempDir()
{
    static QTemporaryDir s_dir;
    return &s_dir;
}

} // namespace

QString sharedTempDirPath()
{
    QTemporaryDir *dir = processTempDir();
    if (!dir->isValid()) {
        return QString();
    }
    // Something may have removed it (a temp cleaner): bring it back, owner-only.
    static QMutex s_mutex;
    // Keeps the check and the re-creation together, so that two threads finding the directory gone
    // do not both rebuild it.
    QMutexLocker locker(&s_mutex);
    if (!QFileInfo::exists(dir->path())) {
        if (QDir().mkpath(dir->path())) {
            QFile::setPermissions(dir->path(), kOwnerOnly | QFileDevice::ExeOwner);
        } else {
            qCWarning(ZvtTemporaryFileLog) << "cannot recreate temporary directory" << dir->path();
            return QString();
        }
    }
    return dir->path();
}

ZvtTemporaryFile::ZvtTemporaryFile(const QString &fileTemplate, QObject *parent)
    : QFile(parent)
    , _template(fileTemplate)
{
}

QString ZvtTemporaryFile::uniqueTempFilePath(const QString &fileTemplate)
{
    const QString dirPath = sharedTempDirPath();
    // Without a private directory a direct caller gets a path in the system's temporary directory;
    // open() checks for that case beforehand and fails instead.
    const QDir dir(dirPath.isEmpty() ? QDir::tempPath() : dirPath);
    static const QString placeholder = QStringLiteral("XXXXXX");

    QString name;
    do {
        QString digits;
        digits.reserve(6);
        for (int i = 0; i < 6; ++i) {
            digits += QChar(u'0' + QRandomGenerator::global()->generate() % 10);
        }
        // With the digits 042517, "a_XXXXXX.txt" becomes "a_042517.txt" and "log" becomes
        // "log042517".
        name = fileTemplate.contains(placeholder) ? QString(fileTemplate).replace(placeholder, digits) : fileTemplate + digits;
    } while (dir.exists(name));

    return dir.absoluteFilePath(name);
}

bool ZvtTemporaryFile::open(OpenMode openMode)
{
    // Opening again means a new name, so the file held so far is closed first; it stays on disk
    // under its old name.
    if (isOpen()) {
        close();
    }
    if (sharedTempDirPath().isEmpty()) {
        setFileName(QString());
        qCWarning(ZvtTemporaryFileLog) << "no private temporary directory for" << _template;
        return false;
    }
    // Exclusive creation: a name taken between the choice and the open is chosen anew.
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        setFileName(uniqueTempFilePath(_template));
        if (QFile::open(openMode | QIODevice::NewOnly, kOwnerOnly)) {
            return true;
        }
        // If nothing exists under the name, the failure was not a collision and another name would
        // not help.
        if (!QFileInfo::exists(fileName())) {
            break;
        }
    }
    qCWarning(ZvtTemporaryFileLog) << "open failed:" << fileName() << errorString();
    return false;
}
