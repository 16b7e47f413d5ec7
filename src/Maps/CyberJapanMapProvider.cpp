/*
 * Serves several layers of one tile service through a single URL pattern. Each subclass passes its
 * layer name and image format to the base constructor, and buildTileURL puts both into the path
 * together with the tile numbers.
 */
#include "CyberJapanMapProvider.h"

CyberJapanMapProvider::CyberJapanMapProvider(const QString &providerType, const QString &layer, const QString &imageFormat)
    : MapProvider(providerType, QStringLiteral("https://cyberjapandata.gsi.go.jp/xyz/std"), imageFormat, 13652,
                  ZvtGeoMapType::StreetMap, 0, 0)
    , _layer(layer)
    , _urlTemplate(QStringLiteral("https://cyberjapandata.gsi.go.jp/xyz/%1/%2/%3/%4.%5"))
{
}

QString CyberJapanMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // The path order is layer, zoom, x, y. The image format becomes the file extension, so it must
    // suit the layer: "std" with png at zoom 5, x = 28, y = 12 ends in std/5/28/12.png.
    return fillTemplate(_urlTemplate, {_layer, QString::number(zoom), QString::number(x), QString::number(y), imageFormat()});
}

JapanStdMapProvider::JapanStdMapProvider()
    : CyberJapanMapProvider(QStringLiteral("Japan-GSI Contour"), QStringLiteral("std"), QStringLiteral("png"))
{
}

JapanSeamlessMapProvider::JapanSeamlessMapProvider()
    : CyberJapanMapProvider(QStringLiteral("Japan-GSI Seamless"), QStringLiteral("seamlessphoto"), QStringLiteral("jpg"))
{
}

JapanAnaglyphMapProvider::JapanAnaglyphMapProvider()
    : CyberJapanMapProvider(QStringLiteral("Japan-GSI Anaglyph"), QStringLiteral("anaglyphmap_color"), QStringLiteral("png"))
{
}

JapanSlopeMapProvider::JapanSlopeMapProvider()
    : CyberJapanMapProvider(QStringLiteral("Japan-GSI Slope"), QStringLiteral("slopemap"), QStringLiteral("png"))
{
}

JapanReliefMapProvider::JapanReliefMapProvider()
    : CyberJapanMapProvider(QStringLiteral("Japan-GSI Relief"), QStringLiteral("relief"), QStringLiteral("png"))
{
}
