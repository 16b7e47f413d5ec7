/*
 * Runs whole downloads against a local HTTP server and checks them from three sides: the set
 * object's counters, the requests the server saw, and the rows in the cache file as read by the
 * sqlite3 tool. A case usually starts a set with _start(), waits in _waitIdle() until neither set
 * nor server is busy, and then compares. The server, the manager and the cache file are shared by
 * the cases, so init() and cleanup() put the server and the settings back, while finished sets
 * stay in the list. The worker's task order is used as a barrier: once a later task is done, the
 * earlier ones are too.
 */
#include "AppSettings.h"
#include "MapProviderSettings.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapReplyZvt.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TerrainTileCopernicus.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheWorker.h"
#include "ZvtCachedTileSet.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"
#include "ZvtMapEngineManager.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <cstdio>
#include <memory>

using namespace TileCacheTest;

// Tile sets downloaded through the offline-map manager from a local tile server that holds its answers back a
// little, so that requests overlap: lists of tiles, requests in flight, failures, resume, cancel, hybrid and
// elevation sets, and a download refused while persistence is off. The cases run in order on one cache.
class TileSetDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared, this one once and init() and cleanup()
    // around each case and each data row. Since the sets of earlier cases remain listed, a new
    // case needs a set name of its own: _start() finds its set by name and would return the older
    // one.
    void initTestCase();
    void init();
    void cleanup();
    void downloadInListsWithSixInFlight();
    void failedTilesAndResume();
    void droppedTileEndsTheDownload();
    void cancelStopsAtTheNextList();
    void hybridWithoutOverlayStoresJpeg();
    void elevationSetStoresTerrainTiles();
    void persistenceOffRefusesTheDownload();
    void rectifiedSetShowsOffline_data();
    void rectifiedSetShowsOffline();
    void deletedWhileDownloadingKeepsNothing();
    void importLeavesDownloadRunning();
    void reloadKeepsADownloadWhoseListTaskWentFirst();

private:
    /// Starts a download of the rectangle and returns the new set once it is listed.
    ZvtCachedTileSet *_start(const QString &name, const QString &type, double lon0, double lat0, double lon1, double lat1,
                             int minZoom, int maxZoom, bool elevation = false);
    // True once the set has stopped and the server has no request open; false at the timeout, or
    // when the set is downloading again after the flush.
    bool _waitIdle(ZvtCachedTileSet *set, int timeoutMs = 120000);
    // The sql has a %1 where the set's id goes.
    qint64 _rows(const QString &sql, quint64 setID) const;
    /// Lets queued state tasks reach the database.
    void _flush();

    ZvtTestHttpServer _server;
    QByteArray _png;
    // The cache file's path, for reading it with the sqlite3 tool beside the engine that has it
    // open.
    QString _db;
};

namespace {

// A 256 x 256 picture of one colour, encoded in memory. The format is the name of a Qt image
// writer, such as "PNG" or "JPG".
QByteArray image(const char *format, QColor color)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// The zoom comes first in the path though last in the arguments, as in the URL template set in
// initTestCase(): customPath(3, 5, 8) gives "/custom/8/3/5.png".
QByteArray customPath(int x, int y, int zoom)
{
    return QStringLiteral("/custom/%1/%2/%3.png").arg(zoom).arg(x).arg(y).toUtf8();
}

const QString kCustom = QStringLiteral("CustomURL Custom");

} // namespace

void TileSetDownloadTest::initTestCase()
{
    SettingsManager::instance()->init();
    // The server has to listen first, since its base address goes into the host override and the
    // custom URL below.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    QGeoFileTileCacheZvt cache({});
    _db = QGeoFileTileCacheZvt::databasePath();
    // Stops the run before the cache is opened if its path lies outside XDG_CACHE_HOME. A failure
    // in initTestCase() keeps the cases from running.
    QVERIFY(_db.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    QVERIFY(ZvtMapEngine::instance()->openCache(_db));
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, _server.base() + QStringLiteral("/custom/{z}/{x}/{y}.png"));
    // A token with a text easy to find again: the hybrid case searches the logged warnings for it.
    MapProviderSettings::setValue(MapProviderSettings::TiandituToken, QStringLiteral("tdt-secret"));
    _png = image("PNG", Qt::darkCyan);
    ZvtMapEngineManager::instance()->setFetchElevation(false);
}

void TileSetDownloadTest::init()
{
    _server.clearRoutes();
    _server.clearRequests();
    // Holding answers back for 20 ms makes requests overlap, which the check for at least two in
    // flight depends on.
    _server.setAnswerDelayMs(20);
    // Answers paths for which a case has set no route of its own. Custom tiles get the PNG, others
    // a 404, so a request to an unexpected path shows up as a tile error.
    _server.setHandler([this](const ZvtTestHttpServer::Request &request) {
        return request.path.startsWith("/custom/") ? ZvtTestHttpServer::Route{200, "OK", _png}
                                                   : ZvtTestHttpServer::Route{404, "Not Found", {}};
    });
}

void TileSetDownloadTest::cleanup()
{
    // Runs after a failed case as well, so a setting changed by it does not reach the next one.
    SettingsManager::instance()->appSettings()->disableAllPersistence()->setRawValue(false);
    ZvtMapEngineManager::instance()->setFetchElevation(false);
    // A case that failed between hold() and release() leaves answers held back. They are let go
    // here, and the wait below keeps late requests out of the next case's counts.
    _server.release();
    QTRY_COMPARE_WITH_TIMEOUT(_server.inFlight(), 0, ZvtTest::scaledMs(30000));
}

// The first corner is the north-west one and the second the south-east one, so lat0 is greater
// than lat1 in the calls. Returns nullptr when the set is not listed in time, and callers check
// for that. The download may already be under way when the set is returned.
ZvtCachedTileSet *TileSetDownloadTest::_start(const QString &name, const QString &type, double lon0, double lat0, double lon1,
                                              double lat1, int minZoom, int maxZoom, bool elevation)
{
    ZvtMapEngineManager *manager = ZvtMapEngineManager::instance();
    manager->setFetchElevation(elevation);
    manager->updateForCurrentView(lon0, lat0, lon1, lat1, minZoom, maxZoom, type);
    manager->startDownload(name, type);
    ZvtCachedTileSet *found = nullptr;
    // The elevation set is listed under a longer name: "Alps" is looked for as "Alps Elevation".
    const QString wanted = elevation ? name + QStringLiteral(" Elevation") : name;
    const QDeadlineTimer deadline(ZvtTest::scaledMs(30000));
    while (!found && !deadline.hasExpired()) {
        QTest::qWait(5);
        for (QObject *object : manager->tileSets()->objectList()) {
            auto *set = qobject_cast<ZvtCachedTileSet *>(object);
            if (set && set->name() == wanted) {
                found = set;
            }
        }
    }
    return found;
}

bool TileSetDownloadTest::_waitIdle(ZvtCachedTileSet *set, int timeoutMs)
{
    const QDeadlineTimer deadline(ZvtTest::scaledMs(timeoutMs));
    while (!deadline.hasExpired()) {
        QTest::qWait(20);
        // Both conditions are needed: between two lists the server can be idle while the set is
        // still downloading, and a set can have stopped while replies are still on their way.
        if (!set->downloading() && _server.inFlight() == 0) {
            // The set's last changes may still be queued for the worker. They have to be in the
            // file before a caller counts rows, and the set is asked once more because events ran
            // meanwhile.
            _flush();
            return !set->downloading();
        }
    }
    return false;
}

// Sends a fetch through the same worker and waits until it is gone. As the worker takes tasks in
// order, whatever was queued earlier has then been carried out. The fetch is expected to find
// nothing, and its answer does not matter here.
void TileSetDownloadTest::_flush()
{
    (void)runTask(ZvtMapEngine::instance()->worker(), QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier")));
}

// A failing sqlite3 tool gives -1, so checks for 0 rows do not pass by accident.
qint64 TileSetDownloadTest::_rows(const QString &sql, quint64 setID) const
{
    return sqliteNumber(_db, sql.arg(setID));
}

void TileSetDownloadTest::downloadInListsWithSixInFlight()
{
    // 20 x 16 tiles at zoom 10: two lists.
    const double lon0 = 8.1, lat0 = 47.0, lon1 = 14.9, lat1 = 43.5;
    const quint64 expected = UrlFactory::getTileCount(10, lon0, lat0, lon1, lat1, kCustom).tileCount;
    // More than 256 and fewer than 512 tiles make two lists, a full one and a partial one. For 320
    // tiles they hold 256 and 64.
    QVERIFY2(expected > 256 && expected < 512, qPrintable(QString::number(expected)));

    // The rows the worker has handed out and not yet seen finished, at every request the server sees.
    // The worker makes the cache file when it first runs a task.
    _flush();
    // The read-only connection below cannot create the file, so it has to exist before the open.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(_db), ZvtTest::scaledMs(10000));
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    reader.setDatabaseName(_db);
    // Read-only, so that looking at the rows cannot change the download. The busy timeout makes a
    // query wait for the worker's write to end instead of failing.
    reader.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
    QVERIFY(reader.open());
    QList<qint64> handedOut;
    _server.setHandler([&](const ZvtTestHttpServer::Request &) {
        QSqlQuery query(reader);
        // The state column tells where a tile stands: 0 is waiting, 1 is handed out to the set, 2
        // has failed. The row of a saved tile is deleted.
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE state = 1")) && query.next()) {
            handedOut.append(query.value(0).toLongLong());
        }
        return ZvtTestHttpServer::Route{200, "OK", _png};
    });

    ZvtCachedTileSet *set = _start(QStringLiteral("Lists"), kCustom, lon0, lat0, lon1, lat1, 10, 10);
    QVERIFY(set);
    QCOMPARE(set->totalTileCount(), uint(expected));
    QVERIFY(_waitIdle(set));
    reader.close();
    // The last handle on the connection has to go before removeDatabase(), or Qt warns that the
    // connection is still in use.
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    // One request per tile: none was left out and none asked for twice.
    QCOMPARE(_server.requests().size(), int(expected));
    QVERIFY2(_server.maxInFlight() <= ZvtCachedTileSet::maxRequestsInFlight, qPrintable(QString::number(_server.maxInFlight())));
    // Without some overlap the upper limit above would hold for a download that sends one request
    // at a time.
    QVERIFY(_server.maxInFlight() >= 2);
    QVERIFY(!handedOut.isEmpty());
    // The whole first list is marked as handed out before its first request reaches the server.
    QCOMPARE(handedOut.first(), qint64(256));
    // One list at a time, the next asked for below 60 queued: never two full lists out.
    const qint64 most = *std::max_element(handedOut.begin(), handedOut.end());
    QVERIFY2(most <= 256 + 60 + ZvtCachedTileSet::maxRequestsInFlight, qPrintable(QString::number(most)));

    QCOMPARE(set->errorCount(), 0u);
    QVERIFY(set->complete());
    QCOMPARE(set->savedTileCount(), uint(expected));
    QCOMPARE(set->totalTileCount(), uint(expected));
    // The server answers with the same PNG for each tile, so the size is the count times the size
    // of that one picture.
    QCOMPARE(set->savedTileSize(), quint64(expected) * quint64(_png.size()));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1"), set->id()), 0);
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1"), set->id()), qint64(expected));
    // DISTINCT folds equal rows together, so the single line expected means that the tiles of the
    // set agree in format and type. One tile that differs would add a second line.
    QCOMPARE(sqlite(_db, QStringLiteral("SELECT DISTINCT format || '|' || type FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID "
                                        "WHERE B.setID = %1").arg(set->id())),
             QStringLiteral("png|CustomURL Custom"));
}

void TileSetDownloadTest::failedTilesAndResume()
{
    const double lon0 = -3.0, lat0 = 40.0, lon1 = -1.0, lat1 = 38.5;
    const int zoom = 8;
    const ZvtTileSet range = UrlFactory::getTileCount(zoom, lon0, lat0, lon1, lat1, kCustom);
    QVERIFY(range.tileCount >= 6);
    // Two 404s and a 500.
    const QList<QByteArray> broken = {customPath(range.tileX0, range.tileY0, zoom), customPath(range.tileX1, range.tileY0, zoom),
                                      customPath(range.tileX0, range.tileY1, zoom)};
    // A route for an exact path goes before the handler from init(), so the other tiles still get
    // the PNG.
    _server.setRoute(broken[0], {404, "Not Found", {}});
    _server.setRoute(broken[1], {404, "Not Found", {}});
    _server.setRoute(broken[2], {500, "Internal Server Error", "oops"});

    ZvtCachedTileSet *set = _start(QStringLiteral("Failures"), kCustom, lon0, lat0, lon1, lat1, zoom, zoom);
    QVERIFY(set);
    QVERIFY(_waitIdle(set));
    QCOMPARE(set->errorCount(), 3u);
    QVERIFY(!set->complete());
    QCOMPARE(set->savedTileCount(), uint(range.tileCount - 3));
    QCOMPARE(set->totalTileCount(), uint(range.tileCount));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 2"), set->id()), 3);
    // The same number as with state = 2 above: the failed tiles are the only rows left, none
    // waiting and none handed out.
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1"), set->id()), 3);

    // The server is mended: a resume fetches the three again.
    _server.clearRoutes();
    // Forgets the first round, so that the count after the resume covers the repeated tiles alone.
    _server.clearRequests();
    set->resumeDownloadTask();
    QVERIFY(_waitIdle(set));
    QCOMPARE(_server.requests().size(), 3);
    // The errors of the first round do not stay in the count once the tiles have been fetched.
    QCOMPARE(set->errorCount(), 0u);
    QVERIFY(set->complete());
    QCOMPARE(set->savedTileCount(), uint(range.tileCount));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1"), set->id()), 0);
}

void TileSetDownloadTest::droppedTileEndsTheDownload()
{
    // The empty tile is the last one asked for: nothing else would carry the download on.
    const int zoom = 7;
    const double lon0 = 20.0, lat0 = 50.0, lon1 = 26.0, lat1 = 46.0;
    const ZvtTileSet range = UrlFactory::getTileCount(zoom, lon0, lat0, lon1, lat1, kCustom);
    QVERIFY(range.tileCount >= 2);
    // Status 200 with an empty body: the request succeeds but there is nothing to store. The tile
    // has to count as failed all the same, or the set would wait for it for good and _waitIdle()
    // would time out.
    _server.setRoute(customPath(range.tileX1, range.tileY1, zoom), {200, "OK", {}});

    ZvtCachedTileSet *set = _start(QStringLiteral("Dropped"), kCustom, lon0, lat0, lon1, lat1, zoom, zoom);
    QVERIFY(set);
    QVERIFY(_waitIdle(set, 30000));
    QVERIFY2(!set->complete(), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(set->errorCount()).arg(set->savedTileCount()).arg(set->totalTileCount()).arg(range.tileCount)));
    QCOMPARE(set->errorCount(), 1u);
    QCOMPARE(set->savedTileCount(), uint(range.tileCount - 1));
    // The dropped tile keeps its row as failed, so a resume can pick it up.
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 2"), set->id()), 1);
}

void TileSetDownloadTest::cancelStopsAtTheNextList()
{
    const double lon0 = -80.0, lat0 = 45.0, lon1 = -73.2, lat1 = 41.5;
    const quint64 expected = UrlFactory::getTileCount(10, lon0, lat0, lon1, lat1, kCustom).tileCount;
    // With 256 tiles or fewer there would be no second list for the cancel to prevent.
    QVERIFY(expected > 256);
    ZvtCachedTileSet *set = _start(QStringLiteral("Cancelled"), kCustom, lon0, lat0, lon1, lat1, 10, 10);
    QVERIFY(set);
    set->cancelDownloadTask();
    // The first list goes out whole; no second one is asked for.
    QTRY_COMPARE_WITH_TIMEOUT(_server.requests().size(), 256, ZvtTest::scaledMs(60000));
    QVERIFY(_waitIdle(set));
    // The request count would also be 256 just before a second list went out, so some time passes
    // before it is compared again.
    QTest::qWait(300);
    QCOMPARE(_server.requests().size(), 256);
    QCOMPARE(set->savedTileCount(), 256u);
    QVERIFY(!set->complete());
    // The tiles beyond the first list were never handed out and still wait in state 0. Of 300
    // tiles, 44 would be left.
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 0"), set->id()),
             qint64(expected - 256));

    // A resume clears the cancel and fetches the rest.
    _server.clearRequests();
    set->resumeDownloadTask();
    QVERIFY(_waitIdle(set));
    QCOMPARE(_server.requests().size(), int(expected - 256));
    QVERIFY(set->complete());
}

void TileSetDownloadTest::hybridWithoutOverlayStoresJpeg()
{
    const QString type = QStringLiteral("TianDiTu Hybrid");
    const int zoom = 4;
    const double lon0 = 100.0, lat0 = 40.0, lon1 = 110.0, lat1 = 30.0;
    const ZvtTileSet range = UrlFactory::getTileCount(zoom, lon0, lat0, lon1, lat1, type);
    QVERIFY(range.tileCount >= 1);
    const QByteArray primary = image("JPG", Qt::darkGreen);
    for (int x = range.tileX0; x <= range.tileX1; x++) {
        for (int y = range.tileY0; y <= range.tileY1; y++) {
            // path() drops the host and the query, which leaves the part of the URL that routes
            // are matched by. Only the primary picture gets a route.
            _server.setRoute(UrlFactory::getTileURL(type, x, y, zoom).path().toUtf8(), primary);
        }
    }
    _server.setHandler({}); // every overlay tile: 404

    // A Qt message handler is a plain function pointer, so the lambda can capture nothing, and the
    // list and the previous handler have to be static. A static list keeps its contents, hence the
    // clear().
    static QStringList warnings;
    warnings.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType msgType, const QMessageLogContext &context, const QString &message) {
        if (msgType == QtWarningMsg) {
            warnings << message;
        }
        // Passed on so that Qt Test still sees and prints the message.
        previous(msgType, context, message);
    });
    ZvtCachedTileSet *set = _start(QStringLiteral("Hybrid"), type, lon0, lat0, lon1, lat1, zoom, zoom);
    QVERIFY(set);
    // Kept in a variable and checked after the handler is back in place, because a failing QVERIFY
    // returns from the function at once.
    const bool idle = _waitIdle(set, 60000);
    qInstallMessageHandler(previous);
    QVERIFY(idle);
    QCOMPARE(set->errorCount(), 0u);
    QVERIFY(set->complete());
    // Two requests per tile, one for the primary picture and one for the overlay. The overlay's
    // 404 counts neither as an error nor as a reason to ask again.
    QCOMPARE(_server.requests().size(), int(2 * range.tileCount));
    // The tiles keep the primary picture's format when there is no overlay to draw over it.
    QCOMPARE(sqlite(_db, QStringLiteral("SELECT DISTINCT format FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID "
                                        "WHERE B.setID = %1").arg(set->id())),
             QStringLiteral("jpg"));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1"), set->id()), qint64(range.tileCount));
    // The overlay's URL shows in the warnings, its token does not.
    for (const QString &warning : std::as_const(warnings)) {
        QVERIFY2(!warning.contains(QLatin1String("tdt-secret")), qPrintable(warning));
    }
}

void TileSetDownloadTest::elevationSetStoresTerrainTiles()
{
    // An answer of the elevation service with a grid of two rows and two columns. Whatever tile is
    // asked for, the server returns this one.
    const QByteArray carpet = R"({"status": "success", "data": {"bounds": {"sw": [47.0, 8.0], "ne": [47.01, 8.01]},)"
                              R"( "stats": {"min": 400, "max": 430, "avg": 415}, "carpet": [[400, 410], [420, 430]]}})";
    _server.setRoute("/api/v1/carpet", carpet);
    // A view too small for a tile at zoom 0 .. 0: no map set, only the elevation set.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No Tiles to save")));
    // The lowest zoom is 1 and the highest 0, so the map set has no zoom level to take tiles from.
    // The elevation set does not follow that range: it is checked below to have zoom 1 for both.
    ZvtCachedTileSet *set = _start(QStringLiteral("Alps"), kCustom, 8.0, 47.01, 8.01, 47.0, 1, 0, true);
    QVERIFY(set);
    QCOMPARE(set->type(), QStringLiteral("Copernicus"));
    QCOMPARE(set->minZoom(), 1);
    QCOMPARE(set->maxZoom(), 1);
    QVERIFY(_waitIdle(set));
    QVERIFY(set->complete());
    QVERIFY(set->savedTileCount() >= 1u);
    // The cache holds the serialised form and not the JSON, so the expected bytes come from the
    // same conversion. SQLite's hex() writes capital letters, hence the toUpper().
    const QByteArray serialised = TerrainTileCopernicus::serializeFromData(carpet);
    QVERIFY(!serialised.isEmpty());
    QCOMPARE(sqlite(_db, QStringLiteral("SELECT DISTINCT hex(tile) FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID "
                                        "WHERE B.setID = %1").arg(set->id())),
             QString::fromLatin1(serialised.toHex().toUpper()));
    bool mapSet = false;
    for (QObject *object : ZvtMapEngineManager::instance()->tileSets()->objectList()) {
        // Compares the full name, so the "Alps Elevation" set does not count as the map set.
        mapSet = mapSet || qobject_cast<ZvtCachedTileSet *>(object)->name() == QLatin1String("Alps");
    }
    QVERIFY(!mapSet);
}

void TileSetDownloadTest::persistenceOffRefusesTheDownload()
{
    // Turned back by cleanup(), also when a check below fails.
    SettingsManager::instance()->appSettings()->disableAllPersistence()->setRawValue(true);
    ZvtMapEngineManager *manager = ZvtMapEngineManager::instance();
    // Watches from before the start, since the message may come while _start() is still waiting
    // for the set.
    QSignalSpy errors(manager, &ZvtMapEngineManager::errorMessageChanged);
    ZvtCachedTileSet *set = _start(QStringLiteral("Unkept"), kCustom, 30.0, 10.0, 31.0, 9.0, 8, 8);
    QVERIFY(set);
    QVERIFY(_waitIdle(set, 30000));
    QCOMPARE(errors.count(), 1);
    QVERIFY(manager->errorMessage().contains(QLatin1String("persistence")));
    QCOMPARE(_server.requests().size(), 0);
    QVERIFY(!set->complete());
    QCOMPARE(set->savedTileCount(), 0u);
    // The refused tiles are still waiting in the file. The set is kept with its list; just the
    // fetching did not happen.
    QVERIFY(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 0"), set->id()) > 0);
}

void TileSetDownloadTest::rectifiedSetShowsOffline_data()
{
    // Each row is a map type and the ending its tile hashes must have. The case runs once per row,
    // and the type is part of the set's name, so the rows do not find each other's sets.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("GCJ-02 street map") << QStringLiteral("Tencent Street Map") << QStringLiteral("_gcj02");
    QTest::newRow("GCJ-02 hybrid") << QStringLiteral("AMap Hybrid") << QStringLiteral("_gcj02hybrid");
    QTest::newRow("hybrid, overlay only in GCJ-02") << QStringLiteral("Google Hybrid") << QStringLiteral("_gcj02hybrid");
    QTest::newRow("hybrid") << QStringLiteral("Bing Hybrid") << QString();
}

void TileSetDownloadTest::rectifiedSetShowsOffline()
{
    QFETCH(QString, type);
    QFETCH(QString, suffix);
    // Both pictures of a hybrid tile get the PNG, whatever path the provider uses.
    _server.setHandler([this](const ZvtTestHttpServer::Request &) { return ZvtTestHttpServer::Route{200, "OK", _png}; });
    // Beijing at zoom 9.
    const int zoom = 9;
    const double lon0 = 116.2, lat0 = 40.0, lon1 = 116.5, lat1 = 39.8;
    const ZvtTileSet range = UrlFactory::getTileCount(zoom, lon0, lat0, lon1, lat1, type);
    QVERIFY(range.tileCount >= 1 && range.tileCount <= 8);
    ZvtCachedTileSet *set = _start(QStringLiteral("Offline ") + type, type, lon0, lat0, lon1, lat1, zoom, zoom);
    QVERIFY(set);
    QVERIFY(_waitIdle(set, 60000));
    QCOMPARE(set->errorCount(), 0u);
    QVERIFY(set->complete());
    QCOMPARE(set->savedTileCount(), uint(range.tileCount));
    // Stored under the hash the map looks the tiles up by.
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    // Built from the numeric map id, as the map does, while the download was started with the
    // type's name. The lists agree only if both ways lead to the same hashes.
    QStringList expected;
    for (int x = range.tileX0; x <= range.tileX1; x++) {
        for (int y = range.tileY0; y <= range.tileY1; y++) {
            expected << UrlFactory::getTileHash(mapId, x, y, zoom);
            QVERIFY(expected.last().endsWith(suffix));
        }
    }
    // Sorted like the rows of the query, which come ordered by hash, so that the lists can be
    // compared entry by entry.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sqliteRows(_db, QStringLiteral("SELECT A.hash FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID WHERE B.setID = %1 "
                                            "ORDER BY A.hash").arg(set->id())),
             expected);

    // Offline, the map's tiles come from the set.
    _server.setHandler({});
    // From here on a tile that is not in the cache would reach the server, get a 404 and be
    // counted.
    _server.clearRequests();
    QNetworkAccessManager network;
    for (int x = range.tileX0; x <= range.tileX1; x++) {
        for (int y = range.tileY0; y <= range.tileY1; y++) {
            auto reply = std::make_unique<QGeoTiledMapReplyZvt>(&network, QGeoTileFetcherZvt::buildTileRequestFor(mapId, x, y, zoom),
                                                                ZvtGeoTileSpec(QStringLiteral("zvt-maps"), mapId, zoom, x, y));
            // The spy's wait() ends with a signal that comes after it began, so the reply has to
            // answer through the event loop and not in its constructor.
            QSignalSpy finished(reply.get(), &ZvtGeoTiledMapReply::finished);
            QVERIFY(finished.wait(ZvtTest::scaledMs(30000)));
            QVERIFY2(reply->error() == ZvtGeoTiledMapReply::NoError, qPrintable(reply->errorString()));
            QVERIFY(reply->isCached());
            QVERIFY(!QImage::fromData(reply->mapImageData()).isNull());
        }
    }
    // isCached() is the reply's own word. This is the server's: nothing was asked of it.
    QCOMPARE(_server.requests().size(), 0);
}

void TileSetDownloadTest::deletedWhileDownloadingKeepsNothing()
{
    const double lon0 = 60.0, lat0 = 30.0, lon1 = 66.0, lat1 = 26.0;
    const int zoom = 9;
    // A longer delay leaves time to delete the set while requests are still open.
    _server.setAnswerDelayMs(200);
    ZvtCachedTileSet *set = _start(QStringLiteral("Deleted"), kCustom, lon0, lat0, lon1, lat1, zoom, zoom);
    QVERIFY(set);
    // Copied now because the set object is gone when the rows are counted.
    const quint64 id = set->id();
    QVERIFY(id == quint64(sqliteNumber(_db, QStringLiteral("SELECT MAX(setID) FROM TileSets"))));
    QTRY_VERIFY_WITH_TIMEOUT(_server.inFlight() > 0, ZvtTest::scaledMs(30000));
    const QPointer<ZvtCachedTileSet> guard(set);
    ZvtMapEngineManager::instance()->deleteTileSet(set);
    // The deletion goes through the worker, so the object disappears some time after the call.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), ZvtTest::scaledMs(30000));
    // The replies that were on their way when the set went store nothing for it.
    QTRY_COMPARE_WITH_TIMEOUT(_server.inFlight(), 0, ZvtTest::scaledMs(30000));
    // A late reply may have queued a save before its request closed. That save has to be carried
    // out before the rows are counted, or it would go unseen.
    _flush();
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1"), id), 0);
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1"), id), 0);
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE setID = %1"), id), 0);

    // A new set does not take the deleted one's id.
    _server.setAnswerDelayMs(20);
    ZvtCachedTileSet *next = _start(QStringLiteral("After deleted"), kCustom, 61.0, 29.0, 61.5, 28.5, 8, 8);
    QVERIFY(next);
    // A plain INTEGER PRIMARY KEY in SQLite takes the highest id plus one: with set 7 deleted as
    // the highest, the next would be 7 again. A save arriving late for the old set could then be
    // linked to the new one, so the id has to move on.
    QVERIFY2(next->id() > id, qPrintable(QStringLiteral("%1 after %2").arg(next->id()).arg(id)));
    QVERIFY(_waitIdle(next));
    QVERIFY(next->complete());
}

void TileSetDownloadTest::importLeavesDownloadRunning()
{
    const double lon0 = 140.0, lat0 = -30.0, lon1 = 143.0, lat1 = -32.0;
    const quint64 expected = UrlFactory::getTileCount(9, lon0, lat0, lon1, lat1, kCustom).tileCount;
    // Leaves enough tiles unfetched for the set to be still busy when the import starts.
    QVERIFY(expected > 20);
    _server.setAnswerDelayMs(100);
    ZvtCachedTileSet *set = _start(QStringLiteral("Through an import"), kCustom, lon0, lat0, lon1, lat1, 9, 9);
    QVERIFY(set);
    const QPointer<ZvtCachedTileSet> guard(set);
    QTRY_VERIFY_WITH_TIMEOUT(_server.requests().size() > 6, ZvtTest::scaledMs(30000));
    QVERIFY(set->downloading());
    // No tile is answered until the list is back, so that the set is still downloading when it reloads.
    _server.hold();

    // A merge import of a file with nothing in it ends (with its error) and reloads the list.
    const QString file = QFileInfo(_db).dir().filePath(QStringLiteral("nothing.db"));
    // CREATE TABLE would fail on a file left over from an earlier run.
    QFile::remove(file);
    // The tool prints nothing for a successful CREATE TABLE; a failure would give a text.
    QCOMPARE(sqlite(file, QStringLiteral("CREATE TABLE foo(x)")), QString());
    ZvtMapEngineManager *manager = ZvtMapEngineManager::instance();
    manager->setImportReplace(false);
    QVERIFY(manager->importSets(file));
    QTRY_COMPARE_WITH_TIMEOUT(manager->importAction(), ZvtMapEngineManager::ActionDone, ZvtTest::scaledMs(30000));
    // The reload lists the same set, still downloading.
    QTRY_VERIFY_WITH_TIMEOUT(listedSet(QStringLiteral("Through an import")), ZvtTest::scaledMs(30000));
    QVERIFY(!guard.isNull());
    // Compares pointers: the list has to hold the very object that is downloading. A new one read
    // from the database would know nothing of the requests under way.
    QCOMPARE(listedSet(QStringLiteral("Through an import")), set);
    QVERIFY(set->downloading());
    _server.release();
    QVERIFY(_waitIdle(set));
    QVERIFY(set->complete());
    // The reload in the middle neither lost a tile nor counted one twice.
    QCOMPARE(set->savedTileCount(), uint(expected));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1"), set->id()), qint64(expected));
    QCOMPARE(_rows(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1"), set->id()), 0);
}

void TileSetDownloadTest::reloadKeepsADownloadWhoseListTaskWentFirst()
{
    ZvtCachedTileSet *set = _start(QStringLiteral("Task went first"), kCustom, 100.0, 10.0, 103.0, 8.0, 9, 9);
    QVERIFY(set);
    const QPointer<ZvtCachedTileSet> guard(set);
    // Some requests have gone out, so the set is truly under way before the answers are held.
    QTRY_VERIFY_WITH_TIMEOUT(_server.requests().size() > 2, ZvtTest::scaledMs(30000));
    _server.hold();
    QVERIFY(set->downloading());

    // The list task has run and its sets are posted, but a flush of deferred deletions (as in any nested event
    // loop) disposes of the task before they are handed over.
    ZvtMapEngineManager *manager = ZvtMapEngineManager::instance();
    manager->loadTileSets();
    QSemaphore ran;
    // Queued behind the list task on the same worker, so its error signal means that the list task
    // has run. The direct connection releases the semaphore on the worker's thread, without help
    // from this thread's event loop.
    ZvtFetchTileTask *barrier = QGeoFileTileCacheZvt::makeFetchTileTask(QStringLiteral("barrier"));
    (void)connect(barrier, &ZvtMapTask::error, barrier, [&ran] { ran.release(); }, Qt::DirectConnection);
    QVERIFY(ZvtMapEngine::instance()->worker()->enqueueTask(barrier));
    // Blocks this thread without running events, so what the list task has posted stays
    // undelivered. A QTRY macro here would deliver it and miss the case.
    QVERIFY(ran.tryAcquire(1, ZvtTest::scaledMs(30000)));
    // Delivers deferred deletions and nothing else: the list task goes while its sets are still
    // waiting in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Now events run again and the posted sets arrive. They must be listed even though the task
    // that sent them is gone.
    QTRY_VERIFY_WITH_TIMEOUT(listedSet(QStringLiteral("Task went first")), ZvtTest::scaledMs(30000));
    QVERIFY(!guard.isNull());
    QCOMPARE(listedSet(QStringLiteral("Task went first")), set);
    QVERIFY(set->downloading());
    _server.release();
    QVERIFY(_waitIdle(set));
    QVERIFY(set->complete());
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // On the heap because ownership is passed on at the end, which lets the application end at a
    // chosen moment and not at the end of main().
    auto app = std::make_unique<ZvtTestApplication>(argc, argv);
    int result = 0;
    {
        // In a block of its own, so the test object and its server are destroyed before the
        // application is taken down.
        TileSetDownloadTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    // The manager, and with it the sets' network threads, end while the application object is still whole: among
    // its children after it, a thread's last events crashed the process.
    if (!ZvtTestApplication::endsBeforeApplication(std::move(app), ZvtMapEngineManager::instance())) {
        // Ends the run with a failure even if the cases passed, in a line that starts like Qt
        // Test's own.
        fprintf(stderr, "FAIL!  : the offline-map manager outlived the application\n");
        return 1;
    }
    return result;
}

#include "TileSetDownloadTest.moc"
