/*
 * Runs a Qt Test suite that fetches map and terrain tiles from a local HTTP server and checks the
 * bytes, the signals, the requests made and the rows left in the cache database. Most tests
 * prepare routes or a handler and call _fetch(), which drives one reply to its end; the rest use a
 * QGeoTileFetcherZvt, where cancelling and signal order matter. Cache work runs on a separate
 * worker, so a fetch task for the hash "barrier" is queued behind it before results are read. The
 * cache is shared by all tests and not emptied between them, so tile coordinates must be chosen
 * with care.
 */
#include "AppSettings.h"
#include "MapProvider.h"
#include "MapProviderSettings.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapReplyZvt.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TerrainTileCopernicus.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtCacheWorker.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>

// Map tiles through the fetcher and its replies against a local tile server: request headers, the offline cache,
// reply failures, hybrid overlays and GCJ-02 rectification.
class QGeoTiledMapReplyZvtTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, init() and cleanup() around each data row, and the tests
    // in the order declared here. That order matters for the shared cache:
    // persistenceOffSavesNothing() and abortedReplyEndsQuietly() expect no row for tiles 11/12 at
    // zoom 5 and 21/22 at zoom 6, and cancelledCacheHitsAreFreed() later saves both.
    void initTestCase();
    void init();
    void cleanup();
    void requestHeadersAndCache_data();
    void requestHeadersAndCache();
    void replyFailures_data();
    void replyFailures();
    void elevationStoredSerialised();
    void persistenceOffSavesNothing();
    void hybridOverlayMissingGivesPrimary_data();
    void hybridOverlayMissingGivesPrimary();
    void abortedReplyEndsQuietly();
    void tileArrivesDecoded_data();
    void tileArrivesDecoded();
    void tileCancelledAtOnceAsksNoServer();
    void cancelledCacheHitsAreFreed();
    void cacheHitsOutliveTheirTasks();
    void errorTextsHideTokens();
    void wgs84ToGcj02AgreesWithGcoord();
    void gcjRectification_data();
    void gcjRectification();
    void gcjFailedPrimaryPart();
    void gcjInvalidPlanFetchesSingleTile();
    void completeImageCheck_data();
    void completeImageCheck();

private:
    // Copy of what a reply held at its end, so that tests can inspect it after the reply is
    // deleted. With finished false the wait timed out and the other fields describe a reply still
    // under way, so check finished first.
    struct Outcome
    {
        bool finished = false;
        bool error = false;
        QString errorString;
        QByteArray bytes;
        QString format;
        bool cached = false;
    };

    /// Fetches one tile through a new reply and waits for its end.
    Outcome _fetch(const QString &type, int x, int y, int zoom);
    // Reads the database file directly and not through the worker, so it sees a save only once the
    // worker has carried it out. The barrier at the end of _fetch() ensures that.
    qint64 _rows(const QString &hash) const;
    QByteArray _path(const QString &type, int x, int y, int zoom) const;

    ZvtTestHttpServer _server;
    QNetworkAccessManager _network;
};

namespace {

// Encodes a 256 x 256 tile of one colour. ARGB32 keeps the alpha channel, which the transparent
// overlay in gcjRectification() needs, and a quality of -1 leaves the choice to Qt's encoder.
// Equal arguments give equal bytes, so a test may call it again to get the expected value.
QByteArray image(const char *format, QColor color, int quality = -1)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, quality);
    return bytes;
}

// Terrain answer with a 2 x 2 height grid whose statistics agree with it: (400 + 410 + 420 + 430)
// / 4 = 415. The corners are latitude first, then longitude.
QByteArray carpetReply()
{
    return R"({"status": "success", "data": {"bounds": {"sw": [47.0, 8.0], "ne": [47.01, 8.01]},)"
           R"( "stats": {"min": 400, "max": 430, "avg": 415}, "carpet": [[400, 410], [420, 430]]}})";
}

} // namespace

void QGeoTiledMapReplyZvtTest::initTestCase()
{
    SettingsManager::instance()->init();
    // The server must be listening before base() is used below for the host override and the
    // custom URL.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    // This object lives only until the end of this method. Later tests reach the cache through the
    // static methods of its class and through the engine, which keeps the database open.
    QGeoFileTileCacheZvt cache({});
    QVERIFY(ZvtMapEngine::instance()->openCache(QGeoFileTileCacheZvt::databasePath()));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  _server.base() + QStringLiteral("/custom/{z}/{x}/{y}.png"));
    // Recognisable token values, so that tests can find them in a request header or query and
    // prove them absent from error texts.
    MapProviderSettings::setValue(MapProviderSettings::EsriToken, QStringLiteral("esri-secret"));
    MapProviderSettings::setValue(MapProviderSettings::TiandituToken, QStringLiteral("tdt-secret"));
}

// Routes, handler and request log start empty for each data row, which lets tests compare the
// number of requests with an absolute value. The cache is left as it is.
void QGeoTiledMapReplyZvtTest::init()
{
    _server.clearRoutes();
    _server.clearRequests();
    _server.setHandler({});
}

// Qt Test calls this after a failed check too, so persistence comes back on even when
// persistenceOffSavesNothing() returns early.
void QGeoTiledMapReplyZvtTest::cleanup()
{
    SettingsManager::instance()->appSettings()->disableAllPersistence()->setRawValue(false);
}

QGeoTiledMapReplyZvtTest::Outcome QGeoTiledMapReplyZvtTest::_fetch(const QString &type, int x, int y, int zoom)
{
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    // The spec takes zoom before x and y, whereas the request builder and the cache methods take
    // x, y, zoom. All are plain integers, so the compiler does not notice a swap.
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), mapId, zoom, x, y);
    auto *reply = new QGeoTiledMapReplyZvt(&_network, QGeoTileFetcherZvt::buildTileRequestFor(mapId, x, y, zoom), spec);
    QSignalSpy finished(reply, &ZvtGeoTiledMapReply::finished);
    Outcome outcome;
    // The spy's wait() runs the event loop and returns true only for a signal emitted during the
    // wait. QVERIFY cannot be used here because it returns without a value, so a timeout is passed
    // on in the outcome for the caller to check.
    outcome.finished = finished.wait(ZvtTest::scaledMs(30000));
    outcome.error = reply->error() != ZvtGeoTiledMapReply::NoError;
    outcome.errorString = reply->errorString();
    outcome.bytes = reply->mapImageData();
    outcome.format = reply->mapImageFormat();
    outcome.cached = reply->isCached();
    // The reply may go only now, after its results have been copied into the outcome.
    delete reply;
    // Saves are queued on the worker: a fetch task behind them sees what they stored.
    auto *barrier = QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"));
    (void)TileCacheTest::runTask(ZvtMapEngine::instance()->worker(), barrier);
    return outcome;
}

qint64 QGeoTiledMapReplyZvtTest::_rows(const QString &hash) const
{
    return TileCacheTest::sqliteNumber(QGeoFileTileCacheZvt::databasePath(),
                                       QStringLiteral("SELECT COUNT(*) FROM Tiles WHERE hash = '%1'").arg(hash));
}

// Gives the path without the query, which is the key for the server's routes. Tokens or other
// items in the query therefore play no part in choosing a route.
QByteArray QGeoTiledMapReplyZvtTest::_path(const QString &type, int x, int y, int zoom) const
{
    return UrlFactory::getTileURL(type, x, y, zoom).path().toUtf8();
}

void QGeoTiledMapReplyZvtTest::requestHeadersAndCache_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("custom URL: no referrer") << QStringLiteral("CustomURL Custom") << QByteArray();
    QTest::newRow("Bing: referrer") << QStringLiteral("Bing Road") << QByteArray();
    QTest::newRow("Esri: user token") << QStringLiteral("Esri World Street") << QByteArray("esri-secret");
}

void QGeoTiledMapReplyZvtTest::requestHeadersAndCache()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, token);
    const QByteArray referrer = UrlFactory::getMapProviderFromProviderType(type)->referrer().toUtf8();
    const QByteArray png = image("PNG", Qt::red);
    const QByteArray path = _path(type, 3, 5, 4);
    _server.setRoute(path, png);

    // The tile is not cached yet, so this fetch must reach the server. The second fetch below
    // repeats the same coordinates and must be answered from the row this one stored.
    const Outcome first = _fetch(type, 3, 5, 4);
    QVERIFY(first.finished);
    QVERIFY2(!first.error, qPrintable(first.errorString));
    QCOMPARE(first.bytes, png);
    QCOMPARE(first.format, QStringLiteral("png"));
    QVERIFY(!first.cached);
    QCOMPARE(_server.requests().size(), 1);
    const auto headers = _server.requests().first().headers;
    QCOMPARE(headers.value("accept"), QByteArray("*/*"));
    QCOMPARE(headers.value("user-agent"), QByteArray(QGeoTileFetcherZvt::userAgent));
    // Presence is checked apart from the value, because value() gives an empty array for a missing
    // header as well as for an empty one.
    QCOMPARE(headers.contains("referrer"), !referrer.isEmpty());
    QCOMPARE(headers.value("referrer"), referrer);
    // For the rows without a token the expected value is empty, which also shows that the Esri
    // token is not sent to other providers.
    QCOMPARE(headers.value("user-token"), token);
    QCOMPARE(_rows(UrlFactory::getTileHash(type, 3, 5, 4)), 1);

    const Outcome second = _fetch(type, 3, 5, 4);
    QVERIFY(second.finished && !second.error);
    QVERIFY(second.cached);
    QCOMPARE(second.bytes, png);
    // The log has not been cleared since the first fetch, so a count still at 1 proves that the
    // second one made no request.
    QCOMPARE(_server.requests().size(), 1);
}

void QGeoTiledMapReplyZvtTest::replyFailures_data()
{
    QByteArray jpeg = image("JPG", Qt::blue);
    // Cuts off the two-byte end marker and pads with 20 zero bytes. The data still starts like a
    // JPEG and is long enough to be examined, but its tail holds no marker.
    jpeg.chop(2);
    jpeg.append(QByteArray(20, '\0'));
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    const QString custom = QStringLiteral("CustomURL Custom");
    QTest::newRow("404") << custom << 404 << QByteArray("none") << QStringLiteral("Not Found");
    QTest::newRow("500") << custom << 500 << QByteArray("oops") << QStringLiteral("Internal Server Error");
    QTest::newRow("JPEG without its end") << custom << 200 << jpeg << QStringLiteral("Incomplete tile image");
    // The length of 14 is given because the data contains zero bytes; without it QByteArray would
    // stop at the first one and keep 7 bytes.
    QTest::newRow("GIF") << custom << 200 << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)
                         << QStringLiteral("Incomplete tile image");
    QTest::newRow("empty body") << custom << 200 << QByteArray() << QStringLiteral("Image is Empty");
    // Here the server reports success, and the reply has to recognise the answer by its content
    // alone.
    QTest::newRow("Bing no-tile") << QStringLiteral("Bing Road") << 200 << QGeoTiledMapReplyZvt::bingNoTileBytes()
                                  << QStringLiteral("Bing Tile Above Zoom Level");
}

void QGeoTiledMapReplyZvtTest::replyFailures()
{
    QFETCH(QString, type);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // If these bytes were empty, the Bing row would turn into a second empty-body case and no
    // longer test the comparison with them.
    QVERIFY(!QGeoTiledMapReplyZvt::bingNoTileBytes().isEmpty());
    // Qt puts the server's reason phrase into its error text, which is where the expected strings
    // of the 404 and 500 rows come from.
    const QByteArray reason = (status == 404) ? "Not Found" : (status == 500) ? "Internal Server Error" : "OK";
    _server.setRoute(_path(type, 7, 8, 9), ZvtTestHttpServer::Route{status, reason, body});
    const Outcome outcome = _fetch(type, 7, 8, 9);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QVERIFY2(outcome.errorString.contains(expected), qPrintable(outcome.errorString));
    QCOMPARE(outcome.bytes, QGeoTiledMapReplyZvt::noTileImage());
    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(_rows(UrlFactory::getTileHash(type, 7, 8, 9)), 0);
}

void QGeoTiledMapReplyZvtTest::elevationStoredSerialised()
{
    const QString type = QStringLiteral("Copernicus");
    _server.setRoute("/api/v1/carpet", carpetReply());
    // The indices fit the south-west corner in carpetReply() on a grid of 0.01 degrees: (8 + 180)
    // / 0.01 = 18800 for x and (47 + 90) / 0.01 = 13700 for y.
    const Outcome outcome = _fetch(type, 18800, 13700, 1);
    QVERIFY2(outcome.finished && !outcome.error, qPrintable(outcome.errorString));
    const QByteArray serialised = TerrainTileCopernicus::serializeFromData(carpetReply());
    QVERIFY(!serialised.isEmpty());
    QCOMPARE(outcome.bytes, serialised);
    const QString hash = UrlFactory::getTileHash(type, 18800, 13700, 1);
    // SQLite's hex() gives upper-case digits and QByteArray::toHex() lower-case ones, hence
    // toUpper() on the expected side. Comparing the blob itself shows that the cache holds the
    // serialised form and not the JSON text.
    QCOMPARE(TileCacheTest::sqlite(QGeoFileTileCacheZvt::databasePath(),
                                   QStringLiteral("SELECT hex(tile) FROM Tiles WHERE hash = '%1'").arg(hash)),
             QString::fromLatin1(serialised.toHex().toUpper()));
}

void QGeoTiledMapReplyZvtTest::persistenceOffSavesNothing()
{
    // Must be set before the fetch, since the reply saves the tile while it is being handled. The
    // tile is still delivered; just the row is missing.
    SettingsManager::instance()->appSettings()->disableAllPersistence()->setRawValue(true);
    const QByteArray png = image("PNG", Qt::green);
    _server.setRoute(_path(QStringLiteral("CustomURL Custom"), 11, 12, 5), png);
    const Outcome outcome = _fetch(QStringLiteral("CustomURL Custom"), 11, 12, 5);
    QVERIFY(outcome.finished && !outcome.error);
    QCOMPARE(outcome.bytes, png);
    QCOMPARE(_rows(UrlFactory::getTileHash(u"CustomURL Custom", 11, 12, 5)), 0);
}

void QGeoTiledMapReplyZvtTest::hybridOverlayMissingGivesPrimary_data()
{
    QTest::addColumn<QString>("type");
    // TianDiTu's overlay is one tile; Google's is in GCJ-02: four parts for a valid block, else one tile.
    QTest::newRow("overlay tile fails") << QStringLiteral("TianDiTu Hybrid");
    QTest::newRow("GCJ-02 overlay fails") << QStringLiteral("Google Hybrid");
}

// Sets a route for the primary tile alone, so the overlay requests fail. The primary must then be
// delivered and cached as if it were the whole tile, without an error.
void QGeoTiledMapReplyZvtTest::hybridOverlayMissingGivesPrimary()
{
    QFETCH(QString, type);
    const QByteArray primary = image("JPG", Qt::darkGreen, 95);
    // At zoom 3 a tile is 45 degrees wide, so x = 1 covers the longitudes from -135 to -90.
    const int x = 1, y = 1, zoom = 3; // outside China: no shift
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    // One request for the primary plus either four overlay parts (5) or a single overlay tile (2).
    // The plan is asked at run time, so the count follows what the provider decides for this tile.
    const int requests = provider->gcjTilePlan(x, y, zoom).valid ? 5 : 2;
    _server.setRoute(_path(type, x, y, zoom), primary);
    const Outcome outcome = _fetch(type, x, y, zoom);
    QVERIFY2(outcome.finished && !outcome.error, qPrintable(outcome.errorString));
    QCOMPARE(outcome.format, QStringLiteral("jpg"));
    // Checks for the JPEG signature and a decodable image, not for bytes equal to the primary, so
    // a re-encoded primary would pass as well.
    QVERIFY(outcome.bytes.startsWith("\xFF\xD8\xFF"));
    QVERIFY(!QImage::fromData(outcome.bytes).isNull());
    QCOMPARE(_server.requests().size(), requests);
    QCOMPARE(_rows(UrlFactory::getTileHash(UrlFactory::getQtMapIdFromProviderType(type), x, y, zoom)), 1);
    for (const auto &request : _server.requests()) {
        // Wherever the token turns up in a query there must be a "tk" item. Requests without the
        // token, such as those to Google, pass by the first half of the condition.
        QVERIFY(!request.query.contains("tdt-secret") || request.query.contains("tk="));
    }
}

void QGeoTiledMapReplyZvtTest::abortedReplyEndsQuietly()
{
    // A tile the server never answers; the fetcher reports neither a tile nor an error once it is cancelled.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  QStringLiteral("http://127.0.0.1:%1/t/{z}/{x}/{y}.png").arg(silent.serverPort()));
    // With the override still in place, requests would go to the shared test server instead of the
    // silent one.
    ZvtServiceUrls::setHostOverride(QUrl());
    QGeoTileFetcherZvt fetcher(&_network, {}, nullptr);
    QSignalSpy tiles(&fetcher, &ZvtGeoTileFetcher::tileFinished);
    QSignalSpy errors(&fetcher, &ZvtGeoTileFetcher::tileError);
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), UrlFactory::getQtMapIdFromProviderType(u"CustomURL Custom"),
                              6, 21, 22);
    QVERIFY(fetcher.fetchTile(spec));
    // The fetcher's network traffic needs this thread's event loop, which QTRY runs between
    // attempts; waitForNewConnection(10) blocks for at most 10 ms at a time. Cancelling after this
    // point hits a request that is already under way, unlike in tileCancelledAtOnceAsksNoServer().
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections() || silent.waitForNewConnection(10), 30000);
    fetcher.cancelTiles({spec});
    QTRY_COMPARE_WITH_TIMEOUT(fetcher.pendingCount(), 0, 30000);
    // Gives a late signal time to arrive; comparing at once could miss one that is still queued.
    QTest::qWait(200);
    QCOMPARE(tiles.size(), 0);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(_rows(UrlFactory::getTileHash(u"CustomURL Custom", 21, 22, 6)), 0);
    // Host override and custom URL are shared by the whole run, so both go back to the test server
    // for the tests that follow.
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  _server.base() + QStringLiteral("/custom/{z}/{x}/{y}.png"));
}

void QGeoTiledMapReplyZvtTest::tileArrivesDecoded_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("fromCache");
    QTest::newRow("PNG from the server") << QByteArray("PNG") << false;
    QTest::newRow("JPEG from the server") << QByteArray("JPEG") << false;
    QTest::newRow("PNG from the cache") << QByteArray("PNG") << true;
}

void QGeoTiledMapReplyZvtTest::tileArrivesDecoded()
{
    // The reply decodes the tile beside the GUI thread: the fetcher hands that image on with the bytes, in the
    // format the map draws.
    QFETCH(QByteArray, format);
    QFETCH(bool, fromCache);
    const QString type = QStringLiteral("CustomURL Custom");
    const QByteArray bytes = image(format.constData(), Qt::darkMagenta);
    // Each row has its own column, 40, 41 or 42. With a shared one, the tile stored by an earlier
    // row would answer a later row from the cache and the request count would be wrong.
    const int x = fromCache ? 42 : (format == "PNG" ? 40 : 41);
    if (fromCache) {
        QGeoFileTileCacheZvt::saveTileToCache(type, x, 41, 7, bytes, QString::fromLatin1(format.toLower()),
                                              ZvtCacheTile::noTileSet);
        // The save is only queued by the call above; once this task has run, the row exists and
        // the fetch must hit it.
        QVERIFY(TileCacheTest::runTask(ZvtMapEngine::instance()->worker(),
                                       QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"))));
    } else {
        _server.setRoute(_path(type, x, 41, 7), bytes);
    }
    QGeoTileFetcherZvt fetcher(&_network, {}, nullptr);
    QSignalSpy tiles(&fetcher, &ZvtGeoTileFetcher::tileFinished);
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), UrlFactory::getQtMapIdFromProviderType(type), 7, x, 41);
    QVERIFY(fetcher.fetchTile(spec));
    QTRY_COMPARE_WITH_TIMEOUT(tiles.count(), 1, ZvtTest::scaledMs(30000));
    QCOMPARE(tiles.at(0).at(1).toByteArray(), bytes);
    const QImage decoded = tiles.at(0).at(3).value<QImage>();
    QCOMPARE(decoded.format(), ZvtGeoTiledMapReply::shownImageFormat);
    // The expected image is decoded from the same encoded bytes and not built from the colour,
    // because JPEG is lossy and its pixels may differ slightly from the fill.
    QCOMPARE(decoded, QImage::fromData(bytes).convertToFormat(ZvtGeoTiledMapReply::shownImageFormat));
    QCOMPARE(_server.requests().size(), fromCache ? 0 : 1);
}

void QGeoTiledMapReplyZvtTest::tileCancelledAtOnceAsksNoServer()
{
    // The lookup is submitted as the reply is made; a tile cancelled before the event loop runs (a map's
    // default type when its own type is set at once) never reaches the server.
    const QString type = QStringLiteral("CustomURL Custom");
    _server.setRoute(_path(type, 50, 51, 7), image("PNG", Qt::darkBlue));
    QGeoTileFetcherZvt fetcher(&_network, {}, nullptr);
    QSignalSpy tiles(&fetcher, &ZvtGeoTileFetcher::tileFinished);
    QSignalSpy errors(&fetcher, &ZvtGeoTileFetcher::tileError);
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), UrlFactory::getQtMapIdFromProviderType(type), 7, 50, 51);
    QVERIFY(fetcher.fetchTile(spec));
    // No events may be processed between fetchTile() and this call; otherwise the lookup's answer
    // could be handled and a request started before the cancel.
    fetcher.cancelTiles({spec});
    // The worker has answered the lookup once a task behind it has run; its answer is then handled.
    QVERIFY(TileCacheTest::runTask(ZvtMapEngine::instance()->worker(),
                                   QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"))));
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(fetcher.pendingCount(), 0, ZvtTest::scaledMs(30000));
    // A second pass delivers whatever the first one, or the end of the reply, has posted, so the
    // zero counts below are not merely early.
    QCoreApplication::processEvents();
    QCOMPARE(tiles.size(), 0);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(_server.requests().size(), 0);
}

void QGeoTiledMapReplyZvtTest::cancelledCacheHitsAreFreed()
{
    // Zooming through levels while the worker is busy: the tiles of the levels left behind are cancelled while
    // their cache lookups still wait, and the cache hits then find no reply.
    const QString type = QStringLiteral("CustomURL Custom");
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    const QByteArray png = image("PNG", Qt::darkYellow);
    // Returns a 3 x 3 block of tiles starting a third of the way along both axes: at zoom 3 that
    // is 8 / 3 = 2, so indices 2 to 4, and at zoom 12 it is 4096 / 3 = 1365, so 1365 to 1367. The
    // blocks fit inside the map at all zooms used here.
    const auto specsAt = [mapId](int zoom) {
        QList<ZvtGeoTileSpec> specs;
        const int centre = (1 << zoom) / 3;
        for (int dx = 0; dx < 3; dx++) {
            for (int dy = 0; dy < 3; dy++) {
                specs.append(ZvtGeoTileSpec(QStringLiteral("zvt-maps"), mapId, zoom, centre + dx, centre + dy));
            }
        }
        return specs;
    };
    for (int zoom = 3; zoom <= 12; zoom++) {
        for (const ZvtGeoTileSpec &spec : specsAt(zoom)) {
            QGeoFileTileCacheZvt::saveTileToCache(type, spec.x(), spec.y(), spec.zoom(), png, QStringLiteral("png"),
                                                  ZvtCacheTile::noTileSet);
        }
    }
    ZvtCacheWorker *worker = ZvtMapEngine::instance()->worker();
    QVERIFY(TileCacheTest::runTask(worker, QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"))));

    // Baseline for the leak check. It is taken after the barrier so that records of the saves
    // above, which the worker frees as it goes, are not counted in it.
    const int aliveBefore = ZvtCacheTileCount::alive();
    // A burst of saves keeps the worker busy while the map zooms.
    for (int i = 0; i < 1500; i++) {
        // Columns from 100000 at zoom 20 are valid and lie far from the blocks at zooms 3 to 12,
        // so these saves cost the worker time without touching the tiles being fetched.
        QGeoFileTileCacheZvt::saveTileToCache(type, 100000 + i, 7, 20, png, QStringLiteral("png"), ZvtCacheTile::noTileSet);
    }
    QGeoTileFetcherZvt fetcher(&_network, {}, nullptr);
    QSignalSpy tiles(&fetcher, &ZvtGeoTileFetcher::tileFinished);
    QSet<ZvtGeoTileSpec> all;
    for (int zoom = 3; zoom <= 12; zoom++) {
        for (const ZvtGeoTileSpec &spec : specsAt(zoom)) {
            QVERIFY(fetcher.fetchTile(spec));
            all.insert(spec);
        }
    }
    // The lookups go to the worker, behind the saves.
    QCoreApplication::processEvents();
    // At zoom 12 the levels below 11 are no longer wanted.
    QSet<ZvtGeoTileSpec> gone;
    for (const ZvtGeoTileSpec &spec : std::as_const(all)) {
        // Ten zoom levels of nine tiles make 90. Levels 3 to 10 are dropped here, 72 tiles, which
        // leaves 18 to arrive.
        if (spec.zoom() < 11) {
            gone.insert(spec);
        }
    }
    fetcher.cancelTiles(gone);
    // The worker finds the cancelled tiles while their replies are on their way out.
    QSemaphore drained;
    auto *barrier = QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"));
    // The hash "barrier" is not in the cache, so the task ends with error(). The direct connection
    // runs the lambda on the emitting thread; a queued one would wait for the event loop of this
    // thread, which is blocked in tryAcquire(), and time out.
    connect(barrier, &ZvtMapTask::error, barrier, [&drained] { drained.release(); }, Qt::DirectConnection);
    QVERIFY(ZvtMapEngine::instance()->submitTask(barrier));
    // Blocking without an event loop is intended: the worker's answers pile up in this thread's
    // queue, and the replies cannot react to them yet.
    QVERIFY(drained.tryAcquire(1, ZvtTest::scaledMs(60000)));
    // What waits is handled in order, as the application's loop does: the cancelled replies go, then their
    // tiles arrive.
    QEventLoop loop;
    // The zero timeout lets the loop work through what is already waiting and then quit.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QTRY_COMPARE_WITH_TIMEOUT(fetcher.pendingCount(), 0, ZvtTest::scaledMs(60000));
    // The tiles still wanted came from the cache, without a request.
    QCOMPARE(tiles.count(), all.size() - gone.size());
    QCOMPARE(_server.requests().size(), 0);
    QVERIFY(TileCacheTest::runTask(worker, QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"))));
    // Records may be owned by objects that still wait for their deferred deletion, so these
    // deletions are forced before the count is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every record the cache handed out has been freed, the cancelled tiles' too.
    QCOMPARE(ZvtCacheTileCount::alive(), aliveBefore);
}

void QGeoTiledMapReplyZvtTest::cacheHitsOutliveTheirTasks()
{
    // The worker disposes of a lookup's task right after it hands the tile on. Objects due for deletion may go
    // before the events queued ahead of them (a test's wait, or any loop that flushes deferred deletions): the
    // tile still reaches its reply.
    const QString type = QStringLiteral("CustomURL Custom");
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    const QByteArray png = image("PNG", Qt::darkCyan);
    QList<ZvtGeoTileSpec> specs;
    for (int x = 0; x < 6; x++) {
        specs.append(ZvtGeoTileSpec(QStringLiteral("zvt-maps"), mapId, 9, 300 + x, 211));
        QGeoFileTileCacheZvt::saveTileToCache(type, 300 + x, 211, 9, png, QStringLiteral("png"), ZvtCacheTile::noTileSet);
    }
    ZvtCacheWorker *worker = ZvtMapEngine::instance()->worker();
    QVERIFY(TileCacheTest::runTask(worker, QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"))));
    const int aliveBefore = ZvtCacheTileCount::alive();
    QGeoTileFetcherZvt fetcher(&_network, {}, nullptr);
    QSignalSpy tiles(&fetcher, &ZvtGeoTileFetcher::tileFinished);
    for (const ZvtGeoTileSpec &spec : std::as_const(specs)) {
        QVERIFY(fetcher.fetchTile(spec));
    }
    // The lookups go to the worker.
    QCoreApplication::processEvents();
    // From here until the deferred deletions are sent, this thread must not process events. That
    // would deliver the tiles first, and the order under test, deletion before delivery, would not
    // occur.
    QSemaphore drained;
    auto *barrier = QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"));
    connect(barrier, &ZvtMapTask::error, barrier, [&drained] { drained.release(); }, Qt::DirectConnection);
    QVERIFY(ZvtMapEngine::instance()->submitTask(barrier));
    QVERIFY(drained.tryAcquire(1, ZvtTest::scaledMs(60000)));
    // Every lookup has found its tile and its task is due for deletion; the deletions come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE_WITH_TIMEOUT(tiles.count(), specs.size(), ZvtTest::scaledMs(10000));
    // Each lookup has to end its reply, so none may remain pending once all six tiles have been
    // reported.
    QCOMPARE(fetcher.pendingCount(), 0);
    QCOMPARE(_server.requests().size(), 0);
    // As the leak check counts records still alive, whatever the deliveries have marked for
    // deletion must go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ZvtCacheTileCount::alive(), aliveBefore);
}

void QGeoTiledMapReplyZvtTest::errorTextsHideTokens()
{
    // Qt's text of a 404 carries the URL with its "tk" item.
    const Outcome outcome = _fetch(QStringLiteral("TianDiTu Labels"), 4, 5, 6);
    QVERIFY(outcome.finished && outcome.error);
    QVERIFY2(outcome.errorString.contains(QStringLiteral("tk=***")), qPrintable(outcome.errorString));
    QVERIFY2(!outcome.errorString.contains(QStringLiteral("tdt-secret")), qPrintable(outcome.errorString));
    // Both token items are masked up to the next "&" or space, while the ordinary item x=1 and the
    // surrounding text stay.
    QCOMPARE(ZvtServiceUrls::redactedText(QStringLiteral("GET http://h/a?x=1&tk=abc&access_token=def failed")),
             QStringLiteral("GET http://h/a?x=1&tk=***&access_token=*** failed"));
}

void QGeoTiledMapReplyZvtTest::wgs84ToGcj02AgreesWithGcoord()
{
    // Latitude comes first in each pair. Points far outside China, such as 47.3769/8.5417 and
    // -33.86/151.2, are included so that the two sides must also agree on where the shift applies.
    const QList<QPair<double, double>> points{{39.9042, 116.4074}, {31.2304, 121.4737}, {22.5431, 114.0579},
                                              {29.563, 106.5516},  {43.8256, 87.6168},   {18.2528, 109.512},
                                              {52.97, 122.54},     {47.3769, 8.5417},    {1.0, 100.0},
                                              {-33.86, 151.2},     {35.0, 105.0}};
    QStringList args;
    for (const auto &p : points) {
        // Six decimals lose nothing, since no point has more than four, so both implementations
        // start from the same numbers.
        args << QStringLiteral("%1,%2").arg(p.first, 0, 'f', 6).arg(p.second, 0, 'f', 6);
    }
    QByteArray out;
    QByteArray err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("gcoord-transform.js"), args, &out, &err), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        double lat = points[i].first;
        double lon = points[i].second;
        // Changes both arguments in place, so the loop works on copies of the listed point.
        MapProvider::wgs84ToGcj02(lat, lon);
        const QList<QByteArray> expected = lines[i].split(',');
        // A tolerance of 1e-9 degrees is about 0.1 mm on the ground, so this compares the formulas
        // and leaves room just for rounding.
        QVERIFY2(qAbs(lat - expected[0].toDouble()) < 1e-9, lines[i].constData());
        QVERIFY2(qAbs(lon - expected[1].toDouble()) < 1e-9, lines[i].constData());
    }
}

void QGeoTiledMapReplyZvtTest::gcjRectification_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("format");
    // Four parts are fetched for the primary itself. In the hybrid row the primary is one tile and
    // the overlay needs four parts, which gives 5.
    QTest::newRow("street tiles in GCJ-02") << QStringLiteral("AMap Street Map") << 4 << QStringLiteral("png");
    QTest::newRow("hybrid with only its overlay in GCJ-02") << QStringLiteral("Google Hybrid") << 5
                                                            << QStringLiteral("jpg");
}

void QGeoTiledMapReplyZvtTest::gcjRectification()
{
    QFETCH(QString, type);
    QFETCH(int, requests);
    QFETCH(QString, format);
    // Beijing at zoom 12: the shift of a few hundred metres moves the tile into a 2 x 2 block.
    const int zoom = 12;
    const int n = 1 << zoom;
    // Web Mercator tile index: 296.4074 / 360 * 4096 is about 3372.46, so x is 3372. The latitude
    // formula below gives about 1552.08, so y is 1552.
    const int x = int((116.4074 + 180.0) / 360.0 * n);
    const double latRad = qDegreesToRadians(39.9042);
    const int y = int((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / M_PI) / 2.0 * n);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    QVERIFY(provider);
    const GcjTilePlan plan = provider->gcjTilePlan(x, y, zoom);
    QVERIFY(plan.valid);
    // The block is two columns wide, as the request counts assume; a plan within a single column
    // would need fewer parts.
    QCOMPARE(plan.x1, plan.x0 + 1);
    _server.setHandler([](const ZvtTestHttpServer::Request &request) {
        const bool overlay = request.query.contains("lyrs=h") || request.path.contains("lyrs=h");
        // The overlay is fully transparent, so it must be a PNG; JPEG has no alpha. The street
        // tiles are sent as JPEG although the row expects "png", which shows that the joined image
        // is encoded anew.
        return ZvtTestHttpServer::Route{200, "OK", image(overlay ? "PNG" : "JPG", overlay ? QColor(0, 0, 0, 0) : Qt::gray)};
    });
    const Outcome outcome = _fetch(type, x, y, zoom);
    QVERIFY2(outcome.finished && !outcome.error, qPrintable(outcome.errorString));
    QCOMPARE(_server.requests().size(), requests);
    QCOMPARE(outcome.format, format);
    const QString hash = UrlFactory::getTileHash(provider->mapId(), x, y, zoom);
    // The marker in the hash keeps rectified tiles apart from entries whose hash lacks it.
    QVERIFY(hash.contains(QStringLiteral("_gcj02")));
    QCOMPARE(TileCacheTest::sqlite(QGeoFileTileCacheZvt::databasePath(),
                                   QStringLiteral("SELECT format FROM Tiles WHERE hash = '%1'").arg(hash)),
             format);

    // Cleared so that the count of 0 below refers to the second fetch alone, which has to return
    // the stored result without fetching or joining the parts again.
    _server.clearRequests();
    const Outcome again = _fetch(type, x, y, zoom);
    QVERIFY(again.finished && !again.error && again.cached);
    QCOMPARE(again.bytes, outcome.bytes);
    QCOMPARE(_server.requests().size(), 0);
}

void QGeoTiledMapReplyZvtTest::gcjFailedPrimaryPart()
{
    const QString type = QStringLiteral("AMap Street Map");
    // Differs from the Beijing tile of gcjRectification(), 3372/1552, whose stored result would
    // otherwise answer this fetch from the cache.
    const int x = 3380, y = 1560, zoom = 12;
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    QVERIFY(provider);
    const GcjTilePlan plan = provider->gcjTilePlan(x, y, zoom);
    QVERIFY(plan.valid);
    const QUrl failingUrl = provider->getTileURL(plan.x1, plan.y1, zoom);
    // The query is decoded explicitly because QUrl::query() keeps some characters encoded by
    // default. The handler decodes the incoming target too, so both sides compare as plain text
    // however the request was encoded.
    const QString failing = failingUrl.path() + QLatin1Char('?') + failingUrl.query(QUrl::FullyDecoded);
    _server.setHandler([failing](const ZvtTestHttpServer::Request &request) {
        const QString target = QUrl::fromPercentEncoding(request.path) + QLatin1Char('?')
                               + QUrl::fromPercentEncoding(request.query);
        if (target == failing) {
            return ZvtTestHttpServer::Route{500, "Internal Server Error", QByteArray()};
        }
        return ZvtTestHttpServer::Route{200, "OK", image("PNG", Qt::yellow)};
    });
    const Outcome outcome = _fetch(type, x, y, zoom);
    QVERIFY(outcome.finished && outcome.error);
    QCOMPARE(outcome.errorString, QStringLiteral("Incomplete primary tile"));
    // All four parts are asked for even though one fails, and the three good ones must not end up
    // in the cache as an incomplete tile.
    QCOMPARE(_server.requests().size(), 4);
    QCOMPARE(_rows(UrlFactory::getTileHash(provider->mapId(), x, y, zoom)), 0);
}

void QGeoTiledMapReplyZvtTest::gcjInvalidPlanFetchesSingleTile()
{
    const QString type = QStringLiteral("AMap Street Map");
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    // At zoom 0 the whole world is one tile, and no valid block exists for it. The fetch then
    // falls back to an ordinary request.
    QVERIFY(!provider->gcjTilePlan(0, 0, 0).valid);
    _server.setHandler([](const ZvtTestHttpServer::Request &) {
        return ZvtTestHttpServer::Route{200, "OK", image("PNG", Qt::cyan)};
    });
    const Outcome outcome = _fetch(type, 0, 0, 0);
    QVERIFY2(outcome.finished && !outcome.error, qPrintable(outcome.errorString));
    QCOMPARE(_server.requests().size(), 1);
    // The bytes must match exactly, so the tile is passed through without being decoded and
    // encoded again.
    QCOMPARE(outcome.bytes, image("PNG", Qt::cyan));
}

void QGeoTiledMapReplyZvtTest::completeImageCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    const QByteArray jpeg = image("JPG", Qt::red);
    QTest::newRow("JPEG") << jpeg << true;
    // Zero bytes after the end marker are tolerated within a short distance from the end of the
    // data: 13 still pass, 16 in the next row do not.
    QTest::newRow("JPEG end 15 bytes before the end") << jpeg + QByteArray(13, '\0') << true;
    QTest::newRow("JPEG end 17 bytes before the end") << jpeg + QByteArray(16, '\0') << false;
    QTest::newRow("PNG") << image("PNG", Qt::red) << true;
    QTest::newRow("truncated PNG") << image("PNG", Qt::red).left(40) << false;
    // Has both the start and the end of a JPEG, yet must be refused because four bytes are too
    // few.
    QTest::newRow("short") << QByteArray("\xFF\xD8\xFF\xD9", 4) << false;
    QTest::newRow("text") << QByteArray("not an image at all") << false;
}

void QGeoTiledMapReplyZvtTest::completeImageCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QCOMPARE(QGeoTiledMapReplyZvt::isTileImageComplete(bytes), complete);
}

int main(int argc, char *argv[])
{
    // The temporary home has to be set before the application object exists and before
    // initTestCase() writes settings and opens the cache database.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    QGeoTiledMapReplyZvtTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QGeoTiledMapReplyZvtTest.moc"
