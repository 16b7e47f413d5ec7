/*
 * Sets up the mapping engine in its constructor: camera limits and tile size, one map type for
 * each provider in UrlFactory's list, the tile cache, the offline database and the tile fetcher.
 * The database belongs to the process and the rest to the engine, so a second engine gets its own
 * cache front but opens nothing. createMap then makes maps that take over the engine's prefetch
 * style.
 */
#include "QGeoTiledMappingManagerEngineZvt.h"

#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapZvt.h"
#include "QGeoServiceProviderFactoryZvt.h"
#include "UrlFactory.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapEngine.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QNetworkProxy>

#include <mutex>

ZVT_LOGGING_CATEGORY(QGeoTiledMappingManagerEngineZvtLog, "zvt.qtlocationplugin.qgeotiledmappingmanagerenginezvt")

namespace {

// Shared by the engines of the process; a constructor running in another thread waits until the
// opening call has returned.
std::once_flag s_openCacheOnce;

} // namespace

// Used for the engine and for each of its map types, so their limits agree. Equal minimum and
// maximum pin the tilt at 0 and the field of view at 45.
ZvtGeoCameraCapabilities QGeoTiledMappingManagerEngineZvt::zvtCameraCapabilities()
{
    ZvtGeoCameraCapabilities capabilities;
    capabilities.setTileSize(256);
    capabilities.setMinimumZoomLevel(2.0);
    capabilities.setMaximumZoomLevel(23.0);
    capabilities.setSupportsBearing(true);
    capabilities.setSupportsRolling(false);
    capabilities.setSupportsTilting(false);
    capabilities.setMinimumTilt(0.0);
    capabilities.setMaximumTilt(0.0);
    capabilities.setMinimumFieldOfView(45.0);
    capabilities.setMaximumFieldOfView(45.0);
    capabilities.setOverzoomEnabled(true);
    return capabilities;
}

QGeoTiledMappingManagerEngineZvt::QGeoTiledMappingManagerEngineZvt(const QVariantMap &parameters,
                                                                   ZvtGeoServiceProvider::Error *error,
                                                                   QString *errorString,
                                                                   QNetworkAccessManager *networkManager,
                                                                   QObject *parent)
    : ZvtGeoTiledMappingManagerEngine(parent)
    , _networkManager(networkManager)
{
    setLocale(QLocale());

    const ZvtGeoCameraCapabilities capabilities = zvtCameraCapabilities();
    setCameraCapabilities(capabilities);
    setTileVersion(1);
    setTileSize(QSize(256, 256));

    QList<ZvtGeoMapType> mapTypes;
    // The map id given here is the one UrlFactory later finds the provider by, so it must come
    // from the provider and not from a counter in this loop.
    for (const SharedMapProvider &provider : UrlFactory::mapProviderList()) {
        mapTypes.append(ZvtGeoMapType(provider->mapStyle(), provider->providerType(), provider->providerType(), false,
                                      false, provider->mapId(),
                                      QLatin1String(QGeoServiceProviderFactoryZvt::providerName), capabilities));
    }
    setSupportedMapTypes(mapTypes);

    setCacheHint(AllCaches);

    auto *cache = new QGeoFileTileCacheZvt(parameters);
    setTileCache(cache);

    std::call_once(s_openCacheOnce, [] {
        const QString path = QGeoFileTileCacheZvt::databasePath();
        qCDebug(QGeoTiledMappingManagerEngineZvtLog) << "opening the offline map cache" << path;
        (void)ZvtMapEngine::instance()->openCache(path);
    });

    _prefetchStyle = PrefetchTwoNeighbourLayers;

    // Only the engine's own manager is configured; one passed in keeps its proxy, timeout and
    // cache as its owner set them.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        QNetworkProxy proxy = _networkManager->proxy();
        // DefaultProxy makes the manager follow the proxy set for the whole application.
        proxy.setType(QNetworkProxy::DefaultProxy);
        _networkManager->setProxy(proxy);
        _networkManager->setTransferTimeout(transferTimeoutMsecs);
        auto *diskCache = new QNetworkDiskCache(this);
        // An HTTP cache for the server's answers, apart from the offline map database and limited
        // to 50 MiB (52428800 bytes).
        diskCache->setCacheDirectory(QGeoFileTileCacheZvt::cacheRoot() + QStringLiteral("/Downloads"));
        diskCache->setMaximumCacheSize(diskCacheBytes);
        _networkManager->setCache(diskCache);
    }

    // Comes after the block above because the fetcher is handed the manager, which must exist by
    // then.
    setTileFetcher(new QGeoTileFetcherZvt(_networkManager, parameters, this));
    if (error) {
        *error = ZvtGeoServiceProvider::NoError;
    }
    if (errorString) {
        errorString->clear();
    }
}

QGeoTiledMappingManagerEngineZvt::~QGeoTiledMappingManagerEngineZvt() = default;

ZvtGeoTiledMap *QGeoTiledMappingManagerEngineZvt::createMap()
{
    // The engine is passed twice, as the map's engine and as its QObject parent, so a map still
    // alive when the engine goes is deleted with it.
    auto *map = new QGeoTiledMapZvt(this, this);
    map->setPrefetchStyle(_prefetchStyle);
    return map;
}
