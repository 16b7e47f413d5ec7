/*
 * Gives QML file dialogs access to the local file system: listing, name completion, checks,
 * deletion and copying. The methods keep no state between calls, so each answer reflects the disk
 * at that moment. Failures come back as an empty, false or zero result rather than as an
 * exception.
 */
#include "ZvtFileDialogController.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

ZVT_LOGGING_CATEGORY(ZvtFileDialogControllerLog, "zvt.qmlcontrols.zvtfiledialogcontroller")

ZvtFileDialogController::ZvtFileDialogController(QObject *parent)
    : QObject(parent)
{
}

QStringList ZvtFileDialogController::getFiles(const QString &directoryPath, const QStringList &nameFilters)
{
    qCDebug(ZvtFileDialogControllerLog) << "getFiles" << directoryPath << nameFilters;
    const QDir dir(directoryPath);
    // Names come back without their path, sorted by name. A directory that does not exist gives an
    // empty list.
    const QStringList files = dir.entryList(nameFilters, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        qCDebug(ZvtFileDialogControllerLog) << "getFiles found" << name;
    }
    return files;
}

QStringList ZvtFileDialogController::getFolders(const QString &directoryPath)
{
    return QDir(directoryPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Joins directory and name, adding the first usable extension if no filter matches. With the
// filters *.plan and *.txt, "a" becomes "a.plan" while "a.txt" stays as it is.
QString ZvtFileDialogController::fullyQualifiedFilename(const QString &directoryPath, const QString &filename,
                                                        const QStringList &nameFilters)
{
    QString name = filename;
    if (!nameFilters.isEmpty()) {
        QString defaultExtension;
        bool matched = false;
        for (const QString &filter : nameFilters) {
            if (filter.startsWith(QLatin1String("*."))) {
                const QString extension = filter.mid(2);
                // The filter *.* names no particular extension, so it cannot serve as the default.
                if (extension == QLatin1String("*")) {
                    continue;
                }
                if (defaultExtension.isEmpty()) {
                    defaultExtension = extension;
                }
                if (filename.endsWith(extension)) {
                    matched = true;
                    break;
                }
            } else if (filter != QLatin1String("*")) {
                qCWarning(ZvtFileDialogControllerLog) << "unsupported name filter format" << filter;
            }
        }
        if (!matched) {
            name = QStringLiteral("%1.%2").arg(filename, defaultExtension);
        }
    }
    return directoryPath + QLatin1Char('/') + name;
}

bool ZvtFileDialogController::fileExists(const QString &filename)
{
    return QFile::exists(filename);
}

bool ZvtFileDialogController::folderExists(const QString &path)
{
    // The empty path is ruled out explicitly; a path to a regular file gives false too.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void ZvtFileDialogController::deleteFile(const QString &filename)
{
    (void)QFile::remove(filename);
}

QString ZvtFileDialogController::urlToLocalFile(QUrl url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QString ZvtFileDialogController::fullFolderPathToShortMobilePath(const QString &fullFolderPath)
{
    qCWarning(ZvtFileDialogControllerLog) << Q_FUNC_INFO << "should only be used in mobile builds";
    return fullFolderPath;
}

qlonglong ZvtFileDialogController::fileSize(const QString &filename)
{
    const QFileInfo info(filename);
    // A missing file and an empty one both give 0, so the size cannot tell them apart.
    return info.exists() ? info.size() : 0;
}

bool ZvtFileDialogController::copyFile(const QString &sourcePath, const QString &destPath)
{
    qCDebug(ZvtFileDialogControllerLog) << "copyFile from" << sourcePath << "to" << destPath;

    const QFileInfo destInfo(destPath);
    const QDir destDir = destInfo.absoluteDir();
    // mkpath also creates missing parent directories.
    if (!destDir.exists() && !QDir().mkpath(destDir.absolutePath())) {
        qCWarning(ZvtFileDialogControllerLog) << "Failed to create destination directory:" << destDir.absolutePath();
        return false;
    }

    // A regular file at the destination may be replaced, but a directory of that name ends the
    // copy.
    if (destInfo.exists() && !destInfo.isFile()) {
        qCWarning(ZvtFileDialogControllerLog) << "Failed to remove existing file:" << destPath;
        return false;
    }

    // The copy goes to a temporary file beside the destination, which replaces the destination only when
    // everything has been written.
    QFile source(sourcePath);
    QSaveFile dest(destPath);
    bool ok = source.open(QIODevice::ReadOnly) && dest.open(QIODevice::WriteOnly);
    while (ok && !source.atEnd()) {
        // Reading 65536 bytes at a time keeps memory use independent of the file size. An empty
        // source skips the loop and yields an empty copy.
        const QByteArray chunk = source.read(1 << 16);
        // An empty chunk before the end of the source means a read error, and a short write is a
        // failure as well; either one ends the loop.
        ok = !chunk.isEmpty() && dest.write(chunk) == chunk.size();
    }
    // commit() is reached only after a complete copy. On failure the temporary file is given up
    // and an existing destination keeps its old content.
    if (!ok || !dest.commit()) {
        dest.cancelWriting();
        qCWarning(ZvtFileDialogControllerLog) << "Failed to copy file from" << sourcePath << "to" << destPath;
        return false;
    }
    (void)QFile::setPermissions(destPath, source.permissions());
    return true;
}
