#pragma once

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

// Component metadata files on disk between sessions, addressed by a tag built from the announced CRC and the
// metadata type. Each entry is tag + ".cache" (the file) and tag + ".meta" (a 16-byte record with the entry's
// access counter); when more than maxEntries are stored the least recently used one goes.
class ComponentInformationCache : public QObject
{
    Q_OBJECT

public:
    /// The 16 bytes of a .meta file, little-endian.
    struct CacheMetaRecord
    {
        quint32 magic = kMagic;
        quint32 version = kVersion;
        quint64 accessCounter = 0;
    };

    static constexpr quint32 kMagic = 0x9a9cad0e;
    static constexpr quint32 kVersion = 0;
    static constexpr int kRecordSize = 16;
    static constexpr int kDefaultMaxEntries = 50;

    /// A cache over directory, scanned at once.
    explicit ComponentInformationCache(const QString &directory, int maxEntries = kDefaultMaxEntries);

    /// The process-wide cache in the platform cache location.
    static ComponentInformationCache &instance();
    static QString defaultDirectory();

    /// The path of the entry's file, now the most recently used; empty when there is none.
    QString lookup(const QString &tag);
    /// Moves the finished download into the cache; returns its new path, empty when it cannot be moved.
    QString insert(const QString &tag, const QString &fileName);

    QString directory() const { return _dir.path(); }
    int entryCount() const { return _numEntries; }
    quint64 nextAccessCounter() const { return _nextAccessCounter; }

private:
    void _scanDirectory();
    void _enforceSizeLimit();
    QString _metaFileName(const QString &tag) const;
    QString _cacheFileName(const QString &tag) const;
    static QByteArray _encode(const CacheMetaRecord &record);
    static bool _decode(const QByteArray &bytes, CacheMetaRecord &record);

    QDir _dir;
    const int _maxEntries;
    quint64 _nextAccessCounter = 0;
    int _numEntries = 0;
    QMap<quint64, QString> _cachedFiles;
};
