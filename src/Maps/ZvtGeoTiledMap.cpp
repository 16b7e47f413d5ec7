/*
 * Decides which tiles a map view needs and keeps them decoded for drawing. updateTiles works out
 * the layers from the camera and the prefetch style, takes what the tile cache has, asks the
 * fetcher for the rest and cancels what is no longer needed. A requested tile stands in _pending
 * until its result arrives; then it goes to _images or to _failed, whose entries carry a growing
 * wait before the next try. The camera setters emit cameraChanged but request no tiles, which is
 * left to a call of updateTiles.
 */
#include "ZvtGeoTiledMap.h"

#include "MapProviderSettingsNotifier.h"
#include "ZvtGeoFileTileCache.h"
#include "ZvtGeoTileFetcher.h"
#include "ZvtGeoTiledMapReply.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtGeoTiledMapLog, "zvt.maps.zvtgeotiledmap")

namespace {

// Decoded tiles kept by one map: a 1920 x 1080 view with its two neighbour layers needs about 200.
constexpr int kDecodedTiles = 400;

} // namespace

ZvtGeoTiledMap::ZvtGeoTiledMap(ZvtGeoTiledMappingManagerEngine *engine, QObject *parent)
    : QObject(parent)
    , _engine(engine)
    , _images(kDecodedTiles)
{
    _clock.start();
    _retryTimer.setSingleShot(true);
    (void)connect(&_retryTimer, &QTimer::timeout, this, &ZvtGeoTiledMap::updateTiles);
    // A token entered or a URL changed may bring the tiles that failed without it.
    (void)connect(MapProviderSettingsNotifier::instance(), &MapProviderSettingsNotifier::changed, this,
                  &ZvtGeoTiledMap::_providerSettingChanged);
    if (_engine) {
        _camera.setTileSize(_engine->tileSize().width());
        _camera.setZoomLevel(_engine->cameraCapabilities().clampZoom(_camera.zoomLevel()));
        if (ZvtGeoTileFetcher *fetcher = _engine->tileFetcher()) {
            (void)connect(fetcher, &ZvtGeoTileFetcher::tileFinished, this, &ZvtGeoTiledMap::_tileFinished);
            (void)connect(fetcher, &ZvtGeoTileFetcher::tileError, this, &ZvtGeoTiledMap::_tileError);
        }
    }
}

ZvtGeoTiledMap::~ZvtGeoTiledMap()
{
    if (_engine && _engine->tileFetcher() && !_pending.isEmpty()) {
        _engine->tileFetcher()->cancelTiles(_pending);
    }
}

ZvtGeoTiledMap::Capabilities ZvtGeoTiledMap::capabilities() const
{
    return SupportsNothing;
}

ZvtGeoCameraCapabilities ZvtGeoTiledMap::cameraCapabilities() const
{
    // The active type wins when its set is valid; with no engine either, the default set applies,
    // with zoom 0 to 30.
    if (_activeMapType.cameraCapabilities().isValid()) {
        return _activeMapType.cameraCapabilities();
    }
    return _engine ? _engine->cameraCapabilities() : ZvtGeoCameraCapabilities();
}

void ZvtGeoTiledMap::setActiveMapType(const ZvtGeoMapType &type)
{
    if (type == _activeMapType) {
        return;
    }
    if (_engine && _engine->tileFetcher() && !_pending.isEmpty()) {
        _engine->tileFetcher()->cancelTiles(_pending);
    }
    _pending.clear();
    _failed.clear();
    _retryTimer.stop();
    _images.clear();
    // Assigned before the zoom is set again, because setZoomLevel clamps to the range of the
    // active type.
    _activeMapType = type;
    setZoomLevel(_camera.zoomLevel());
    emit activeMapTypeChanged();
    updateTiles();
}

void ZvtGeoTiledMap::setViewportSize(const QSizeF &size)
{
    if (size == _camera.viewportSize()) {
        return;
    }
    _camera.setViewportSize(size);
    emit cameraChanged();
}

void ZvtGeoTiledMap::setCenter(const QGeoCoordinate &center)
{
    const QGeoCoordinate before = _camera.center();
    _camera.setCenter(center);
    // Compares what the camera now holds, not the argument, so no signal goes out when the stored
    // centre stayed the same.
    if (_camera.center() != before) {
        emit cameraChanged();
    }
}

void ZvtGeoTiledMap::setZoomLevel(double zoom)
{
    const double clamped = cameraCapabilities().clampZoom(zoom);
    if (clamped == _camera.zoomLevel()) {
        return;
    }
    _camera.setZoomLevel(clamped);
    emit cameraChanged();
}

void ZvtGeoTiledMap::setBearing(double bearing)
{
    if (!cameraCapabilities().supportsBearing()) {
        return;
    }
    const double before = _camera.bearing();
    _camera.setBearing(bearing);
    if (_camera.bearing() != before) {
        emit cameraChanged();
    }
}

void ZvtGeoTiledMap::alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point)
{
    const QGeoCoordinate before = _camera.center();
    _camera.alignCoordinateToPoint(coordinate, point);
    if (_camera.center() != before) {
        emit cameraChanged();
    }
}

int ZvtGeoTiledMap::tileZoom() const
{
    const ZvtGeoCameraCapabilities capabilities = cameraCapabilities();
    // The small addend lifts a zoom that rounding left just short of a whole number: 11.9999999999
    // gives 12 instead of 11, while 12.7 still gives 12.
    const int zoom = int(std::floor(_camera.zoomLevel() + 1e-9));
    // The upper bound is raised to the lower one where needed, as std::clamp requires them in
    // order: a range of 3.2 to 3.8 rounds to 4 and 3, and so gives 4.
    return std::clamp(zoom, int(std::ceil(capabilities.minimumZoomLevel())),
                      std::max(int(std::ceil(capabilities.minimumZoomLevel())),
                               int(std::floor(capabilities.maximumZoomLevel()))));
}

ZvtGeoTileSpec ZvtGeoTiledMap::tileSpec(const ZvtMapCamera::Tile &tile) const
{
    const int n = 1 << tile.zoom;
    // Wraps columns around the world, negative ones included: at zoom 2 n is 4, so column -1
    // becomes 3 and column 5 becomes 1.
    const int x = ((tile.x % n) + n) % n;
    return ZvtGeoTileSpec(_activeMapType.pluginName(), _activeMapType.mapId(), tile.zoom, x, tile.y,
                          _engine ? _engine->tileVersion() : -1);
}

QImage ZvtGeoTiledMap::tileImage(const ZvtGeoTileSpec &spec) const
{
    const QImage *image = _images.object(spec);
    return image ? *image : QImage();
}

QList<ZvtGeoTileSpec> ZvtGeoTiledMap::_layer(int zoom) const
{
    QList<ZvtGeoTileSpec> specs;
    const ZvtGeoCameraCapabilities capabilities = cameraCapabilities();
    if (zoom < capabilities.minimumZoomLevel() || zoom > capabilities.maximumZoomLevel()) {
        return specs;
    }
    // The camera at this layer's own zoom covers the same ground.
    ZvtMapCamera camera = _camera;
    // From camera zoom 12.5, layer 12 has a scale of about 0.707, so a view 1000 pixels wide
    // becomes 707 there; layer 13 has 1.414 and becomes 1414.
    const double scale = std::pow(2.0, zoom - _camera.zoomLevel());
    camera.setZoomLevel(zoom);
    camera.setViewportSize(_camera.viewportSize() * scale);
    QSet<ZvtGeoTileSpec> seen;
    for (const ZvtMapCamera::Tile &tile : camera.coveringTiles(zoom)) {
        const ZvtGeoTileSpec spec = tileSpec(tile);
        // Wrapped columns can repeat an address, as at zoom 0, where each column becomes 0.
        if (!seen.contains(spec)) {
            seen.insert(spec);
            specs.append(spec);
        }
    }
    return specs;
}

void ZvtGeoTiledMap::updateTiles()
{
    if (!_engine || !_engine->tileFetcher() || _activeMapType.mapId() <= 0 || _camera.viewportSize().isEmpty()) {
        return;
    }
    const int zoom = tileZoom();
    // The visible layer goes first, so its tiles are requested ahead of the prefetched ones.
    QList<ZvtGeoTileSpec> needed = _layer(zoom);
    switch (_prefetchStyle) {
    case ZvtGeoTiledMappingManagerEngine::PrefetchTwoNeighbourLayers:
        needed += _layer(zoom - 1);
        needed += _layer(zoom + 1);
        break;
    case ZvtGeoTiledMappingManagerEngine::PrefetchNeighbourLayer:
        // Takes the layer on the side the camera is nearer to: 12.6 over tile zoom 12 adds 13,
        // while 12.3 adds 11.
        needed += _layer((_camera.zoomLevel() - zoom >= 0.5) ? zoom + 1 : zoom - 1);
        break;
    case ZvtGeoTiledMappingManagerEngine::NoPrefetching:
        break;
    }
    const QSet<ZvtGeoTileSpec> neededSet(needed.cbegin(), needed.cend());
    QSet<ZvtGeoTileSpec> gone = _pending;
    gone.subtract(neededSet);
    if (!gone.isEmpty()) {
        // Removed before the cancel, so a result that still comes for one of them is ignored.
        _pending.subtract(gone);
        _engine->tileFetcher()->cancelTiles(gone);
    }
    bool arrived = false;
    const qint64 now = _clock.elapsed();
    for (const ZvtGeoTileSpec &spec : needed) {
        if (_images.contains(spec) || _pending.contains(spec)) {
            continue;
        }
        const auto failure = _failed.constFind(spec);
        // Still waiting out its pause; the retry timer calls updateTiles again later.
        if (failure != _failed.cend() && failure->retryAtMs > now) {
            continue;
        }
        if (_takeFromCache(spec)) {
            arrived = true;
            continue;
        }
        // Entered before fetchTile, which can emit the result before it returns; _tileFinished
        // would otherwise discard it as unwanted.
        _pending.insert(spec);
        if (!_engine->tileFetcher()->fetchTile(spec)) {
            _pending.remove(spec);
            _lastFailure = tr("the map type has no tile address");
            _markFailed(spec);
        }
    }
    _scheduleRetry();
    _updateTileProblem();
    if (arrived) {
        emit tilesChanged();
    }
}

void ZvtGeoTiledMap::_updateTileProblem()
{
    QString problem;
    if (!_failed.isEmpty()) {
        bool shown = false;
        bool failed = false;
        for (const ZvtGeoTileSpec &spec : _layer(tileZoom())) {
            shown = shown || _images.contains(spec);
            failed = failed || _failed.contains(spec);
        }
        // A problem is reported just when the visible layer has a failed tile and no image at all;
        // one image there clears it.
        if (!shown && failed) {
            problem = _lastFailure;
        }
    }
    if (problem != _tileProblem) {
        _tileProblem = problem;
        emit tileProblemChanged();
    }
}

void ZvtGeoTiledMap::_markFailed(const ZvtGeoTileSpec &spec)
{
    Failure &failure = _failed[spec];
    failure.attempts++;
    // Doubles with each failure up to maxRetryMs: attempt 1 waits firstRetryMs, attempt 3 four
    // times that. The shift stops at 16 to keep the number in range.
    const qint64 wait = qMin<qint64>(qint64(firstRetryMs) << qMin(failure.attempts - 1, 16), maxRetryMs);
    failure.retryAtMs = _clock.elapsed() + ZvtTimerScale::ms(wait);
    // Over the limit, the entry with the earliest retry time goes, and its attempt count with it,
    // so that tile starts again from the shortest wait.
    while (_failed.size() > maxFailedTiles) {
        auto oldest = _failed.begin();
        for (auto it = _failed.begin(); it != _failed.end(); ++it) {
            if (it->retryAtMs < oldest->retryAtMs) {
                oldest = it;
            }
        }
        _failed.erase(oldest);
    }
    _scheduleRetry();
}

void ZvtGeoTiledMap::_scheduleRetry()
{
    // A failure already due waits for its tile to be in view again (the next update asks for it then).
    const qint64 now = _clock.elapsed();
    qint64 first = -1;
    for (auto it = _failed.cbegin(); it != _failed.cend(); ++it) {
        // With now at 1000 and retries at 900, 2500 and 4000, 2500 is chosen, 1500 ms away.
        // Pending tiles are left out, as their retry is already running.
        if (it->retryAtMs > now && !_pending.contains(it.key()) && (first < 0 || it->retryAtMs < first)) {
            first = it->retryAtMs;
        }
    }
    if (first < 0) {
        _retryTimer.stop();
        return;
    }
    _retryTimer.start(int(qBound(qint64(0), first - now, qint64(maxRetryMs))));
}

void ZvtGeoTiledMap::_providerSettingChanged()
{
    if (_failed.isEmpty()) {
        return;
    }
    // Drops the waits and attempt counts together, so updateTiles can ask at once for those tiles
    // that are still needed.
    _failed.clear();
    _retryTimer.stop();
    updateTiles();
    emit tilesChanged();
}

bool ZvtGeoTiledMap::_takeFromCache(const ZvtGeoTileSpec &spec)
{
    ZvtGeoFileTileCache *cache = _engine ? _engine->tileCache() : nullptr;
    QByteArray bytes;
    QString format;
    if (!cache || !cache->get(spec, &bytes, &format)) {
        return false;
    }
    _storeImage(spec, bytes, format);
    return true;
}

void ZvtGeoTiledMap::_storeImage(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format,
                                 const QImage &decoded)
{
    QImage image = decoded;
    // Tries the named format first, then lets QImage detect the format from the bytes, in case the
    // name is wrong or unknown.
    if (image.isNull() && !image.loadFromData(bytes, format.isEmpty() ? nullptr : format.toLatin1().constData())
        && !image.loadFromData(bytes)) {
        qCWarning(ZvtGeoTiledMapLog) << "tile does not decode" << spec;
        _markFailed(spec);
        return;
    }
    // The failure entry is kept while a retry runs, so that the waits go on growing; a decoded
    // image ends that.
    _failed.remove(spec);
    _images.insert(spec, new QImage(image.convertToFormat(ZvtGeoTiledMapReply::shownImageFormat)));
}

void ZvtGeoTiledMap::_tileFinished(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format,
                                   const QImage &image)
{
    if (!_pending.remove(spec)) {
        // Not ours, or no longer wanted: never drawn late.
        return;
    }
    // The encoded bytes are cached besides the image, so a tile dropped from _images, as on a
    // change of map type, can come back without a fetch.
    if (_engine && _engine->tileCache() && (_engine->cacheHint() & ZvtGeoTiledMappingManagerEngine::MemoryCache)) {
        _engine->tileCache()->insert(spec, bytes, format);
    }
    _storeImage(spec, bytes, format, image);
    _updateTileProblem();
    emit tilesChanged();
}

void ZvtGeoTiledMap::_tileError(const ZvtGeoTileSpec &spec, const QString &errorString)
{
    // An error for a tile this map did not ask for, or has given up, must not count as its
    // failure.
    if (!_pending.remove(spec)) {
        return;
    }
    qCDebug(ZvtGeoTiledMapLog) << "tile failed" << spec << errorString;
    _lastFailure = errorString;
    _markFailed(spec);
    _updateTileProblem();
}
