/*
 * Keeps the process's one list of map providers and translates between the ways of naming one:
 * type string, map id, and the integer hash of the type that starts each tile's cache key. Lookups
 * walk the list in order and take the first match; an unknown name ends in a null provider or a
 * neutral value. getTileHash writes a tile's cache key and typeFromTileHash reads the provider
 * type back out of it, so the two must agree on the layout. The list does not change once built.
 */
#include "UrlFactory.h"

#include "AMapProvider.h"
#include "BingMapProvider.h"
#include "CopernicusElevationProvider.h"
#include "CustomURLMapProvider.h"
#include "CyberJapanMapProvider.h"
#include "EniroMapProvider.h"
#include "EsriMapProvider.h"
#include "GoogleMapProvider.h"
#include "LINZBasemapMapProvider.h"
#include "MapQuestMapProvider.h"
#include "MapboxMapProvider.h"
#include "OpenStreetMapProvider.h"
#include "StatkartMapProvider.h"
#include "SvalbardMapProvider.h"
#include "TencentMapProvider.h"
#include "TianDiTuProvider.h"
#include "VWorldMapProvider.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QHashFunctions>

ZVT_LOGGING_CATEGORY(ZvtMapUrlEngineLog, "zvt.qtlocationplugin.zvtmapurlengine")

namespace {

// Used only to reserve space, so a count that differs from the entries costs a reallocation and
// changes no id.
constexpr int kProviderCount = 46;

// The order is stored data: tile sets in the offline cache record the map id, which is the position here.
QList<SharedMapProvider> buildProviderList()
{
    QList<SharedMapProvider> list;
    list.reserve(kProviderCount);
    // A provider put in or taken out before the end shifts the ids of those after it, and stored
    // tile sets would then point to another map; new ones belong at the end.
    list.append(std::make_shared<const GoogleHybridMapProvider>());
    list.append(std::make_shared<const GoogleStreetMapProvider>());
    list.append(std::make_shared<const GoogleSatelliteMapProvider>());
    list.append(std::make_shared<const GoogleTerrainMapProvider>());
    list.append(std::make_shared<const GoogleLabelsMapProvider>());
    list.append(std::make_shared<const BingHybridMapProvider>());
    list.append(std::make_shared<const BingRoadMapProvider>());
    list.append(std::make_shared<const BingSatelliteMapProvider>());
    list.append(std::make_shared<const TianDiTuHybridProvider>());
    list.append(std::make_shared<const TianDiTuSatelliteProvider>());
    list.append(std::make_shared<const TianDiTuRoadProvider>());
    list.append(std::make_shared<const AMapHybridMapProvider>());
    list.append(std::make_shared<const AMapStreetMapProvider>());
    list.append(std::make_shared<const AMapSatelliteMapProvider>());
    list.append(std::make_shared<const TencentHybridMapProvider>());
    list.append(std::make_shared<const TencentStreetMapProvider>());
    list.append(std::make_shared<const TencentSatelliteMapProvider>());
    list.append(std::make_shared<const StatkartTopoMapProvider>());
    list.append(std::make_shared<const StatkartBaseMapProvider>());
    list.append(std::make_shared<const SvalbardMapProvider>());
    list.append(std::make_shared<const EniroMapProvider>());
    list.append(std::make_shared<const EsriWorldStreetMapProvider>());
    list.append(std::make_shared<const EsriWorldSatelliteMapProvider>());
    list.append(std::make_shared<const EsriTerrainMapProvider>());
    list.append(std::make_shared<const MapboxHybridMapProvider>());
    list.append(std::make_shared<const MapboxStreetMapProvider>());
    list.append(std::make_shared<const MapboxLightMapProvider>());
    list.append(std::make_shared<const MapboxDarkMapProvider>());
    list.append(std::make_shared<const MapboxSatelliteMapProvider>());
    list.append(std::make_shared<const MapboxStreetsBasicMapProvider>());
    list.append(std::make_shared<const MapboxOutdoorsMapProvider>());
    list.append(std::make_shared<const MapboxBrightMapProvider>());
    list.append(std::make_shared<const MapboxCustomMapProvider>());
    list.append(std::make_shared<const MapQuestMapMapProvider>());
    list.append(std::make_shared<const MapQuestSatMapProvider>());
    list.append(std::make_shared<const VWorldStreetMapProvider>());
    list.append(std::make_shared<const VWorldSatMapProvider>());
    list.append(std::make_shared<const JapanStdMapProvider>());
    list.append(std::make_shared<const JapanSeamlessMapProvider>());
    list.append(std::make_shared<const JapanAnaglyphMapProvider>());
    list.append(std::make_shared<const JapanSlopeMapProvider>());
    list.append(std::make_shared<const JapanReliefMapProvider>());
    list.append(std::make_shared<const LINZBasemapMapProvider>());
    list.append(std::make_shared<const OpenStreetMapProvider>());
    list.append(std::make_shared<const CustomURLMapProvider>());
    list.append(std::make_shared<const CopernicusElevationProvider>());
    return list;
}

// Builds the list before main, while the process has one thread, so no other provider can take its ids first.
[[maybe_unused]] const bool s_providerListBuilt = !UrlFactory::mapProviderList().isEmpty();

} // namespace

const QList<SharedMapProvider> &UrlFactory::mapProviderList()
{
    // Built by the first call, whichever code makes it, and C++ lets only one thread do so. The
    // returned reference stays good while the program runs.
    static const QList<SharedMapProvider> list = buildProviderList();
    return list;
}

// The type must match exactly, case included. An unknown type gives a null pointer and a warning,
// so callers have to test the result.
SharedMapProvider UrlFactory::getMapProviderFromProviderType(QStringView type)
{
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (provider->providerType() == type) {
            return provider;
        }
    }
    qCWarning(ZvtMapUrlEngineLog) << Q_FUNC_INFO << "type not found:" << type;
    return SharedMapProvider();
}

SharedMapProvider UrlFactory::getMapProviderFromQtMapId(int qtMapId)
{
    // -1 is what getQtMapIdFromProviderType answers for an unknown type, so it is taken as no map
    // and passed over without a second warning.
    if (qtMapId == -1) {
        return SharedMapProvider();
    }
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (provider->mapId() == qtMapId) {
            return provider;
        }
    }
    qCWarning(ZvtMapUrlEngineLog) << Q_FUNC_INFO << "provider not found from id:" << qtMapId;
    return SharedMapProvider();
}

// Empty for -1 and for an unknown id alike; only the latter is logged.
QString UrlFactory::getProviderTypeFromQtMapId(int qtMapId)
{
    if (qtMapId == -1) {
        return QString();
    }
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (provider->mapId() == qtMapId) {
            return provider->providerType();
        }
    }
    qCWarning(ZvtMapUrlEngineLog) << Q_FUNC_INFO << "map id not found:" << qtMapId;
    return QStringLiteral("");
}

// The way back from type to id; its -1 for an unknown type is accepted by the id lookups above as
// no map.
int UrlFactory::getQtMapIdFromProviderType(QStringView type)
{
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (provider->providerType() == type) {
            return provider->mapId();
        }
    }
    qCWarning(ZvtMapUrlEngineLog) << Q_FUNC_INFO << "type not found:" << type;
    return -1;
}

// The warning sits here and not in providerFromHash, which typeFromTileHash also uses to try out
// keys that may match nothing.
QString UrlFactory::providerTypeFromHash(int hash)
{
    const SharedMapProvider provider = providerFromHash(hash);
    if (provider) {
        return provider->providerType();
    }
    qCWarning(ZvtMapUrlEngineLog) << Q_FUNC_INFO << "provider not found from hash:" << hash;
    return QStringLiteral("");
}

// Reads the key that formatTileHash put in front, padded to ten characters: 0123456789 reads as
// 123456789 and -000012345 as -12345. Any GCJ-02 suffix is at the far end and does not matter.
QString UrlFactory::typeFromTileHash(QStringView tileHash)
{
    bool ok = false;
    const int key = tileHash.left(10).toInt(&ok);
    // A key below -999999999 takes 11 characters (the width is a minimum), so such a hash is read once more with
    // the longer key; only one of the two readings can name a provider.
    if (ok && tileHash.startsWith(u'-') && !providerFromHash(key)) {
        bool longOk = false;
        // For the key -1234567890 the first ten characters give -123456789, which names no
        // provider; the eleventh completes it.
        const int longKey = tileHash.left(11).toInt(&longOk);
        // Drops readings whose eleventh character belongs to x: after -000012345 a following 0
        // would make -123450, which is not a key of eleven characters.
        if (longOk && (longKey < -999999999)) {
            const SharedMapProvider provider = providerFromHash(longKey);
            if (provider) {
                return provider->providerType();
            }
        }
    }
    // A beginning that is no number is looked up as 0, which ends in the warning and an empty type
    // unless a provider has that hash.
    return providerTypeFromHash(ok ? key : 0);
}

// Hashes the type as given, without checking that a provider has it, and adds no GCJ-02 suffix.
QString UrlFactory::getTileHash(QStringView type, int x, int y, int zoom)
{
    return formatTileHash(hashFromProviderType(type), x, y, zoom);
}

// The key under which a provider's tile is cached. For GCJ-02 providers the suffix keeps rectified
// tiles apart from those stored under the plain key, and rectified hybrids apart from both. An
// unknown map id gives an empty string, which the reply's lookup treats as nothing to look for.
QString UrlFactory::getTileHash(int qtMapId, int x, int y, int zoom)
{
    const SharedMapProvider provider = getMapProviderFromQtMapId(qtMapId);
    if (!provider) {
        return QString();
    }
    const int key = hashFromProviderType(provider->providerType());
    if (!provider->usesGcj02()) {
        return formatTileHash(key, x, y, zoom);
    }
    return formatTileHash(key, x, y, zoom, provider->isHybridProvider() ? u"_gcj02hybrid" : u"_gcj02");
}

// An empty URL can mean an unknown type, but also a known provider that has no URL for this tile,
// such as one lacking its token.
QUrl UrlFactory::getTileURL(QStringView type, int x, int y, int zoom)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    return provider ? provider->getTileURL(x, y, zoom) : QUrl();
}

ZvtTileSet UrlFactory::getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                                    double bottomRightLat, QStringView type)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    if (!provider) {
        return ZvtTileSet();
    }
    // A zoom outside the limits is moved to the nearest one and counted there, not refused.
    const int clampedZoom = qBound(minTileCountZoom, zoom, maxTileCountZoom);
    return provider->getTileCount(clampedZoom, topleftLon, topleftLat, bottomRightLon, bottomRightLat);
}

// An unknown type falls back to a general average, so size estimates still get a number.
int UrlFactory::averageSizeForType(QStringView type)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    return provider ? provider->averageSize() : defaultAverageSize;
}

// The provider does the conversion. The 0 for an unknown type is also a real column, so the result
// alone does not show that the lookup failed; the same holds for lat2tileY and rows.
int UrlFactory::long2tileX(QStringView type, double lon, int zoom)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    return provider ? provider->long2tileX(lon, zoom) : 0;
}

int UrlFactory::lat2tileY(QStringView type, double lat, int zoom)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    return provider ? provider->lat2tileY(lat, zoom) : 0;
}

bool UrlFactory::isElevation(int qtMapId)
{
    const SharedMapProvider provider = getMapProviderFromQtMapId(qtMapId);
    // The null test comes first, so an unknown id or -1 is simply not elevation.
    return provider && provider->isElevationProvider();
}

QStringList UrlFactory::getProviderTypes()
{
    QStringList types;
    types.reserve(mapProviderList().size());
    for (const SharedMapProvider &provider : mapProviderList()) {
        types.append(provider->providerType());
    }
    return types;
}

// The elevation subset of getProviderTypes, in the same list order.
QStringList UrlFactory::getElevationProviderTypes()
{
    QStringList types;
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (provider->isElevationProvider()) {
            types.append(provider->providerType());
        }
    }
    return types;
}

// Hashes each provider's type anew and compares. If two types ever had the same hash, the earlier
// one in the list would win and the later one's tiles would be taken for its own.
SharedMapProvider UrlFactory::providerFromHash(int hash)
{
    for (const SharedMapProvider &provider : mapProviderList()) {
        if (hashFromProviderType(provider->providerType()) == hash) {
            return provider;
        }
    }
    return SharedMapProvider();
}

int UrlFactory::hashFromProviderType(QStringView type)
{
    // The seed is fixed at 0 in place of Qt's random one for each process, because the keys are
    // stored in the offline cache and have to match in a later run.
    const quint64 hash = static_cast<quint64>(qHash(type, 0));
    // Drops the lowest bit and keeps the next 32, whose top bit becomes the sign, so keys can be
    // negative: a 64-bit hash of 0x1FFFFFFFE becomes 0xFFFFFFFF, that is -1.
    return static_cast<int>(static_cast<quint32>(hash >> 1));
}

// Key, x, y and zoom are padded to 10, 8, 8 and 3 characters. Key 123456789 with x = 5, y = 3,
// zoom 4 gives 01234567890000000500000003004. A change to this layout would leave tiles already
// cached unfindable and break typeFromTileHash, which counts on the key's width.
QString UrlFactory::formatTileHash(int key, int x, int y, int zoom, QStringView suffix)
{
    return QString::asprintf("%010d%08d%08d%03d", key, x, y, zoom).append(suffix);
}
