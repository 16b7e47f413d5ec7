#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <atomic>
#include <limits>

// Counts the tile records alive in the process: a record handed on and never freed shows in it.
class ZvtCacheTileCount
{
public:
    ZvtCacheTileCount() { ++s_alive; }
    ZvtCacheTileCount(const ZvtCacheTileCount &) { ++s_alive; }
    ZvtCacheTileCount &operator=(const ZvtCacheTileCount &) = default;
    ~ZvtCacheTileCount() { --s_alive; }

    static int alive() { return s_alive; }

private:
    static inline std::atomic_int s_alive = 0;
};

// One stored tile: its hash, image bytes and format, the provider type and the set it is filed under.
struct ZvtCacheTile
{
    /// All bits set: the default tile set.
    quint64 tileSet = std::numeric_limits<quint64>::max();
    QString hash;
    QByteArray img;
    QString format;
    QString type;
    ZvtCacheTileCount count;

    static constexpr quint64 noTileSet = std::numeric_limits<quint64>::max();
};

Q_DECLARE_METATYPE(ZvtCacheTile)
