/*
 * Runs MapTileQuery against a local HTTP server and checks the zoom it picks, the tiles it
 * requests and the image it assembles from them. Settings and the host override point the custom
 * and Bing providers at that server, whose handler decides per request path what to answer. The
 * server, the settings and the timer intervals outlive a single test, so init() and cleanup() put
 * them back around each one. The last test swaps in a bare TCP server that accepts connections and
 * stays silent, to follow the retries of one tile until it is given up.
 */
#include "MapProviderSettings.h"
#include "MapViewTestSupport.h"
#include "MapTileQuery.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UrlFactory.h"
#include "Viewer3DTileReply.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

// The tiles of the 3D ground from a local tile server: zoom choice, tile range, progress, Bing's "no tile" image
// and tiles that never answer.
class MapTileQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void zoomAndTileRange_data();
    void zoomAndTileRange();
    void downloadsWholeSet();
    void bingNoTileRestartsOneZoomLower();
    void noTileBytesOfOtherProviderAreDrawn();
    void silentTileIsGivenUp();

private:
    // The -1 defaults mark a path that didn't parse, so it can't be mistaken for tile 0.
    struct TilePath
    {
        int zoom = -1;
        int x = -1;
        int y = -1;
    };
    static TilePath _parseCustom(const QByteArray &path);
    static TilePath _parseBing(const QByteArray &path);
    /// Requests the tiles of 47.00-47.01 N, 8.00-8.01 E from the provider of this type.
    static void _requestSwissSet(MapTileQuery &query, const QString &type)
    {
        query.requestMapTiles(type, UrlFactory::getQtMapIdFromProviderType(type), QGeoCoordinate(47.0, 8.0),
                              QGeoCoordinate(47.01, 8.01));
    }

    // Shared by the tests; init() empties its request list, so a test counts its own requests.
    ZvtTestHttpServer _server;
    QByteArray _noTileBytes;
};

namespace {

const QString customType = QStringLiteral("CustomURL Custom");
const QString bingType = QStringLiteral("Bing Satellite");

} // namespace

MapTileQueryTest::TilePath MapTileQueryTest::_parseCustom(const QByteArray &path)
{
    // /custom/{z}/{x}/{y}.png
    const QList<QByteArray> parts = path.split('/');
    // The leading slash yields an empty first part: "/custom/18/136897/92192.png" splits into "",
    // "custom", "18", "136897" and "92192.png". Other paths, such as those under /range/, return
    // the -1 defaults.
    if (parts.size() != 5 || parts[1] != "custom") {
        return {};
    }
    return {parts[2].toInt(), parts[3].toInt(), parts[4].split('.').first().toInt()};
}

MapTileQueryTest::TilePath MapTileQueryTest::_parseBing(const QByteArray &path)
{
    // /tiles/a{quadkey}.jpeg
    const QByteArray name = path.mid(path.lastIndexOf('/') + 2);
    const QByteArray quadKey = name.left(name.indexOf('.'));
    // A quadkey has one digit per zoom level, so its length is the zoom. Each digit adds one bit
    // to both numbers, the low bit to x and the next to y. For "213", x goes 0, 1, 3 and y goes 1,
    // 2, 5, which is tile (3, 5) at zoom 3.
    TilePath tile{int(quadKey.size()), 0, 0};
    for (char digit : quadKey) {
        const int d = digit - '0';
        tile.x = tile.x * 2 + (d & 1);
        tile.y = tile.y * 2 + ((d >> 1) & 1);
    }
    return tile;
}

void MapTileQueryTest::initTestCase()
{
    SettingsManager::instance()->init();
    // The server must be listening before base() is used in the override and in the URL below.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  _server.base() + QStringLiteral("/custom/{z}/{x}/{y}.png"));
    QFile noTile(QStringLiteral(":/res/BingNoTileBytes.dat"));
    QVERIFY(noTile.open(QIODevice::ReadOnly));
    _noTileBytes = noTile.readAll();
    QVERIFY(!_noTileBytes.isEmpty());
}

void MapTileQueryTest::init()
{
    _server.clearRoutes();
    _server.clearRequests();
    // The handler below captures the images by value because it runs long after this function has
    // returned.
    const QByteArray green = MapViewTest::solidPng(Qt::green);
    const QByteArray red = MapViewTest::solidPng(Qt::red);
    // The north-west tile of the 47° N set is red, every other tile green.
    _server.setHandler([green, red](const ZvtTestHttpServer::Request &request) {
        const TilePath tile = _parseCustom(request.path);
        // Columns grow eastwards and rows southwards, so the smallest x and y of the set are its
        // north-west corner. A path that didn't parse has -1 here and gets green.
        const bool first = tile.x == 136897 && tile.y == 92192;
        return ZvtTestHttpServer::Route{200, "OK", first ? red : green};
    });
}

void MapTileQueryTest::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so short timers, the silent server's
    // address or the /range/ path don't leak into the next test.
    Viewer3DTileReply::setTimerIntervals(Viewer3DTileReply::defaultTransferTimeoutMs,
                                         Viewer3DTileReply::defaultRetryIntervalMs);
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  _server.base() + QStringLiteral("/custom/{z}/{x}/{y}.png"));
}

void MapTileQueryTest::zoomAndTileRange_data()
{
    QTest::addColumn<QGeoCoordinate>("roiMin");
    QTest::addColumn<QGeoCoordinate>("roiMax");
    QTest::addColumn<int>("zoom");
    // Columns by rows. At zoom 18 a tile is 360 / 262144 = 0.00137 degrees wide, so 0.01 degrees
    // spans 7.3 tiles and touches 8 columns.
    QTest::addColumn<QSize>("tiles");
    QTest::newRow("47.00-47.01 N, 8.00-8.01 E") << QGeoCoordinate(47.0, 8.0) << QGeoCoordinate(47.01, 8.01) << 18
                                               << QSize(8, 11);
    QTest::newRow("47.0-47.1 N, 8.0-8.1 E") << QGeoCoordinate(47.0, 8.0) << QGeoCoordinate(47.1, 8.1) << 15
                                           << QSize(10, 14);
    // Mercator stretches rows by 1 / cos(latitude): 0.1 degrees is about 9.1 columns at zoom 15,
    // but about 13 rows at 47 N and 27 at 70 N. Hence 28 rows here against 14 in the row above.
    QTest::newRow("70.0-70.1 N: more tiles than estimated") << QGeoCoordinate(70.0, 20.0) << QGeoCoordinate(70.1, 20.1)
                                                           << 15 << QSize(10, 28);
}

void MapTileQueryTest::zoomAndTileRange()
{
    QFETCH(QGeoCoordinate, roiMin);
    QFETCH(QGeoCoordinate, roiMax);
    QFETCH(int, zoom);
    QFETCH(QSize, tiles);
    // Requests of these sets, cut short, go to paths of their own.
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  _server.base() + QStringLiteral("/range/{z}/{x}/{y}.png"));
    MapTileQuery query;
    QSignalSpy ready(&query, &MapTileQuery::textureGeometryReady);
    query.requestMapTiles(customType, UrlFactory::getQtMapIdFromProviderType(customType), roiMin, roiMax);
    // The event loop hasn't run since the request, so the geometry must be announced from within
    // requestMapTiles().
    QCOMPARE(ready.size(), 1);
    const auto info = ready.first().first().value<MapTileQuery::TileStatistics_t>();
    QCOMPARE(info.zoomLevel, zoom);
    QCOMPARE(info.tileCounts, tiles);
    QCOMPARE(query.totalTiles(), tiles.width() * tiles.height());
    QCOMPARE(query.image().size(), tiles * 256);
    // The widened region holds the requested one.
    QVERIFY(info.roiMinCoordinate.latitude() <= roiMin.latitude());
    QVERIFY(info.roiMinCoordinate.longitude() <= roiMin.longitude());
    QVERIFY(info.roiMaxCoordinate.latitude() >= roiMax.latitude());
    QVERIFY(info.roiMaxCoordinate.longitude() >= roiMax.longitude());
    // The widened region ends on tile borders: column 136897 starts at 7.99942 E, and the end of
    // column 136904 is 8.01041 E. The tolerance of 1e-5 degrees is far below a tile's width, so a
    // range that is off by one tile fails.
    if (zoom == 18) {
        QVERIFY(qAbs(info.roiMinCoordinate.latitude() - 46.99993) < 1e-5);
        QVERIFY(qAbs(info.roiMinCoordinate.longitude() - 7.99942) < 1e-5);
        QVERIFY(qAbs(info.roiMaxCoordinate.latitude() - 47.01023) < 1e-5);
        QVERIFY(qAbs(info.roiMaxCoordinate.longitude() - 8.01041) < 1e-5);
    }
}

void MapTileQueryTest::downloadsWholeSet()
{
    MapTileQuery query;
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    QSignalSpy progress(&query, &MapTileQuery::mapTileDownloaded);
    _requestSwissSet(query, customType);
    // wait() takes notice just of signals emitted after it starts, so the set has to complete from
    // the event loop.
    QVERIFY(completed.wait(ZvtTest::scaledMs(60000)));
    // Leaves time for a second completion signal or a surplus request to turn up before the counts
    // are checked.
    QTest::qWait(200);
    QCOMPARE(completed.size(), 1);

    QSet<QPair<int, int>> requested;
    int count = 0;
    for (const auto &request : _server.requests()) {
        // Requests of the cut-short sets in zoomAndTileRange() may still arrive, and their /range/
        // path keeps them out of the count.
        if (!request.path.startsWith("/custom/")) {
            continue;
        }
        count++;
        const TilePath tile = _parseCustom(request.path);
        QCOMPARE(tile.zoom, 18);
        QVERIFY2(tile.x >= 136897 && tile.x <= 136904, request.path.constData());
        QVERIFY2(tile.y >= 92192 && tile.y <= 92202, request.path.constData());
        requested.insert({tile.x, tile.y});
    }
    QCOMPARE(count, 88);
    // 88 requests for 88 different tiles means that each one was fetched exactly once.
    QCOMPARE(requested.size(), 88);

    QCOMPARE(progress.size(), 88);
    // Progress is a percentage that rises per tile: the first of 88 tiles gives 100 / 88 = 1.14.
    QVERIFY(qAbs(progress.first().first().toFloat() - 100.0f / 88.0f) < 0.01f);
    QCOMPARE(progress.last().first().toFloat(), 100.0f);
    QCOMPARE(query.downloadedTiles(), 88);
    QVERIFY(query.pendingTiles().isEmpty());

    // Each tile lands at its own place; row 0 is the north edge.
    const QImage image = query.image().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(8 * 256, 11 * 256));
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    // Pixel 266 lies in the second column. Green there and in the second row shows that the red
    // tile was neither stretched nor drawn twice.
    QCOMPARE(QColor(image.pixel(256 + 10, 10)), QColor(Qt::green));
    QCOMPARE(QColor(image.pixel(10, 256 + 10)), QColor(Qt::green));
    QCOMPARE(QColor(image.pixel(8 * 256 - 1, 11 * 256 - 1)), QColor(Qt::green));
}

void MapTileQueryTest::bingNoTileRestartsOneZoomLower()
{
    const QByteArray noTile = _noTileBytes;
    const QByteArray green = MapViewTest::solidPng(Qt::green);
    _server.setHandler([noTile, green](const ZvtTestHttpServer::Request &request) {
        // The quadkey length tells the zoom, so the whole set at 18 gets the "no tile" image and
        // the lower zoom gets real tiles.
        return ZvtTestHttpServer::Route{200, "OK", _parseBing(request.path).zoom == 18 ? noTile : green};
    });
    MapTileQuery query;
    QSignalSpy ready(&query, &MapTileQuery::textureGeometryReady);
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    _requestSwissSet(query, bingType);
    QVERIFY(completed.wait(ZvtTest::scaledMs(60000)));
    // Late replies from the abandoned zoom 18 set get time to arrive; they must not cause another
    // restart or completion.
    QTest::qWait(300);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(ready.at(0).first().value<MapTileQuery::TileStatistics_t>().zoomLevel, 18);
    const auto lower = ready.at(1).first().value<MapTileQuery::TileStatistics_t>();
    QCOMPARE(lower.zoomLevel, 17);
    QCOMPARE(query.zoomLevel(), 17);
    QCOMPARE(query.totalTiles(), lower.tileCounts.width() * lower.tileCounts.height());
    // Tiles of the abandoned set must not be counted, or the total for zoom 17 would be exceeded.
    QCOMPARE(query.downloadedTiles(), query.totalTiles());
    QCOMPARE(query.image().size(), lower.tileCounts * 256);
    QCOMPARE(QColor(query.image().convertToFormat(QImage::Format_ARGB32).pixel(10, 10)), QColor(Qt::green));
}

void MapTileQueryTest::noTileBytesOfOtherProviderAreDrawn()
{
    const QByteArray noTile = _noTileBytes;
    _server.setHandler([noTile](const ZvtTestHttpServer::Request &) {
        return ZvtTestHttpServer::Route{200, "OK", noTile};
    });
    MapTileQuery query;
    QSignalSpy ready(&query, &MapTileQuery::textureGeometryReady);
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    _requestSwissSet(query, customType);
    QVERIFY(completed.wait(ZvtTest::scaledMs(60000)));
    // From the custom provider the same bytes are an ordinary tile: one geometry signal, no
    // restart, and the set completes at zoom 18.
    QCOMPARE(ready.size(), 1);
    QCOMPARE(query.zoomLevel(), 18);
}

void MapTileQueryTest::silentTileIsGivenUp()
{
    // A server that takes requests and never answers.
    QTcpServer silent;
    // Declared ahead of the reply and the query, so it is destroyed after them. The system picks a
    // free port, which is why the URLs are set afterwards.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    int gets = 0;
    connect(&silent, &QTcpServer::newConnection, &silent, [&silent, &gets] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &gets] { gets += socket->readAll().count("GET /custom/18/136897/92192.png"); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    ZvtServiceUrls::setHostOverride(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  QStringLiteral("http://127.0.0.1:%1/custom/{z}/{x}/{y}.png").arg(silent.serverPort()));
    // First the transfer timeout, then the retry interval. Both are set before the reply and the
    // query exist, so their transfers run on the short times.
    Viewer3DTileReply::setTimerIntervals(ZvtTest::scaledMs(300), ZvtTest::scaledMs(500));

    const int mapId = UrlFactory::getQtMapIdFromProviderType(customType);
    Viewer3DTileReply reply(18, 136897, 92192, mapId);
    QSignalSpy errors(&reply, &Viewer3DTileReply::tileError);
    QSignalSpy gaveUp(&reply, &Viewer3DTileReply::tileGiveUp);
    QSignalSpy done(&reply, &Viewer3DTileReply::tileDone);
    // A set with a tile that never answers never completes.
    MapTileQuery query;
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    // The query's own requests don't add to gets: at zoom 18 this spot lies in row 92202, at the
    // south end of the Swiss set, not in row 92192.
    query.requestMapTiles(customType, mapId, QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.00001, 8.00001));
    QVERIFY(query.totalTiles() > 0);
    QVERIFY(gaveUp.wait(ZvtTest::scaledMs(30000)));
    // Before scaling, one more retry would need up to 500 + 300 = 800 ms, so 1200 ms is enough for
    // a request after giving up to show.
    QTest::qWait(ZvtTest::scaledMs(1200));
    QCOMPARE(gaveUp.size(), 1);
    QCOMPARE(done.size(), 0);
    // The first request and six repeats.
    QCOMPARE(gets, 7);
    // One error per timed-out transfer and one per retry.
    QVERIFY(errors.size() >= 6);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(query.downloadedTiles(), 0);
    // Tiles without an answer stay in the pending list.
    QCOMPARE(query.pendingTiles().size(), query.totalTiles());
}

int main(int argc, char *argv[])
{
    // Comes before the application object and the settings, so that nothing looks up the real home
    // directory first.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    // The test object owns the HTTP server, so it is created after the application and destroyed
    // before it.
    MapTileQueryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MapTileQueryTest.moc"
