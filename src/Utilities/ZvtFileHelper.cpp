/*
 * Wraps Qt's file classes with checks for the station's reads, writes and paths. Writing first
 * creates the parent directory and then goes through a temporary file that replaces the target on
 * commit, so a failed write leaves the old content in place. Failures come back as return values,
 * mostly with a log line, and an unknown amount of disk space counts as enough. Paths may also
 * name Qt resources, which toLocalPath() brings into the ":/" form that QFile opens.
 */
#include "ZvtFileHelper.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStorageInfo>

ZVT_LOGGING_CATEGORY(ZvtFileHelperLog, "Utilities.ZvtFileHelper")

namespace ZvtFileHelper {

bool atomicWrite(const QString &filePath, const QByteArray &data)
{
    if (filePath.isEmpty()) {
        qCWarning(ZvtFileHelperLog) << "atomicWrite: file path is empty";
        return false;
    }
    // QSaveFile does not create directories, so a missing parent would make open() fail.
    if (!ensureParentExists(filePath)) {
        qCWarning(ZvtFileHelperLog) << "atomicWrite: failed to create parent directory for:" << filePath;
        return false;
    }

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(ZvtFileHelperLog) << "atomicWrite:" << "failed to open:" << filePath << "-" << file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        qCWarning(ZvtFileHelperLog) << "atomicWrite: write failed:" << file.errorString();
        // The save file removes its temporary file when destroyed uncommitted; the target stays as it was.
        file.cancelWriting();
        return false;
    }
    // The target is replaced only here. Buffered data may reach the disk as late as this, so a
    // full disk can show up now although write() succeeded.
    if (!file.commit()) {
        qCWarning(ZvtFileHelperLog) << "atomicWrite: commit failed:" << file.errorString();
        return false;
    }
    return true;
}

bool ensureDirectoryExists(const QString &path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QDir dir(path);
    // mkpath(".") creates the directory itself along with its missing parents. A regular file at
    // this path fails both tests.
    return dir.exists() || dir.mkpath(QStringLiteral("."));
}

bool ensureParentExists(const QString &filePath)
{
    // The absolute path matters for a bare name: "a.txt" yields the current directory, not an
    // empty path, which would be refused.
    return ensureDirectoryExists(QFileInfo(filePath).absolutePath());
}

qint64 availableDiskSpace(const QString &path)
{
    if (path.isEmpty()) {
        return -1;
    }
    QStorageInfo storage(path);
    // A path that does not exist yet has no valid storage, so its parent is asked instead. This
    // goes up one level only; if the parent is missing too, the result is -1.
    if (!storage.isValid()) {
        storage = QStorageInfo(QFileInfo(path).absolutePath());
    }
    if (!storage.isValid()) {
        qCDebug(ZvtFileHelperLog) << "availableDiskSpace: cannot determine storage for:" << path;
        return -1;
    }
    return storage.bytesAvailable();
}

bool hasSufficientDiskSpace(const QString &path, qint64 requiredBytes, double marginFactor)
{
    if (requiredBytes <= 0) {
        return true;
    }
    const qint64 available = availableDiskSpace(path);
    // True therefore does not promise room, and the caller still has to handle a failing write.
    if (available < 0) {
        qCDebug(ZvtFileHelperLog) << "hasSufficientDiskSpace: cannot determine disk space, proceeding anyway";
        return true;
    }
    // 1000 bytes with a factor of 1.5 need 1500 available, logged as a 50% margin.
    const qint64 needed = static_cast<qint64>(static_cast<double>(requiredBytes) * marginFactor);
    if (available < needed) {
        qCWarning(ZvtFileHelperLog) << "Insufficient disk space:" << "required" << needed << "bytes"
                                    << "(" << requiredBytes << "+" << static_cast<int>((marginFactor - 1.0) * 100.0)
                                    << "% margin)" << "available" << available << "bytes";
        return false;
    }
    return true;
}

bool exists(const QString &path)
{
    // A resource path counts as existing by its prefix alone, without a lookup.
    return isQtResource(path) || QFileInfo::exists(path);
}

bool isQtResource(const QString &path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:/"), Qt::CaseInsensitive);
}

QString joinPath(const QString &dir, const QString &name)
{
    // Without this case an empty dir would turn "a.txt" into "/a.txt", a file in the root
    // directory.
    if (dir.isEmpty()) {
        return name;
    }
    if (dir.endsWith(QLatin1Char('/'))) {
        return dir + name;
    }
    return dir + QLatin1Char('/') + name;
}

QByteArray readFile(const QString &filePath, QString *errorString, qint64 maxBytes)
{
    if (filePath.isEmpty()) {
        if (errorString) {
            *errorString = QCoreApplication::translate("ZvtFileHelper", "File path is empty");
        }
        return {};
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorString) {
            *errorString = QCoreApplication::translate("ZvtFileHelper", "Failed to open file: %1 - %2")
                               .arg(filePath, file.errorString());
        }
        return {};
    }
    // A longer file is cut at maxBytes without notice; zero or less reads it whole. An empty file
    // returns the same as a failure, and errorString is left untouched on success, so a caller who
    // needs to tell them apart clears it first.
    const QByteArray bytes = (maxBytes > 0) ? file.read(maxBytes) : file.readAll();
    file.close();
    return bytes;
}

QString toLocalPath(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty() || pathOrUrl.startsWith(QLatin1String(":/"))) {
        return pathOrUrl;
    }
    const QUrl url(pathOrUrl, QUrl::TolerantMode);
    // Text without a scheme is returned unchanged, so a percent sign in a plain file name
    // survives: "/tmp/a%20b" stays as it is, whereas the QUrl overload decodes such a path.
    if (url.isValid() && !url.scheme().isEmpty()) {
        return toLocalPath(url);
    }
    return pathOrUrl;
}

QString toLocalPath(const QUrl &url)
{
    if (!url.isValid()) {
        return url.path(QUrl::FullyDecoded);
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        return url.toLocalFile();
    }
    if (scheme == QLatin1String("qrc")) {
        QString path = url.path(QUrl::FullyDecoded);
        // Both "qrc:/a.qml" and "qrc:a.qml" become ":/a.qml".
        if (!path.startsWith(QLatin1Char('/'))) {
            path.prepend(QLatin1Char('/'));
        }
        return QLatin1Char(':') + path;
    }
    if (scheme.isEmpty()) {
        return url.path(QUrl::FullyDecoded);
    }
    // Other schemes, such as http, come back as the full URL text and not as an empty string, so a
    // non-empty result need not be a local path.
    qCDebug(ZvtFileHelperLog) << "toLocalPath: URL scheme not supported for local access:" << scheme;
    return url.toString();
}

} // namespace ZvtFileHelper
