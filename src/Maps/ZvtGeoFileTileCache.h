#pragma once

#include "ZvtGeoTileSpec.h"

#include <QtCore/QByteArray>
#include <QtCore/QCache>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

// The map item's tile cache: tiles in memory, weighed by byte size or one unit each, within a memory budget;
// the disk and texture budgets and the disk directory are kept for the map item, which stores nothing on disk
// by itself. Safe from any thread.
class ZvtGeoFileTileCache : public QObject
{
    Q_OBJECT

public:
    enum CostStrategy { Unitary, ByteSize };
    Q_ENUM(CostStrategy)

    explicit ZvtGeoFileTileCache(const QString &directory = QString(), QObject *parent = nullptr);
    ~ZvtGeoFileTileCache() override;

    void setCostStrategyDisk(CostStrategy strategy) { _costStrategyDisk = strategy; }
    CostStrategy costStrategyDisk() const { return _costStrategyDisk; }
    void setCostStrategyMemory(CostStrategy strategy);
    CostStrategy costStrategyMemory() const { return _costStrategyMemory; }
    void setCostStrategyTexture(CostStrategy strategy) { _costStrategyTexture = strategy; }
    CostStrategy costStrategyTexture() const { return _costStrategyTexture; }

    void setMaxDiskUsage(int diskUsage) { _maxDiskUsage = diskUsage; }
    int maxDiskUsage() const { return _maxDiskUsage; }
    /// The memory budget: bytes under ByteSize, tiles under Unitary. Tiles over it are dropped, least used first.
    void setMaxMemoryUsage(int memoryUsage);
    int maxMemoryUsage() const;
    void setMinTextureUsage(int textureUsage) { _minTextureUsage = textureUsage; }
    int minTextureUsage() const { return _minTextureUsage; }
    void setExtraTextureUsage(int textureUsage) { _extraTextureUsage = textureUsage; }
    int extraTextureUsage() const { return _extraTextureUsage; }
    int maxTextureUsage() const { return _minTextureUsage + _extraTextureUsage; }

    void setDirectory(const QString &directory) { _directory = directory; }
    QString directory() const { return _directory; }

    /// Keeps a tile in memory, replacing the one at the same address; a tile larger than the whole budget is not kept.
    void insert(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format);
    /// The tile's bytes and format when it is in memory.
    bool get(const ZvtGeoTileSpec &spec, QByteArray *bytes, QString *format = nullptr) const;
    bool contains(const ZvtGeoTileSpec &spec) const;
    /// The cost of the tiles in memory, in the memory strategy's units.
    int memoryUsage() const;
    void clearMemory();

private:
    struct MemoryTile
    {
        QByteArray bytes;
        QString format;
    };

    qsizetype _cost(const QByteArray &bytes) const;

    CostStrategy _costStrategyDisk = ByteSize;
    CostStrategy _costStrategyMemory = ByteSize;
    CostStrategy _costStrategyTexture = ByteSize;
    int _maxDiskUsage = 50 * 1024 * 1024;
    int _minTextureUsage = 0;
    int _extraTextureUsage = 0;
    QString _directory;
    mutable QMutex _memoryMutex;
    mutable QCache<ZvtGeoTileSpec, MemoryTile> _memory;
};
