/*
 * Checks the plan thumbnail renderer with snapshots of real plans, with snapshots built by hand,
 * and with map renders whose tiles come from a local HTTP server. init() gives each test a fresh
 * plan and the Bing Hybrid map; tests that need tiles switch to the custom URL, which cleanup()
 * takes away again. The map type is fixed when a snapshot is taken, so the settings must be
 * changed before that. The server answers from the event loop of the test's thread, so a map
 * render runs on a pool thread while this one keeps processing events.
 */
#include "BadInputRunner.h"
#include "FlightMapSettings.h"
#include "MapProviderSettings.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "PlanThumbnail.h"
#include "PlanThumbnailConstants.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "VehicleTestSupport.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <atomic>
#include <cmath>
#include <memory>

// The thumbnail renderer: snapshots of real plans, the fit to map tiles, and tiles served by a local HTTP
// server behind the custom-URL map provider (404s, stalls, undecodable tiles).
class PlanThumbnailRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mapTypeFromSettings_data();
    void mapTypeFromSettings();
    void homeAndWaypoint();
    void emptyPlanDrawsHome();
    void spansAndClamping();
    void closedPathOfTwoIsALine();
    void finishCropsTheMiddle_data();
    void finishCropsTheMiddle();
    void tileRequestForm();
    void outsideTileHostThroughOverride();
    void renderOverTiles();
    void oneMissingTileGivesNoMapPicture();
    void stalledTilesTimeOut();
    void stalledTilesEndWhenCancelled();
    void badTileBytes();

private:
    void _useCustomTiles(ZvtTestHttpServer &server);
    static void _setMapSettings(const QString &provider, const QString &type);
    static QByteArray _tilePng(const QColor &color);
    /// The snapshot of a plan with home at (47, 8) and one waypoint 10 m north of it.
    PlanThumbnail::Snapshot _homeAndWaypoint();
    /// Runs the map render on a pool thread while this thread serves the tiles.
    static QImage _renderOnWorker(const PlanThumbnail::Snapshot &snapshot, qint64 *elapsedMs = nullptr);

    // Made anew by init() and dropped by cleanup(), so no mission items pass from one test to the
    // next.
    std::unique_ptr<TestPlan> _plan;
};

void PlanThumbnailRenderTest::init()
{
    // A rover: its path starts at home, so home and a waypoint make one leg.
    _plan = std::make_unique<TestPlan>(MAV_TYPE_GROUND_ROVER, MAV_AUTOPILOT_ARDUPILOTMEGA);
    _plan->controller->setFlyView(false);
    _plan->controller->start();
    // The map settings outlive a single test, so they are put back to a known pair here rather
    // than after use.
    _setMapSettings(QStringLiteral("Bing"), QStringLiteral("Hybrid"));
}

void PlanThumbnailRenderTest::cleanup()
{
    _plan.reset();
    // A custom URL left behind would point later tests at a server that no longer exists.
    MapProviderSettings::resetValue(MapProviderSettings::CustomURL);
}

// Stores the strings as given, without trimming or checking, which is what lets
// mapTypeFromSettings() feed in padded and unknown names.
void PlanThumbnailRenderTest::_setMapSettings(const QString &provider, const QString &type)
{
    FlightMapSettings *settings = SettingsManager::instance()->flightMapSettings();
    settings->mapProvider()->setRawValue(provider);
    settings->mapType()->setRawValue(type);
}

// The server has to listen before its base URL is put into the setting. Tile x 68000, y 46000 at
// zoom 17 is then requested as /17/68000/46000.png. Call this before taking a snapshot, which
// keeps the map type it was made with.
void PlanThumbnailRenderTest::_useCustomTiles(ZvtTestHttpServer &server)
{
    QVERIFY(server.listen());
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, server.base() + QStringLiteral("/{z}/{x}/{y}.png"));
    _setMapSettings(QStringLiteral("CustomURL"), QStringLiteral("Custom"));
}

// PNG is lossless and RGB32 has no transparency, so a pixel of the finished picture can be
// compared with exactly this colour.
QByteArray PlanThumbnailRenderTest::_tilePng(const QColor &color)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// Home is set again after the insertion, so the snapshot has this exact position whatever the
// insertion did to it. The wait for the leg sits in a lambda because QTRY_COMPARE returns without
// a value on failure, which a function returning a snapshot does not allow. A failure there is
// recorded, and the snapshot is still returned.
PlanThumbnail::Snapshot PlanThumbnailRenderTest::_homeAndWaypoint()
{
    MissionController *mission = _plan->controller->missionController();
    const QGeoCoordinate home(47.0, 8.0, 0);
    mission->setPlannedHomePosition(home);
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(10, 0), -1);
    mission->setPlannedHomePosition(home);
    // The flight path is recalculated on a later turn of the event loop.
    [&]() { QTRY_COMPARE(mission->simpleFlightPathSegments()->count(), 1); }();
    return PlanThumbnail::snapshotFromMission(mission);
}

// Blocking on the future would starve the server, whose answers need this thread's event loop, so
// events are processed in turns of up to 20 ms until the render ends.
QImage PlanThumbnailRenderTest::_renderOnWorker(const PlanThumbnail::Snapshot &snapshot, qint64 *elapsedMs)
{
    QElapsedTimer timer;
    timer.start();
    // The snapshot is captured by value, so the worker reads its own copy and not the caller's.
    QFuture<QImage> future = QtConcurrent::run([snapshot]() { return PlanThumbnail::renderWithMap(snapshot); });
    QDeadlineTimer deadline(60000);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (elapsedMs) {
        *elapsedMs = timer.elapsed();
    }
    // Reached only after the 60 second deadline. The worker is still waited for, because the
    // caller's server must not go away while the render uses it.
    if (!future.isFinished()) {
        qWarning() << "the map render did not end";
        future.waitForFinished();
    }
    return future.result();
}

void PlanThumbnailRenderTest::mapTypeFromSettings_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << "Bing" << "Hybrid" << "Bing Hybrid";
    // Padding around both names is removed before they are joined with a space.
    QTest::newRow("trimmed") << " CustomURL " << " Custom " << "CustomURL Custom";
    // An elevation provider has no picture to draw on, so it falls back to the street map just
    // like an unknown name.
    QTest::newRow("elevation provider") << "Copernicus" << "" << "Street Map";
    QTest::newRow("unknown provider") << "Nowhere" << "Map" << "Street Map";
}

void PlanThumbnailRenderTest::mapTypeFromSettings()
{
    QFETCH(QString, provider);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    _setMapSettings(provider, type);
    QCOMPARE(PlanThumbnail::thumbnailMapType(), expected);
    // The snapshot must carry the same type, since the renderer works from the snapshot.
    QCOMPARE(_homeAndWaypoint().mapType, expected);
}

void PlanThumbnailRenderTest::homeAndWaypoint()
{
    const PlanThumbnail::Snapshot snapshot = _homeAndWaypoint();
    const QGeoCoordinate home(47.0, 8.0);
    const QGeoCoordinate waypoint = home.atDistanceAndAzimuth(10, 0);
    QCOMPARE(snapshot.mapType, QStringLiteral("Bing Hybrid"));
    QCOMPARE(snapshot.segments.size(), 1);
    // Distances are in metres, so the positions must agree within a centimetre.
    QVERIFY(snapshot.segments[0].first.distanceTo(home) < 0.01);
    QVERIFY(snapshot.segments[0].second.distanceTo(waypoint) < 0.01);
    // A ring at the waypoint only: the settings item (home) is not drawn.
    QCOMPARE(snapshot.paths.size(), 1);
    QCOMPARE(snapshot.paths[0].coordinates.size(), 1);
    QVERIFY(snapshot.paths[0].coordinates[0].distanceTo(waypoint) < 0.01);

    PlanThumbnail::Bounds bounds;
    QVERIFY(PlanThumbnail::contentBounds(snapshot, bounds));
    // The box is the content plus 0.0005 degrees on each side. Home and waypoint share a
    // longitude, which makes it 0.001 degrees wide. Ten metres north is about 0.00009 degrees, so
    // it is about 0.00109 degrees high, with the north edge measured from the waypoint.
    QVERIFY(qAbs(bounds.west - (8.0 - 0.0005)) < 1e-9);
    QVERIFY(qAbs(bounds.east - (8.0 + 0.0005)) < 1e-9);
    QVERIFY(qAbs(bounds.south - (47.0 - 0.0005)) < 1e-9);
    QVERIFY(qAbs(bounds.north - (waypoint.latitude() + 0.0005)) < 1e-9);

    const PlanThumbnail::Layout layout = PlanThumbnail::computeLayout(snapshot);
    QVERIFY(layout.valid);
    // At zoom 17 the world is 256 * 2^17 pixels wide, about 93207 per degree of longitude, so the
    // box of 0.001 degrees covers about 93 pixels.
    QCOMPARE(layout.zoom, 17);
    // A difference below 10 means at most 10 tiles in each direction, and 10 tiles of 256 pixels
    // give the 2560 allowed for the crop below.
    QVERIFY(layout.tileXMax - layout.tileXMin < 10 && layout.tileYMax - layout.tileYMin < 10);
    QVERIFY(layout.cropWidth >= 2 && layout.cropWidth <= 2560);

    const QImage image = PlanThumbnail::renderRouteOnly(snapshot);
    QCOMPARE(image.size(), QSize(120, 70));
    // Drawn pixels are the route's yellow (blended by antialiasing and scaling), the rest is transparent.
    int drawn = 0;
    int transparent = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QColor c = image.pixelColor(x, y);
            transparent += (c.alpha() == 0) ? 1 : 0;
            // Only pixels more than half opaque are judged by colour, as the colour of nearly
            // transparent edge pixels is imprecise.
            if (c.alpha() > 128) {
                drawn++;
                QVERIFY2(c.red() > 200 && c.green() > 170 && c.blue() < 60, qPrintable(c.name(QColor::HexArgb)));
            }
        }
    }
    QVERIFY2(drawn > 10, qPrintable(QString::number(drawn)));
    // Of the 8400 pixels more than 4200 must be fully clear, which a filled background would fail.
    QVERIFY(transparent > image.width() * image.height() / 2);
}

void PlanThumbnailRenderTest::emptyPlanDrawsHome()
{
    MissionController *mission = _plan->controller->missionController();
    // Before a home position is set there is nothing to draw, and the result is a null picture
    // rather than a blank one. A null mission is accepted and gives an empty snapshot too.
    QVERIFY(!PlanThumbnail::snapshotFromMission(mission).hasContent());
    QVERIFY(PlanThumbnail::renderRouteOnly(PlanThumbnail::snapshotFromMission(mission)).isNull());
    QVERIFY(!PlanThumbnail::snapshotFromMission(nullptr).hasContent());

    mission->setPlannedHomePosition(QGeoCoordinate(-33.9, 18.4, 0));
    const PlanThumbnail::Snapshot snapshot = PlanThumbnail::snapshotFromMission(mission);
    // With no waypoints, home itself becomes the single ring; homeAndWaypoint() shows that it is
    // left out once there is a waypoint.
    QCOMPARE(snapshot.segments.size(), 0);
    QCOMPARE(snapshot.paths.size(), 1);
    QCOMPARE(snapshot.paths[0].coordinates.size(), 1);
    QCOMPARE(snapshot.paths[0].coordinates[0].latitude(), -33.9);
    QCOMPARE(PlanThumbnail::renderRouteOnly(snapshot).size(), QSize(120, 70));
}

void PlanThumbnailRenderTest::spansAndClamping()
{
    PlanThumbnail::Snapshot snapshot;
    snapshot.mapType = QStringLiteral("Bing Hybrid");
    // Spans 0.5 degrees of latitude and 3 of longitude. Limits of (2, 2) are exceeded by the
    // longitude and (2, 4) are not, which also fixes the order of the arguments: latitude first.
    // Swapped, the second check would fail.
    snapshot.segments.append({QGeoCoordinate(10, 5), QGeoCoordinate(10.5, 8)});
    QVERIFY(PlanThumbnail::spanExceeds(snapshot, 2, 2));
    QVERIFY(!PlanThumbnail::spanExceeds(snapshot, 2, 4));
    QVERIFY(!PlanThumbnail::spanExceeds(PlanThumbnail::Snapshot(), 2, 2));

    PlanThumbnail::Snapshot polar;
    polar.mapType = QStringLiteral("Bing Hybrid");
    polar.paths.append({{QGeoCoordinate(89, 10), QGeoCoordinate(89, 10.01)}, false});
    // A default-constructed coordinate is invalid; it must be passed over without spoiling the
    // bounds of the valid ones.
    polar.paths.append({{QGeoCoordinate()}, false});
    PlanThumbnail::Bounds bounds;
    QVERIFY(PlanThumbnail::contentBounds(polar, bounds));
    // Latitude 89 lies beyond the edge of the Web Mercator map and is pulled back to it. North and
    // south are equal because the margin is clamped as well, so the layout has to cope with a box
    // of no height.
    QCOMPARE(bounds.north, 85.05112878);
    QCOMPARE(bounds.south, 85.05112878);
    // The tiles come from the top row of the map.
    const PlanThumbnail::Layout layout = PlanThumbnail::computeLayout(polar);
    QVERIFY(layout.valid);
    QCOMPARE(layout.tileYMin, 0);

    PlanThumbnail::Snapshot invalidOnly;
    invalidOnly.mapType = QStringLiteral("Bing Hybrid");
    invalidOnly.paths.append({{QGeoCoordinate()}, false});
    // When nothing valid remains there are no bounds, and so no picture.
    QVERIFY(!PlanThumbnail::contentBounds(invalidOnly, bounds));
    QVERIFY(PlanThumbnail::renderRouteOnly(invalidOnly).isNull());
}

void PlanThumbnailRenderTest::closedPathOfTwoIsALine()
{
    auto render = [](const QList<QGeoCoordinate> &coordinates, bool closed) {
        PlanThumbnail::Snapshot snapshot;
        snapshot.mapType = QStringLiteral("Bing Hybrid");
        snapshot.paths.append({coordinates, closed});
        return PlanThumbnail::renderRouteOnly(snapshot);
    };
    const QList<QGeoCoordinate> two{QGeoCoordinate(47, 8), QGeoCoordinate(47.001, 8.002)};
    // Closing a path of two points would only run back over the same line. Drawing it twice would
    // strengthen the antialiased edges, and an exact comparison of the pictures would show it.
    QCOMPARE(render(two, true), render(two, false));
    // The third point makes a triangle, so closing the path adds a visible edge back to the first
    // point.
    const QList<QGeoCoordinate> three = two + QList<QGeoCoordinate>{QGeoCoordinate(47, 8.002)};
    QVERIFY(render(three, true) != render(three, false));
}

void PlanThumbnailRenderTest::finishCropsTheMiddle_data()
{
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("same aspect") << QSize(240, 140) << QSize(120, 70);
    // The picture is scaled until it covers 120 x 70, using the larger of the two factors. For 300
    // x 100 these are 0.4 and 0.7, so it becomes 210 x 70 and loses 45 columns on each side.
    QTest::newRow("wider") << QSize(300, 100) << QSize(210, 70);
    // The factors are 1 and 0.5, so the size stays and 35 rows go at the top and at the bottom.
    QTest::newRow("taller") << QSize(120, 140) << QSize(120, 140);
}

void PlanThumbnailRenderTest::finishCropsTheMiddle()
{
    QFETCH(QSize, input);
    QFETCH(QSize, scaled);
    QImage image(input, QImage::Format_ARGB32);
    for (int x = 0; x < input.width(); x++) {
        for (int y = 0; y < input.height(); y++) {
            // The colours vary with both coordinates, so a crop taken from the wrong place does
            // not match.
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256));
        }
    }
    // The aspect ratio is ignored because the row already gives the final size; keeping it could
    // change that size by rounding.
    const QImage expectedScaled = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage expected = expectedScaled.copy((scaled.width() - 120) / 2, (scaled.height() - 70) / 2, 120, 70);
    QCOMPARE(PlanThumbnail::finishThumbnail(image), expected);
    QVERIFY(PlanThumbnail::finishThumbnail(QImage()).isNull());
}

void PlanThumbnailRenderTest::tileRequestForm()
{
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    // The request is only built here and not sent, so its address and headers can be checked
    // without the server taking part.
    const QNetworkRequest request = PlanThumbnail::tileRequest(QStringLiteral("CustomURL Custom"), 17, 68000, 46000);
    QCOMPARE(request.url().toString(), server.base() + QStringLiteral("/17/68000/46000.png"));
    QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(), PlanThumbnailConstants::tileUserAgent);
    QCOMPARE(request.rawHeader("Accept"), QByteArray("*/*"));
    QCOMPARE(request.transferTimeout(), 8000);
    QVERIFY(!request.hasRawHeader("Referrer"));
    QVERIFY(!request.hasRawHeader("User-Token"));

    // Without a custom URL the tile has no URL: the fetch fails without a request.
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, QString());
    QVERIFY(!PlanThumbnail::tileRequest(QStringLiteral("CustomURL Custom"), 17, 1, 1).url().isValid());
    QVERIFY(_renderOnWorker(_homeAndWaypoint()).isNull());
    // Still zero after the render, which shows that the missing URL ended it before anything
    // reached the network.
    QCOMPARE(server.requests().size(), 0);
}

void PlanThumbnailRenderTest::outsideTileHostThroughOverride()
{
    // getTileURL() takes x, y and zoom, while tileRequest() takes zoom, x and y. The arguments (1,
    // 2, 3) here and (3, 1, 2) below therefore name the same tile, which the path comparison
    // relies on.
    const QUrl outside = UrlFactory::getTileURL(u"Bing Hybrid", 1, 2, 3);
    QVERIFY(outside.isValid() && !outside.host().startsWith(QLatin1String("127.")));
    const QUrl replaced = ZvtServiceUrls::hostOverride();
    ZvtServiceUrls::setHostOverride(QUrl(QStringLiteral("http://127.0.0.1:4711")));
    const QUrl url = PlanThumbnail::tileRequest(QStringLiteral("Bing Hybrid"), 3, 1, 2).url();
    // Put back before the comparisons, because a failing one returns at once and would leave the
    // override in place for later tests.
    ZvtServiceUrls::setHostOverride(replaced);
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.port(), 4711);
    // The override replaces scheme, host and port only; path and query must survive, since they
    // name the tile.
    QCOMPARE(url.path(), outside.path());
    QCOMPARE(url.query(), outside.query());
}

void PlanThumbnailRenderTest::renderOverTiles()
{
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    // Blue is far from the yellow of the route, so the two are easy to tell apart in the result.
    const QByteArray blue = _tilePng(QColor(0, 0, 255));
    server.setHandler([blue](const ZvtTestHttpServer::Request &) {
        return ZvtTestHttpServer::Route{200, "OK", blue};
    });
    const PlanThumbnail::Snapshot snapshot = _homeAndWaypoint();
    QCOMPARE(snapshot.mapType, QStringLiteral("CustomURL Custom"));
    const PlanThumbnail::Layout layout = PlanThumbnail::computeLayout(snapshot);
    QVERIFY(layout.valid);
    QCOMPARE(layout.zoom, 17);

    const QImage image = _renderOnWorker(snapshot);
    QCOMPARE(image.size(), QSize(120, 70));
    // The corner is pure tile colour: the map reaches the edge of the picture and the route does
    // not.
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
    bool route = false;
    for (int y = 0; y < image.height() && !route; y++) {
        for (int x = 0; x < image.width() && !route; x++) {
            const QColor c = image.pixelColor(x, y);
            route = c.red() > 200 && c.green() > 180 && c.blue() < 80;
        }
    }
    QVERIFY(route);

    // Every tile of the range once, each with the renderer's headers.
    const int tiles = (layout.tileXMax - layout.tileXMin + 1) * (layout.tileYMax - layout.tileYMin + 1);
    // Tile ranges include both ends, hence the + 1 in the count: columns 3 to 4 and rows 7 to 7
    // are two tiles. Together with the equal number of distinct paths below, this rules out both a
    // skipped tile and a repeated one.
    QCOMPARE(server.requests().size(), tiles);
    QSet<QByteArray> paths;
    for (const ZvtTestHttpServer::Request &request : server.requests()) {
        QCOMPARE(request.headers.value("user-agent"), PlanThumbnailConstants::tileUserAgent);
        QCOMPARE(request.headers.value("accept"), QByteArray("*/*"));
        paths.insert(request.path);
    }
    QCOMPARE(paths.size(), tiles);
    QVERIFY(paths.contains(QStringLiteral("/17/%1/%2.png").arg(layout.tileXMin).arg(layout.tileYMin).toUtf8()));
}

void PlanThumbnailRenderTest::oneMissingTileGivesNoMapPicture()
{
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    // A plan wide enough for several tiles, one of which the server does not have.
    MissionController *mission = _plan->controller->missionController();
    const QGeoCoordinate home(47.0, 8.0, 0);
    mission->setPlannedHomePosition(home);
    // 400 m at 60 degrees is about 346 m east and 200 m north, a far larger box than that of the
    // other plans.
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(400, 60), -1);
    mission->setPlannedHomePosition(home);
    QTRY_COMPARE(mission->simpleFlightPathSegments()->count(), 1);
    const PlanThumbnail::Snapshot snapshot = PlanThumbnail::snapshotFromMission(mission);
    const PlanThumbnail::Layout layout = PlanThumbnail::computeLayout(snapshot);
    QVERIFY(layout.valid);
    // The test needs at least two tiles; with a single one, the missing tile would be the whole
    // map.
    QVERIFY(layout.tileXMax > layout.tileXMin || layout.tileYMax > layout.tileYMin);

    const QByteArray green = _tilePng(QColor(0, 160, 0));
    // The tile at the far corner of the range is the one refused, and the others are answered
    // normally.
    const QByteArray missing = QStringLiteral("/%1/%2/%3.png").arg(layout.zoom).arg(layout.tileXMax).arg(layout.tileYMax).toUtf8();
    server.setHandler([green, missing](const ZvtTestHttpServer::Request &request) {
        return request.path == missing ? ZvtTestHttpServer::Route{404, "Not Found", {}}
                                       : ZvtTestHttpServer::Route{200, "OK", green};
    });
    // One failed tile discards the whole map picture, so no thumbnail with a hole is made.
    QVERIFY(_renderOnWorker(snapshot).isNull());
    // A single request means that a tile answered with 404 is not tried again.
    QCOMPARE(server.count(missing), 1);
    QCOMPARE(PlanThumbnail::renderRouteOnly(snapshot).size(), QSize(120, 70));
}

void PlanThumbnailRenderTest::stalledTilesTimeOut()
{
    // A server that takes the requests and never answers within the renderer's patience.
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    // Longer than the 8 second transfer timeout, so the renderer gives up first, and shorter than
    // the 60 seconds _renderOnWorker() waits.
    server.setAnswerDelayMs(40000);
    const PlanThumbnail::Snapshot snapshot = _homeAndWaypoint();
    qint64 elapsed = 0;
    // The elapsed time is checked against 7500 ms, which leaves half a second of tolerance below
    // the 8000 ms timeout.
    QVERIFY(_renderOnWorker(snapshot, &elapsed).isNull());
    QVERIFY(server.requests().size() >= 1);
    // Abandoned by the transfer timeout, not by anything sooner.
    QVERIFY2(elapsed >= 7500, qPrintable(QString::number(elapsed)));
}

void PlanThumbnailRenderTest::stalledTilesEndWhenCancelled()
{
    // The plan (or the application) going away while tiles hang: the worker gives up within a poll, long before
    // the transfer timeout, so nothing waits for it at exit.
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    server.setAnswerDelayMs(40000);
    const PlanThumbnail::Snapshot snapshot = _homeAndWaypoint();
    // Shared by value with the worker, so the flag lives as long as either side needs it; it is
    // atomic because two threads use it.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    QFuture<QImage> future = QtConcurrent::run(
        [snapshot, stop]() { return PlanThumbnail::renderWithMap(snapshot, [stop]() { return stop->load(); }); });
    // A failing check returns early. The guard then stops the render and waits for it, and since
    // it is declared last it runs before the future and the server are destroyed.
    const auto finish = qScopeGuard([&]() {
        stop->store(true);
        future.waitForFinished();
    });
    // Waits until a tile has been requested, so that the cancel meets a render already waiting for
    // the network and not one yet to start.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), ZvtTest::scaledMs(10000));
    QVERIFY(!future.isFinished());
    stop->store(true);
    // Half the transfer timeout is the limit, so a render that ended only through that timeout
    // would fail here.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), PlanThumbnail::tileTimeoutMs / 2);
    QVERIFY(future.result().isNull());
}

void PlanThumbnailRenderTest::badTileBytes()
{
    ZvtTestHttpServer server;
    _useCustomTiles(server);
    const PlanThumbnail::Snapshot snapshot = _homeAndWaypoint();
    QByteArray current;
    // Captured by reference, so each round serves its own bytes without a new handler. The handler
    // runs in this thread's event loop, so setting `current` between renders does not race with
    // it.
    server.setHandler([&current](const ZvtTestHttpServer::Request &) {
        return ZvtTestHttpServer::Route{200, "OK", current};
    });
    ZvtTest::BadInputRunner runner(QStringLiteral("thumbnail-tile"), 10000);
    const QList<QByteArray> inputs = ZvtTest::mutations(_tilePng(QColor(10, 120, 200)), 60, 38);
    for (int i = 0; i < inputs.size(); i++) {
        current = inputs[i];
        runner.begin(i, inputs[i]);
        const QImage image = _renderOnWorker(snapshot);
        // A null picture counts as a refusal and is a good outcome for damaged bytes. A tile that
        // still decodes must lead to a thumbnail of the normal size.
        const bool accepted = !image.isNull();
        const QString problem = (accepted && image.size() != QSize(120, 70)) ? QStringLiteral("wrong size") : QString();
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(PlanThumbnailRenderTest)
#include "PlanThumbnailRenderTest.moc"
