#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QGeoCoordinate;
class QNetworkAccessManager;
class QObject;

// Where the terrain tile manager gets its elevation tiles from: the map layer registers the tile road of its
// elevation providers at start-up (setInstance). Without a registration no provider is known and nothing is
// fetched.
class TerrainTileSource : public ZvtRegisteredInstance<TerrainTileSource>
{
public:
    /// One elevation tile: the provider's map id, its column, row and zoom, and the hash it is kept under.
    struct TileKey
    {
        int mapId = 0;
        int x = 0;
        int y = 0;
        int zoom = 1;
        QString hash;
    };

    /// The outcome of a finished tile reply.
    struct TileResult
    {
        bool failed = false;
        QString errorString;
        QByteArray bytes;
        QString hash;
    };

    virtual ~TerrainTileSource();

    /// The tile at zoom 1 of the named elevation provider that holds the coordinate; false for an unknown provider.
    virtual bool tileKey(const QString &providerType, const QGeoCoordinate &coordinate, TileKey &key);
    /// A new tile reply (child of parent) that emits finished() once, asynchronously; nullptr when none can be made.
    virtual QObject *fetchTile(const TileKey &key, QNetworkAccessManager *networkAccess, QObject *parent);
    /// Reads a finished reply made by fetchTile; false when the object is no such reply.
    virtual bool tileResult(QObject *reply, TileResult &result);
};
