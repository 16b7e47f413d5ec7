/*
 * Follows heights from the query classes through the shared tile manager and tile source to a
 * local server and back. The server's handler builds its carpet from the bounds in the request, so
 * each good tile has the heights 10, 20, 30 and 40 in its south-west, south-east, north-west and
 * north-east quadrants. coordinate() picks a point by tile number and quadrant, and tilePoints()
 * gives the request text for that tile, which is also the key used in _failing and _invalid. Many
 * tests count the requests the server saw, because how often a tile is fetched matters as much as
 * the height.
 */
#include "FlightMapSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainOfflineQuery.h"
#include "TerrainPathQuery.h"
#include "TerrainPolyPathQuery.h"
#include "TerrainTileManager.h"
#include "UrlFactory.h"
#include "ZvtServiceUrls.h"
#include "ZvtTerrainTileSource.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTimerScale.h"
#include "ZvtTestSupport.h"

#include <QtCore/QUrlQuery>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

#include <cstdio>
#include <memory>

// Terrain heights through the tile manager and the batched, path and poly-path queries, with the elevation
// service's carpet replies served by a local server. Every test uses tiles of its own: the manager keeps tiles.
class TerrainQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void coordinateQueryGetsCellValues();
    void missingTileStartsExactlyOneFetch();
    void queuedRequestsAnsweredTileByTile();
    void fetchErrorFailsEveryWaitingRequest();
    void failedTileWaitsBeforeAskingAgain();
    void destroyedQueryGetsNothing();
    void pathSampling_data();
    void pathSampling();
    void unknownElevationProviderFails();
    void invalidTileFetchedBoundedTimes();
    void offlineQueryBaseOperations();
    void batchesOfCoordinateQueries();
    void deletedQueryDoesNotShiftHeights();
    void failedBatchRestartsTimerForQueued();
    void polyPath();

private:
    /// A coordinate in one quadrant (0 south-west, 1 south-east, 2 north-west, 3 north-east) of tile number tile.
    static QGeoCoordinate coordinate(int tile, int quadrant);
    static QByteArray tilePoints(int tile);

    ZvtTestHttpServer _server;
    QSet<QByteArray> _failing;  ///< "points" values answered with 500
    QSet<QByteArray> _invalid;  ///< "points" values answered with an empty carpet
};

namespace {

// Tile number n starts at latitude 47 + n * 0.01, and all tiles start at longitude 8.
constexpr double kTileDegrees = 0.01;
// Indexed by quadrant, and equal to the handler's carpet read row by row from the south.
constexpr int kQuadrantHeights[4] = {10, 20, 30, 40};

} // namespace

QGeoCoordinate TerrainQueryTest::coordinate(int tile, int quadrant)
{
    const double swLat = 47.0 + tile * kTileDegrees;
    const double swLon = 8.0;
    return QGeoCoordinate(swLat + kTileDegrees * ((quadrant / 2) ? 0.75 : 0.25) + 0.00001,
                          swLon + kTileDegrees * ((quadrant % 2) ? 0.75 : 0.25) + 0.00001);
}

QByteArray TerrainQueryTest::tilePoints(int tile)
{
    // The points of the tile's own request, as the elevation provider writes them.
    const QGeoCoordinate inside = coordinate(tile, 0);
    // Goes through the product's own tile numbering and URL, so the text matches a real request
    // character for character. A string formatted here could differ in its decimals, and the
    // lookups in _failing and _invalid would then miss without notice.
    const int x = UrlFactory::long2tileX(u"Copernicus", inside.longitude(), 1);
    const int y = UrlFactory::lat2tileY(u"Copernicus", inside.latitude(), 1);
    const QUrl url = UrlFactory::getTileURL(u"Copernicus", x, y, 1);
    return QUrlQuery(url).queryItemValue(QStringLiteral("points"), QUrl::FullyDecoded).toUtf8();
}

void TerrainQueryTest::initTestCase()
{
    SettingsManager::instance()->init();
    ZvtTerrainTileSource::registerInstance();
    QVERIFY(_server.listen());
    // The override needs the address of a listening server, so it comes after listen().
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    // Both sets are looked up on each request, so a test changes the server's behaviour by editing
    // a set, even halfway through.
    _server.setHandler([this](const ZvtTestHttpServer::Request &request) {
        // Decoded to plain commas, the same form that tilePoints() returns; otherwise no key would
        // match.
        const QByteArray points = QUrl::fromPercentEncoding(QUrlQuery(QString::fromUtf8(request.query))
                                                                .queryItemValue(QStringLiteral("points"))
                                                                .toUtf8())
                                      .toUtf8();
        if (_failing.contains(points)) {
            return ZvtTestHttpServer::Route{500, "Internal Server Error", QByteArray()};
        }
        // Four numbers: south-west latitude and longitude, then north-east. value() yields an
        // empty item where the list is too short, so an odd request cannot index past the end.
        const QList<QByteArray> n = points.split(',');
        // An invalid tile: its north-east corner south-west of its south-west corner.
        const bool invalid = _invalid.contains(points);
        // Sending the requested bounds back makes the tile cover exactly the area asked for. For
        // an invalid tile the corners trade places: the reply remains good JSON with status
        // success, and the trouble appears only once the tile itself is read.
        const QByteArray sw = invalid ? n.value(2) + ", " + n.value(3) : n.value(0) + ", " + n.value(1);
        const QByteArray ne = invalid ? n.value(0) + ", " + n.value(1) : n.value(2) + ", " + n.value(3);
        const QByteArray carpet("[[10, 20], [30, 40]]");
        const QByteArray body = R"({"status": "success", "data": {"bounds": {"sw": [)" + sw + R"(], "ne": [)" + ne
                                + R"(]}, "stats": {"min": 10, "max": 40, "avg": 25}, "carpet": )" + carpet + "}}";
        return ZvtTestHttpServer::Route{200, "OK", body};
    });
}

void TerrainQueryTest::init()
{
    // The log is emptied so that request counts start at zero in each test.
    _server.clearRequests();
    _failing.clear();
    _invalid.clear();
    // Puts the provider back after unknownElevationProviderFails(), which would otherwise make
    // every later test fail.
    SettingsManager::instance()->flightMapSettings()->elevationMapProvider()->setRawValue(QStringLiteral("Copernicus"));
}

void TerrainQueryTest::coordinateQueryGetsCellValues()
{
    TerrainOfflineQuery query;
    QSignalSpy spy(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    // One point per quadrant, so the answer also proves the order of the heights, and the single
    // request proves that points of one tile share a fetch.
    const QList<QGeoCoordinate> coordinates{coordinate(1, 0), coordinate(1, 1), coordinate(1, 2), coordinate(1, 3)};
    query.requestCoordinateHeights(coordinates);
    QVERIFY(spy.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), true);
    QCOMPARE(spy[0][1].value<QList<double>>(), (QList<double>{10, 20, 30, 40}));
    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(_server.requests()[0].path, QByteArray("/api/v1/carpet"));
    QCOMPARE(QUrl::fromPercentEncoding(_server.requests()[0].query).toUtf8(), "points=" + tilePoints(1));

    // Cached now: answered inside the call, no request.
    query.requestCoordinateHeights({coordinate(1, 3)});
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[1][1].value<QList<double>>(), QList<double>{40});
    QCOMPARE(_server.requests().size(), 1);

    // An empty list is never answered.
    query.requestCoordinateHeights({});
    QCOMPARE(spy.size(), 2);
}

// Here false with error unset means "not loaded yet", and the call itself starts the fetch. While
// tile 2 is on its way, asking for tile 3 must neither start a second fetch nor queue one for
// later.
void TerrainQueryTest::missingTileStartsExactlyOneFetch()
{
    QList<double> heights;
    // Starts as true so that the check below proves the call resets it.
    bool error = true;
    QVERIFY(!TerrainAtCoordinateQuery::getAltitudesForCoordinates({coordinate(2, 0)}, heights, error));
    QVERIFY(!error);
    QVERIFY(!TerrainAtCoordinateQuery::getAltitudesForCoordinates({coordinate(3, 0)}, heights, error));
    QTRY_COMPARE_WITH_TIMEOUT(_server.requests().size(), 1, 30000);
    // Repeats the question until the tile has arrived, this time for another quadrant, which shows
    // that the whole tile was kept.
    QTRY_VERIFY_WITH_TIMEOUT(TerrainAtCoordinateQuery::getAltitudesForCoordinates({coordinate(2, 1)}, heights, error),
                             30000);
    // The same list goes through every call, so only its last entry is sure to belong to the
    // successful one.
    QCOMPARE(heights.last(), 20.0);
    // Still one request after tile 2 arrived, so tile 3 was never fetched.
    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(QUrl::fromPercentEncoding(_server.requests()[0].query).toUtf8(), "points=" + tilePoints(2));
}

void TerrainQueryTest::queuedRequestsAnsweredTileByTile()
{
    TerrainOfflineQuery a, b, c;
    QSignalSpy spyA(&a, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy spyB(&b, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy spyC(&c, &TerrainQueryInterface::coordinateHeightsReceived);
    a.requestCoordinateHeights({coordinate(4, 0)});
    b.requestCoordinateHeights({coordinate(5, 1)});
    // Needs two tiles, one of which is already wanted by the first query. Four points on three
    // distinct tiles must lead to three requests.
    c.requestCoordinateHeights({coordinate(6, 2), coordinate(4, 3)});
    QTRY_VERIFY_WITH_TIMEOUT(spyA.size() == 1 && spyB.size() == 1 && spyC.size() == 1, 30000);
    QCOMPARE(spyA[0][1].value<QList<double>>(), QList<double>{10});
    QCOMPARE(spyB[0][1].value<QList<double>>(), QList<double>{20});
    // Heights follow the order of the question, tile 6 before tile 4, whichever tile arrived
    // first.
    QCOMPARE(spyC[0][1].value<QList<double>>(), (QList<double>{30, 40}));
    QCOMPARE(_server.requests().size(), 3);
}

// The second query waits for tile 8, which the server would deliver, yet it fails along with the
// first. The single request shows that tile 8 was never asked for once the fetch of tile 7 had
// failed.
void TerrainQueryTest::fetchErrorFailsEveryWaitingRequest()
{
    _failing << tilePoints(7);
    TerrainOfflineQuery a, b;
    QSignalSpy spyA(&a, &TerrainQueryInterface::coordinateHeightsReceived);
    QSignalSpy spyB(&b, &TerrainQueryInterface::pathHeightsReceived);
    a.requestCoordinateHeights({coordinate(7, 0)});
    b.requestPathHeights(coordinate(8, 0), coordinate(8, 1));
    QTRY_VERIFY_WITH_TIMEOUT(spyA.size() == 1 && spyB.size() == 1, 30000);
    QCOMPARE(spyA[0][0].toBool(), false);
    QVERIFY(spyA[0][1].value<QList<double>>().isEmpty());
    // A failed path request is answered on the path signal, so the manager has to remember which
    // kind of question each waiting query put.
    QCOMPARE(spyB[0][0].toBool(), false);
    QCOMPARE(_server.requests().size(), 1);
}

void TerrainQueryTest::failedTileWaitsBeforeAskingAgain()
{
    // The first wait (2 s in the product) lasts 100 ms.
    const double factor = ZvtTimerScale::factor();
    ZvtTimerScale::setFactor(0.05);
    // A failing QCOMPARE returns from the function at once; the guard restores the factor on that
    // way out too, so later tests keep their normal timing.
    const auto restore = qScopeGuard([factor]() { ZvtTimerScale::setFactor(factor); });
    _failing << tilePoints(20);
    TerrainOfflineQuery query;
    QSignalSpy spy(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    query.requestCoordinateHeights({coordinate(20, 0)});
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QCOMPARE(spy[0][0].toBool(), false);
    QCOMPARE(_server.requests().size(), 1);

    // Asked again at once, the tile fails without a request.
    query.requestCoordinateHeights({coordinate(20, 1)});
    // Compared without waiting: the refusal must come inside the call.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[1][0].toBool(), false);
    QCOMPARE(_server.requests().size(), 1);

    // Asked again and again once the server answers: one request when the wait is over, and the height.
    _failing.clear();
    // Two questions have been answered so far, both with a failure.
    int asked = 2;
    // Asks again only after the previous question was answered with a failure, so no more than one
    // is open at a time. The loop ends when the latest answer is a success.
    QTRY_VERIFY_WITH_TIMEOUT(([&]() {
        if (spy.size() == asked && !spy.last()[0].toBool()) {
            query.requestCoordinateHeights({coordinate(20, 1)});
            ++asked;
        }
        return spy.size() == asked && spy.last()[0].toBool();
    }()), 30000);
    QCOMPARE(spy.last()[1].value<QList<double>>(), QList<double>{20});
    // One request for the first failure and one after the wait. The refused questions in between
    // must not have reached the server.
    QCOMPARE(_server.requests().size(), 2);
}

void TerrainQueryTest::destroyedQueryGetsNothing()
{
    // This query asks first, so the fetch is started on its behalf. Its destruction must not
    // cancel the tile for the second query, nor lead to a call on the deleted object.
    auto *gone = new TerrainOfflineQuery;
    QSignalSpy spyGone(gone, &TerrainQueryInterface::coordinateHeightsReceived);
    TerrainOfflineQuery kept;
    QSignalSpy spyKept(&kept, &TerrainQueryInterface::coordinateHeightsReceived);
    gone->requestCoordinateHeights({coordinate(9, 0)});
    kept.requestCoordinateHeights({coordinate(9, 1)});
    // Deleted before the event loop runs again, so the answer is still outstanding. The spy may
    // outlive the object it watches.
    delete gone;
    QVERIFY(spyKept.wait(ZvtTest::scaledMs(30000)));
    QCOMPARE(spyKept[0][1].value<QList<double>>(), QList<double>{20});
    QCOMPARE(spyGone.size(), 0);
}

void TerrainQueryTest::pathSampling_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("samples");
    // Steps are at most 30 m long and both ends are sampled: 95 m needs four steps and so five
    // samples, 29.9 m fits in one step. A path of no length still yields its two ends.
    QTest::newRow("95 m") << 95.0 << 5;
    QTest::newRow("29.9 m") << 29.9 << 2;
    QTest::newRow("0 m") << 0.0 << 2;
}

void TerrainQueryTest::pathSampling()
{
    QFETCH(double, metres);
    QFETCH(int, samples);
    const QGeoCoordinate from = coordinate(10, 0);
    // Even 95 m at 45 degrees moves only about 67 m north and east, which stays inside the
    // starting cell, so the path needs a single tile.
    const QGeoCoordinate to = from.atDistanceAndAzimuth(metres, 45.0);
    double first = -1, last = -1;
    const QList<QGeoCoordinate> coordinates = TerrainTileManager::pathQueryToCoords(from, to, first, last);
    QCOMPARE(coordinates.size(), samples);
    // The end point must be the given coordinate itself, not one reached by adding up steps.
    QCOMPARE(coordinates.last(), to);
    QVERIFY(first <= 30.0 && last <= 30.0);
    if (metres == 0.0) {
        QCOMPARE(first, 0.0);
        QCOMPARE(last, 0.0);
    }

    // The same path through the full query must agree with the direct call in sample count and
    // spacing.
    TerrainPathQuery query(false);
    QSignalSpy spy(&query, &TerrainPathQuery::terrainDataReceived);
    query.requestData(from, to);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QVERIFY(spy[0][0].toBool());
    const auto info = spy[0][1].value<TerrainPathQuery::PathHeightInfo_t>();
    QCOMPARE(info.heights.size(), samples);
    QCOMPARE(info.heights.first(), 10.0);
    QCOMPARE(info.distanceBetween, first);
}

void TerrainQueryTest::unknownElevationProviderFails()
{
    SettingsManager::instance()->flightMapSettings()->elevationMapProvider()->setRawValue(QStringLiteral("Nowhere"));
    TerrainOfflineQuery query;
    QSignalSpy spy(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    // Besides silencing the warning, this demands it: the test fails if no matching message
    // appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown elevation provider")));
    query.requestCoordinateHeights({coordinate(11, 0)});
    // No waiting here either; without a provider there is nothing to fetch, so the failure has to
    // come inside the call.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), false);
    QCOMPARE(_server.requests().size(), 0);
}

void TerrainQueryTest::invalidTileFetchedBoundedTimes()
{
    _invalid << tilePoints(12);
    TerrainOfflineQuery query;
    QSignalSpy spy(&query, &TerrainQueryInterface::coordinateHeightsReceived);
    query.requestCoordinateHeights({coordinate(12, 0)});
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QCOMPARE(spy[0][0].toBool(), false);
    // The server answers with 200 each time, so this is not a fetch error and the tile is asked
    // for again. The limit ends that cycle, and only then is the waiting query told of the
    // failure.
    QCOMPARE(_server.requests().size(), TerrainTileManager::maxInvalidArrivals);
}

// An offline query has no carpet operation. The call must warn and emit nothing, not even a
// failure, so a caller that waits for an answer would wait in vain.
void TerrainQueryTest::offlineQueryBaseOperations()
{
    TerrainOfflineQuery query;
    QSignalSpy spy(&query, &TerrainQueryInterface::carpetHeightsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Not Supported")));
    query.requestCarpetHeights(coordinate(13, 0), coordinate(13, 3), false);
    QTest::qWait(50);
    QCOMPARE(spy.size(), 0);
}

void TerrainQueryTest::batchesOfCoordinateQueries()
{
    // One tile, loaded first; each query asks 20 points of its own quadrant.
    QList<double> heights;
    bool error = false;
    (void)TerrainAtCoordinateQuery::getAltitudesForCoordinates({coordinate(14, 0)}, heights, error);
    // With the tile already loaded, the timing below depends on the batching alone and not on the
    // network.
    QTRY_VERIFY_WITH_TIMEOUT(TerrainAtCoordinateQuery::getAltitudesForCoordinates({coordinate(14, 0)}, heights, error),
                             30000);
    QList<TerrainAtCoordinateQuery *> queries;
    QList<QSharedPointer<QSignalSpy>> spies;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int q = 0; q < 4; ++q) {
        queries << new TerrainAtCoordinateQuery(false, this);
        spies << QSharedPointer<QSignalSpy>::create(queries.last(), &TerrainAtCoordinateQuery::terrainDataReceived);
        // Three queries of 20 points fill a batch with 60; the fourth would bring it to 80 and is
        // held back.
        queries.last()->requestData(QList<QGeoCoordinate>(20, coordinate(14, q)));
        // requestData() only queues, even when the tile is in memory, so that neighbouring queries
        // can share a batch.
        QCOMPARE(spies.last()->size(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(spies[2]->size() == 1, 30000);
    // Not waited for: the first three queries share a batch, so when the third has its answer the
    // first two must have theirs.
    QCOMPARE(spies[0]->size(), 1);
    QCOMPARE(spies[1]->size(), 1);
    QCOMPARE(spies[3]->size(), 0); // the fourth waits for the next period
    for (int q = 0; q < 3; ++q) {
        QVERIFY((*spies[q])[0][0].toBool());
        // The batch comes back as one list of 60 heights. Each query has to receive its own 20,
        // which the different quadrants make visible.
        QCOMPARE((*spies[q])[0][1].value<QList<double>>(), QList<double>(20, kQuadrantHeights[q]));
    }
    QTRY_COMPARE_WITH_TIMEOUT(spies[3]->size(), 1, 30000);
    QCOMPARE((*spies[3])[0][1].value<QList<double>>(), QList<double>(20, kQuadrantHeights[3]));
    qDeleteAll(queries);
}

// The heights of a batch are dealt out by position. If the deleted middle query were simply
// skipped, the third would get the second's heights, 20 in place of 30.
void TerrainQueryTest::deletedQueryDoesNotShiftHeights()
{
    QList<TerrainAtCoordinateQuery *> queries;
    QList<QSharedPointer<QSignalSpy>> spies;
    for (int q = 0; q < 3; ++q) {
        queries << new TerrainAtCoordinateQuery(true);
        spies << QSharedPointer<QSignalSpy>::create(queries.last(), &TerrainAtCoordinateQuery::terrainDataReceived);
        queries.last()->requestData(QList<QGeoCoordinate>(20, coordinate(15, q)));
    }
    // Deleted before control returns to the event loop, while its points are still waiting with
    // the others.
    delete queries[1];
    QTRY_VERIFY_WITH_TIMEOUT(spies[0]->size() == 1 && spies[2]->size() == 1, 30000);
    QCOMPARE((*spies[0])[0][1].value<QList<double>>(), QList<double>(20, 10));
    QCOMPARE((*spies[2])[0][1].value<QList<double>>(), QList<double>(20, 30));
}

void TerrainQueryTest::failedBatchRestartsTimerForQueued()
{
    _failing << tilePoints(16);
    auto *failing = new TerrainAtCoordinateQuery(true);
    QSignalSpy failSpy(failing, &TerrainAtCoordinateQuery::terrainDataReceived);
    // 60 points fill a batch by themselves, so the single point asked for next has to wait for the
    // following batch.
    failing->requestData(QList<QGeoCoordinate>(60, coordinate(16, 0)));
    auto *queued = new TerrainAtCoordinateQuery(true);
    QSignalSpy queuedSpy(queued, &TerrainAtCoordinateQuery::terrainDataReceived);
    // Tile 17 is not in _failing, so this query can succeed if its batch is ever sent.
    queued->requestData({coordinate(17, 2)});
    QTRY_COMPARE_WITH_TIMEOUT(failSpy.size(), 1, 30000);
    QCOMPARE(failSpy[0][0].toBool(), false);
    // No later request comes: the queued one still goes out and is answered.
    QTRY_COMPARE_WITH_TIMEOUT(queuedSpy.size(), 1, 30000);
    QCOMPARE(queuedSpy[0][0].toBool(), true);
    QCOMPARE(queuedSpy[0][1].value<QList<double>>(), QList<double>{30});
}

void TerrainQueryTest::polyPath()
{
    // Four points make three legs, around the tile from south-west to north-west: 10 to 20, 20 to
    // 40 and 40 to 30.
    const QList<QGeoCoordinate> line{coordinate(18, 0), coordinate(18, 1), coordinate(18, 3), coordinate(18, 2)};
    TerrainPolyPathQuery query(false);
    QSignalSpy spy(&query, &TerrainPolyPathQuery::terrainDataReceived);
    query.requestData(line);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 30000);
    QVERIFY(spy[0][0].toBool());
    const auto infos = spy[0][1].value<QList<TerrainPathQuery::PathHeightInfo_t>>();
    QCOMPARE(infos.size(), 3);
    QCOMPARE(infos[0].heights.first(), 10.0);
    QCOMPARE(infos[0].heights.last(), 20.0);
    // Ends at 30 only if the legs are stored in path order.
    QCOMPARE(infos[2].heights.last(), 30.0);
    // Gives a wrong second signal time to show up; there must be one for the whole line, not one
    // per leg.
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);

    // Leg 2 runs into a tile that fails: one failure with no infos.
    _failing << tilePoints(19);
    // Leg 1 stays in tile 20, which the server answers because init() has emptied _failing. Its
    // good result must be dropped when leg 2 fails, as a partial list could pass for a complete
    // path.
    const QList<QGeoCoordinate> failing{coordinate(20, 0), coordinate(20, 1), coordinate(19, 0), coordinate(20, 2)};
    TerrainPolyPathQuery second(false);
    QSignalSpy secondSpy(&second, &TerrainPolyPathQuery::terrainDataReceived);
    second.requestData(failing);
    QTRY_COMPARE_WITH_TIMEOUT(secondSpy.size(), 1, 30000);
    QCOMPARE(secondSpy[0][0].toBool(), false);
    QVERIFY(secondSpy[0][1].value<QList<TerrainPathQuery::PathHeightInfo_t>>().isEmpty());
    QTest::qWait(50);
    QCOMPARE(secondSpy.size(), 1);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // Held by pointer so that ownership can be handed over at the end and the application
    // destroyed at a chosen moment.
    auto app = std::make_unique<ZvtTestApplication>(argc, argv);
    int result = 0;
    {
        // The inner block destroys the test object, and with it the server whose handler captures
        // this, before the shutdown below begins.
        TerrainQueryTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    // The tile manager and its network thread end while the application object is still whole: among the static
    // destructors after it, the thread's last events crashed the process.
    if (!ZvtTestApplication::endsBeforeApplication(std::move(app), TerrainTileManager::instance())) {
        fprintf(stderr, "FAIL!  : the terrain tile manager outlived the application\n");
        // Fails the run even if every test passed, so a shutdown in the wrong order cannot go
        // unnoticed.
        return 1;
    }
    return result;
}

#include "TerrainQueryTest.moc"
