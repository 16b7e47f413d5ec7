#include "QGeoTileFetcherZvt.h"

#include "QGeoTiledMapReplyZvt.h"
#include "UrlFactory.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtNetwork/QNetworkAccessManager>

ZVT_LOGGING_CATEGORY(QGeoTileFetcherZvtLog, "zvt.qtlocationplugin.qgeotilefetcherzvt")

QGeoTileFetcherZvt::QGeoTileFetcherZvt(QNetworkAccessManager *networkManager, const QVariantMap & /*parameters*/,
                                       QObject *engine)
    : ZvtGeoTileFetcher(engine)
    , _networkManager(networkManager)
{
    Q_ASSERT(networkManager);
}

QGeoTileFetcherZvt::~QGeoTileFetcherZvt() = default;

bool QGeoTileFetcherZvt::initialized() const
{
    return !_networkManager.isNull();
}

bool QGeoTileFetcherZvt::fetchingEnabled() const
{
    return initialized();
}

ZvtGeoTiledMapReply *QGeoTileFetcherZvt::getTileImage(const ZvtGeoTileSpec &spec)
{
    const SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(spec.mapId());
    if (!provider || !_networkManager) {
        return nullptr;
    }
    const QNetworkRequest request = buildTileRequest(provider->getTileURL(spec.x(), spec.y(), spec.zoom()), *provider);
    if (request.url().isEmpty()) {
        return nullptr;
    }
    auto *reply = new QGeoTiledMapReplyZvt(_networkManager, request, spec);
    // The map connects to the reply before it returns to the event loop: the cache works on the tile meanwhile
    // (while the first frame is drawn, at the start).
    reply->startCacheLookup();
    return reply;
}

void QGeoTileFetcherZvt::handleReply(ZvtGeoTiledMapReply *reply, const ZvtGeoTileSpec &spec)
{
    if (!_networkManager) {
        reply->deleteLater();
        return;
    }
    ZvtGeoTileFetcher::handleReply(reply, spec);
}

QNetworkRequest QGeoTileFetcherZvt::buildTileRequest(const QUrl &url, const MapProvider &provider)
{
    QNetworkRequest request(ZvtServiceUrls::redirect(url));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    const QByteArray referrer = provider.referrer().toUtf8();
    if (!referrer.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("Referrer"), referrer);
    }
    const QByteArray token = provider.getToken();
    if (!token.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("User-Token"), token);
    }
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::BackgroundRequestAttribute, true);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, false);
    request.setPriority(QNetworkRequest::NormalPriority);
    request.setTransferTimeout(transferTimeoutMsecs);
    return request;
}

QNetworkRequest QGeoTileFetcherZvt::buildTileRequestFor(int mapId, int x, int y, int zoom)
{
    const SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(mapId);
    if (!provider) {
        qCWarning(QGeoTileFetcherZvtLog) << "no map provider for map id" << mapId;
        return QNetworkRequest();
    }
    return buildTileRequest(provider->getTileURL(x, y, zoom), *provider);
}
