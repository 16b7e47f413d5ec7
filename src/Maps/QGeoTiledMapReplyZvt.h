#pragma once

#include "GcjTilePlan.h"
#include "MapProvider.h"
#include "ZvtGeoTiledMapReply.h"
#include "ZvtMapTask.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslError>

#include <array>
#include <functional>

class QNetworkAccessManager;
struct ZvtCacheTile;
class ZvtFetchTileTask;

// One map tile: from the offline tile cache, else from the provider's server. Checks the image, drops Bing's
// no-tile image, stores elevation data as terrain tiles, draws a hybrid provider's overlay over its tile and
// rectifies the tiles of GCJ-02 providers; what it fetched goes into the cache.
class QGeoTiledMapReplyZvt : public ZvtGeoTiledMapReply
{
    Q_OBJECT

public:
    QGeoTiledMapReplyZvt(QNetworkAccessManager *networkManager, const QNetworkRequest &request,
                         const ZvtGeoTileSpec &spec, QObject *parent = nullptr);
    ~QGeoTiledMapReplyZvt() override;

    void abort() override;

    /// For a tile-set download: the tile is fetched from the network (rectified where its provider asks for
    /// it) and nothing is stored; whoever made the reply stores what it brought. Call before the event loop runs.
    void setDownloadOnly() { _downloadOnly = true; }
    /// Submits the tile's cache lookup now rather than from the event loop, for a reply whose maker connects to
    /// it at once; the cache's answer, a refusal included, still comes from the event loop. Not for a
    /// download-only reply, nor a GCJ-02 provider's (those start from the event loop as before).
    void startCacheLookup();
    /// True when the rectification failed and the reply carries a provider tile as it was served.
    bool isUnrectified() const { return _gcjFallback; }

    /// A whole JPEG (FF D9 within its last 16 bytes) or a PNG that decodes.
    static bool isTileImageComplete(const QByteArray &bytes);
    /// The bytes Bing sends for a tile it has not got; empty when the resource could not be read.
    static QByteArray bingNoTileBytes();
    /// The image shown in place of a tile that failed.
    static QByteArray noTileImage();

private slots:
    void _startLookup();
    void _networkReplyFinished();
    void _networkReplyError(QNetworkReply::NetworkError code);
    void _networkReplySslErrors(const QList<QSslError> &errors);
    void _cacheReply(ZvtCacheTile *tile);
    void _networkTileDecoded(const QByteArray &bytes, const QImage &decoded);
    void _cacheError(ZvtMapTask::TaskType type, const QString &errorString);
    void _secondaryReplyFinished();
    void _gcjRectifyReplyFinished();
    void _gcjCacheReply(ZvtCacheTile *tile);

private:
    void _fail(Error error, const QString &errorString);
    void _onError(Error error, const QString &errorString);
    /// GETs the request as this reply's child, wired to abort with it.
    QNetworkReply *_get(const QNetworkRequest &request);
    void _fetchSecondary(const QByteArray &primary);
    void _composeHybrid(const QByteArray &overlay);
    /// decoded: the bytes decoded already, or null.
    void _finishTile(const QByteArray &bytes, const QImage &decoded = QImage());
    void _finishFromCache(ZvtCacheTile *tile);
    /// Decodes the bytes in a pool thread, then calls next in this reply's thread with the image in the shown
    /// format (null when they do not decode; when not shown, only a PNG is decoded, for its check); not at all once
    /// the reply is gone.
    void _decodeThen(const QByteArray &bytes, bool shown,
                     void (QGeoTiledMapReplyZvt::*next)(const QByteArray &, const QImage &));
    void _cachedTileDecoded(const QByteArray &bytes, const QImage &decoded);
    /// Connects the task's tile to slot of this reply; the tile is freed when the reply is gone.
    void _receiveCacheTile(ZvtFetchTileTask *task, void (QGeoTiledMapReplyZvt::*slot)(ZvtCacheTile *));
    /// Makes and submits the cache lookup of this tile; false when no task could be made.
    bool _submitCacheLookup(Qt::ConnectionType errorConnection);
    void _gcjCacheLookup();
    void _gcjFetch();
    void _gcjRequestLayer(const MapProvider &provider, bool secondary, bool block);
    void _gcjAssemble();
    SharedMapProvider _provider() const;
    /// isTileImageComplete with the PNG's decoding given.
    static bool _isPng(const QByteArray &bytes);
    static bool _isComplete(const QByteArray &bytes, const std::function<bool()> &pngDecodes);

    QPointer<QNetworkAccessManager> _networkManager;
    const QNetworkRequest _request;
    QByteArray _primaryBytes;
    QPointer<QNetworkReply> _secondaryReply;
    GcjTilePlan _gcjPlan;
    std::array<QByteArray, 8> _gcjParts;
    int _gcjPending = 0;
    bool _gcjFallback = false;
    bool _downloadOnly = false;
    bool _lookupStarted = false;
};
