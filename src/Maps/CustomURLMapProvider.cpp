/*
 * Builds a tile address by replacing the placeholders in a URL read from the settings.
 */
#include "CustomURLMapProvider.h"

#include "MapProviderSettings.h"

#include <QtCore/QRegularExpression>

CustomURLMapProvider::CustomURLMapProvider()
    : MapProvider(QStringLiteral("CustomURL Custom"), QString(), QString(), 13652, ZvtGeoMapType::CustomMap, 0, 0)
{
}

QString CustomURLMapProvider::buildTileURL(int x, int y, int zoom) const
{
    // Read on each call, so the provider keeps no copy that could go stale.
    QString url = MapProviderSettings::value(MapProviderSettings::CustomURL);
    if (url.isEmpty()) {
        return QString();
    }
    // Static, so the pattern is compiled once; it matches both spellings of the zoom placeholder.
    static const QRegularExpression zoomRe(QStringLiteral("\\{(z|zoom)\\}"));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    url.replace(zoomRe, QString::number(zoom));
    return url;
}
