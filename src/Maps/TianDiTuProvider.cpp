/*
 * Builds the tile URLs of the TianDiTu maps, which differ by the layer they ask for. Main tiles
 * and hybrid overlays both go through tileUrl, so token, server choice and template are handled in
 * one place. Without a token the result is an empty string.
 */
#include "TianDiTuProvider.h"

#include "MapProviderSettings.h"

TianDiTuProvider::TianDiTuProvider(const QString &providerType, const QString &layer, const QString &imageFormat,
                                   int averageSize, ZvtGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.tianditu.gov.cn/"), imageFormat, averageSize, mapStyle, 0, 0)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("https://t%1.tianditu.gov.cn/DataServer?tk=%2&T=%3&x=%4&y=%5&l=%6"))
{
}

QString TianDiTuProvider::buildTileURL(int x, int y, int zoom) const
{
    return tileUrl(x, y, zoom, _layer);
}

QString TianDiTuProvider::tileUrl(int x, int y, int zoom, const QString &layer) const
{
    // Read for each URL and not kept from construction, because the providers are constant objects
    // that outlive a change of the setting.
    const QString token = MapProviderSettings::value(MapProviderSettings::TiandituToken);
    if (token.isEmpty()) {
        return QString();
    }
    // Picks one of the servers 0 to 7 from the position: x = 5 and y = 3 give 11 mod 8 = 3, host
    // t3. The 64-bit terms keep 2 * y from overflowing.
    const qint64 server = positiveMod(static_cast<qint64>(x) + 2 * static_cast<qint64>(y), 8);
    return fillTemplate(_urlTemplate, {QString::number(server), urlValue(token), layer, QString::number(x),
                                       QString::number(y), QString::number(zoom)});
}

TianDiTuHybridProvider::TianDiTuHybridProvider()
    : TianDiTuProvider(QStringLiteral("TianDiTu Hybrid"), QStringLiteral("img_w"), QStringLiteral("jpg"), 19597,
                       ZvtGeoMapType::HybridMap)
{
}

QUrl TianDiTuHybridProvider::getSecondaryTileURL(int x, int y, int zoom) const
{
    // The labels drawn over the imagery are the same layer that TianDiTuRoadProvider offers on its
    // own.
    return QUrl(tileUrl(x, y, zoom, QStringLiteral("cia_w")), QUrl::TolerantMode);
}

TianDiTuSatelliteProvider::TianDiTuSatelliteProvider()
    : TianDiTuProvider(QStringLiteral("TianDiTu Satellite"), QStringLiteral("img_w"), QStringLiteral("jpg"), 19597,
                       ZvtGeoMapType::SatelliteMapDay)
{
}

TianDiTuRoadProvider::TianDiTuRoadProvider()
    : TianDiTuProvider(QStringLiteral("TianDiTu Labels"), QStringLiteral("cia_w"), QStringLiteral("png"), 1297,
                       ZvtGeoMapType::StreetMap)
{
}
