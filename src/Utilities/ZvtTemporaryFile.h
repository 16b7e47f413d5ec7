#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>

/// The process's own temporary directory (owner-only, uniquely named), created on first use and removed
/// with its content at process exit; empty when it could not be created.
QString sharedTempDirPath();

// A file that takes a new unique name from its template each time it is opened. "XXXXXX" in the template
// marks where six random digits go (appended when absent). The file is created exclusively, owner-only, in
// sharedTempDirPath(). It stays on disk when the object is destroyed: the owner removes or keeps it.
class ZvtTemporaryFile : public QFile
{
    Q_OBJECT

public:
    explicit ZvtTemporaryFile(const QString &fileTemplate, QObject *parent = nullptr);

    bool open(OpenMode openMode) override;

    /// A path in sharedTempDirPath() whose name does not exist yet.
    static QString uniqueTempFilePath(const QString &fileTemplate);

private:
    QString _template;
};
