#include "QGeoTiledMapReplyZvt.h"

#include "ElevationProvider.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "UrlFactory.h"
#include "Zvt.h"
#include "ZvtCacheTile.h"
#include "ZvtDeviceInfo.h"
#include "ZvtFailureBackoff.h"
#include "ZvtFetchTileTask.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapEngine.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>

#include <functional>
#include <memory>

ZVT_LOGGING_CATEGORY(QGeoTiledMapReplyZvtLog, "zvt.qtlocationplugin.qgeomapreplyzvt")

namespace {

// Failures in a row per tile, so that a tile failing again and again is warned about once.
struct TileFailures
{
    QMutex mutex;
    ZvtFailureBackoff failures;
};

TileFailures &tileFailures()
{
    static TileFailures failures;
    return failures;
}

QString failureKey(const ZvtGeoTileSpec &spec)
{
    return QStringLiteral("%1/%2/%3/%4").arg(spec.mapId()).arg(spec.zoom()).arg(spec.x()).arg(spec.y());
}

QMutex &resourceMutex()
{
    static QMutex mutex;
    return mutex;
}

QByteArray &bingNoTile()
{
    static QByteArray bytes;
    return bytes;
}

QByteArray &noTile()
{
    static QByteArray bytes;
    return bytes;
}

void loadResource(QByteArray &target, const QString &path)
{
    if (!target.isEmpty()) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        target = file.readAll();
    } else {
        qCWarning(QGeoTiledMapReplyZvtLog) << "cannot read" << path;
    }
}

void loadResources()
{
    const QMutexLocker locker(&resourceMutex());
    loadResource(bingNoTile(), QStringLiteral(":/res/BingNoTileBytes.dat"));
    loadResource(noTile(), QStringLiteral(":/res/images/notile.png"));
}

bool httpSuccess(const QNetworkReply *reply)
{
    // A file has no HTTP status: one that cannot be read is a network error of its own.
    const QString scheme = reply->url().scheme();
    if ((scheme != QLatin1String("http")) && (scheme != QLatin1String("https"))) {
        return true;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return (status >= 200) && (status <= 299);
}

} // namespace

QGeoTiledMapReplyZvt::QGeoTiledMapReplyZvt(QNetworkAccessManager *networkManager, const QNetworkRequest &request,
                                           const ZvtGeoTileSpec &spec, QObject *parent)
    : ZvtGeoTiledMapReply(spec, parent)
    , _networkManager(networkManager)
    , _request(request)
{
    loadResources();
    (void)connect(this, &ZvtGeoTiledMapReply::errorOccurred, this, &QGeoTiledMapReplyZvt::_onError);
    // The lookup starts from the event loop, so that whoever made the reply is connected to its signals
    // even when the cache refuses the task at once.
    (void)QMetaObject::invokeMethod(this, &QGeoTiledMapReplyZvt::_startLookup, Qt::QueuedConnection);
}

QGeoTiledMapReplyZvt::~QGeoTiledMapReplyZvt() = default;

void QGeoTiledMapReplyZvt::abort()
{
    ZvtGeoTiledMapReply::abort();
}

QByteArray QGeoTiledMapReplyZvt::bingNoTileBytes()
{
    loadResources();
    const QMutexLocker locker(&resourceMutex());
    return bingNoTile();
}

QByteArray QGeoTiledMapReplyZvt::noTileImage()
{
    loadResources();
    const QMutexLocker locker(&resourceMutex());
    return noTile();
}

bool QGeoTiledMapReplyZvt::isTileImageComplete(const QByteArray &bytes)
{
    return _isComplete(bytes, [&bytes]() { return !QImage::fromData(bytes).isNull(); });
}

bool QGeoTiledMapReplyZvt::_isComplete(const QByteArray &bytes, const std::function<bool()> &pngDecodes)
{
    if (bytes.size() < 8) {
        return false;
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if ((data[0] == 0xFF) && (data[1] == 0xD8) && (data[2] == 0xFF)) {
        const qsizetype size = bytes.size();
        for (qsizetype i = qMax<qsizetype>(0, size - 16); i < size - 1; ++i) {
            if ((data[i] == 0xFF) && (data[i + 1] == 0xD9)) {
                return true;
            }
        }
        return false;
    }
    if (_isPng(bytes)) {
        return pngDecodes();
    }
    return false;
}

bool QGeoTiledMapReplyZvt::_isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG");
}

SharedMapProvider QGeoTiledMapReplyZvt::_provider() const
{
    return UrlFactory::getMapProviderFromQtMapId(tileSpec().mapId());
}

void QGeoTiledMapReplyZvt::startCacheLookup()
{
    if (_lookupStarted || isFinished() || _downloadOnly) {
        return;
    }
    const SharedMapProvider provider = _provider();
    if (!provider || provider->usesGcj02()) {
        return;
    }
    // Queued: a refusal comes at once, and the network is not asked before the event loop runs (the tile may be
    // cancelled by then, as a map's default type is when its own type is set).
    (void)_submitCacheLookup(Qt::QueuedConnection);
}

void QGeoTiledMapReplyZvt::_startLookup()
{
    if (isFinished() || _lookupStarted) {
        return;
    }
    const SharedMapProvider provider = _provider();
    if (provider && provider->usesGcj02()) {
        if (_downloadOnly) {
            _gcjFetch();
        } else {
            _gcjCacheLookup();
        }
        return;
    }
    if (_downloadOnly) {
        _cacheError(ZvtMapTask::taskFetchTile, QString());
        return;
    }
    if (!_submitCacheLookup(Qt::AutoConnection)) {
        _cacheError(ZvtMapTask::taskFetchTile, QString());
    }
}

bool QGeoTiledMapReplyZvt::_submitCacheLookup(Qt::ConnectionType errorConnection)
{
    const ZvtGeoTileSpec spec = tileSpec();
    ZvtFetchTileTask *task = QGeoFileTileCacheZvt::makeFetchTileTask(
        UrlFactory::getProviderTypeFromQtMapId(spec.mapId()), spec.x(), spec.y(), spec.zoom());
    if (!task) {
        return false;
    }
    _lookupStarted = true;
    _receiveCacheTile(task, &QGeoTiledMapReplyZvt::_cacheReply);
    (void)connect(task, &ZvtMapTask::error, this, &QGeoTiledMapReplyZvt::_cacheError, errorConnection);
    (void)ZvtMapEngine::instance()->submitTask(task);
    return true;
}

void QGeoTiledMapReplyZvt::_receiveCacheTile(ZvtFetchTileTask *task, void (QGeoTiledMapReplyZvt::*slot)(ZvtCacheTile *))
{
    // The tile comes queued, and this reply may be gone by then (its tile was cancelled), and so may the task:
    // the worker disposes of it right after, and a flush of deferred deletions can take it before its queued
    // calls. The call goes to the application object, so the tile always reaches this reply or is freed.
    QCoreApplication *const app = QCoreApplication::instance();
    QObject *const home = (app && app->thread() == thread()) ? static_cast<QObject *>(app) : static_cast<QObject *>(this);
    // Until that call runs the tile is held by both connections' functors, which the queued call keeps: a call that
    // never runs (the loop ended first) frees it with them.
    const auto held = std::make_shared<std::unique_ptr<ZvtCacheTile>>();
    (void)connect(task, &ZvtFetchTileTask::tileFetched, task, [held](ZvtCacheTile *tile) { held->reset(tile); },
                  Qt::DirectConnection);
    const QPointer<QGeoTiledMapReplyZvt> self(this);
    (void)connect(task, &ZvtFetchTileTask::tileFetched, home, [self, slot, held](ZvtCacheTile *) {
        ZvtCacheTile *const tile = held->release();
        if (self) {
            (self.data()->*slot)(tile);
        } else {
            delete tile;
        }
    });
}

void QGeoTiledMapReplyZvt::_fail(Error error, const QString &errorString)
{
    setError(error, ZvtServiceUrls::redactedText(errorString));
}

void QGeoTiledMapReplyZvt::_onError(Error error, const QString &errorString)
{
    int failures = 0;
    {
        TileFailures &record = tileFailures();
        const QMutexLocker locker(&record.mutex);
        failures = record.failures.fail(failureKey(tileSpec()));
    }
    if (failures == 1) {
        qCWarning(QGeoTiledMapReplyZvtLog) << "tile" << tileSpec() << "failed:" << error << errorString;
    } else {
        qCDebug(QGeoTiledMapReplyZvtLog) << "tile" << tileSpec() << "failed again," << failures << "times in a row:"
                                         << error << errorString;
    }
    setMapImageData(noTileImage());
    setMapImageFormat(QStringLiteral("png"));
    setCached(false);
}

void QGeoTiledMapReplyZvt::_finishFromCache(ZvtCacheTile *tile)
{
    setMapImageData(tile->img);
    setMapImageFormat(tile->format);
    setCached(true);
    const QByteArray bytes = tile->img;
    delete tile;
    _decodeThen(bytes, true, &QGeoTiledMapReplyZvt::_cachedTileDecoded);
}

void QGeoTiledMapReplyZvt::_cachedTileDecoded(const QByteArray & /*bytes*/, const QImage &decoded)
{
    if (isFinished()) {
        return;
    }
    // A tile that does not decode is still handed on: the map tries its format and marks it failed.
    setMapImage(decoded);
    setFinished(true);
}

void QGeoTiledMapReplyZvt::_decodeThen(const QByteArray &bytes, bool shown,
                                       void (QGeoTiledMapReplyZvt::*next)(const QByteArray &, const QImage &))
{
    // The watcher is this reply's child: once the reply is gone, the image is dropped with it.
    auto *watcher = new QFutureWatcher<QImage>(this);
    (void)connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes, next]() {
        const QImage image = watcher->result();
        watcher->deleteLater();
        (this->*next)(bytes, image);
    });
    watcher->setFuture(QtConcurrent::run([bytes, shown]() {
        if (!shown) {
            // Only the completeness check needs it: a PNG is decoded, a JPEG is not.
            return _isPng(bytes) ? QImage::fromData(bytes) : QImage();
        }
        const QImage image = QImage::fromData(bytes);
        return image.isNull() ? image : image.convertToFormat(shownImageFormat);
    }));
}

void QGeoTiledMapReplyZvt::_cacheReply(ZvtCacheTile *tile)
{
    if (isFinished()) {
        delete tile;
        return;
    }
    if (!tile) {
        _fail(UnknownError, tr("Invalid Cache Tile"));
        return;
    }
    _finishFromCache(tile);
}

void QGeoTiledMapReplyZvt::_cacheError(ZvtMapTask::TaskType /*type*/, const QString & /*errorString*/)
{
    if (isFinished()) {
        return;
    }
    // A tile server on this machine (a local map server, a tile folder) needs no network.
    if (!ZvtServiceUrls::isOnThisMachine(_request.url()) && !ZvtDeviceInfo::isNetworkOnline()) {
        _fail(CommunicationError, tr("Network Not Available"));
        return;
    }
    QNetworkReply *reply = _get(_request);
    if (!reply) {
        return;
    }
    (void)connect(reply, &QNetworkReply::finished, this, &QGeoTiledMapReplyZvt::_networkReplyFinished);
    (void)connect(reply, &QNetworkReply::errorOccurred, this, &QGeoTiledMapReplyZvt::_networkReplyError);
    (void)connect(reply, &QNetworkReply::sslErrors, this, &QGeoTiledMapReplyZvt::_networkReplySslErrors);
}

QNetworkReply *QGeoTiledMapReplyZvt::_get(const QNetworkRequest &request)
{
    if (!_networkManager) {
        _fail(UnknownError, tr("Unexpected Error"));
        return nullptr;
    }
    QNetworkRequest outgoing(request);
    outgoing.setOriginatingObject(this);
    QNetworkReply *reply = _networkManager->get(outgoing);
    reply->setParent(this);
    Zvt::ignoreSslErrorsIfNeeded(reply);
    (void)connect(this, &ZvtGeoTiledMapReply::aborted, reply, &QNetworkReply::abort);
    return reply;
}

void QGeoTiledMapReplyZvt::_networkReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        _fail(UnknownError, tr("Unexpected Error"));
        return;
    }
    reply->deleteLater();
    if ((reply->error() != QNetworkReply::NoError) || isFinished()) {
        return;
    }
    if (!reply->isOpen()) {
        _fail(ParseError, tr("Empty Reply"));
        return;
    }
    if (!httpSuccess(reply)) {
        _fail(CommunicationError, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return;
    }
    QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) {
        _fail(ParseError, tr("Image is Empty"));
        return;
    }
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("Map Provider Not Found"));
        return;
    }
    if (provider->isElevationProvider()) {
        const auto *elevation = dynamic_cast<const ElevationProvider *>(provider.get());
        bytes = elevation ? elevation->serialize(bytes) : QByteArray();
        if (bytes.isEmpty()) {
            _fail(ParseError, tr("Failed to Serialize Terrain Tile"));
            return;
        }
        _finishTile(bytes);
        return;
    }
    // Decoded beside the GUI thread; the map takes that image instead of decoding the bytes again.
    // A tile-set download, a hybrid tile and a GCJ-02 tile do not show these bytes as they are.
    const bool shown = !_downloadOnly && !provider->isHybridProvider() && !provider->usesGcj02();
    _decodeThen(bytes, shown, &QGeoTiledMapReplyZvt::_networkTileDecoded);
}

void QGeoTiledMapReplyZvt::_networkTileDecoded(const QByteArray &bytes, const QImage &decoded)
{
    if (isFinished()) {
        return;
    }
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("Map Provider Not Found"));
        return;
    }
    // A PNG is complete when it decodes; a JPEG when it ends with its end marker.
    if (!_isComplete(bytes, [&decoded]() { return !decoded.isNull(); })) {
        _fail(ParseError, tr("Incomplete tile image"));
        return;
    }
    if (provider->isBingProvider() && (bytes == bingNoTileBytes())) {
        _fail(CommunicationError, tr("Bing Tile Above Zoom Level"));
        return;
    }
    if (provider->isHybridProvider()) {
        _fetchSecondary(bytes);
    } else if (provider->usesGcj02()) {
        _gcjFetch();
    } else {
        // A download's PNG was decoded for its check only, not in the shown format.
        _finishTile(bytes, _downloadOnly ? QImage() : decoded);
    }
}

void QGeoTiledMapReplyZvt::_networkReplyError(QNetworkReply::NetworkError code)
{
    if (isFinished()) {
        return;
    }
    if (code == QNetworkReply::OperationCanceledError) {
        setFinished(true);
        return;
    }
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    _fail(CommunicationError, reply ? reply->errorString() : tr("Invalid Reply"));
}

void QGeoTiledMapReplyZvt::_networkReplySslErrors(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors) {
        texts << error.errorString();
    }
    const QString text = texts.join(QLatin1Char('\n'));
    if (!text.isEmpty() && !isFinished()) {
        _fail(CommunicationError, text);
    }
}

void QGeoTiledMapReplyZvt::_fetchSecondary(const QByteArray &primary)
{
    _primaryBytes = primary;
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("Hybrid Provider Not Found"));
        return;
    }
    const ZvtGeoTileSpec spec = tileSpec();
    const QUrl url = provider->getSecondaryTileURL(spec.x(), spec.y(), spec.zoom());
    if (url.isEmpty()) {
        _composeHybrid(QByteArray());
        return;
    }
    QNetworkReply *reply = _get(QGeoTileFetcherZvt::buildTileRequest(url, *provider));
    if (!reply) {
        return;
    }
    _secondaryReply = reply;
    (void)connect(reply, &QNetworkReply::finished, this, &QGeoTiledMapReplyZvt::_secondaryReplyFinished);
}

void QGeoTiledMapReplyZvt::_secondaryReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        _fail(UnknownError, tr("Invalid Hybrid Secondary Reply"));
        return;
    }
    reply->deleteLater();
    _secondaryReply = nullptr;
    if ((reply->error() == QNetworkReply::OperationCanceledError) || isFinished()) {
        return;
    }
    QByteArray overlay;
    if ((reply->error() != QNetworkReply::NoError) || !reply->isOpen()) {
        qCWarning(QGeoTiledMapReplyZvtLog) << "Hybrid secondary fetch failed, using primary only:"
                                           << ZvtServiceUrls::redactedText(reply->errorString());
    } else if (httpSuccess(reply)) {
        overlay = reply->readAll();
        if (!isTileImageComplete(overlay)) {
            qCWarning(QGeoTiledMapReplyZvtLog) << "Hybrid secondary incomplete, using primary only";
            overlay.clear();
        }
    }
    _composeHybrid(overlay);
}

void QGeoTiledMapReplyZvt::_composeHybrid(const QByteArray &overlay)
{
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("Hybrid Provider Not Found"));
        return;
    }
    const QByteArray composite = MapProvider::composeTileImages(_primaryBytes, overlay);
    if (composite.isEmpty()) {
        _fail(ParseError, tr("Failed to Compose Hybrid Tile"));
        return;
    }
    const ZvtGeoTileSpec spec = tileSpec();
    setMapImageData(composite);
    setMapImageFormat(QStringLiteral("jpg"));
    if (!_downloadOnly) {
        QGeoFileTileCacheZvt::saveTileToCache(provider->providerType(), spec.x(), spec.y(), spec.zoom(), composite,
                                              QStringLiteral("jpg"), ZvtCacheTile::noTileSet);
    }
    setFinished(true);
}

void QGeoTiledMapReplyZvt::_finishTile(const QByteArray &bytes, const QImage &decoded)
{
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("Map Provider Not Found"));
        return;
    }
    setMapImageData(bytes);
    setMapImage(decoded);
    const QString format = provider->getImageFormat(bytes);
    if (format.isEmpty()) {
        _fail(ParseError, tr("Unknown Format"));
        return;
    }
    setMapImageFormat(format);
    const ZvtGeoTileSpec spec = tileSpec();
    {
        TileFailures &record = tileFailures();
        const QMutexLocker locker(&record.mutex);
        record.failures.succeed(failureKey(spec));
    }
    if (_downloadOnly) {
        // Stored by whoever downloads.
    } else if (provider->usesGcj02()) {
        // A raw block tile shown in place of a failed rectification is not the rectified tile.
        const QString hash = UrlFactory::getTileHash(spec.mapId(), spec.x(), spec.y(), spec.zoom());
        if (!hash.isEmpty() && !_gcjFallback) {
            QGeoFileTileCacheZvt::saveTileToCache(provider->providerType(), hash, bytes, format,
                                                  ZvtCacheTile::noTileSet);
        }
    } else {
        QGeoFileTileCacheZvt::saveTileToCache(provider->providerType(), spec.x(), spec.y(), spec.zoom(), bytes, format,
                                              ZvtCacheTile::noTileSet);
    }
    setFinished(true);
}
