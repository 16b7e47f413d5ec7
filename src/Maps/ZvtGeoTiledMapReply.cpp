/*
 * Ends a reply by abort() or setError(), which both go through setFinished(), so finished() is
 * emitted only when the state changes.
 */
#include "ZvtGeoTiledMapReply.h"

ZvtGeoTiledMapReply::ZvtGeoTiledMapReply(const ZvtGeoTileSpec &spec, QObject *parent)
    : QObject(parent)
    , _spec(spec)
{
}

ZvtGeoTiledMapReply::~ZvtGeoTiledMapReply() = default;

void ZvtGeoTiledMapReply::abort()
{
    if (_aborted) {
        return;
    }
    // Set before the signals, so a slot that calls abort() again returns at once.
    _aborted = true;
    emit aborted();
    setFinished(true);
}

void ZvtGeoTiledMapReply::setError(Error error, const QString &errorString)
{
    _error = error;
    _errorString = errorString;
    emit errorOccurred(error, errorString);
    setFinished(true);
}

void ZvtGeoTiledMapReply::setFinished(bool done)
{
    if (_finished == done) {
        return;
    }
    _finished = done;
    if (done) {
        emit finished();
    }
}
