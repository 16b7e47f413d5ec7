#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>

// The bytes of the images of one geotagging run, by absolute path, shared by its worker steps. It holds at most
// maxBytes: beyond that an image is handed on without being kept, and a later step reads the file again.
class GeoTagImageCache
{
public:
    static constexpr qint64 kDefaultMaxBytes = qint64(256) * 1024 * 1024;

    explicit GeoTagImageCache(qint64 maxBytes = kDefaultMaxBytes) : _maxBytes(maxBytes) {}

    /// The file's bytes (kept when there is room); empty with the reason on failure.
    QByteArray read(const QString &absolutePath, QString *errorMessage = nullptr);
    void clear();
    /// Drops every entry whose path is not in paths; returns the number of entries left.
    int retainOnly(const QSet<QString> &paths);
    int size() const;
    qint64 bytes() const;

private:
    mutable QMutex _mutex;
    QHash<QString, QByteArray> _entries;
    qint64 _bytes = 0;
    const qint64 _maxBytes;
};
