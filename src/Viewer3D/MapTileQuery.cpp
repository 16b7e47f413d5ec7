/*
 * Turns a geographic region into one image stitched from map tiles. requestMapTiles chooses a
 * zoom, _computeTextureGeometry widens the region to whole tiles and _requestTiles creates one
 * reply object per tile, whose answers come back through three slots. The keys in _pendingTiles
 * tie a finished tile to the current set: one whose key is no longer listed is dropped. An empty
 * tile at the current zoom restarts the whole set one level lower, so a single request can
 * announce its geometry more than once.
 */
#include "MapTileQuery.h"

#include "ZvtLoggingCategory.h"

#include <QtGui/QPainter>

#include <cmath>

ZVT_LOGGING_CATEGORY(MapTileQueryLog, "zvt.viewer3d.maptilequery")

namespace {

constexpr float piF = 3.14159265358979323846f;
constexpr double mercatorLimit = 85.05112878;

} // namespace

MapTileQuery::MapTileQuery(QObject *parent)
    : QObject(parent)
{
    // The local static makes the registration run once, however many objects are created; it lets
    // queued connections carry the struct.
    static const int metaTypeId = qRegisterMetaType<MapTileQuery::TileStatistics_t>();
    Q_UNUSED(metaTypeId)
}

// Fixed widths keep the fields apart: without the padding, x 1, y 23 and x 12, y 3 would both read
// "123". Eight digits are enough for x and y, whose largest value at zoom 23 is 8388607.
QString MapTileQuery::_tileKey(int mapId, int x, int y, int zoom)
{
    return QString::asprintf("%010d%08d%08d%03d", mapId, x, y, zoom);
}

void MapTileQuery::requestMapTiles(const QString &mapType, int mapId, const QGeoCoordinate &roiMin,
                                   const QGeoCoordinate &roiMax)
{
    _mapId = mapId;
    _mapType = mapType;
    _zoomLevel = maxZoomLevel;
    // Goes down from the finest zoom until the estimated grid has fewer than 200 cells. A region
    // of 0.01 by 0.01 degrees needs 15 * 30 = 450 cells at zoom 19 and 8 * 15 = 120 at zoom 18, so
    // 18 is taken. The rows are estimated with equal steps of latitude, so the real tile count can
    // differ.
    while (_zoomLevel > 0) {
        const float n = std::pow(2.0f, float(_zoomLevel));
        const float cols = std::ceil(float(roiMax.longitude() - roiMin.longitude()) / (360.0f / n));
        const float rows = std::ceil(float(roiMax.latitude() - roiMin.latitude()) / (180.0f / n));
        if (cols * rows < float(maxEstimatedTiles)) {
            break;
        }
        _zoomLevel--;
    }
    _roiMin = roiMin;
    _roiMax = roiMax;
    emit textureGeometryReady(_computeTextureGeometry(_zoomLevel, _roiMin, _roiMax));
}

MapTileQuery::TileStatistics_t MapTileQuery::_computeTextureGeometry(int zoom, const QGeoCoordinate &roiMin,
                                                                     const QGeoCoordinate &roiMax)
{
    const QGeoCoordinate nw(float(qMax(roiMin.latitude(), roiMax.latitude())),
                            float(qMin(roiMin.longitude(), roiMax.longitude())));
    const QGeoCoordinate se(float(qMin(roiMin.latitude(), roiMax.latitude())),
                            float(qMax(roiMin.longitude(), roiMax.longitude())));
    const QPoint pixelNW = coordinateToPixel(nw, zoom);
    const QPoint pixelSE = coordinateToPixel(se, zoom);
    const QPoint tileNW(pixelNW.x() / tileSize, pixelNW.y() / tileSize);
    const QPoint tileSE(pixelSE.x() / tileSize, pixelSE.y() / tileSize);
    const QGeoCoordinate cornerNW = pixelToCoordinate(tileNW * tileSize, zoom);
    // The corner one tile further on is the far edge of tileSE: tile (5, 7) ends at pixel (1536,
    // 2048).
    const QGeoCoordinate cornerSE = pixelToCoordinate((tileSE + QPoint(1, 1)) * tileSize, zoom);

    _requestTiles(zoom, tileNW, tileSE);

    TileStatistics_t info;
    info.roiMinCoordinate = QGeoCoordinate(cornerSE.latitude(), cornerNW.longitude(), 0);
    info.roiMaxCoordinate = QGeoCoordinate(cornerNW.latitude(), cornerSE.longitude(), 0);
    info.tileCounts = QSize(tileSE.x() - tileNW.x() + 1, tileSE.y() - tileNW.y() + 1);
    info.zoomLevel = zoom;
    return info;
}

QPoint MapTileQuery::coordinateToPixel(const QGeoCoordinate &coordinate, int zoom)
{
    const double latitude = qBound(-mercatorLimit, coordinate.latitude(), mercatorLimit);
    const double longitude = qBound(-180.0, coordinate.longitude(), 180.0);
    double y;
    if (std::fabs(latitude) < mercatorLimit) {
        const double s = std::sin(double(piF) * latitude / 180.0);
        y = 0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * double(piF));
    } else {
        y = (90.0 - latitude) / 180.0;
    }
    const float size = std::pow(2.0f, float(zoom)) * float(tileSize);
    // The upper bound keeps the east edge inside the last tile. At zoom 0, longitude 180 gives
    // 256.5, which is cut to 255 and so lies in tile 0; 256 would point to a tile 1 that does not
    // exist.
    const double px = qBound(0.0, (longitude + 180.0) / 360.0 * size + 0.5, double(size) - 1.0);
    const double py = qBound(0.0, size * y + 0.5, double(size) - 1.0);
    return QPoint(int(px), int(py));
}

QGeoCoordinate MapTileQuery::pixelToCoordinate(const QPoint &pixel, int zoom)
{
    const double size = double(std::pow(2.0f, float(zoom)) * float(tileSize));
    const double x = qBound(0.0, double(pixel.x()), size - 1.0);
    const double y = pixel.y();
    const double longitude = (x / size - 0.5) * 360.0;
    double f;
    if (y <= 0) {
        f = 1.0;
    } else if (y >= size - 1.0) {
        f = -1.0;
    } else {
        f = 0.5 - y / size;
    }
    const double latitude = 90.0 - 360.0 * std::atan(std::exp(-2.0 * double(piF) * f)) / double(piF);
    return QGeoCoordinate(latitude, longitude, 0);
}

void MapTileQuery::_requestTiles(int zoom, const QPoint &tileNW, const QPoint &tileSE)
{
    _pendingTiles.clear();
    _currentZoom = zoom;
    _tileNW = tileNW;
    _tileSE = tileSE;
    // This format takes 16 bytes per pixel, so each tile adds 1 MiB to the image; the tile limit
    // is also what bounds this allocation.
    _image = QImage((tileSE.x() - tileNW.x() + 1) * tileSize, (tileSE.y() - tileNW.y() + 1) * tileSize,
                    QImage::Format_RGBA32FPx4);
    _image.fill(Qt::gray);
    for (int x = tileNW.x(); x <= tileSE.x(); ++x) {
        for (int y = tileNW.y(); y <= tileSE.y(); ++y) {
            _pendingTiles.append(_tileKey(_mapId, x, y, zoom));
            auto *reply = new Viewer3DTileReply(zoom, x, y, _mapId, this);
            connect(reply, &Viewer3DTileReply::tileDone, this, &MapTileQuery::_tileDone);
            connect(reply, &Viewer3DTileReply::tileGiveUp, this, &MapTileQuery::_tileGiveUp);
            connect(reply, &Viewer3DTileReply::tileEmpty, this, &MapTileQuery::_tileEmpty);
        }
    }
    _totalTiles = _pendingTiles.size();
    _downloadedTiles = 0;
    qCDebug(MapTileQueryLog) << _totalTiles << "Tiles to be downloaded!!";
}

// Works only inside a slot called by a reply's signal, since sender() is null otherwise. The reply
// is still emitting at that moment, hence deleteLater instead of delete; the disconnect stops
// further signals from it until then.
void MapTileQuery::_releaseReply()
{
    if (QObject *reply = sender()) {
        reply->disconnect(this);
        reply->deleteLater();
    }
}

void MapTileQuery::_tileDone(Viewer3DTileReply::tileInfo_t tile)
{
    _releaseReply();
    // Replies of an earlier set stay connected after a restart. Their keys are gone from the list,
    // so they neither paint into the new image nor count as progress.
    if (_pendingTiles.removeAll(_tileKey(tile.mapId, tile.x, tile.y, tile.zoomLevel)) == 0) {
        return;
    }
    const QImage tileImage = QImage::fromData(tile.data);
    if (!tileImage.isNull()) {
        QPainter painter(&_image);
        painter.drawImage(QPoint((tile.x - _tileNW.x()) * tileSize, (tile.y - _tileNW.y()) * tileSize),
                          tileImage.convertToFormat(QImage::Format_RGBA32FPx4));
    }
    // A tile whose data does not decode counts too and leaves its square gray. With 1 of 4 tiles
    // in, the progress is 25.
    _downloadedTiles++;
    emit mapTileDownloaded(float(_downloadedTiles) / float(_totalTiles) * 100.0f);
    if (_pendingTiles.isEmpty()) {
        qCDebug(MapTileQueryLog) << "All tiles downloaded ";
        _downloadedTiles = _totalTiles;
        emit loadingMapCompleted();
    }
}

void MapTileQuery::_tileEmpty(Viewer3DTileReply::tileInfo_t tile)
{
    _releaseReply();
    // Several tiles of one set can be empty. The first lowers _zoomLevel, so the others no longer
    // match it and the zoom drops by one step, not by one per empty tile.
    if (tile.zoomLevel > 0 && tile.zoomLevel == _zoomLevel) {
        _zoomLevel--;
        emit textureGeometryReady(_computeTextureGeometry(_zoomLevel, _roiMin, _roiMax));
    }
}

void MapTileQuery::_tileGiveUp(Viewer3DTileReply::tileInfo_t tile)
{
    qCDebug(MapTileQueryLog) << "Gave up tile" << tile.x << tile.y << tile.zoomLevel;
    _releaseReply();
}
