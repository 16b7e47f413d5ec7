/*
 * Gives tile addresses the equality, order, hash and debug text that containers and logs need. All
 * six fields take part in each, so two addresses that differ in the version alone are different
 * tiles.
 */
#include "ZvtGeoTileSpec.h"

#include <QtCore/QDebug>
#include <QtCore/QHashFunctions>

#include <tuple>

ZvtGeoTileSpec::ZvtGeoTileSpec(const QString &plugin, int mapId, int zoom, int x, int y, int version)
    : _plugin(plugin)
    , _mapId(mapId)
    , _zoom(zoom)
    , _x(x)
    , _y(y)
    , _version(version)
{
}

bool ZvtGeoTileSpec::operator==(const ZvtGeoTileSpec &other) const
{
    return std::tie(_mapId, _zoom, _x, _y, _version) == std::tie(other._mapId, other._zoom, other._x, other._y, other._version)
           && (_plugin == other._plugin);
}

bool ZvtGeoTileSpec::operator<(const ZvtGeoTileSpec &other) const
{
    if (_plugin != other._plugin) {
        return _plugin < other._plugin;
    }
    // Compared left to right: within one plug-in and map, zoom 3 column 9 comes before zoom 4
    // column 0.
    return std::tie(_mapId, _zoom, _x, _y, _version) < std::tie(other._mapId, other._zoom, other._x, other._y, other._version);
}

size_t qHash(const ZvtGeoTileSpec &spec, size_t seed) noexcept
{
    // Must use no field that operator== ignores, or equal addresses could hash apart and be missed
    // in a lookup.
    return qHashMulti(seed, spec.plugin(), spec.mapId(), spec.zoom(), spec.x(), spec.y(), spec.version());
}

QDebug operator<<(QDebug debug, const ZvtGeoTileSpec &spec)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ZvtGeoTileSpec(" << spec.plugin() << ", " << spec.mapId() << ", " << spec.zoom() << ", "
                    << spec.x() << ", " << spec.y() << ", " << spec.version() << ")";
    return debug;
}
