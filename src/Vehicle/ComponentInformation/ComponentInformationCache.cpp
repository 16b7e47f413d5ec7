/*
 * Keeps downloaded files in one directory as pairs of a data file and a small record, and evicts
 * the pair whose last use is longest ago. Construction scans the directory and rebuilds the map
 * from access counter to tag as well as the next free counter. After that, lookup and insert give
 * the entry they touch the next counter and write it to the entry's record, so the order of use
 * outlives the process. The map is sorted by counter, so its first element is the next one to
 * evict.
 */
#include "ComponentInformationCache.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>

#include <limits>

ZVT_LOGGING_CATEGORY(ComponentInformationCacheLog, "ComponentInformationCacheLog")

namespace {

const QString kMetaExtension = QStringLiteral(".meta");
const QString kCacheExtension = QStringLiteral(".cache");

} // namespace

ComponentInformationCache::ComponentInformationCache(const QString &directory, int maxEntries)
    : _dir(directory)
    , _maxEntries(maxEntries)
{
    // The scan raises _nextAccessCounter above the stored counters. Without it new uses would be
    // numbered from 0 again and rank as older than entries left from earlier sessions.
    _scanDirectory();
}

ComponentInformationCache &ComponentInformationCache::instance()
{
    // Constructed on the first call, which is also when the directory is scanned. The cache
    // location depends on the application name, so that has to be set before.
    static ComponentInformationCache cache(defaultDirectory());
    return cache;
}

QString ComponentInformationCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ZvtCompInfoCache");
}

QString ComponentInformationCache::_metaFileName(const QString &tag) const
{
    return _dir.filePath(tag + kMetaExtension);
}

QString ComponentInformationCache::_cacheFileName(const QString &tag) const
{
    return _dir.filePath(tag + kCacheExtension);
}

QByteArray ComponentInformationCache::_encode(const CacheMetaRecord &record)
{
    // Each field goes to a fixed offset (0, 4 and 8) in a fixed byte order, so the file does not
    // depend on struct layout or host. An accessCounter of 258 is stored as 02 01 followed by six
    // zero bytes.
    QByteArray bytes(kRecordSize, '\0');
    qToLittleEndian<quint32>(record.magic, bytes.data());
    qToLittleEndian<quint32>(record.version, bytes.data() + 4);
    qToLittleEndian<quint64>(record.accessCounter, bytes.data() + 8);
    return bytes;
}

bool ComponentInformationCache::_decode(const QByteArray &bytes, CacheMetaRecord &record)
{
    // A truncated file yields fewer bytes from read(); rejecting it here keeps the reads below
    // inside the buffer.
    if (bytes.size() != kRecordSize) {
        return false;
    }
    record.magic = qFromLittleEndian<quint32>(bytes.constData());
    record.version = qFromLittleEndian<quint32>(bytes.constData() + 4);
    record.accessCounter = qFromLittleEndian<quint64>(bytes.constData() + 8);
    return true;
}

void ComponentInformationCache::_scanDirectory()
{
    // Creating "." makes the directory itself, with its parents. If that fails the listing below
    // is empty and the cache starts without entries.
    if (!_dir.exists() && !_dir.mkpath(QStringLiteral("."))) {
        qCWarning(ComponentInformationCacheLog) << "Failed to create dir" << _dir.path();
    }

    // The names are collected before the loop, so deleting files in it does not disturb the
    // iteration.
    const QStringList files = _dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : files) {
        const QString path = _dir.filePath(name);
        if (name.endsWith(kMetaExtension)) {
            const QString tag = name.left(name.size() - kMetaExtension.size());
            const QString cacheFile = _cacheFileName(tag);
            CacheMetaRecord record;
            QFile meta(path);
            bool valid = false;
            if (meta.open(QIODevice::ReadOnly)) {
                // The result of _decode has to be tested first: a default record already carries
                // the right magic and version, so an unread one would pass the other two tests.
                valid = _decode(meta.read(kRecordSize), record) && record.magic == kMagic && record.version == kVersion &&
                        QFile::exists(cacheFile);
                meta.close();
            }
            if (valid) {
                _cachedFiles[record.accessCounter] = tag;
                qCDebug(ComponentInformationCacheLog) << "Found cached file:counter" << name << record.accessCounter;
                // Stored counters 3, 7 and 5 leave the next counter at 8, whatever order the files
                // are listed in.
                if (record.accessCounter >= _nextAccessCounter) {
                    _nextAccessCounter = record.accessCounter + 1;
                }
            } else {
                qCWarning(ComponentInformationCacheLog) << "Validation failed, removing cache files" << path << meta.errorString();
                // Both halves are removed because insert refuses a tag as soon as either of its
                // files exists.
                QFile::remove(path);
                QFile::remove(cacheFile);
            }
        } else if (!name.endsWith(kCacheExtension)) {
            // Files with neither extension are deleted, so nothing else may be kept in this
            // directory.
            QFile file(path);
            if (!file.remove()) {
                qCWarning(ComponentInformationCacheLog) << "Failed to remove" << path << file.errorString();
            }
        }
    }

    _numEntries = int(_cachedFiles.size());
    // The directory may have been filled under a larger limit, so the limit is applied once after
    // the scan.
    _enforceSizeLimit();
}

QString ComponentInformationCache::lookup(const QString &tag)
{
    if (!QFile::exists(_metaFileName(tag)) || !QFile::exists(_cacheFileName(tag))) {
        qCDebug(ComponentInformationCacheLog) << "Cache miss for" << tag;
        return QString();
    }
    qCDebug(ComponentInformationCacheLog) << "Cache hit for" << tag;

    // Counters grow from 0, so the largest value stands for "no counter read"; removing that key
    // from the map finds nothing.
    quint64 previous = std::numeric_limits<quint64>::max();
    QFile meta(_metaFileName(tag));
    if (meta.open(QIODevice::ReadWrite)) {
        CacheMetaRecord record;
        if (_decode(meta.read(kRecordSize), record)) {
            previous = record.accessCounter;
            record.accessCounter = _nextAccessCounter;
            // Reading moved the position to the end of the record. Without the seek the new record
            // would be appended and the next scan would still read the old counter.
            meta.seek(0);
            if (meta.write(_encode(record)) != kRecordSize) {
                qCWarning(ComponentInformationCacheLog) << "Meta write failed" << meta.fileName() << meta.errorString();
            }
        } else {
            qCWarning(ComponentInformationCacheLog) << "Meta read failed" << meta.fileName() << meta.errorString();
        }
        meta.close();
    } else {
        qCWarning(ComponentInformationCacheLog) << "Failed to open" << meta.fileName() << meta.errorString();
    }

    _cachedFiles.remove(previous);
    // A tag stored under 4 moves to key 9 when the next counter is 9, which then becomes 10. The
    // number of entries stays the same.
    _cachedFiles[_nextAccessCounter++] = tag;
    return _cacheFileName(tag);
}

// Takes over fileName: it is moved into the cache, or deleted when the tag is already stored. Only
// a failed move leaves it in place.
QString ComponentInformationCache::insert(const QString &tag, const QString &fileName)
{
    const QString cacheFile = _cacheFileName(tag);
    if (QFile::exists(_metaFileName(tag)) || QFile::exists(cacheFile)) {
        qCDebug(ComponentInformationCacheLog) << "Not inserting, entry already exists" << tag;
        QFile::remove(fileName);
        return cacheFile;
    }

    QFile download(fileName);
    if (!download.rename(cacheFile)) {
        qCWarning(ComponentInformationCacheLog) << "File rename failed from:to" << fileName << cacheFile << download.errorString();
        return QString();
    }

    CacheMetaRecord record;
    record.accessCounter = _nextAccessCounter;
    QFile meta(_metaFileName(tag));
    if (!meta.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(ComponentInformationCacheLog) << "Failed to open" << meta.fileName() << meta.errorString();
    } else if (meta.write(_encode(record)) != kRecordSize) {
        qCWarning(ComponentInformationCacheLog) << "Meta write failed" << meta.fileName() << meta.errorString();
    }
    meta.close();

    _cachedFiles[_nextAccessCounter++] = tag;
    _numEntries++;
    // The new entry has the highest counter and is therefore the last candidate for eviction, so
    // with a limit of at least 1 the returned path still exists.
    _enforceSizeLimit();
    return cacheFile;
}

void ComponentInformationCache::_enforceSizeLimit()
{
    while (_numEntries > _maxEntries && !_cachedFiles.isEmpty()) {
        const auto oldest = _cachedFiles.begin();
        qCDebug(ComponentInformationCacheLog) << "Removing cache entry num:counter:file" << _numEntries << oldest.key() << oldest.value();
        // Both names are built from the iterator's value, so the files have to go before erase()
        // invalidates it.
        QFile::remove(_metaFileName(oldest.value()));
        QFile::remove(_cacheFileName(oldest.value()));
        _cachedFiles.erase(oldest);
        _numEntries--;
    }
}
