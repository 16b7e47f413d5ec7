/*
 * Checks the path from a provider name to a usable map: the name finds a registered factory, the
 * provider hands out a mapping engine, and the engine supplies map types, a tile cache, a network
 * manager and maps. Two cases use ZvtMapCamera directly, one of them comparing its projection with
 * a Node script. Registration happens once in initTestCase(), and the later cases build a provider
 * of their own from that name. The last case changes a setting and the logging rules for the whole
 * process and puts both back at its end.
 */
#include "MapProvider.h"
#include "MapProviderSettings.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoServiceProviderFactoryZvt.h"
#include "QGeoTiledMapZvt.h"
#include "QGeoTiledMappingManagerEngineZvt.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UrlFactory.h"
#include "ZvtGeoServiceProvider.h"
#include "ZvtGeoServiceProviderFactory.h"
#include "ZvtMapCamera.h"
#include "ZvtRefusingPort.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QTcpServer>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <memory>

// The geo-service registry with the station's plug-in, its mapping engine and maps, and the view's projection
// against npm's @mapbox/sphericalmercator.
class ZvtGeoServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginRegisteredWithoutFile();
    void unknownProviderGivesNoEngine();
    void refusedEngineKinds_data();
    void refusedEngineKinds();
    void mapTypesInProviderOrder();
    void cameraAndMapCapabilities();
    void ownNetworkManager();
    void qmlEngineNetworkManagerUnchanged();
    void zoomClampedBearingAcceptedNoTilt_data();
    void zoomClampedBearingAcceptedNoTilt();
    void projectionAgreesWithSphericalMercator();
    void coveringTilesWrapAndStayInWorld();
    void failedTilesAreBounded();
};

void ZvtGeoServiceTest::initTestCase()
{
    // Qt Test runs initTestCase() before the other slots, so settings and plug-in registration are
    // in place when they create providers.
    SettingsManager::instance()->init();
    QCOMPARE(QGeoServiceProviderFactoryZvt::ensureRegistered(), QStringLiteral("Zavolta"));
}

void ZvtGeoServiceTest::pluginRegisteredWithoutFile()
{
    QVERIFY(ZvtGeoServiceProvider::availableServiceProviders().contains(QStringLiteral("Zavolta")));
    const QJsonObject metadata = ZvtGeoServiceProviderFactory::metadata(QStringLiteral("Zavolta"));
    QCOMPARE(metadata.value(QLatin1String("Keys")).toArray(), QJsonArray{QStringLiteral("zvt-maps")});
    QCOMPARE(metadata.value(QLatin1String("Version")).toInt(), 101);
    // The default passed to toBool() is true, so a missing key fails the comparison instead of
    // passing as false.
    QCOMPARE(metadata.value(QLatin1String("Experimental")).toBool(true), false);
    QCOMPARE(metadata.value(QLatin1String("Features")).toArray(),
             (QJsonArray{QStringLiteral("OnlineMappingFeature"), QStringLiteral("OfflineMappingFeature")}));
    // The same provider name cannot be taken twice.
    static QGeoServiceProviderFactoryZvt second;
    // The metadata is the registered plug-in's own and only the factory object differs, so the
    // refusal comes from the name being taken.
    QVERIFY(!ZvtGeoServiceProviderFactory::registerFactory(QGeoServiceProviderFactoryZvt::pluginMetadata(), &second));

    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    QCOMPARE(provider.error(), ZvtGeoServiceProvider::NoError);
    QVERIFY(provider.mappingManager());
    QCOMPARE(provider.mappingError(), ZvtGeoServiceProvider::NoError);
    QVERIFY(provider.mappingErrorString().isEmpty());
    // Asked a second time, because requesting the mapping manager must not leave an error behind.
    QCOMPARE(provider.error(), ZvtGeoServiceProvider::NoError);
}

void ZvtGeoServiceTest::unknownProviderGivesNoEngine()
{
    ZvtGeoServiceProvider provider(QStringLiteral("Nobody"));
    QCOMPARE(provider.error(), ZvtGeoServiceProvider::NotSupportedError);
    QVERIFY(provider.errorString().contains(QStringLiteral("\"Nobody\"")));
    QVERIFY(!provider.mappingManager());
    QCOMPARE(provider.mappingError(), ZvtGeoServiceProvider::NotSupportedError);
    // With no factory found, the mapping error repeats the provider's general error, so a caller
    // may read either one.
    QCOMPARE(provider.mappingErrorString(), provider.errorString());
}

void ZvtGeoServiceTest::refusedEngineKinds_data()
{
    // kind selects the engine in the test body: 0 is geocoding, 1 is routing, and the remaining
    // value, 2, is places.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("geocoding") << 0 << QStringLiteral("Geocoding Not Supported");
    QTest::newRow("routing") << 1 << QStringLiteral("Routing Not Supported");
    QTest::newRow("places") << 2 << QStringLiteral("Place Not Supported");
}

void ZvtGeoServiceTest::refusedEngineKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    QObject *engine = (kind == 0) ? provider.geocodingManager()
                      : (kind == 1) ? provider.routingManager()
                                    : provider.placeManager();
    // The manager is requested before its error is read, so the error checked below is the one
    // left by that request.
    QVERIFY(!engine);
    const ZvtGeoServiceProvider::Error error = (kind == 0) ? provider.geocodingError()
                                               : (kind == 1) ? provider.routingError()
                                                             : provider.placesError();
    const QString errorString = (kind == 0) ? provider.geocodingErrorString()
                                : (kind == 1) ? provider.routingErrorString()
                                              : provider.placesErrorString();
    QCOMPARE(error, ZvtGeoServiceProvider::NotSupportedError);
    QCOMPARE(errorString, text);

    // The factory sets only the out-parameters it is given.
    ZvtGeoServiceProviderFactory *factory = ZvtGeoServiceProviderFactory::factory(QStringLiteral("Zavolta"));
    QVERIFY(factory);
    QString only;
    // The error out-parameter is null in these calls and only the text is passed; the factory must
    // cope with the null and still fill the text.
    QVERIFY(!((kind == 0) ? factory->createGeocodingManagerEngine({}, nullptr, &only)
              : (kind == 1) ? factory->createRoutingManagerEngine({}, nullptr, &only)
                            : factory->createPlaceManagerEngine({}, nullptr, &only)));
    QCOMPARE(only, text);
}

void ZvtGeoServiceTest::mapTypesInProviderOrder()
{
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    ZvtGeoTiledMappingManagerEngine *engine = provider.mappingManager();
    QVERIFY(engine);
    const QList<ZvtGeoMapType> types = engine->supportedMapTypes();
    const QList<SharedMapProvider> &providers = UrlFactory::mapProviderList();
    // The literal makes adding or removing a provider a deliberate change here; the next
    // comparison alone would pass for any equal sizes.
    QCOMPARE(types.size(), 46);
    QCOMPARE(types.size(), providers.size());
    // Types and providers are matched by index, so a map type's position in the list must be that
    // of its provider.
    for (int i = 0; i < types.size(); ++i) {
        const ZvtGeoMapType &type = types.at(i);
        QCOMPARE(type.name(), providers.at(i)->providerType());
        QCOMPARE(type.description(), providers.at(i)->providerType());
        QCOMPARE(type.style(), providers.at(i)->mapStyle());
        QCOMPARE(type.mapId(), providers.at(i)->mapId());
        QCOMPARE(type.pluginName(), QStringLiteral("Zavolta"));
        QVERIFY(!type.mobile());
        QVERIFY(!type.night());
        QVERIFY(type.metadata().isEmpty());
        QCOMPARE(type.cameraCapabilities(), engine->cameraCapabilities());
    }
}

void ZvtGeoServiceTest::cameraAndMapCapabilities()
{
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    ZvtGeoTiledMappingManagerEngine *engine = provider.mappingManager();
    const ZvtGeoCameraCapabilities camera = engine->cameraCapabilities();
    QCOMPARE(camera.tileSize(), 256);
    QCOMPARE(camera.minimumZoomLevel(), 2.0);
    QCOMPARE(camera.maximumZoomLevel(), 23.0);
    QVERIFY(camera.supportsBearing());
    QVERIFY(!camera.supportsRolling());
    QVERIFY(!camera.supportsTilting());
    // Both ends of the tilt range are 0, which agrees with tilting being unsupported; the field of
    // view is pinned at 45 in the same way.
    QCOMPARE(camera.minimumTilt(), 0.0);
    QCOMPARE(camera.maximumTilt(), 0.0);
    QCOMPARE(camera.minimumFieldOfView(), 45.0);
    QCOMPARE(camera.maximumFieldOfView(), 45.0);
    QVERIFY(camera.overzoomEnabled());
    QCOMPARE(engine->tileVersion(), 1);
    QCOMPARE(engine->tileSize(), QSize(256, 256));
    QCOMPARE(engine->cacheHint(), ZvtGeoTiledMappingManagerEngine::AllCaches);
    QVERIFY(qobject_cast<QGeoFileTileCacheZvt *>(engine->tileCache()));

    ZvtGeoTiledMap *map = engine->createMap();
    QVERIFY(qobject_cast<QGeoTiledMapZvt *>(map));
    // Being a child of the engine, the map is deleted along with it unless someone deletes it
    // earlier.
    QCOMPARE(map->parent(), engine);
    QCOMPARE(map->prefetchStyle(), ZvtGeoTiledMappingManagerEngine::PrefetchTwoNeighbourLayers);
    QCOMPARE(map->capabilities(), ZvtGeoTiledMap::SupportsVisibleRegion | ZvtGeoTiledMap::SupportsAnchoringCoordinate
                                      | ZvtGeoTiledMap::SupportsVisibleArea);
}

void ZvtGeoServiceTest::ownNetworkManager()
{
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    auto *engine = qobject_cast<QGeoTiledMappingManagerEngineZvt *>(provider.mappingManager());
    QVERIFY(engine);
    // No QML engine is passed to this provider, so the mapping engine has to make a network
    // manager and own it as its parent.
    QNetworkAccessManager *network = engine->networkManager();
    QVERIFY(network);
    QCOMPARE(network->parent(), engine);
    // The timeout is in milliseconds, so a transfer is given up after 10 seconds without progress.
    QCOMPARE(network->transferTimeout(), 10000);
    auto *cache = qobject_cast<QNetworkDiskCache *>(network->cache());
    QVERIFY(cache);
    // An empty root would turn the expected path below into "/Downloads" at the top of the file
    // system.
    QVERIFY(!QGeoFileTileCacheZvt::cacheRoot().isEmpty());
    // Both sides go through QDir because QNetworkDiskCache keeps its directory with a trailing
    // separator, which a plain string comparison would trip over.
    QCOMPARE(QDir(cache->cacheDirectory()).absolutePath(),
             QDir(QGeoFileTileCacheZvt::cacheRoot() + QStringLiteral("/Downloads")).absolutePath());
    // 50 * 1024 * 1024 = 52428800 bytes.
    QCOMPARE(cache->maximumCacheSize(), 50LL * 1024 * 1024);
}

void ZvtGeoServiceTest::qmlEngineNetworkManagerUnchanged()
{
    // Declared before the provider and therefore destroyed after it, so the network manager it
    // owns outlives the mapping engine that borrows it.
    QQmlEngine qml;
    QNetworkAccessManager *network = qml.networkAccessManager();
    // Read before the provider exists; read afterwards, a timeout changed by the mapping engine
    // would be compared with itself.
    const int timeout = network->transferTimeout();
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"), {}, &qml);
    auto *engine = qobject_cast<QGeoTiledMappingManagerEngineZvt *>(provider.mappingManager());
    QVERIFY(engine);
    QCOMPARE(engine->networkManager(), network);
    QCOMPARE(network->transferTimeout(), timeout);
    // The disk cache belongs only on a manager the mapping engine made itself; one borrowed from
    // QML stays without a cache.
    QCOMPARE(network->cache(), nullptr);
}

void ZvtGeoServiceTest::zoomClampedBearingAcceptedNoTilt_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("expected");
    // The limits are the engine's zoom range, 2 to 23. Values inside it, fractions included, must
    // come back unrounded.
    QTest::newRow("below") << 0.5 << 2.0;
    QTest::newRow("minimum") << 2.0 << 2.0;
    QTest::newRow("inside") << 12.25 << 12.25;
    QTest::newRow("maximum") << 23.0 << 23.0;
    QTest::newRow("above") << 30.0 << 23.0;
    // Every ordered comparison with NaN is false, so a clamp can let it slip through; here it must
    // end at the minimum.
    QTest::newRow("nan") << qQNaN() << 2.0;
}

void ZvtGeoServiceTest::zoomClampedBearingAcceptedNoTilt()
{
    QFETCH(double, zoom);
    QFETCH(double, expected);
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    // Declared after the provider, so the map goes first. Deleting it also takes it off its parent
    // engine's child list, which rules out a second deletion.
    std::unique_ptr<ZvtGeoTiledMap> map(provider.mappingManager()->createMap());
    map->setZoomLevel(zoom);
    QCOMPARE(map->camera().zoomLevel(), expected);
    map->setBearing(45.0);
    QCOMPARE(map->camera().bearing(), 45.0);
    map->setBearing(-90.0);
    // Bearings are kept from 0 up to 360: -90 + 360 = 270.
    QCOMPARE(map->camera().bearing(), 270.0);
    QVERIFY(!map->cameraCapabilities().supportsTilting());
}

void ZvtGeoServiceTest::projectionAgreesWithSphericalMercator()
{
    struct Row
    {
        // Camera centre, zoom, bearing and viewport come first, then a coordinate to turn into a
        // pixel, then a pixel to turn into a coordinate. The script receives the fields in this
        // same order, so reordering them breaks the comparison.
        double cLon, cLat, zoom, bearing, width, height, lon, lat, px, py;
    };
    // The first row can be checked by hand: the centre of an 800 by 600 view is pixel 400,300. The
    // others add fractional zooms, turned views, latitudes near the edge of the projection, and
    // points across the antimeridian, with 180 and -180 both tried from the same centre.
    const QList<Row> rows = {
        {0, 0, 2, 0, 800, 600, 0, 0, 400, 300},
        {8.5, 47.3, 12, 0, 800, 600, 8.52, 47.31, 10, 20},
        {8.5, 47.3, 12.7, 30, 1024, 768, 8.49, 47.29, 1000, 700},
        {-122.4, 37.8, 17.25, 135, 640, 480, -122.401, 37.801, 320, 0},
        {170, 10, 4, 0, 800, 600, 180, 10, 799, 599},
        {170, 10, 4, 0, 800, 600, -180, 10, 0, 0},
        {-175, -20, 5, 270, 800, 600, 178, -21, 200, 100},
        {179.9, 0, 6, 45, 800, 600, -179.9, 0.1, 700, 300},
        {0, 85, 3, 0, 800, 600, 20, 85, 400, 350},
        {0, -85, 3, 10, 800, 600, -20, -85, 400, 250},
        {0, 80, 2, 0, 800, 600, 10, -85, 410, 310},
        {151.2, -33.9, 23, 359, 800, 600, 151.200001, -33.900001, 401, 299},
        {-60, 0, 2, 180, 1920, 1080, 100, 60, 100, 1000},
    };
    QStringList args;
    for (const Row &r : rows) {
        QStringList fields;
        for (double v : {r.cLon, r.cLat, r.zoom, r.bearing, r.width, r.height, r.lon, r.lat, r.px, r.py}) {
            // 17 significant digits carry a double through text unchanged, so both sides compute
            // from identical input.
            fields << QString::number(v, 'g', 17);
        }
        args << fields.join(QLatin1Char(','));
    }
    QByteArray out;
    QByteArray err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mercator-view.js"), args, &out, &err), 0);
    // Without trimmed(), the final newline would add an empty last entry and the row count below
    // would not match.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        // Each output line holds the pixel x and y of the coordinate, then the longitude and
        // latitude of the pixel.
        const QList<QByteArray> v = lines.at(i).split(',');
        ZvtMapCamera camera;
        // QGeoCoordinate takes latitude first, while the rows list longitude first.
        camera.setCenter(QGeoCoordinate(r.cLat, r.cLon));
        camera.setZoomLevel(r.zoom);
        camera.setBearing(r.bearing);
        camera.setViewportSize(QSizeF(r.width, r.height));
        const QPointF point = camera.fromCoordinate(QGeoCoordinate(r.lat, r.lon));
        const QString row = QStringLiteral("row %1").arg(i);
        QVERIFY2(qAbs(point.x() - v.at(0).toDouble()) < 1e-3, qPrintable(row));
        QVERIFY2(qAbs(point.y() - v.at(1).toDouble()) < 1e-3, qPrintable(row));
        const QGeoCoordinate at = camera.toCoordinate(QPointF(r.px, r.py));
        QVERIFY2(at.isValid(), qPrintable(row));
        // Longitudes a full turn apart are the same place: 180 against -180 differs by 360, and
        // 360 - 360 = 0 passes.
        QVERIFY2(qAbs(at.longitude() - v.at(2).toDouble()) < 1e-7
                     || qAbs(qAbs(at.longitude() - v.at(2).toDouble()) - 360.0) < 1e-7,
                 qPrintable(row));
        QVERIFY2(qAbs(at.latitude() - v.at(3).toDouble()) < 1e-7, qPrintable(row));
        // Round trip within half a pixel.
        const QPointF back = camera.fromCoordinate(camera.toCoordinate(point));
        QVERIFY2(QLineF(back, point).length() < 0.5, qPrintable(row));
    }
}

void ZvtGeoServiceTest::coveringTilesWrapAndStayInWorld()
{
    ZvtMapCamera camera;
    camera.setCenter(QGeoCoordinate(0.0, 179.0));
    camera.setZoomLevel(2.0);
    // At zoom 2 the world is 4 tiles of 256 pixels, 1024 across, so a view 1920 wide shows more
    // than one world. The centre lies at (179 + 180) / 360 * 1024, about 1021, and the right edge
    // at about 1981, which is in column 7.
    camera.setViewportSize(QSizeF(1920, 1080));
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    std::unique_ptr<ZvtGeoTiledMap> map(provider.mappingManager()->createMap());
    const QList<ZvtMapCamera::Tile> tiles = camera.coveringTiles(2);
    QVERIFY(!tiles.isEmpty());
    for (const ZvtMapCamera::Tile &tile : tiles) {
        // Rows do not repeat the way columns do, so y must already lie within 0 to 3.
        QVERIFY(tile.y >= 0 && tile.y < 4);
        const ZvtGeoTileSpec spec = map->tileSpec(tile);
        // The camera's columns may run past the world, but the spec names a real tile, so
        // tileSpec() has to bring x back into 0 to 3.
        QVERIFY(spec.x() >= 0 && spec.x() < 4);
    }
    // The view crosses the antimeridian: columns beyond the world's east edge are there.
    QVERIFY(std::any_of(tiles.cbegin(), tiles.cend(), [](const ZvtMapCamera::Tile &t) { return t.x >= 4; }));
}

void ZvtGeoServiceTest::failedTilesAreBounded()
{
    // Tiles from a port nobody listens on: every one fails.
    const ZvtTest::ZvtRefusingPort closed;
    const quint16 port = closed.port();
    QVERIFY(port);
    // arg() replaces only %1; the braces stay in the text as placeholders for the tile's zoom,
    // column and row.
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port));
    // Every failed tile would otherwise log a warning. The rule applies to the whole process until
    // it is cleared at the end.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.qtlocationplugin.qgeomapreplyzvt.warning=false"));
    ZvtGeoServiceProvider provider(QStringLiteral("Zavolta"));
    std::unique_ptr<ZvtGeoTiledMap> map(provider.mappingManager()->createMap());
    const QList<ZvtGeoMapType> types = provider.mappingManager()->supportedMapTypes();
    const auto custom = std::find_if(types.cbegin(), types.cend(),
                                     [](const ZvtGeoMapType &type) { return type.name() == QLatin1String("CustomURL Custom"); });
    // Checked before the iterator is dereferenced, since a missing type would leave it at the end
    // of the list.
    QVERIFY(custom != types.cend());
    map->setActiveMapType(*custom);
    map->setViewportSize(QSizeF(1024, 768));
    // At zoom 10 the world is 1024 tiles wide, so a step of 3 degrees moves about 8.5 tiles, or
    // some 2180 pixels. That is more than the 1024 pixel view, so neighbouring views share no
    // tiles.
    map->setZoomLevel(10);
    // A pan across the world: each view brings tiles of its own, and every one fails.
    for (int step = 0; step < 30; step++) {
        map->setCenter(QGeoCoordinate(10.0, -170.0 + 3.0 * step));
        map->updateTiles();
        // Replies arrive through the event loop, which this macro keeps running until nothing is
        // pending. Moving on sooner would mix the failures of one view with the next.
        QTRY_VERIFY_WITH_TIMEOUT(map->pendingTiles().isEmpty(), ZvtTest::scaledMs(30000));
        // Checked at every step, so a count that overshoots and is trimmed later is caught as
        // well.
        QVERIFY2(map->failedTileCount() <= ZvtGeoTiledMap::maxFailedTiles, qPrintable(QString::number(map->failedTileCount())));
    }
    // The bound was reached, and the tiles of the view last failed are among those remembered.
    QCOMPARE(map->failedTileCount(), ZvtGeoTiledMap::maxFailedTiles);
    const ZvtMapCamera &camera = map->camera();
    // When the record is full, older failures have to give way. If the newest were dropped
    // instead, the tiles now in view would be missing from it.
    for (const ZvtMapCamera::Tile &tile : camera.coveringTiles(map->tileZoom())) {
        QVERIFY(map->tileFailed(map->tileSpec(tile)));
    }
    // An empty rule set removes the filter installed above.
    QLoggingCategory::setFilterRules(QString());
    MapProviderSettings::resetValue(MapProviderSettings::CustomURL);
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so whatever looks up the home directory during start-up
    // already gets the temporary one. QTEST_MAIN would leave no place for this step.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtGeoServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtGeoServiceTest.moc"
