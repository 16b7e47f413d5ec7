#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <limits>

// One stored tile: its hash, image bytes and format, the provider type and the set it is filed under.
struct ZvtCacheTile
{
    /// All bits set: the default tile set.
    quint64 tileSet = std::numeric_limits<quint64>::max();
    QString hash;
    QByteArray img;
    QString format;
    QString type;

    static constexpr quint64 noTileSet = std::numeric_limits<quint64>::max();
};

Q_DECLARE_METATYPE(ZvtCacheTile)
