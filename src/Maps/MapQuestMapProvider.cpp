/*
 * Builds MapQuest tile URLs, spreading the tiles over four numbered servers; the two subclasses
 * differ in name, layer and map style.
 */
#include "MapQuestMapProvider.h"

MapQuestMapProvider::MapQuestMapProvider(const QString &providerType, const QString &layer, ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://mapquest.com"), QStringLiteral("jpg"), 13652, mapStyle, 0, 0)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("http://otile%1.mqcdn.com/tiles/1.0.0/%2/%3/%4/%5.%6"))
{
}

QString MapQuestMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // A given tile keeps the same server: x = 5, y = 3 gives 11 mod 4 = 3. The sum is 64-bit
    // because 2 * y could overflow an int.
    const qint64 server = positiveMod(static_cast<qint64>(x) + 2 * static_cast<qint64>(y), 4);
    return fillTemplate(_urlTemplate, {QString::number(server), _layer, QString::number(zoom), QString::number(x),
                                       QString::number(y), imageFormat()});
}

MapQuestMapMapProvider::MapQuestMapMapProvider()
    : MapQuestMapProvider(QStringLiteral("MapQuest Map"), QStringLiteral("map"), ZvtGeoMapType::StreetMap)
{
}

MapQuestSatMapProvider::MapQuestSatMapProvider()
    : MapQuestMapProvider(QStringLiteral("MapQuest Sat"), QStringLiteral("sat"), ZvtGeoMapType::SatelliteMapDay)
{
}
