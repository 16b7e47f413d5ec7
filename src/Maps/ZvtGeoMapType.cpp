/*
 * Builds a map type from its parts and compares two of them field by field.
 * ZvtGeoTiledMap::setActiveMapType relies on the comparison to skip a type it already shows.
 */
#include "ZvtGeoMapType.h"

ZvtGeoMapType::ZvtGeoMapType(MapStyle style, const QString &name, const QString &description, bool mobile, bool night,
                             int mapId, const QString &pluginName, const ZvtGeoCameraCapabilities &cameraCapabilities,
                             const QVariantMap &metadata)
    : _style(style)
    , _name(name)
    , _description(description)
    , _mobile(mobile)
    , _night(night)
    , _mapId(mapId)
    , _pluginName(pluginName)
    , _cameraCapabilities(cameraCapabilities)
    , _metadata(metadata)
{
}

bool ZvtGeoMapType::operator==(const ZvtGeoMapType &other) const
{
    // A field added to the class must join this list, or two types that differ just there count as
    // the same and the map keeps its old tiles.
    return (_style == other._style) && (_name == other._name) && (_description == other._description)
           && (_mobile == other._mobile) && (_night == other._night) && (_mapId == other._mapId)
           && (_pluginName == other._pluginName)
           && (_cameraCapabilities == other._cameraCapabilities) && (_metadata == other._metadata);
}
