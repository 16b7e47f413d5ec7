/*
 * Tracks one reply per tile address from request to outcome. fetchTile stores the reply that the
 * subclass makes, _replyFinished takes it out of the table, and handleReply emits the result and
 * schedules the reply's deletion.
 */
#include "ZvtGeoTileFetcher.h"

#include "ZvtGeoTiledMapReply.h"

ZvtGeoTileFetcher::ZvtGeoTileFetcher(QObject *parent)
    : QObject(parent)
{
}

ZvtGeoTileFetcher::~ZvtGeoTileFetcher() = default;

bool ZvtGeoTileFetcher::fetchTile(const ZvtGeoTileSpec &spec)
{
    // A reply destroyed elsewhere reads as null through the QPointer, so its tile can be requested
    // again.
    if (_replies.value(spec)) {
        return true;
    }
    if (!initialized() || !fetchingEnabled()) {
        return false;
    }
    ZvtGeoTiledMapReply *reply = getTileImage(spec);
    if (!reply) {
        return false;
    }
    _replies.insert(spec, reply);
    // A reply that is already finished is handled here directly, so tileFinished or tileError may
    // come before fetchTile returns.
    if (reply->isFinished()) {
        _replyFinished(reply);
    } else {
        (void)connect(reply, &ZvtGeoTiledMapReply::finished, this, [this, reply] { _replyFinished(reply); });
    }
    return true;
}

void ZvtGeoTileFetcher::cancelTiles(const QSet<ZvtGeoTileSpec> &specs)
{
    for (const ZvtGeoTileSpec &spec : specs) {
        if (ZvtGeoTiledMapReply *reply = _replies.value(spec)) {
            reply->abort();
        }
    }
}

void ZvtGeoTileFetcher::_replyFinished(ZvtGeoTiledMapReply *reply)
{
    const ZvtGeoTileSpec spec = reply->tileSpec();
    if (_replies.value(spec) == reply) {
        (void)_replies.remove(spec);
    }
    handleReply(reply, spec);
}

void ZvtGeoTileFetcher::handleReply(ZvtGeoTiledMapReply *reply, const ZvtGeoTileSpec &spec)
{
    // Deferred, because this can run inside the reply's own finished signal and the reply is still
    // read below.
    reply->deleteLater();
    if (reply->isAborted()) {
        return;
    }
    if (reply->error() != ZvtGeoTiledMapReply::NoError) {
        emit tileError(spec, reply->errorString());
    } else {
        emit tileFinished(spec, reply->mapImageData(), reply->mapImageFormat(), reply->mapImage());
    }
}
