#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

// Stateless file functions, usable from any thread.
namespace ZvtFileHelper {

/// The file holds exactly data afterwards, or is left as it was (no temporary file remains).
bool atomicWrite(const QString &filePath, const QByteArray &data);
bool ensureDirectoryExists(const QString &path);
/// Creates the directory of filePath's absolute path with its parents.
bool ensureParentExists(const QString &filePath);
/// Available bytes on the volume of path (or of its directory); -1 when unknown.
qint64 availableDiskSpace(const QString &path);
/// True when requiredBytes x marginFactor are available, or when the free space cannot be determined.
bool hasSufficientDiskSpace(const QString &path, qint64 requiredBytes, double marginFactor = 1.1);
/// True for a resource path (not looked up) or an existing file or directory.
bool exists(const QString &path);
/// ":/..." or "qrc:/..." (scheme in any letter case).
bool isQtResource(const QString &path);
QString joinPath(const QString &dir, const QString &name);
/// At most maxBytes (everything when 0 or less); empty on failure with errorString set when given.
QByteArray readFile(const QString &filePath, QString *errorString = nullptr, qint64 maxBytes = 0);
/// file: URLs to local paths, qrc: URLs to ":/" resource paths; other texts unchanged.
QString toLocalPath(const QString &pathOrUrl);
QString toLocalPath(const QUrl &url);

} // namespace ZvtFileHelper
