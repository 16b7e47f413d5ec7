/*
 * Keeps encoded tiles in a QCache guarded by one mutex. The cost given at insertion, one unit or
 * the byte size, is what the cache adds up against its budget, which starts at 3 MiB.
 */
#include "ZvtGeoFileTileCache.h"

ZvtGeoFileTileCache::ZvtGeoFileTileCache(const QString &directory, QObject *parent)
    : QObject(parent)
    , _directory(directory)
    , _memory(3 * 1024 * 1024)
{
}

ZvtGeoFileTileCache::~ZvtGeoFileTileCache() = default;

qsizetype ZvtGeoFileTileCache::_cost(const QByteArray &bytes) const
{
    // At least 1, so that an empty tile still counts against the budget instead of being free.
    return _costStrategyMemory == ByteSize ? qMax<qsizetype>(bytes.size(), 1) : 1;
}

void ZvtGeoFileTileCache::setCostStrategyMemory(CostStrategy strategy)
{
    QMutexLocker locker(&_memoryMutex);
    if (strategy != _costStrategyMemory) {
        _costStrategyMemory = strategy;
        // The stored costs are in the old units: a 20000 byte tile would go on weighing 20000 in a
        // budget of tiles.
        _memory.clear();
    }
}

void ZvtGeoFileTileCache::setMaxMemoryUsage(int memoryUsage)
{
    QMutexLocker locker(&_memoryMutex);
    _memory.setMaxCost(qMax(memoryUsage, 0));
}

int ZvtGeoFileTileCache::maxMemoryUsage() const
{
    QMutexLocker locker(&_memoryMutex);
    return static_cast<int>(_memory.maxCost());
}

void ZvtGeoFileTileCache::insert(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format)
{
    QMutexLocker locker(&_memoryMutex);
    (void)_memory.insert(spec, new MemoryTile{bytes, format}, _cost(bytes));
}

bool ZvtGeoFileTileCache::get(const ZvtGeoTileSpec &spec, QByteArray *bytes, QString *format) const
{
    QMutexLocker locker(&_memoryMutex);
    // object() also marks the tile as recently used. The pointer holds just while the lock does,
    // as another insert may delete the tile.
    const MemoryTile *tile = _memory.object(spec);
    if (!tile) {
        return false;
    }
    if (bytes) {
        *bytes = tile->bytes;
    }
    if (format) {
        *format = tile->format;
    }
    return true;
}

bool ZvtGeoFileTileCache::contains(const ZvtGeoTileSpec &spec) const
{
    QMutexLocker locker(&_memoryMutex);
    return _memory.contains(spec);
}

int ZvtGeoFileTileCache::memoryUsage() const
{
    QMutexLocker locker(&_memoryMutex);
    return static_cast<int>(_memory.totalCost());
}

void ZvtGeoFileTileCache::clearMemory()
{
    QMutexLocker locker(&_memoryMutex);
    _memory.clear();
}
