#pragma once

#include "ZvtGeoFileTileCache.h"

#include <QtCore/QVariantMap>

class ZvtFetchTileTask;

// The map's tile cache: the base keeps tiles in memory only; what is kept on disk goes to the offline tile
// cache through its tasks. Decides once per process where the map cache lives and removes older versions' caches.
class QGeoFileTileCacheZvt : public ZvtGeoFileTileCache
{
    Q_OBJECT

public:
    explicit QGeoFileTileCacheZvt(const QVariantMap &parameters, QObject *parent = nullptr);
    ~QGeoFileTileCacheZvt() override;

    /// The map cache root; empty when none could be made.
    static QString cacheRoot();
    /// The cache database in the root; empty without a root.
    static QString databasePath();

    /// The application setting that keeps every fetched tile out of the offline cache.
    static bool persistenceDisabled();
    /// Queues the tile for the offline cache, unless persistence is off. tileSet all bits set: the default set.
    static void saveTileToCache(const QString &type, const QString &hash, const QByteArray &bytes, const QString &format,
                                quint64 tileSet);
    static void saveTileToCache(const QString &type, int x, int y, int zoom, const QByteArray &bytes,
                                const QString &format, quint64 tileSet);
    /// A fetch task for the hash, nullptr for an empty hash; the caller connects and submits it.
    static ZvtFetchTileTask *makeFetchTileTask(const QString &hash);
    static ZvtFetchTileTask *makeFetchTileTask(const QString &type, int x, int y, int zoom);

    /// The disk-cache limit that pruning applies, in megabytes.
    static quint32 maxDiskCacheMB();
    /// The memory budget: the "mapping.cache.memory.size" parameter in bytes, else the memory setting; within
    /// 1 MiB .. 1 GiB.
    static int memoryLimitBytes(const QVariantMap &parameters);
    /// Removes a directory with everything in it; a symbolic link goes as a link, never what it points to.
    /// A missing directory counts as removed.
    static bool removeTree(const QString &path);

    static constexpr const char *cacheDirectoryParameter = "mapping.cache.directory";
    static constexpr const char *cacheMemorySizeParameter = "mapping.cache.memory.size";
    static constexpr const char *databaseFileName = "zvtMapCache.db";
    static constexpr const char *upgradeMessage =
        "The Offline Map Cache database has been upgraded. Your old map cache sets have been reset.";

private:
    static void _initCacheLocation();
    static QString _resolveCacheDirectory(const QVariantMap &parameters);
};
