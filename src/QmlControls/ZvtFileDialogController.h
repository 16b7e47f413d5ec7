#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

// What the QML file dialog and the pages that load or save files do with local files. Stateless; every call
// is synchronous and reports failure by its result.
class ZvtFileDialogController : public QObject
{
    Q_OBJECT

public:
    explicit ZvtFileDialogController(QObject *parent = nullptr);

    /// Names (without folder) of the regular files in the folder matching any filter, sorted by name.
    Q_INVOKABLE QStringList getFiles(const QString &directoryPath, const QStringList &nameFilters);
    /// Names of the folders in the folder (not hidden, without "." and ".."), sorted by name: what the file
    /// dialog lists above the files.
    Q_INVOKABLE QStringList getFolders(const QString &directoryPath);
    /// The folder, "/" and the file name; the first filter's extension is appended unless the name already
    /// ends in one of the filters' extensions.
    Q_INVOKABLE QString fullyQualifiedFilename(const QString &directoryPath, const QString &filename,
                                               const QStringList &nameFilters = QStringList());
    Q_INVOKABLE bool fileExists(const QString &filename);
    /// Whether the path names an existing folder.
    Q_INVOKABLE bool folderExists(const QString &path);
    Q_INVOKABLE void deleteFile(const QString &filename);
    /// The local path of a local-file URL, otherwise the URL's full text.
    Q_INVOKABLE QString urlToLocalFile(QUrl url);
    Q_INVOKABLE QString fullFolderPathToShortMobilePath(const QString &fullFolderPath);
    /// Size in bytes; 0 when the file does not exist.
    Q_INVOKABLE qlonglong fileSize(const QString &filename);
    /// Copies over any existing destination, creating missing folders. The destination is replaced only once
    /// the whole copy is written, so a failed copy leaves it as it was.
    Q_INVOKABLE bool copyFile(const QString &sourcePath, const QString &destPath);
};
