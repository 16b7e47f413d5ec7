// The GCJ-02 road of the tile reply: rectified-cache lookup, the part requests and the assembly.
#include "QGeoTiledMapReplyZvt.h"

#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(QGeoTiledMapReplyZvtLog)

namespace {

// Property names that tag each request with its part index and its layer, since all the parts
// report to the same slot and only the reply itself can say which one it is.
constexpr const char *kGcjIndex = "gcjIndex";
constexpr const char *kGcjSecondary = "gcjSecondary";

} // namespace

// Asks the offline cache for the finished tile before any part is requested. The hash made from
// the map id has a GCJ-02 suffix for these providers, so a raw tile of the same provider and
// position does not match. With no hash or no task, it goes straight to the network.
void QGeoTiledMapReplyZvt::_gcjCacheLookup()
{
    const ZvtGeoTileSpec spec = tileSpec();
    const QString hash = UrlFactory::getTileHash(spec.mapId(), spec.x(), spec.y(), spec.zoom());
    ZvtFetchTileTask *task = hash.isEmpty() ? nullptr : QGeoFileTileCacheZvt::makeFetchTileTask(hash);
    if (!task) {
        _gcjFetch();
        return;
    }
    _receiveCacheTile(task, &QGeoTiledMapReplyZvt::_gcjCacheReply);
    (void)connect(task, &ZvtMapTask::error, this, [this] {
        // The cache may answer after the reply was aborted or failed; without this test a finished
        // reply would start new requests.
        if (!isFinished()) {
            _gcjFetch();
        }
    });
    (void)ZvtMapEngine::instance()->submitTask(task);
}

// Takes charge of the tile: it is deleted here when the reply has finished or the tile holds no
// image, and handed on to _finishFromCache otherwise. A null or empty tile counts as a miss and
// leads to the fetch.
void QGeoTiledMapReplyZvt::_gcjCacheReply(ZvtCacheTile *tile)
{
    if (isFinished()) {
        delete tile;
        return;
    }
    if (tile && !tile->img.isEmpty()) {
        _finishFromCache(tile);
        return;
    }
    delete tile;
    _gcjFetch();
}

// Resets the parts, the counter and the fallback flag, then requests one or two layers. A layer
// needs a block of four tiles only when its own GCJ flag is 1 and the plan is valid; otherwise the
// single tile at the asked position will do.
void QGeoTiledMapReplyZvt::_gcjFetch()
{
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("GCJ Provider Not Found"));
        return;
    }
    const ZvtGeoTileSpec spec = tileSpec();
    _gcjPlan = provider->gcjTilePlan(spec.x(), spec.y(), spec.zoom());
    for (QByteArray &part : _gcjParts) {
        part.clear();
    }
    _gcjPending = 0;
    _gcjFallback = false;
    _gcjRequestLayer(*provider, false, (provider->primaryGcj02() == 1) && _gcjPlan.valid);
    // Requesting the primary layer can already end the reply, and then the overlay is not asked
    // for.
    if (provider->isHybridProvider() && !isFinished()) {
        _gcjRequestLayer(*provider, true, (provider->secondaryGcj02() == 1) && _gcjPlan.valid);
    }
}

void QGeoTiledMapReplyZvt::_gcjRequestLayer(const MapProvider &provider, bool secondary, bool block)
{
    const ZvtGeoTileSpec spec = tileSpec();
    QList<QPair<int, QNetworkRequest>> requests;
    const int count = block ? 4 : 1;
    for (int index = 0; index < count; ++index) {
        // Index 0 to 3 runs along x first, the order in which _gcjAssemble hands the parts to
        // composeGcjTile. With x0 = 100 and y0 = 50, index 1 is tile 101/50, index 2 is 100/51 and
        // index 3 is 101/51.
        const int x = block ? _gcjPlan.x0 + (index % 2) : spec.x();
        const int y = block ? _gcjPlan.y0 + (index / 2) : spec.y();
        const QNetworkRequest request =
            secondary ? QGeoTileFetcherZvt::buildTileRequest(provider.getSecondaryTileURL(x, y, spec.zoom()), provider)
                      : QGeoTileFetcherZvt::buildTileRequestFor(spec.mapId(), x, y, spec.zoom());
        requests.append({index, request});
    }
    // The whole layer is counted before its first part is sent, so a part that ends early cannot
    // bring the counter to zero while others of the layer are still to go out.
    _gcjPending += count;
    for (const auto &entry : requests) {
        QNetworkReply *reply = _get(entry.second);
        if (!reply) {
            return;
        }
        reply->setProperty(kGcjIndex, entry.first);
        reply->setProperty(kGcjSecondary, secondary);
        (void)connect(reply, &QNetworkReply::finished, this, &QGeoTiledMapReplyZvt::_gcjRectifyReplyFinished);
    }
}

// Runs once for each part. A part that failed counts down like the others and leaves its slot
// empty, so the judgement is left to _gcjAssemble, which runs when the last one is in.
void QGeoTiledMapReplyZvt::_gcjRectifyReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        _fail(UnknownError, tr("Invalid GCJ Rectify Reply"));
        return;
    }
    reply->deleteLater();
    bool ok = false;
    const int index = reply->property(kGcjIndex).toInt(&ok);
    const bool secondary = reply->property(kGcjSecondary).toBool();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing index property reads as 0, and only ok tells that from the real part 0. A reply
    // without an HTTP status has status 0 and is dropped as well.
    if (ok && (index >= 0) && (index <= 3) && (reply->error() == QNetworkReply::NoError) && reply->isOpen()
        && (status >= 200) && (status <= 299)) {
        // Primary parts go to slots 0 to 3 and overlay parts to 4 to 7: overlay index 2 lands in
        // slot 6.
        _gcjParts[static_cast<size_t>(secondary ? 4 + index : index)] = reply->readAll();
    }
    if (--_gcjPending <= 0) {
        _gcjAssemble();
    }
}

// The primary layer decides: one incomplete part of it fails the reply. The overlay is optional,
// and when it is missing or broken the tile is finished without it.
void QGeoTiledMapReplyZvt::_gcjAssemble()
{
    if (isFinished()) {
        return;
    }
    const SharedMapProvider provider = _provider();
    if (!provider) {
        _fail(UnknownError, tr("GCJ Provider Not Found"));
        return;
    }
    QByteArray primary;
    if ((provider->primaryGcj02() == 1) && _gcjPlan.valid) {
        for (size_t i = 0; i < 4; ++i) {
            if (!isTileImageComplete(_gcjParts[i])) {
                qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ primary tile incomplete, skipping cache";
                _fail(ParseError, tr("Incomplete primary tile"));
                return;
            }
        }
        primary = MapProvider::composeGcjTile(_gcjParts[0], _gcjParts[1], _gcjParts[2], _gcjParts[3], _gcjPlan);
    } else {
        if (!isTileImageComplete(_gcjParts[0])) {
            qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ primary raw tile incomplete, skipping cache";
            _fail(ParseError, tr("Incomplete primary tile"));
            return;
        }
        primary = _gcjParts[0];
    }
    if (primary.isEmpty()) {
        qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ primary failed, falling back to raw tile";
        // Set before the tile is finished, so that whoever handles the finished reply can read it
        // through isUnrectified().
        _gcjFallback = true;
        _finishTile(_gcjParts[0]);
        return;
    }
    if (!provider->isHybridProvider()) {
        _finishTile(primary);
        return;
    }
    QByteArray overlay;
    if ((provider->secondaryGcj02() == 1) && _gcjPlan.valid) {
        bool complete = true;
        for (size_t i = 4; i < 8; ++i) {
            complete = complete && isTileImageComplete(_gcjParts[i]);
        }
        if (complete) {
            overlay = MapProvider::composeGcjTile(_gcjParts[4], _gcjParts[5], _gcjParts[6], _gcjParts[7], _gcjPlan);
        } else {
            qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ secondary tile incomplete, skipping overlay";
        }
    } else if (isTileImageComplete(_gcjParts[4])) {
        overlay = _gcjParts[4];
    } else if (!_gcjParts[4].isEmpty()) {
        qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ secondary raw tile incomplete, skipping overlay";
    }
    QByteArray composite = MapProvider::composeTileImages(primary, overlay);
    if (composite.isEmpty()) {
        qCWarning(QGeoTiledMapReplyZvtLog) << "GCJ composite failed, falling back to primary only";
        composite = primary;
    }
    _finishTile(composite);
}
