#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <limits>

// One tile still to download for a tile set: its address, its hash and the provider it comes from.
struct ZvtTile
{
    int x = 0;
    int y = 0;
    int zoom = 0;
    /// All bits set: no set.
    quint64 tileSet = std::numeric_limits<quint64>::max();
    QString hash;
    QString type = QStringLiteral("Invalid");
};

Q_DECLARE_METATYPE(ZvtTile)
