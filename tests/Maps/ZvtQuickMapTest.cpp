/*
 * Checks the map item from its properties down to its pixels: coordinates are turned into item
 * positions and back, and screenshots are compared with the colour expected for the tile under
 * each sample point. Cases get a new window but share one tile server, whose request log and
 * per-path answers reveal or steer what the map fetches. Tests that follow requests also look into
 * the tiled map's pending and failed tiles.
 */
#include "MapProviderSettings.h"
#include "MapViewTestSupport.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtGeoTileFetcher.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtLocalServices.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtPositioning/QGeoPolygon>
#include <QtPositioning/QGeoRectangle>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickView>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>

using namespace MapViewTest;

// The QML map in a real window: its projection and clipping, the tiles it draws from a local tile server, and
// drag and wheel. The other map types' outside hosts are the local services.
class ZvtQuickMapTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void propertiesAndClamping();
    void clippingAndVisibleRegion();
    void tilesAtTheirPlaces_data();
    void tilesAtTheirPlaces();
    void mapTypeChoiceReachesTileRequests();
    void dragMovesPicture();
    void wheelKeepsPointUnderCursor();
    void revisitMakesNoRequest();
    void fitToRectangle();
    void tilesLeavingViewAborted();
    void failedTileComesWhenTheServerAnswersAgain();
    void changedProviderSettingAsksForFailedTiles();

private:
    ZvtQuickMap *_show(const QByteArray &extra = {});

    // Lives through the whole run, so its request log and routes outlast a case. A case that
    // counts requests clears the log first, and one that sets a route clears it again.
    ZvtTestHttpServer _server;
    QQuickView *_view = nullptr;
};

namespace {

// The %1 inside the Map takes extra QML for a single case. The 800 by 600 size is relied on by the
// fixed pixel positions in the tests, where 400, 300 is the map's centre.
const QByteArray kQml = R"(
import QtQuick
import QtPositioning
import Zavolta.Map
Item {
    width: 800; height: 600
    Plugin { id: zvtPlugin; name: "Zavolta" }
    Map {
        id: map; objectName: "map"; anchors.fill: parent; plugin: zvtPlugin
        center: QtPositioning.coordinate(20, 10); zoomLevel: 4
        %1
    }
}
)";

} // namespace

void ZvtQuickMapTest::initTestCase()
{
    SettingsManager::instance()->init();
    // Must come before the first _show, which loads QML importing the map module.
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

// Qt Test runs this ahead of every case and data row, so one never sees the centre, zoom or map
// type set by another.
void ZvtQuickMapTest::init()
{
    _view = new QQuickView();
    _view->resize(800, 600);
}

// Called even when a check has ended the case early, so the window does not stay open into the
// next one.
void ZvtQuickMapTest::cleanup()
{
    delete _view;
    _view = nullptr;
}

ZvtQuickMap *ZvtQuickMapTest::_show(const QByteArray &extra)
{
    // Works on a copy, since replace changes the array it is called on and the template is shared.
    return showMap(*_view, QByteArray(kQml).replace("%1", extra));
}

void ZvtQuickMapTest::propertiesAndClamping()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    // Adding or removing a map type changes this number, and it has to be updated along with the
    // list.
    QCOMPARE(map->supportedMapTypes().size(), 46);
    QCOMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QCOMPARE(map->minimumZoomLevel(), 2.0);
    QCOMPARE(map->maximumZoomLevel(), 23.0);
    QCOMPARE(map->zoomLevel(), 4.0);
    // Goes through the property system, as a QML binding would. Values outside 2 to 23 are pulled
    // to the nearer end: 1 becomes 2 and 40 becomes 23.
    map->setProperty("zoomLevel", 1.0);
    QCOMPARE(map->zoomLevel(), 2.0);
    map->setProperty("zoomLevel", 40.0);
    QCOMPARE(map->zoomLevel(), 23.0);
    map->setProperty("bearing", 30.0);
    QCOMPARE(map->bearing(), 30.0);
    // Tilt is accepted as a property but stays at 0.
    map->setProperty("tilt", 45.0);
    QCOMPARE(map->tilt(), 0.0);
    // Lowering the maximum also acts on the current zoom, which goes from 23 to 10 without being
    // set again.
    map->setProperty("maximumZoomLevel", 10.0);
    QCOMPARE(map->zoomLevel(), 10.0);
    // QML picks a map type by name from the supported list.
    QVERIFY(QMetaObject::invokeMethod(map, "setActiveMapTypeByName", Q_ARG(QString, QStringLiteral("Bing Road"))));
    QCOMPARE(map->activeMapType().name(), QStringLiteral("Bing Road"));
    // An unknown name is reported by the return value.
    QVERIFY(!map->setActiveMapTypeByName(QStringLiteral("No Such Map")));
}

void ZvtQuickMapTest::clippingAndVisibleRegion()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    // With a turned map, the item's corners no longer share latitudes or longitudes, so mixing up
    // x and y or skipping the rotation would show.
    map->setBearing(20.0);
    const QGeoCoordinate inside = map->toCoordinate(QPointF(100, 100));
    QVERIFY(inside.isValid());
    QVERIFY(QLineF(map->fromCoordinate(inside), QPointF(100, 100)).length() < 0.5);
    // Outside the item: clipped results are invalid, unclipped ones are not.
    const QGeoCoordinate beyond = map->toCoordinate(QPointF(-50, 700), false);
    QVERIFY(beyond.isValid());
    QVERIFY(!map->toCoordinate(QPointF(-50, 700)).isValid());
    const QPointF clipped = map->fromCoordinate(beyond);
    // NaN marks a clipped point. Comparisons with NaN are false, so callers have to test for it
    // with isnan.
    QVERIFY(std::isnan(clipped.x()) && std::isnan(clipped.y()));
    QVERIFY(QLineF(map->fromCoordinate(beyond, false), QPointF(-50, 700)).length() < 0.5);
    // The visible region holds the four corners, clockwise from the top left.
    const QGeoPolygon region(map->visibleRegion());
    QCOMPARE(region.size(), 4);
    const QPointF corners[] = {QPointF(0, 0), QPointF(800, 0), QPointF(800, 600), QPointF(0, 600)};
    for (int i = 0; i < 4; ++i) {
        // Asks for unclipped positions because the corners lie right on the item's edge, where
        // rounding could put them just outside.
        QVERIFY(QLineF(map->fromCoordinate(region.coordinateAt(i), false), corners[i]).length() < 0.5);
    }
    QVERIFY(region.contains(map->center()));
}

void ZvtQuickMapTest::tilesAtTheirPlaces_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("lon");
    QTest::newRow("zoom 4") << 4.0 << 0.0 << 10.0;
    // Tiles come in whole zoom levels, so at 5.4 they have to be drawn scaled.
    QTest::newRow("fractional zoom") << 5.4 << 0.0 << 10.0;
    QTest::newRow("bearing") << 6.0 << 35.0 << 10.0;
    // The centre is half a degree from the 180 degree meridian, so the right side of the view
    // shows tiles from the other end of the world.
    QTest::newRow("antimeridian") << 4.0 << 0.0 << 179.5;
}

void ZvtQuickMapTest::tilesAtTheirPlaces()
{
    QFETCH(double, zoom);
    QFETCH(double, bearing);
    QFETCH(double, lon);
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setZoomLevel(zoom);
    map->setBearing(bearing);
    map->setCenter(QGeoCoordinate(20, lon));
    QVERIFY(waitForTiles(*_view, map));
    const QImage shot = _view->grabWindow();
    const QList<QPointF> points = tileInteriorPoints(map);
    // Guards the loop below, which would pass without checking anything if there were no points.
    QVERIFY(points.size() > 50);
    for (const QPointF &p : points) {
        const QColor seen = shot.pixelColor(p.toPoint());
        // Worked out from the map's state, not from the picture, so a tile drawn in the wrong
        // place gives a different colour.
        const QColor expected = expectedColor(map, p);
        QVERIFY2(sameColor(seen, expected), qPrintable(QStringLiteral("at %1,%2: %3 for %4").arg(p.x()).arg(p.y())
                                                           .arg(seen.name(), expected.name())));
    }
}

void ZvtQuickMapTest::mapTypeChoiceReachesTileRequests()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));
    const int customId = map->activeMapType().mapId();
    QVERIFY(customId > 0);
    for (const ZvtGeoTileSpec &spec : map->tiledMap()->pendingTiles()) {
        QCOMPARE(spec.mapId(), customId);
    }
    // Every tile this map asked for carries the chosen type's map id.
    QSignalSpy changed(map, &ZvtQuickMap::activeMapTypeChanged);
    QVERIFY(map->setActiveMapTypeByName(QStringLiteral("Bing Road")));
    QCOMPARE(changed.count(), 1);
    for (const ZvtGeoTileSpec &spec : map->tiledMap()->pendingTiles()) {
        QCOMPARE(spec.mapId(), map->activeMapType().mapId());
        QCOMPARE(spec.plugin(), QStringLiteral("Zavolta"));
    }
}

void ZvtQuickMapTest::dragMovesPicture()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));
    const QImage before = _view->grabWindow();
    const QGeoCoordinate centre = map->center();
    // The middle of the item, where the map's centre is drawn before the drag.
    const QPoint from(400, 300);
    const QPoint delta(73, -41);
    QTest::mousePress(_view, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 5; ++i) {
        // Multiplies before dividing, so the last step lands exactly on from + delta.
        QTest::mouseMove(_view, from + delta * i / 5);
    }
    QTest::mouseRelease(_view, Qt::LeftButton, Qt::NoModifier, from + delta);
    // The old centre must have travelled with the cursor, from 400, 300 to 473, 259.
    QVERIFY(QLineF(map->fromCoordinate(centre), QPointF(from + delta)).length() < 0.5);
    QVERIFY(waitForTiles(*_view, map));
    const QImage after = _view->grabWindow();
    int compared = 0;
    // A coarse grid of 34 by 26 points. A point seen before the drag must have the same colour 73
    // pixels further right and 41 further up afterwards.
    for (int y = 10; y < 590; y += 23) {
        for (int x = 10; x < 790; x += 23) {
            const QPoint moved = QPoint(x, y) + delta;
            // Ground that was dragged out of the window has no pixel to compare with.
            if (!QRect(0, 0, 800, 600).contains(moved)) {
                continue;
            }
            QVERIFY2(sameColor(after.pixelColor(moved), before.pixelColor(x, y)),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            ++compared;
        }
    }
    // With this delta 32 columns and 24 rows stay inside, 768 points, so the bound catches a loop
    // that skips too much.
    QVERIFY(compared > 300);
}

void ZvtQuickMapTest::wheelKeepsPointUnderCursor()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setBearing(25.0);
    // Well away from the centre: zooming about the centre instead of the cursor would shift the
    // ground under it.
    const QPointF cursor(610, 170);
    const QGeoCoordinate under = map->toCoordinate(cursor);
    const double zoom = map->zoomLevel();
    // An angle delta of 120 is one notch of a common mouse wheel, and the test expects half a zoom
    // level for it. The pixel delta is left empty.
    QWheelEvent wheel(cursor, _view->mapToGlobal(cursor.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered directly, so the new zoom can be read as soon as the call returns.
    QCoreApplication::sendEvent(_view, &wheel);
    QCOMPARE(map->zoomLevel(), zoom + 0.5);
    QVERIFY(QLineF(map->fromCoordinate(under), cursor).length() < 0.5);
    QVERIFY(waitForTiles(*_view, map));
    const QImage shot = _view->grabWindow();
    for (const QPointF &p : tileInteriorPoints(map)) {
        QVERIFY(sameColor(shot.pixelColor(p.toPoint()), expectedColor(map, p)));
    }
}

void ZvtQuickMapTest::revisitMakesNoRequest()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setCenter(QGeoCoordinate(-30, -60));
    map->setZoomLevel(7);
    QVERIFY(waitForTiles(*_view, map));
    const QSet<QString> first = requestedTiles(_server);
    // Shows that requests do reach the server and are recorded; without it, the empty set expected
    // later would prove little.
    QVERIFY(first.size() > 10);
    map->setCenter(QGeoCoordinate(40, 60));
    QVERIFY(waitForTiles(*_view, map));
    // Cleared only after the second view has settled, so late requests for that view are not taken
    // for requests of the return.
    _server.clearRequests();
    map->setCenter(QGeoCoordinate(-30, -60));
    QVERIFY(waitForTiles(*_view, map));
    QVERIFY2(requestedTiles(_server).isEmpty(), qPrintable(QStringList(requestedTiles(_server).values()).join(' ')));
    const QImage shot = _view->grabWindow();
    for (const QPointF &p : tileInteriorPoints(map)) {
        QVERIFY(sameColor(shot.pixelColor(p.toPoint()), expectedColor(map, p)));
    }
}

void ZvtQuickMapTest::fitToRectangle()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setBearing(40.0);
    const QGeoRectangle box(QGeoCoordinate(47.5, 8.0), QGeoCoordinate(47.0, 9.0));
    map->fitViewportToGeoShape(box, 20.0);
    // Fitting turns the map back to north, so the box's sides run along the item's and its two
    // corners are enough to measure it.
    QCOMPARE(map->bearing(), 0.0);
    const QPointF topLeft = map->fromCoordinate(box.topLeft());
    const QPointF bottomRight = map->fromCoordinate(box.bottomRight());
    // fromCoordinate clips here, so a number instead of NaN also proves that both corners are
    // visible.
    QVERIFY(!std::isnan(topLeft.x()) && !std::isnan(bottomRight.x()));
    // The longer side fits the item less the margins.
    QVERIFY(qAbs((bottomRight.x() - topLeft.x()) - 760.0) < 1.0 || qAbs((bottomRight.y() - topLeft.y()) - 560.0) < 1.0);
}

void ZvtQuickMapTest::tilesLeavingViewAborted()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setCenter(QGeoCoordinate(10.0, 100.0));
    map->setZoomLevel(11);
    // Taken at once, before the event loop runs, while the requests for this view are still open.
    const QSet<ZvtGeoTileSpec> first = map->tiledMap()->pendingTiles();
    QVERIFY(!first.isEmpty());
    // Far away before the first view's tiles came: they are given up.
    map->setCenter(QGeoCoordinate(-40.0, -70.0));
    QVERIFY(!map->tiledMap()->pendingTiles().intersects(first));
    ZvtGeoTileFetcher *fetcher = map->tiledMap()->engine()->tileFetcher();
    // The fetcher must agree with the map: a tile given up by the map alone would still be counted
    // here.
    QCOMPARE(fetcher->pendingCount(), map->tiledMap()->pendingTiles().size());
    QVERIFY(waitForTiles(*_view, map));
    const QImage shot = _view->grabWindow();
    for (const QPointF &p : tileInteriorPoints(map)) {
        QVERIFY(sameColor(shot.pixelColor(p.toPoint()), expectedColor(map, p)));
    }
}

void ZvtQuickMapTest::failedTileComesWhenTheServerAnswersAgain()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setZoomLevel(6);
    map->setCenter(QGeoCoordinate(-5.0, 33.0));
    // The tile under the centre fails; its lower-zoom tile is there.
    const QPointF world = map->camera().toWorld(QPointF(400, 300)) * 64;
    const QByteArray path = QStringLiteral("/tile/6/%1/%2.png").arg(int(world.x())).arg(int(world.y())).toLatin1();
    const ZvtGeoTileSpec spec = map->tiledMap()->tileSpec({int(world.x()), int(world.y()), 6});
    // Has to be in place before waitForTiles, during which the tiles arrive. It answers for this
    // one path; its neighbours are served as usual.
    _server.setRoute(path, ZvtTestHttpServer::Route{500, "Server Error", QByteArray()});
    QVERIFY(waitForTiles(*_view, map));
    QVERIFY(map->tiledMap()->tileFailed(spec));
    const QImage shot = _view->grabWindow();
    // At least once, because a retry may already have asked again.
    QVERIFY(_server.count(path) >= 1);
    // While it has failed it draws nothing, no stand-in.
    int blank = 0;
    for (const QPointF &p : tileInteriorPoints(map, 11)) {
        const QPointF w = map->camera().toWorld(p) * 64;
        // Sorts the sample points by tile: those in the failed one must show the window's
        // background, the others their normal colour.
        if (int(w.x()) == int(world.x()) && int(w.y()) == int(world.y())) {
            QVERIFY(sameColor(shot.pixelColor(p.toPoint()), _view->color()));
            ++blank;
        } else {
            QVERIFY(sameColor(shot.pixelColor(p.toPoint()), expectedColor(map, p)));
        }
    }
    // Makes sure that enough of the points really fell in the failed tile.
    QVERIFY(blank > 20);

    // The server answers again: after its wait the tile is asked for once more, and drawn.
    _server.clearRoutes();
    // Nothing in the test asks for the tile again, so the map's own retry has to bring it within
    // the time limit.
    QTRY_VERIFY_WITH_TIMEOUT(!map->tiledMap()->tileImage(spec).isNull(), ZvtTest::scaledMs(30000));
    QVERIFY(!map->tiledMap()->tileFailed(spec));
    QVERIFY(waitForTiles(*_view, map));
    const QImage after = _view->grabWindow();
    for (const QPointF &p : tileInteriorPoints(map, 11)) {
        QVERIFY(sameColor(after.pixelColor(p.toPoint()), expectedColor(map, p)));
    }
}

void ZvtQuickMapTest::changedProviderSettingAsksForFailedTiles()
{
    ZvtQuickMap *map = _show();
    QVERIFY(map);
    map->setZoomLevel(7);
    map->setCenter(QGeoCoordinate(12.0, -40.0));
    // Zoom 7 has 128 tiles each way. Longitude -40 gives 140 / 360 * 128 = 49.8, so x is 49;
    // latitude 12 gives y 59.
    const QPointF world = map->camera().toWorld(QPointF(400, 300)) * 128;
    const QByteArray path = QStringLiteral("/tile/7/%1/%2.png").arg(int(world.x())).arg(int(world.y())).toLatin1();
    const ZvtGeoTileSpec spec = map->tiledMap()->tileSpec({int(world.x()), int(world.y()), 7});
    _server.setRoute(path, ZvtTestHttpServer::Route{401, "Unauthorized", QByteArray()});
    QVERIFY(waitForTiles(*_view, map));
    QVERIFY(map->tiledMap()->tileFailed(spec));
    // The server must be ready to answer before the setting changes, because the change sends the
    // request at once.
    _server.clearRoutes();
    // A token entered: the failed tile is asked for at once, without waiting for its retry.
    MapProviderSettings::setValue(MapProviderSettings::MapboxToken, QStringLiteral("token-%1").arg(QRandomGenerator::global()->generate()));
    // Checked without running events, so the failed mark must be gone by the time setValue
    // returns.
    QVERIFY(!map->tiledMap()->tileFailed(spec));
    // Either state will do: the request is under way or the image is already there.
    QVERIFY(map->tiledMap()->pendingTiles().contains(spec) || !map->tiledMap()->tileImage(spec).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!map->tiledMap()->tileImage(spec).isNull(), ZvtTest::scaledMs(30000));
    // Puts the setting back, so the made-up token does not outlive the case.
    MapProviderSettings::resetValue(MapProviderSettings::MapboxToken);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    // Created after the application and kept until qExec returns, so the services are there for
    // the whole run.
    const ZvtLocalServices services;
    ZvtQuickMapTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtQuickMapTest.moc"
