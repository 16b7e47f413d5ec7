/*
 * Keeps the state of one tile set at a time: a new request, or a restart at a lower zoom,
 * overwrites the pending keys, the counters and the image. The getters show that live state, so a
 * caller who needs a lasting picture has to copy what image() refers to.
 */
#pragma once

#include "Viewer3DTileReply.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtPositioning/QGeoCoordinate>

// The map tiles under a region of the 3D ground: picks a zoom level with fewer than 200 tiles (by its estimate),
// widens the region to whole tiles, fetches every tile and paints them into one image.
class MapTileQuery : public QObject
{
    Q_OBJECT

public:
    struct TileStatistics_t
    {
        // South-west corner of the tile grid, with roiMaxCoordinate as its north-east corner. Both
        // lie on tile edges, so they usually enclose more than the region asked for.
        QGeoCoordinate roiMinCoordinate;
        QGeoCoordinate roiMaxCoordinate;
        QSize tileCounts;
        int zoomLevel = 0;
    };

    explicit MapTileQuery(QObject *parent = nullptr);

    void requestMapTiles(const QString &mapType, int mapId, const QGeoCoordinate &roiMin, const QGeoCoordinate &roiMax);

    const QImage &image() const { return _image; }
    int zoomLevel() const { return _zoomLevel; }
    int totalTiles() const { return _totalTiles; }
    int downloadedTiles() const { return _downloadedTiles; }
    QStringList pendingTiles() const { return _pendingTiles; }

    static constexpr int tileSize = 256;
    // At this zoom the largest pixel index from coordinateToPixel is 2^23 * 256 - 1 = 2147483647,
    // the last value an int can hold.
    static constexpr int maxZoomLevel = 23;
    static constexpr int maxEstimatedTiles = 200;

    static QPoint coordinateToPixel(const QGeoCoordinate &coordinate, int zoom);
    static QGeoCoordinate pixelToCoordinate(const QPoint &pixel, int zoom);

signals:
    void loadingMapCompleted();
    void mapTileDownloaded(float progress);
    // Sent after the tiles are requested, and again for each restart at a lower zoom; the latest
    // one describes the current image.
    void textureGeometryReady(MapTileQuery::TileStatistics_t tileInfo);

private slots:
    void _tileDone(Viewer3DTileReply::tileInfo_t tile);
    void _tileEmpty(Viewer3DTileReply::tileInfo_t tile);
    void _tileGiveUp(Viewer3DTileReply::tileInfo_t tile);

private:
    TileStatistics_t _computeTextureGeometry(int zoom, const QGeoCoordinate &roiMin, const QGeoCoordinate &roiMax);
    void _requestTiles(int zoom, const QPoint &tileNW, const QPoint &tileSE);
    void _releaseReply();

    static QString _tileKey(int mapId, int x, int y, int zoom);

    QStringList _pendingTiles;
    int _currentZoom = 0;
    QPoint _tileNW;
    QPoint _tileSE;
    QImage _image;
    int _totalTiles = 0;
    int _downloadedTiles = 0;
    int _mapId = -1;
    QString _mapType;
    int _zoomLevel = maxZoomLevel;
    QGeoCoordinate _roiMin;
    QGeoCoordinate _roiMax;
};

Q_DECLARE_METATYPE(MapTileQuery::TileStatistics_t)
