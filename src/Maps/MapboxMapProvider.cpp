/*
 * Builds Mapbox tile URLs from a style id and the user's token. The subclasses pass a name, style
 * id, expected tile size and map style to the shared constructor, and buildTileURL() does the
 * rest. It reads MapProviderSettings on each call, so a new token or custom style takes effect
 * without rebuilding the providers.
 */
#include "MapboxMapProvider.h"

#include "MapProviderSettings.h"

MapboxMapProvider::MapboxMapProvider(const QString &providerType, const QString &styleId, int averageSize,
                                     ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.mapbox.com/"), QStringLiteral("jpg"), averageSize, mapStyle, 0, 0)
    , _styleId(styleId)
{
}

QString MapboxMapProvider::buildTileURL(int x, int y, int zoom) const
{
    const QString token = MapProviderSettings::value(MapProviderSettings::MapboxToken);
    // The empty text means "no URL" to the caller, so no request is made up without a token.
    if (token.isEmpty()) {
        return QString();
    }
    // The custom id is a marker and never reaches the URL: account and style come from the
    // settings instead. They are typed by the user, so urlValue() encodes them to keep a "/" or
    // "?" from changing the URL's structure.
    if (_styleId == QLatin1String(customStyleId)) {
        return fillTemplate(QStringLiteral("https://api.mapbox.com/styles/v1/%1/%2/tiles/256/%3/%4/%5?access_token=%6"),
                            {urlValue(MapProviderSettings::value(MapProviderSettings::MapboxAccount)),
                             urlValue(MapProviderSettings::value(MapProviderSettings::MapboxStyle)), QString::number(zoom),
                             QString::number(x), QString::number(y), urlValue(token)});
    }
    // The style id goes in unencoded, as the ids passed below hold just letters, digits and
    // hyphens. For light-v9 at zoom 3, x 4, y 2 the path ends in light-v9/tiles/3/4/2.
    return fillTemplate(QStringLiteral("https://api.mapbox.com/styles/v1/mapbox/%1/tiles/%2/%3/%4?access_token=%5"),
                        {_styleId, QString::number(zoom), QString::number(x), QString::number(y), urlValue(token)});
}

// Imagery and labels arrive in one tile of this style, so the class overrides none of the overlay
// methods.
MapboxHybridMapProvider::MapboxHybridMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Hybrid"), QStringLiteral("satellite-streets-v10"), 15739,
                        ZvtGeoMapType::HybridMap)
{
}

MapboxStreetMapProvider::MapboxStreetMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Streets"), QStringLiteral("streets-v10"), 5648, ZvtGeoMapType::StreetMap)
{
}

MapboxLightMapProvider::MapboxLightMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Light"), QStringLiteral("light-v9"), 13652, ZvtGeoMapType::CustomMap)
{
}

MapboxDarkMapProvider::MapboxDarkMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Dark"), QStringLiteral("dark-v9"), 13652, ZvtGeoMapType::CustomMap)
{
}

MapboxSatelliteMapProvider::MapboxSatelliteMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Satellite"), QStringLiteral("satellite-v9"), 15739,
                        ZvtGeoMapType::SatelliteMapDay)
{
}

MapboxStreetsBasicMapProvider::MapboxStreetsBasicMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox StreetsBasic"), QStringLiteral("basic-v9"), 13652, ZvtGeoMapType::StreetMap)
{
}

MapboxOutdoorsMapProvider::MapboxOutdoorsMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Outdoors"), QStringLiteral("outdoors-v10"), 13652, ZvtGeoMapType::CustomMap)
{
}

MapboxBrightMapProvider::MapboxBrightMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Bright"), QStringLiteral("bright-v9"), 13652, ZvtGeoMapType::CustomMap)
{
}

// Passing customStyleId is what sends buildTileURL() into its account and style branch.
MapboxCustomMapProvider::MapboxCustomMapProvider()
    : MapboxMapProvider(QStringLiteral("Mapbox Custom"), QLatin1String(customStyleId), 13652, ZvtGeoMapType::CustomMap)
{
}
