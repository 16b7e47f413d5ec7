/*
 * Holds the key under which tiles are requested, tracked, cached and drawn. The fetcher, the
 * memory cache and the map use the same key, so the map recognises its own tile when a result
 * comes back.
 */
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

class QDebug;

// The address of one map tile as the map asks for it: plug-in, map id, zoom, column, row and tile version.
class ZvtGeoTileSpec
{
public:
    ZvtGeoTileSpec() = default;
    ZvtGeoTileSpec(const QString &plugin, int mapId, int zoom, int x, int y, int version = -1);

    QString plugin() const { return _plugin; }
    int mapId() const { return _mapId; }
    int zoom() const { return _zoom; }
    int x() const { return _x; }
    int y() const { return _y; }
    int version() const { return _version; }

    void setMapId(int mapId) { _mapId = mapId; }
    void setZoom(int zoom) { _zoom = zoom; }
    void setX(int x) { _x = x; }
    void setY(int y) { _y = y; }
    void setVersion(int version) { _version = version; }

    bool operator==(const ZvtGeoTileSpec &other) const;
    bool operator!=(const ZvtGeoTileSpec &other) const { return !(*this == other); }
    bool operator<(const ZvtGeoTileSpec &other) const;

private:
    QString _plugin;
    int _mapId = 0;
    // -1 marks zoom, column and row as unset; a default address names no real tile.
    int _zoom = -1;
    int _x = -1;
    int _y = -1;
    int _version = -1;
};

// Found by argument-dependent lookup, which lets QHash, QSet and QCache take the type as a key.
size_t qHash(const ZvtGeoTileSpec &spec, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ZvtGeoTileSpec &spec);

Q_DECLARE_METATYPE(ZvtGeoTileSpec)
