/*
 * Serves image bytes from a hash and falls back to the disk. One mutex guards the hash and _bytes,
 * which is kept equal to the sum of the entry sizes. The disk read happens with the lock released,
 * so workers don't wait for each other's files.
 */
#include "GeoTagImageCache.h"

#include "ZvtCompression.h"

#include <QtCore/QMutexLocker>

QByteArray GeoTagImageCache::read(const QString &absolutePath, QString *errorMessage)
{
    {
        QMutexLocker lock(&_mutex);
        const auto found = _entries.constFind(absolutePath);
        if (found != _entries.cend()) {
            return *found;
        }
    }
    const QByteArray bytes = ZvtCompression::readFile(absolutePath, errorMessage, 0);
    if (bytes.isEmpty()) {
        return {};
    }
    QMutexLocker lock(&_mutex);
    // Another thread may have stored the same path during the disk read; adding it again would
    // count its bytes twice.
    if (!_entries.contains(absolutePath) && _bytes + bytes.size() <= _maxBytes) {
        _entries.insert(absolutePath, bytes);
        _bytes += bytes.size();
    }
    return bytes;
}

void GeoTagImageCache::clear()
{
    QMutexLocker lock(&_mutex);
    _entries.clear();
    _bytes = 0;
}

int GeoTagImageCache::retainOnly(const QSet<QString> &paths)
{
    QMutexLocker lock(&_mutex);
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (paths.contains(it.key())) {
            ++it;
        } else {
            _bytes -= it->size();
            it = _entries.erase(it);
        }
    }
    return int(_entries.size());
}

int GeoTagImageCache::size() const
{
    QMutexLocker lock(&_mutex);
    return int(_entries.size());
}

qint64 GeoTagImageCache::bytes() const
{
    QMutexLocker lock(&_mutex);
    return _bytes;
}
