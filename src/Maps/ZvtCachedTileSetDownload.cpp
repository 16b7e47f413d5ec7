// The download half of ZvtCachedTileSet: asks the cache worker for the set's missing tiles in lists, keeps a few
// requests in flight and stores each tile with its download state.

#include "ZvtCachedTileSet.h"

#include "ElevationProvider.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapReplyZvt.h"
#include "UrlFactory.h"
#include "Zvt.h"
#include "ZvtGetTileDownloadListTask.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapEngine.h"
#include "ZvtMapEngineManager.h"
#include "ZvtServiceUrls.h"
#include "ZvtUpdateTileDownloadStateTask.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>

#include <utility>

// Control runs in a loop: createDownloadTask() requests a list, _tileListFetched() queues its
// tiles, and _sendQueuedRequests() turns them into network requests. A finished tile ends in
// _storeTile() or a failure path, and both call _sendQueuedRequests() again to fill the free slot.
// Plain, hybrid and rectified tiles take different routes but share the queue, the error count and
// the tile hash as key. A reply must leave its hash table before _sendQueuedRequests() runs,
// because an empty queue with nothing in flight is what ends the download. Pausing only stops new
// lists, so tiles already queued are still fetched.
ZVT_LOGGING_CATEGORY(ZvtCachedTileSetLog, "zvt.qtlocation.zvtcachedtileset")

namespace {

// Custom request attributes start at QNetworkRequest::User. They carry the tile's identity through
// the network layer, so a slot can recover it from reply->request().
enum RequestAttribute {
    HashAttribute = QNetworkRequest::User,
    XAttribute,
    YAttribute,
    ZoomAttribute,
};

// Gives an empty string when the attribute was not set; the reply slots test for that.
QString requestHash(const QNetworkReply *reply)
{
    return reply->request().attribute(static_cast<QNetworkRequest::Attribute>(HashAttribute)).toString();
}

// A missing attribute reads as 0, which is also a valid coordinate. Hybrid secondary requests
// carry only the hash, so use this on primary replies only.
int requestValue(const QNetworkReply *reply, RequestAttribute attribute)
{
    return reply->request().attribute(static_cast<QNetworkRequest::Attribute>(attribute)).toInt();
}

// Network error strings can contain the request URL, so they go through here before they are
// logged.
QString redacted(const QString &text)
{
    return ZvtServiceUrls::redactedText(text);
}

// Callers go on whether or not the engine accepts the task, so the counters held in the set do not
// depend on this update.
void submitState(quint64 setID, int state, const QString &hash)
{
    (void)ZvtMapEngine::instance()->submitTask(new ZvtUpdateTileDownloadStateTask(setID, state, hash));
}

} // namespace

// Serves both as the start of a download and as the refill that _sendQueuedRequests() asks for
// while one is running. After a cancel it starts nothing: resumeDownloadTask() has to clear
// _cancelPending first.
void ZvtCachedTileSet::createDownloadTask()
{
    if (_cancelPending) {
        // Paused: the download runs on until the tiles handed out to it are in.
        if (_tilesToDownload.isEmpty() && _inFlight() == 0) {
            setDownloading(false);
        }
        return;
    }
    // Nothing fetched would be kept: a download would end "complete" over an empty cache.
    if (QGeoFileTileCacheZvt::persistenceDisabled()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Persistence is disabled: nothing is downloaded";
        _reportError(tr("Tiles cannot be downloaded while all persistence is disabled."));
        setDownloading(false);
        return;
    }
    // Only a fresh start resets these. A refill must keep the error count, since
    // _doneWithDownload() uses it to decide whether the set may be declared complete.
    if (!_downloading) {
        setErrorCount(0);
        setDownloading(true);
        _noMoreTiles = false;
    }
    auto *task = new ZvtGetTileDownloadListTask(_id, downloadBatchSize);
    (void)connect(task, &ZvtGetTileDownloadListTask::tileListFetched, this, &ZvtCachedTileSet::_tileListFetched);
    if (_manager) {
        (void)connect(task, &ZvtMapTask::error, _manager, &ZvtMapEngineManager::taskError);
    }
    // While this is set, _sendQueuedRequests() asks for no second list. _tileListFetched() clears
    // it.
    _batchRequested = true;
    // Sent without a change of value, so that bound views read the totals again.
    emit totalTileCountChanged();
    emit totalTilesSizeChanged();
    if (!ZvtMapEngine::instance()->submitTask(task)) {
        // Refused: no list will come.
        _batchRequested = false;
        setDownloading(false);
    }
}

void ZvtCachedTileSet::resumeDownloadTask()
{
    // Must come first: createDownloadTask() returns early while the flag is set, and a download
    // still running picks up its refills again once it is cleared.
    _cancelPending = false;
    // Tiles still handed out to the running download would be handed out again and counted twice.
    if (_downloading) {
        return;
    }
    // "*" stands for all tiles of the set. The reset is submitted ahead of the list request, so
    // that tiles which failed earlier can be listed again.
    submitState(_id, ZvtUpdateTileDownloadStateTask::StatePending, QStringLiteral("*"));
    createDownloadTask();
}

void ZvtCachedTileSet::cancelDownloadTask()
{
    // Aborts nothing. The flag takes effect when createDownloadTask() is next called for a refill.
    _cancelPending = true;
}

void ZvtCachedTileSet::_tileListFetched(QQueue<ZvtTile *> tiles)
{
    _batchRequested = false;
    // A short list is the last one. With 600 missing tiles the lists hold 256, 256 and 88, and the
    // 88 ends the asking; with 512 it takes a third, empty list to find out.
    if (tiles.size() < downloadBatchSize) {
        _noMoreTiles = true;
    }
    if (tiles.isEmpty()) {
        // With replies still out, the last of them ends the download through
        // _sendQueuedRequests().
        if (_inFlight() == 0) {
            _doneWithDownload();
        }
        return;
    }
    // Created on first need and kept for later lists. Requests are made only for queued tiles, so
    // the senders can rely on it being there.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        QNetworkProxy proxy = _networkManager->proxy();
        // DefaultProxy makes the manager follow the proxy set for the whole application.
        proxy.setType(QNetworkProxy::DefaultProxy);
        _networkManager->setProxy(proxy);
    }
    // The queue now owns the tiles. They are deleted once their request is made, or in
    // _abortDownload().
    _tilesToDownload.append(tiles);
    _sendQueuedRequests();
}

// The pump of the download, called after a new list and after a tile is stored or fails. With an
// empty queue it decides between finishing, waiting for a list and asking for one; otherwise it
// fills the free request slots.
void ZvtCachedTileSet::_sendQueuedRequests()
{
    if (_tilesToDownload.isEmpty()) {
        // Ends with the last reply: a failure still to come must keep the set incomplete.
        if (_noMoreTiles) {
            if (_inFlight() == 0) {
                _doneWithDownload();
            }
        } else if (!_batchRequested) {
            createDownloadTask();
        }
        return;
    }
    while (!_tilesToDownload.isEmpty() && _requestsInFlight() < maxRequestsInFlight) {
        ZvtTile *const tile = _tilesToDownload.dequeue();
        const int mapId = UrlFactory::getQtMapIdFromProviderType(tile->type);
        const SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(mapId);
        // These tiles need more than one plain GET, so a map reply object does the fetching. The
        // refill check is repeated here because continue skips the one below.
        if (provider && provider->usesGcj02()) {
            _sendRectifiedRequest(*tile, mapId);
            delete tile;
            if (!_batchRequested && !_noMoreTiles && _tilesToDownload.size() < refillBelow) {
                createDownloadTask();
            }
            continue;
        }
        QNetworkRequest request = QGeoTileFetcherZvt::buildTileRequestFor(mapId, tile->x, tile->y, tile->zoom);
        request.setOriginatingObject(this);
        request.setAttribute(static_cast<QNetworkRequest::Attribute>(HashAttribute), tile->hash);
        request.setAttribute(static_cast<QNetworkRequest::Attribute>(XAttribute), tile->x);
        request.setAttribute(static_cast<QNetworkRequest::Attribute>(YAttribute), tile->y);
        request.setAttribute(static_cast<QNetworkRequest::Attribute>(ZoomAttribute), tile->zoom);
        QNetworkReply *reply = _networkManager->get(request);
        // Reparented from the manager to the set, so a reply that is still open is deleted with
        // the set.
        reply->setParent(this);
        Zvt::ignoreSslErrorsIfNeeded(reply);
        (void)connect(reply, &QNetworkReply::finished, this, &ZvtCachedTileSet::_networkReplyFinished);
        (void)connect(reply, &QNetworkReply::errorOccurred, this, &ZvtCachedTileSet::_networkReplyError);
        _replies.insert(tile->hash, reply);
        delete tile;
        // Asks early so that requests do not run dry while the worker builds the next list. From a
        // full list of 256, the check first passes after the 197th tile is taken, with 59 left.
        if (!_batchRequested && !_noMoreTiles && _tilesToDownload.size() < refillBelow) {
            createDownloadTask();
        }
    }
}

void ZvtCachedTileSet::_sendRectifiedRequest(const ZvtTile &tile, int mapId)
{
    // The map shows these providers' tiles rectified and looks them up under the rectified hash, which is the
    // hash the set's list holds: the tile is made the way the map makes it.
    auto *reply = new QGeoTiledMapReplyZvt(_networkManager, QGeoTileFetcherZvt::buildTileRequestFor(mapId, tile.x, tile.y, tile.zoom),
                                           ZvtGeoTileSpec(QStringLiteral("Zavolta"), mapId, tile.zoom, tile.x, tile.y), this);
    reply->setDownloadOnly();
    _rectifiedReplies.insert(tile.hash, reply);
    // Copied because the caller deletes the tile right after this call, while the lambda runs
    // later.
    const QString hash = tile.hash;
    const QString type = tile.type;
    (void)connect(reply, &ZvtGeoTiledMapReply::finished, this, [this, reply, hash, type] { _rectifiedReplyFinished(reply, hash, type); });
}

void ZvtCachedTileSet::_rectifiedReplyFinished(QGeoTiledMapReplyZvt *reply, const QString &hash, const QString &type)
{
    reply->deleteLater();
    // Removes the entry only if it is still this reply's, so a newer request under the same hash
    // keeps its place.
    if (_rectifiedReplies.value(hash) == reply) {
        _rectifiedReplies.remove(hash);
    }
    if (reply->isAborted()) {
        return;
    }
    // An unrectified image counts as a failure even though it has data: stored under the rectified
    // hash, it would be shown in the wrong place.
    if (reply->error() != ZvtGeoTiledMapReply::NoError || reply->isUnrectified() || reply->mapImageData().isEmpty()) {
        qCDebug(ZvtCachedTileSetLog) << "Error fetching tile" << hash << redacted(reply->errorString());
        _tileFailed(hash);
        return;
    }
    qCDebug(ZvtCachedTileSetLog) << "Tile fetched:" << hash;
    _storeTile(type, hash, reply->mapImageData(), reply->mapImageFormat());
}

void ZvtCachedTileSet::_abortDownload()
{
    // Set first, so that nothing below can lead to a request for another list.
    _cancelPending = true;
    qDeleteAll(_tilesToDownload);
    _tilesToDownload.clear();
    // Their results would be saved for a set that is going away.
    const auto abortAll = [this](auto &replies) {
        // The member is emptied before any reply is touched, so the loop works on a private copy
        // that no slot can change.
        const auto taken = std::exchange(replies, {});
        for (auto *reply : taken) {
            // Must precede abort(), which emits the reply's signals at once. The slots would
            // otherwise count errors, mark tiles failed and send further requests.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    };
    abortAll(_replies);
    abortAll(_secondaryReplies);
    abortAll(_rectifiedReplies);
    _pendingPrimary.clear();
    setDownloading(false);
}

void ZvtCachedTileSet::_networkReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "NULL Reply";
        return;
    }
    reply->deleteLater();
    // errorOccurred comes before finished, so _networkReplyError() has already counted and marked
    // this tile.
    if (reply->error() != QNetworkReply::NoError) {
        return;
    }
    if (!reply->isOpen()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Reply";
        return;
    }
    const QString hash = requestHash(reply);
    if (hash.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Hash";
        return;
    }
    // Frees the slot before any path below reaches _sendQueuedRequests(); a leftover entry would
    // keep the download from ending.
    if (_replies.remove(hash) == 0) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Reply not in list: " << hash;
    }
    qCDebug(ZvtCachedTileSetLog) << "Tile fetched:" << hash;

    QByteArray image = reply->readAll();
    if (image.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Image";
        _tileFailed(hash);
        return;
    }
    const QString type = UrlFactory::typeFromTileHash(hash);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    if (!provider) {
        _finalizeCompositeTile(hash, QByteArray());
        return;
    }
    if (provider->isElevationProvider()) {
        const auto *elevation = dynamic_cast<const ElevationProvider *>(provider.get());
        // Elevation tiles are stored in serialized form, not as received. A failed cast gives
        // empty data and so fails the tile too.
        image = elevation ? elevation->serialize(image) : QByteArray();
        if (image.isEmpty()) {
            qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Failed to Serialize Terrain Tile";
            _tileFailed(hash);
            return;
        }
    }
    if (provider->isHybridProvider()) {
        const QUrl secondaryUrl = provider->getSecondaryTileURL(requestValue(reply, XAttribute), requestValue(reply, YAttribute),
                                                                requestValue(reply, ZoomAttribute));
        // Parked before either way into _finalizeCompositeTile(), which takes it out again.
        // Meanwhile _inFlight() counts it, so the download cannot end while the second image is on
        // its way.
        _pendingPrimary.insert(hash, image);
        if (secondaryUrl.isEmpty()) {
            _finalizeCompositeTile(hash, QByteArray());
            return;
        }
        QNetworkRequest request = QGeoTileFetcherZvt::buildTileRequest(secondaryUrl, *provider);
        request.setAttribute(static_cast<QNetworkRequest::Attribute>(HashAttribute), hash);
        QNetworkReply *secondary = _networkManager->get(request);
        secondary->setParent(this);
        Zvt::ignoreSslErrorsIfNeeded(secondary);
        _secondaryReplies.insert(hash, secondary);
        (void)connect(secondary, &QNetworkReply::finished, this, &ZvtCachedTileSet::_secondaryReplyFinished);
        return;
    }
    const QString format = provider->getImageFormat(image);
    if (format.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Format";
        _tileFailed(hash);
        return;
    }
    _storeTile(type, hash, image, format);
}

void ZvtCachedTileSet::_networkReplyError(QNetworkReply::NetworkError error)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    qCDebug(ZvtCachedTileSetLog) << "Error fetching tile" << redacted(reply->errorString());
    // Counted before _sendQueuedRequests(), which may finish the download and read the count.
    setErrorCount(_errorCount + 1);
    const QString hash = requestHash(reply);
    if (hash.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Hash";
        return;
    }
    if (_replies.remove(hash) == 0) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Reply not in list:" << hash;
    }
    // A cancelled request is only kept out of the warnings; it is still counted and marked failed.
    if (error != QNetworkReply::OperationCanceledError) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Error:" << redacted(reply->errorString());
    }
    submitState(_id, ZvtUpdateTileDownloadStateTask::StateError, hash);
    _sendQueuedRequests();
}

void ZvtCachedTileSet::_secondaryReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    reply->deleteLater();
    const QString hash = requestHash(reply);
    if (hash.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Empty Hash";
        return;
    }
    _secondaryReplies.remove(hash);
    QByteArray secondary;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || !reply->isOpen()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Hybrid secondary fetch failed, using primary only:"
                                       << redacted(reply->errorString());
    } else if (status >= 200 && status <= 299) {
        secondary = reply->readAll();
    }
    _finalizeCompositeTile(hash, secondary);
}

void ZvtCachedTileSet::_finalizeCompositeTile(const QString &hash, const QByteArray &secondary)
{
    // take() also removes the entry, so the tile no longer counts as in flight when
    // _sendQueuedRequests() runs below.
    const QByteArray primary = _pendingPrimary.take(hash);
    const QString type = UrlFactory::typeFromTileHash(hash);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    if (!provider) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Provider not found for" << hash;
        setErrorCount(_errorCount + 1);
        _sendQueuedRequests();
        return;
    }
    const QByteArray image = MapProvider::composeTileImages(primary, secondary);
    if (image.isEmpty()) {
        qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "Failed to compose hybrid tile" << hash;
        submitState(_id, ZvtUpdateTileDownloadStateTask::StateError, hash);
        setErrorCount(_errorCount + 1);
        _sendQueuedRequests();
        return;
    }
    // Composed tiles are stored as jpg whatever the formats of their two parts.
    _storeTile(type, hash, image, QStringLiteral("jpg"));
}

void ZvtCachedTileSet::_storeTile(const QString &type, const QString &hash, const QByteArray &bytes, const QString &format)
{
    // A set being deleted takes no more tiles, and no further request is sent from here.
    if (_deleting) {
        return;
    }
    QGeoFileTileCacheZvt::saveTileToCache(type, hash, bytes, format, _id);
    submitState(_id, ZvtUpdateTileDownloadStateTask::StateComplete, hash);
    if (!bytes.isEmpty()) {
        setSavedTileSize(_savedTileSize + static_cast<quint64>(bytes.size()));
    }
    setSavedTileCount(_savedTileCount + 1); // always a change: its signal goes out
    // Refreshes the size estimates every tenth tile, when size and count both include this one.
    // With 10 tiles of 150000 bytes in all the average is 15000, so a set of 400 tiles is put at
    // 6000000 bytes.
    if (_savedTileCount % 10 == 0) {
        const quint64 average = _savedTileSize / _savedTileCount;
        setTotalTileSize(average * _totalTileCount);
        setUniqueTileSize(average * _uniqueTileCount);
    }
    _sendQueuedRequests();
}

void ZvtCachedTileSet::_tileFailed(const QString &hash)
{
    submitState(_id, ZvtUpdateTileDownloadStateTask::StateError, hash);
    setErrorCount(_errorCount + 1);
    _sendQueuedRequests();
}

// Without errors the real figures replace the estimates: if 500 tiles were expected and 498 saved,
// the total becomes 498 and complete() turns true. After an error the total stays, so the set
// remains incomplete and can be resumed.
void ZvtCachedTileSet::_doneWithDownload()
{
    if (_errorCount == 0) {
        setTotalTileCount(_savedTileCount);
        setTotalTileSize(_savedTileSize);
        quint64 average = 0;
        // Also keeps the division below from running for a download that saved nothing.
        if (_savedTileSize == 0) {
            qCWarning(ZvtCachedTileSetLog) << Q_FUNC_INFO << "_savedTileSize=0";
        } else {
            average = _savedTileSize / _savedTileCount;
        }
        setUniqueTileSize(average * _uniqueTileCount);
    }
    setDownloading(false);
    emit completeChanged();
}

void ZvtCachedTileSet::_reportError(const QString &text)
{
    // Takes the same route as a failed list task, so the user sees both alike.
    if (_manager) {
        _manager->taskError(ZvtMapTask::taskGetTileDownloadList, text);
    }
}
