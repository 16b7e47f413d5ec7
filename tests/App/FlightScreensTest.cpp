// The station's screens in a real window, against a simulated vehicle and a local tile server: the fly view
// draws tiles and the vehicle where the map puts it, turned along its heading, in both palettes and two window
// sizes; the toolbar follows the vehicle's mode, arming and link; a guided action taken with the mouse reaches
// the vehicle only when confirmed, and a go-to beyond the limit is refused before any confirmation; a setting
// entered in the settings view reaches the settings file only when valid; closing with a parameter write pending
// asks first; the 3D view opened from the fly view shows the OSM buildings on the tile-textured ground around the
// vehicle and keeps the vehicle in view as it moves.
// ADS-B traffic the vehicle reports is drawn where the map puts it; the ADS-B server page edits host and port
// only while the feed is on.
#include "ADSBVehicleManagerSettings.h"
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "FlyViewSettings.h"
#include "LinkManager.h"
#include "MapTileQuery.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VehicleLinkManager.h"
#include "Viewer3DSettings.h"
#include "Viewer3DUtils.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtPositionManager.h"
#include "ZvtQuickMap.h"
#include "ZvtRefusingPort.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QVector3D>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <cmath>

using namespace MapViewTest;

namespace {

constexpr int kCommandTakeoff = 22;
constexpr int kCommandReposition = 192;

} // namespace

class FlightScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstPositionZoomsIn();
    void flyViewScreens_data();
    void flyViewScreens();
    void arrowFollowsActiveVehicle();
    void planViewFollowsFlightMapType();
    void viewer3DFollowsVehicle();
    void stationPositionShown();
    void adsbTrafficShown_data();
    void adsbTrafficShown();
    void adsbServerSettingsPage();
    void lostLinkShown();
    void guidedActionConfirmedOrCancelled();
    void goToBeyondLimitRefused();
    void settingStoredOnlyWhenValid();
    void closeWithPendingWriteAsks();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    template<typename T = QQuickItem>
    T *_find(const QString &name) const { return ScreenTest::find<T>(_window(), name); }
    QQuickItem *_findVisible(const QString &name) const { return ScreenTest::findVisible(_window(), name); }
    QString _text(const QString &name) const;
    bool _click(QQuickItem *item) const { return ScreenTest::click(_window(), item); }
    int _takeoffCommands() const;
    bool _dismissMessages() const { return ScreenTest::dismissMessages(_window()); }
    QColor _arrowTip(QQuickItem *icon) const;
    QQuickItem *_openSettingsPage(const QString &title, const QString &itemName) const;
    QString _writeTown(const QList<QGeoCoordinate> &places, const QGeoCoordinate &min, const QGeoCoordinate &max);

    QTemporaryDir _dir;
    ZvtSimVehicle _sim;
    ZvtTestHttpServer _tiles;
    SharedLinkConfigurationPtr _config;
    QString _shotDir;
};

QString FlightScreensTest::_text(const QString &name) const
{
    QObject *item = _find(name);
    return item ? item->property("text").toString() : QString();
}

int FlightScreensTest::_takeoffCommands() const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &message : _sim.received(QStringLiteral("COMMAND_LONG"))) {
        count += int(message.number(QStringLiteral("command")) == kCommandTakeoff);
    }
    return count;
}

// The colour on screen a quarter of the icon's width from its centre, along the heading it shows.
QColor FlightScreensTest::_arrowTip(QQuickItem *icon) const
{
    const double radians = icon->property("heading").toDouble() * M_PI / 180.0;
    const double reach = icon->width() * 0.25;
    const QPointF centre = icon->mapToScene(QPointF(icon->width() / 2, icon->height() / 2));
    const QPointF tip = centre + QPointF(std::sin(radians) * reach, -std::cos(radians) * reach);
    return _window()->grabWindow().pixelColor(tip.toPoint());
}

// Opens the settings view at the page of this title; the item of that name on it once shown, or null.
QQuickItem *FlightScreensTest::_openSettingsPage(const QString &title, const QString &itemName) const
{
    if (!_click(_find(QStringLiteral("viewButton_settings")))
        || !QTest::qWaitFor([&]() { return _findVisible(QStringLiteral("settingsPageList")) != nullptr; }, 5000)) {
        return nullptr;
    }
    // The list may still be settling on a loaded machine: click the page again until it opens.
    QQuickItem *item = nullptr;
    QDeadlineTimer deadline(ZvtTest::scaledMs(20000));
    while (!item && !deadline.hasExpired()) {
        QQuickItem *page = nullptr;
        if (!QTest::qWaitFor([&]() { return (page = _findVisible(QStringLiteral("settingsPage_") + title)); }, 5000)
            || !_click(page)) {
            return nullptr;
        }
        (void)QTest::qWaitFor([&]() { return (item = _findVisible(itemName)); }, 2000);
    }
    return item;
}

// Eight buildings of 16 m square and 9 m (three storeys) on a 40 m grid around each place, the place itself free.
QString FlightScreensTest::_writeTown(const QList<QGeoCoordinate> &places, const QGeoCoordinate &min,
                                      const QGeoCoordinate &max)
{
    QString nodes;
    QString ways;
    int id = 1;
    for (const QGeoCoordinate &place : places) {
        for (int east = -1; east <= 1; ++east) {
            for (int north = -1; north <= 1; ++north) {
                if (east == 0 && north == 0) {
                    continue;
                }
                const QGeoCoordinate centre = place.atDistanceAndAzimuth(north * 40.0, 0)
                                                  .atDistanceAndAzimuth(east * 40.0, 90);
                QString refs;
                for (const int azimuth : {45, 135, 225, 315}) {
                    const QGeoCoordinate corner = centre.atDistanceAndAzimuth(8.0 * M_SQRT2, azimuth);
                    nodes += QStringLiteral(" <node id=\"%1\" lat=\"%2\" lon=\"%3\"/>\n")
                                 .arg(id).arg(corner.latitude(), 0, 'f', 7).arg(corner.longitude(), 0, 'f', 7);
                    refs += QStringLiteral("<nd ref=\"%1\"/>").arg(id++);
                }
                refs += QStringLiteral("<nd ref=\"%1\"/>").arg(id - 4);
                ways += QStringLiteral(" <way id=\"%1\">%2<tag k=\"building\" v=\"yes\"/>"
                                       "<tag k=\"building:levels\" v=\"3\"/></way>\n").arg(1000 + id).arg(refs);
            }
        }
    }
    const QString path = _dir.filePath(QStringLiteral("town.osm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n"
                              " <bounds minlat=\"%1\" minlon=\"%2\" maxlat=\"%3\" maxlon=\"%4\"/>\n%5%6</osm>\n")
                   .arg(min.latitude(), 0, 'f', 7).arg(min.longitude(), 0, 'f', 7)
                   .arg(max.latitude(), 0, 'f', 7).arg(max.longitude(), 0, 'f', 7).arg(nodes, ways).toUtf8());
    return path;
}

void FlightScreensTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    QVERIFY(_window());
    // After the start, which binds the map providers to the stored settings.
    QVERIFY(_tiles.listen());
    serveTiles(_tiles);
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));

    _shotDir = QDir::current().absoluteFilePath(QStringLiteral("FlightScreensTest-shots"));
    QVERIFY(QDir().mkpath(_shotDir));

    // Its airframe set, as on every PX4 vehicle: the set-up summary would report the parameters missing.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--param", "SYS_AUTOSTART=4001:INT32", "--param",
                                                    "SYS_AUTOCONFIG=0:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), 15000);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 30000);
    // Start-up messages (no desktop secret store here) are acknowledged as a user would.
    QTest::qWait(1000);
    QVERIFY(_dismissMessages());
}

void FlightScreensTest::firstPositionZoomsIn()
{
    // A first start leaves the map at the world view; the first position of the vehicle brings it close.
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QTRY_COMPARE(map->zoomLevel(), 16.0);
    QVERIFY2(map->center().distanceTo(vehicle->coordinate()) < 50, qPrintable(map->center().toString()));
}

void FlightScreensTest::flyViewScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("heading");
    QTest::newRow("1280x800 dark") << QSize(1280, 800) << int(ZvtPalette::Dark) << 45.0;
    QTest::newRow("1280x800 light") << QSize(1280, 800) << int(ZvtPalette::Light) << 200.0;
    QTest::newRow("1920x1080 dark") << QSize(1920, 1080) << int(ZvtPalette::Dark) << 300.0;
    QTest::newRow("1920x1080 light") << QSize(1920, 1080) << int(ZvtPalette::Light) << 120.0;
}

void FlightScreensTest::flyViewScreens()
{
    QFETCH(QSize, size);
    QFETCH(int, theme);
    QFETCH(double, heading);

    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // The colour-scheme setting picks the palette: indoor (1) is the dark one.
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QCOMPARE(int(ZvtPalette::globalTheme()), theme);
    _window()->resize(size);
    QVERIFY(_sim.setState(QJsonObject{{"heading", heading}}));
    QVERIFY(_dismissMessages());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    QTRY_COMPARE(_window()->size(), size);

    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    QCOMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QQuickItem *icon = _find(QStringLiteral("vehicleIcon_%1").arg(vehicle->id()));
    QVERIFY(icon);
    const auto headingError = [&]() {
        return std::abs(std::remainder(icon->property("heading").toDouble() - heading, 360.0));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(headingError() < 1.5, qPrintable(icon->property("heading").toString()), 10000);

    // The icon's centre is where the map layer puts the vehicle.
    const auto iconCentre = [&]() {
        return icon->mapToItem(map, QPointF(icon->width() / 2, icon->height() / 2));
    };
    QTRY_VERIFY(QLineF(iconCentre(), map->fromCoordinate(vehicle->coordinate())).length() < 1.5);

    // The toolbar shows what the vehicle sends.
    QVERIFY(!vehicle->flightMode().isEmpty());
    QTRY_COMPARE(_text(QStringLiteral("flightModeIndicator")), vehicle->flightMode());
    QCOMPARE(_text(QStringLiteral("armedIndicator")), vehicle->armed() ? QStringLiteral("Armed") : QStringLiteral("Disarmed"));
    QCOMPARE(_text(QStringLiteral("connectionState")), QStringLiteral("Connected"));

    // The picture: tiles from the server where nothing covers the map, the arrow's tip along the heading. The
    // points are taken again for each picture, as the map may still be taking the window's new size.
    const double radians = heading * M_PI / 180.0;
    const auto tileScene = [&]() { return map->mapToScene(QPointF(map->width() * 0.3, map->height() * 0.2)).toPoint(); };
    const auto tip = [&]() {
        const double reach = icon->width() * 0.25;
        return (map->mapToScene(iconCentre()) + QPointF(std::sin(radians) * reach, -std::cos(radians) * reach)).toPoint();
    };
    const auto isArrow = [](const QColor &c) { return c.red() > 200 && c.red() - c.green() > 100 && c.red() - c.blue() > 100; };
    const auto drawn = [&](const QImage &image) {
        return sameColor(image.pixelColor(tileScene()), expectedColor(map, map->mapFromScene(tileScene())), 10)
               && isArrow(image.pixelColor(tip()));
    };
    QImage shot;
    (void)QTest::qWaitFor([&]() { return drawn(shot = _window()->grabWindow()); }, 15000);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QVERIFY(shot.save(QDir(_shotDir).filePath(name + QStringLiteral(".png"))));
    QVERIFY2(drawn(shot), qPrintable(QStringLiteral("tile %1 expected %2, tip %3")
                                         .arg(shot.pixelColor(tileScene()).name(),
                                              expectedColor(map, map->mapFromScene(tileScene())).name(),
                                              shot.pixelColor(tip()).name())));
}

void FlightScreensTest::arrowFollowsActiveVehicle()
{
    // An arrow already drawn changes colour when its vehicle stops or starts being the active one.
    auto *manager = MultiVehicleManager::instance();
    Vehicle *vehicle = manager->activeVehicle();
    QVERIFY(vehicle);
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    QQuickItem *icon = _find(QStringLiteral("vehicleIcon_%1").arg(vehicle->id()));
    QVERIFY(icon);
    // Red when active, amber otherwise (edges blend with the white outline).
    const auto red = [](const QColor &c) { return c.red() > 200 && c.red() - c.green() > 100 && c.red() - c.blue() > 100; };
    const auto amber = [](const QColor &c) { return c.red() > 200 && c.green() > 140 && c.red() - c.blue() > 120; };
    QTRY_VERIFY2(red(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));

    manager->setActiveVehicle(nullptr);
    QTRY_VERIFY2(amber(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));
    manager->setActiveVehicle(vehicle);
    QTRY_COMPARE(manager->activeVehicle(), vehicle);
    QTRY_VERIFY2(red(_arrowTip(icon)), qPrintable(_arrowTip(icon).name()));
}

void FlightScreensTest::planViewFollowsFlightMapType()
{
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("plan")));
    ZvtQuickMap *map = nullptr;
    QTRY_VERIFY((map = _find<ZvtQuickMap>(QStringLiteral("planMap"))) && map->isVisible());
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));

    // The chosen tiles, where no panel covers the map.
    const QPointF tilePoint(map->width() * 0.45, map->height() * 0.15);
    const QPoint tileScene = map->mapToScene(tilePoint).toPoint();
    // The view may be made only now: its tiles are asked for first, and drawn before the window is read.
    QVERIFY(waitForTiles(*_window(), map));
    QTRY_VERIFY2_WITH_TIMEOUT(sameColor(_window()->grabWindow().pixelColor(tileScene), expectedColor(map, tilePoint), 10),
                              qPrintable(_window()->grabWindow().pixelColor(tileScene).name()), ZvtTest::scaledMs(15000));

    // Another choice in the settings reaches the map at once, and back.
    mapSettings->mapProvider()->setRawValue(QStringLiteral("Bing"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Road"));
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("Bing Road"));
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
}

void FlightScreensTest::viewer3DFollowsVehicle()
{
    const int deadline = ZvtTest::scaledMs(10000);
    QVERIFY(_dir.isValid());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    _window()->resize(QSize(1280, 800));
    QTRY_COMPARE_WITH_TIMEOUT(_window()->size(), QSize(1280, 800), deadline);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    const QGeoCoordinate start = vehicle->coordinate();
    // Far enough east that nothing seen at the start stays in view, unless the camera goes along.
    const QGeoCoordinate away = start.atDistanceAndAzimuth(300, 90);
    const QString town = _writeTown({start, away}, start.atDistanceAndAzimuth(80, 180).atDistanceAndAzimuth(80, 270),
                                    away.atDistanceAndAzimuth(80, 0).atDistanceAndAzimuth(80, 90));
    QVERIFY(!town.isEmpty());
    Viewer3DSettings *settings = SettingsManager::instance()->viewer3DSettings();
    settings->osmFilePath()->setRawValue(town);
    settings->enabled()->setRawValue(true);

    // Opened with its button, as a user does.
    QQuickItem *toggle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((toggle = _findVisible(QStringLiteral("viewer3DToggle"))), deadline);
    QVERIFY(_click(toggle));
    QQuickItem *viewer = _find(QStringLiteral("viewer3D"));
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->property("isOpen").toBool(), deadline);
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("Fly"));
    QQuickItem *scene = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((scene = viewer->property("viewer3DModel").value<QQuickItem *>()), deadline);
    QObject *texture = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((texture = scene->property("terrainTexture").value<QObject *>()), deadline);
    QTRY_VERIFY_WITH_TIMEOUT(texture->property("textureGeometryDone").toBool(), ZvtTest::scaledMs(60000));
    // The scene's reference is the centre of the file's bounds.
    QObject *manager = viewer->property("viewer3DManager").value<QObject *>();
    QVERIFY(manager);
    QObject *backend = manager->property("qmlBackend").value<QObject *>();
    QVERIFY(backend);
    const QGeoCoordinate middle = start.atDistanceAndAzimuth(150, 90);
    QTRY_VERIFY_WITH_TIMEOUT(backend->property("gpsRef").value<QGeoCoordinate>().distanceTo(middle) < 2, deadline);
    const QGeoCoordinate reference = backend->property("gpsRef").value<QGeoCoordinate>();

    // The scene items of the active vehicle are the ones the camera follows.
    QVariant vehicleItems;
    QVERIFY(QMetaObject::invokeMethod(scene, "vehicleItems", Q_RETURN_ARG(QVariant, vehicleItems),
                                      Q_ARG(QVariant, vehicle->id())));
    QObject *items = vehicleItems.value<QObject *>();
    QVERIFY(items);
    QTRY_COMPARE_WITH_TIMEOUT(scene->property("followedItems").value<QObject *>(), items, deadline);
    QObject *drone = items->property("droneModel").value<QObject *>();
    QVERIFY(drone);

    const auto local = [&](const QGeoCoordinate &place, double up) {
        const QVector3D metres = mapGpsToLocalPoint(QGeoCoordinate(place.latitude(), place.longitude(), 0), reference);
        return QVector3D(metres.x() * 10, metres.y() * 10, float(up * 10));
    };
    const auto toWindow = [&](const QVector3D &point) {
        QVector3D view;
        QMetaObject::invokeMethod(scene, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, view), Q_ARG(QVector3D, point));
        return scene->mapToScene(QPointF(view.x(), view.y())).toPoint();
    };
    const auto droneAt = [&](const QGeoCoordinate &place) {
        const QVector3D position = drone->property("position").value<QVector3D>();
        const QVector3D expected = local(place, 0);
        return std::hypot(position.x() - expected.x(), position.y() - expected.y()) < 20;
    };
    const auto droneInWindow = [&]() { return toWindow(drone->property("position").value<QVector3D>()); };
    const QRect viewRect = scene->mapRectToScene(QRectF(0, 0, scene->width(), scene->height())).toRect();
    const auto isGrey = [](const QColor &c) {
        const int high = qMax(c.red(), qMax(c.green(), c.blue()));
        const int low = qMin(c.red(), qMin(c.green(), c.blue()));
        return high - low < 25 && high < 235;
    };
    // The tile the ground shows at a place: the texture's zoom from its region and tile count.
    const QSize tiles = texture->property("tileCount").toSize();
    const QGeoCoordinate roiMin = texture->property("roiMinCoordinate").value<QGeoCoordinate>();
    const QGeoCoordinate roiMax = texture->property("roiMaxCoordinate").value<QGeoCoordinate>();
    QVERIFY(tiles.width() > 0 && roiMax.longitude() > roiMin.longitude());
    const int zoom = qRound(std::log2(360.0 * tiles.width() / (roiMax.longitude() - roiMin.longitude())));
    constexpr int tileSize = MapTileQuery::tileSize;
    // A place well inside its tile: the local frame is exact to half a metre, a tile at this zoom some 25 m.
    const auto insideTile = [&](const QGeoCoordinate &place) {
        const QPoint pixel = MapTileQuery::coordinateToPixel(place, zoom);
        const int x = pixel.x() % tileSize;
        const int y = pixel.y() % tileSize;
        return qMin(x, y) > tileSize / 12 && qMax(x, y) < tileSize - tileSize / 12;
    };
    const auto tileAt = [&](const QGeoCoordinate &place) {
        const QPoint pixel = MapTileQuery::coordinateToPixel(place, zoom);
        return tileColor(zoom, pixel.x() / tileSize, pixel.y() / tileSize);
    };
    // What a grab must show around the vehicle at a place: grey roofs on the eight buildings, the tile's colour
    // on the ground between them, and the quadcopter, all inside the 3D view; the failures, or nothing.
    const auto problems = [&](const QImage &image, const QGeoCoordinate &place) {
        QStringList found;
        int groundPoints = 0;
        for (int east = -1; east <= 1; ++east) {
            for (int north = -1; north <= 1; ++north) {
                const QGeoCoordinate centre = place.atDistanceAndAzimuth(north * 40.0, 0)
                                                  .atDistanceAndAzimuth(east * 40.0, 90);
                if (east != 0 || north != 0) {
                    const QPoint roof = toWindow(local(centre, 9));
                    if (!viewRect.contains(roof) || !isGrey(image.pixelColor(roof))) {
                        found << QStringLiteral("roof %1,%2 at %3,%4: %5").arg(east).arg(north).arg(roof.x())
                                     .arg(roof.y()).arg(image.pixelColor(roof).name());
                    }
                }
                // Ground half-way to the next building.
                const QGeoCoordinate between = centre.atDistanceAndAzimuth(20, 45);
                if (!insideTile(between)) {
                    continue;
                }
                groundPoints++;
                const QPoint ground = toWindow(local(between, 0));
                const QColor seen = image.pixelColor(ground);
                const QColor expected = tileAt(between);
                const int hueError = qAbs(((seen.hsvHue() - expected.hsvHue()) + 540) % 360 - 180);
                if (!viewRect.contains(ground) || seen.hsvSaturation() < 90 || hueError > 20) {
                    found << QStringLiteral("ground %1,%2 at %3,%4: %5, tile %6").arg(east).arg(north).arg(ground.x())
                                 .arg(ground.y()).arg(seen.name(), expected.name());
                }
            }
        }
        if (groundPoints < 3) {
            found << QStringLiteral("only %1 ground points clear of tile edges").arg(groundPoints);
        }
        // Two of the model's arms are white: no tile, nor a blend of two, is that light and that grey.
        const QPoint model = droneInWindow();
        bool modelSeen = false;
        for (int dy = -10; dy <= 10 && !modelSeen; ++dy) {
            for (int dx = -10; dx <= 10 && !modelSeen; ++dx) {
                const QPoint p = model + QPoint(dx, dy);
                const QColor c = image.pixelColor(p);
                const int high = qMax(c.red(), qMax(c.green(), c.blue()));
                const int low = qMin(c.red(), qMin(c.green(), c.blue()));
                modelSeen = viewRect.contains(p) && low > 180 && high - low < 40;
            }
        }
        if (!modelSeen) {
            found << QStringLiteral("no quadcopter at %1,%2").arg(model.x()).arg(model.y());
        }
        return found;
    };
    const auto shows = [&](const QGeoCoordinate &place, const QString &name) {
        QImage shot;
        QStringList failures;
        (void)QTest::qWaitFor([&]() {
            failures = problems(shot = _window()->grabWindow(), place);
            return failures.isEmpty();
        }, ZvtTest::scaledMs(15000));
        (void)shot.save(QDir(_shotDir).filePath(name + QStringLiteral(".png")));
        return failures;
    };

    QTRY_VERIFY_WITH_TIMEOUT(droneAt(start), deadline);
    const QPoint before = droneInWindow();
    QVERIFY2(viewRect.contains(before), qPrintable(QStringLiteral("%1,%2").arg(before.x()).arg(before.y())));
    QStringList failures = shows(start, QStringLiteral("viewer3d-start"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));

    // The vehicle flies off east: the camera goes along and shows it where it was, over the buildings there.
    QVERIFY(_sim.setState(QJsonObject{{"lat", away.latitude()}, {"lon", away.longitude()}}));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().distanceTo(away) < 1, deadline);
    QTRY_VERIFY_WITH_TIMEOUT(droneAt(away), deadline);
    QTRY_VERIFY_WITH_TIMEOUT(QLineF(droneInWindow(), before).length() < 3, deadline);
    failures = shows(away, QStringLiteral("viewer3d-away"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));

    // Back to the map, the vehicle where it was.
    QVERIFY(_click(toggle));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->property("isOpen").toBool(), deadline);
    settings->enabled()->setRawValue(false);
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->isVisible(), deadline);
    QVERIFY(_sim.setState(QJsonObject{{"lat", start.latitude()}, {"lon", start.longitude()}}));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().distanceTo(start) < 1, deadline);
}

void FlightScreensTest::stationPositionShown()
{
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QQuickItem *marker = _find(QStringLiteral("gcsMarker"));
    QQuickItem *arrow = _find(QStringLiteral("gcsHeadingArrow"));
    QVERIFY(map && marker && arrow);
    QVERIFY(!marker->isVisible());

    // A fix too rough to trust shows nothing; a good one puts the marker there, the arrow along its heading.
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // South-east of the vehicle, clear of its icon.
    const QGeoCoordinate station = map->toCoordinate(map->fromCoordinate(vehicle->coordinate()) + QPointF(160, 120));
    QVERIFY(station.isValid());
    QGeoPositionInfo rough(station, QDateTime::currentDateTimeUtc());
    rough.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 150);
    ZvtPositionManager::instance()->_positionUpdated(rough);
    QTest::qWait(300);
    QVERIFY(!marker->isVisible());
    QGeoPositionInfo good = rough;
    good.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 3);
    good.setAttribute(QGeoPositionInfo::Direction, 250);
    good.setAttribute(QGeoPositionInfo::DirectionAccuracy, 5);
    ZvtPositionManager::instance()->_positionUpdated(good);
    QTRY_VERIFY(marker->isVisible());
    QTRY_VERIFY(arrow->isVisible());
    QCOMPARE(arrow->rotation(), 250.0);
    const auto markerCentre = [&]() {
        return marker->mapToItem(map, QPointF(marker->width() / 2, marker->height() / 2));
    };
    QTRY_VERIFY(QLineF(markerCentre(), map->fromCoordinate(station)).length() < 1.5);
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("station.png"))));

    // A fix without a stated direction accuracy keeps the heading.
    QGeoPositionInfo noDirection(station, QDateTime::currentDateTimeUtc());
    noDirection.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 3);
    ZvtPositionManager::instance()->_positionUpdated(noDirection);
    QTest::qWait(200);
    QVERIFY(arrow->isVisible());
}

void FlightScreensTest::adsbTrafficShown_data()
{
    QTest::addColumn<int>("icao");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<bool>("altitude");
    QTest::addColumn<QString>("label");
    QTest::newRow("callsign and altitude") << 0x4CA2D6 << "RYR12AB" << true << "RYR12AB\n1524 m";
    QTest::newRow("callsign of markup") << 0x4CA2D7 << "<b>X</b>" << false << "<b>X</b>";
}

void FlightScreensTest::adsbTrafficShown()
{
    // An aircraft a vehicle reports through ADSB_VEHICLE: a plane where the map puts it, along its heading,
    // with its callsign and altitude; a callsign of markup shows as its characters.
    QFETCH(int, icao);
    QFETCH(QString, callsign);
    QFETCH(bool, altitude);
    QFETCH(QString, label);
    QVERIFY(_dismissMessages());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // North-west of the vehicle, clear of its icon.
    const QGeoCoordinate place = map->toCoordinate(map->fromCoordinate(vehicle->coordinate()) + QPointF(-160, -110));
    QVERIFY(place.isValid());
    const int flags = ADSB_FLAGS_VALID_COORDS | (altitude ? ADSB_FLAGS_VALID_ALTITUDE : 0) | ADSB_FLAGS_VALID_HEADING
                      | ADSB_FLAGS_VALID_CALLSIGN;
    QVERIFY(_sim.send(QStringLiteral("ADSB_VEHICLE"),
                      QJsonObject{{"ICAO_address", icao}, {"lat", qRound(place.latitude() * 1e7)},
                                  {"lon", qRound(place.longitude() * 1e7)}, {"altitude", 1524000},
                                  {"heading", 4500}, {"flags", flags}, {"callsign", callsign}, {"tslc", 1}}));
    QQuickItem *plane = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((plane = _findVisible(QStringLiteral("adsbVehicle_%1").arg(icao))),
                             ZvtTest::scaledMs(10000));
    QCOMPARE(plane->property("label").toString(), label);
    auto *text = plane->findChild<QQuickItem *>(QStringLiteral("adsbLabel"));
    QVERIFY(text);
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    QVERIFY(text->property("implicitWidth").toReal() >= metrics.horizontalAdvance(label.section(QLatin1Char('\n'), 0, 0)) - 2);
    QQuickItem *shape = plane->findChild<QQuickItem *>(QStringLiteral("adsbPlane"));
    QVERIFY(shape);
    QCOMPARE(shape->rotation(), 45.0);
    const auto centre = [&]() { return plane->mapToItem(map, QPointF(plane->width() / 2, plane->height() / 2)); };
    QTRY_VERIFY(QLineF(centre(), map->fromCoordinate(place)).length() < 1.5);
    const auto blue = [](const QColor &c) { return c.blue() > 200 && c.red() < 100; };
    QImage shot;
    QTRY_VERIFY2(blue((shot = _window()->grabWindow()).pixelColor(map->mapToScene(centre()).toPoint())),
                 qPrintable(shot.pixelColor(map->mapToScene(centre()).toPoint()).name()));
    QVERIFY(shot.save(QDir(_shotDir).filePath(QStringLiteral("adsb-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
}

void FlightScreensTest::adsbServerSettingsPage()
{
    // The switch of the SBS-1 server; its host and port can be edited only while it is on. A server that refuses
    // the connection is reported.
    const ZvtTest::ZvtRefusingPort closed;
    QVERIFY(closed.port());
    const QString port = QString::number(closed.port());
    ADSBVehicleManagerSettings *settings = SettingsManager::instance()->adsbVehicleManagerSettings();
    settings->adsbServerPort()->setRawValue(port);
    QVERIFY(_dismissMessages());

    QQuickItem *toggle = _openSettingsPage(QStringLiteral("ADS-B"), QStringLiteral("adsbServerConnectSwitch"));
    QVERIFY(toggle);
    QQuickItem *host = _findVisible(QStringLiteral("factEditor_adsbServerHostAddress"));
    QQuickItem *portEditor = _findVisible(QStringLiteral("factEditor_adsbServerPort"));
    QVERIFY(host && portEditor);
    QVERIFY(!host->isEnabled() && !portEditor->isEnabled());

    QVERIFY(_click(toggle));
    QTRY_VERIFY(settings->adsbServerConnectEnabled()->rawValue().toBool());
    QTRY_VERIFY(host->isEnabled() && portEditor->isEnabled());
    const auto shown = [&]() {
        return _window()->property("shownMessages").toStringList().filter(QStringLiteral("ADSB Server Error: "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown().size(), 1, ZvtTest::scaledMs(5000));
    QVERIFY2(shown().first().endsWith(QStringLiteral("ADSB Server Error: Connection refused")), qPrintable(shown().first()));
    QTRY_VERIFY(_findVisible(QStringLiteral("messageText")));
    // The switch shows on once its handle has slid to the end of its track.
    auto *track = toggle->property("indicator").value<QQuickItem *>();
    QVERIFY(track && !track->childItems().isEmpty());
    QQuickItem *handle = track->childItems().last();
    QTRY_VERIFY(handle->x() + handle->width() >= track->width() - 1);
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("adsb-settings.png"))));
    QVERIFY(_dismissMessages());

    QVERIFY(_click(toggle));
    QTRY_VERIFY(!settings->adsbServerConnectEnabled()->rawValue().toBool());
    QTRY_VERIFY(!host->isEnabled());
    QVERIFY(_click(_find(QStringLiteral("viewButton_fly"))));
}

void FlightScreensTest::lostLinkShown()
{
    QVERIFY(_sim.silence());
    // The link counts as lost once no heartbeat came for the link manager's limit; the toolbar shows it with
    // the state, at once (the deadline is generous for a busy machine).
    QVERIFY(VehicleLinkManager::heartbeatMaxElapsedMsecs < 15000);
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("connectionState")), QStringLiteral("Communication Lost"), 15000);
    QVERIFY(_sim.resume());
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("connectionState")), QStringLiteral("Connected"), 15000);
}

void FlightScreensTest::guidedActionConfirmedOrCancelled()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QVERIFY(!vehicle->armed());
    QQuickItem *takeoff = _find(QStringLiteral("guided_takeoff"));
    QVERIFY(takeoff);
    QTRY_VERIFY(takeoff->isVisible());

    // Cancelled: the dialog closes and nothing goes out.
    QVERIFY(_click(takeoff));
    QTest::qWait(500);
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("guided-confirm.png"))));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedCancel")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedCancel"))));
    QTRY_VERIFY(!_findVisible(QStringLiteral("guidedConfirm")));
    QTest::qWait(1500);
    QCOMPARE(_takeoffCommands(), 0);

    // Confirmed: the take-off command reaches the vehicle, which then arms and climbs; the toolbar follows.
    QVERIFY(_click(takeoff));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedConfirm")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedConfirm"))));
    const auto command = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), 10000, [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("command")) == kCommandTakeoff;
    });
    QVERIFY(command);
    QVERIFY(std::isfinite(command->number(QStringLiteral("param7"))));
    QCOMPARE(_takeoffCommands(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), 10000);
    QTRY_COMPARE(_text(QStringLiteral("armedIndicator")), QStringLiteral("Armed"));
    QTRY_COMPARE(_text(QStringLiteral("flightModeIndicator")), vehicle->flightMode());

    // Flying: a tap on the map offers going there; confirmed, the reposition command carries the tapped place.
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    map->setZoomLevel(17);
    map->setCenter(vehicle->coordinate());
    const QPointF tapped(map->width() * 0.55, map->height() * 0.3);
    const QGeoCoordinate target = map->toCoordinate(tapped);
    QVERIFY(target.isValid());
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *goTo = nullptr;
    QTRY_VERIFY((goTo = _findVisible(QStringLiteral("menuGoTo"))));
    QVERIFY(_click(goTo));
    QTRY_VERIFY(_findVisible(QStringLiteral("guidedConfirm")));
    QVERIFY(_click(_findVisible(QStringLiteral("guidedConfirm"))));
    const auto isReposition = [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("command")) == kCommandReposition;
    };
    std::optional<ZvtSimVehicle::Message> reposition = _sim.waitForMessage(QStringLiteral("COMMAND_INT"), 10000, isReposition);
    QVERIFY(reposition);
    QVERIFY(std::abs(reposition->number(QStringLiteral("x")) / 1e7 - target.latitude()) < 1e-5);
    QVERIFY(std::abs(reposition->number(QStringLiteral("y")) / 1e7 - target.longitude()) < 1e-5);
}

void FlightScreensTest::goToBeyondLimitRefused()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QVERIFY(vehicle);
    // Going somewhere is offered while flying.
    if (!vehicle->armed()) {
        vehicle->guidedModeTakeoff(10);
        QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), ZvtTest::scaledMs(10000));
    }
    QQuickItem *guided = _find(QStringLiteral("guidedActions"));
    QVERIFY(guided);
    QTRY_VERIFY_WITH_TIMEOUT(guided->property("gotoAvailable").toBool(), ZvtTest::scaledMs(5000));
    auto *confirm = guided->property("confirmDialog").value<QObject *>();
    QVERIFY(confirm);
    // A confirmation or message this test opens does not outlive it.
    const auto tidy = qScopeGuard([&]() {
        if (confirm->property("visible").toBool()) {
            (void)QMetaObject::invokeMethod(confirm, "reject");
        }
        (void)_dismissMessages();
    });

    // A tap twice the limit east of the vehicle, with the map centred half way.
    const double limit =
        SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble();
    auto *map = _find<ZvtQuickMap>(QStringLiteral("flightMap"));
    QVERIFY(map);
    map->setZoomLevel(14);
    map->setCenter(vehicle->coordinate().atDistanceAndAzimuth(limit, 90));
    const QPointF tapped = map->fromCoordinate(vehicle->coordinate().atDistanceAndAzimuth(limit * 2, 90), false);
    QVERIFY2(QRectF(0, 0, map->width(), map->height()).contains(tapped),
             qPrintable(QStringLiteral("%1 %2").arg(tapped.x()).arg(tapped.y())));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, map->mapToScene(tapped).toPoint());
    QQuickItem *goTo = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((goTo = _findVisible(QStringLiteral("menuGoTo"))), ZvtTest::scaledMs(5000));
    const auto clicked = guided->property("clickCoordinate").value<QGeoCoordinate>();
    QVERIFY(clicked.distanceTo(vehicle->coordinate()) > limit * 1.5);
    QVERIFY(_click(goTo));

    // The message says why, and no confirmation opened.
    const QString text = QStringLiteral("Going to a location more than %1 m away is not allowed.").arg(limit);
    const auto shown = [&]() { return _window()->property("shownMessages").toStringList(); };
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QStringLiteral("Go To Location: ") + text), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("messageText")), text, ZvtTest::scaledMs(5000));
    QVERIFY(_findVisible(QStringLiteral("messageText")));
    QVERIFY(_window()->grabWindow().save(QDir(_shotDir).filePath(QStringLiteral("goto-refused.png"))));
    QVERIFY(!confirm->property("visible").toBool());
    QVERIFY(!_findVisible(QStringLiteral("guidedConfirm")));
    QCOMPARE(guided->property("pendingAction").toString(), QString());
}

void FlightScreensTest::settingStoredOnlyWhenValid()
{
    QQuickItem *editor = _openSettingsPage(QStringLiteral("Fly View"), QStringLiteral("factEditor_maxGoToLocationDistance"));
    QVERIFY(editor);
    auto *field = editor->findChild<QQuickItem *>(QStringLiteral("textField"));
    QVERIFY(field && field->isVisible());

    const auto enter = [&](const QString &text) { QVERIFY(ScreenTest::typeInto(_window(), field, text)); };
    const auto stored = []() {
        QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
        return file.value(QStringLiteral("FlyView/maxGoToLocationDistance"));
    };

    enter(QStringLiteral("1500"));
    QTRY_COMPARE(SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble(), 1500.0);
    QTRY_COMPARE(stored().toDouble(), 1500.0);
    QCOMPARE(editor->property("errorText").toString(), QString());

    // Below the minimum of 1: the error shows, the file and the fact keep 1500.
    enter(QStringLiteral("0"));
    QTRY_VERIFY(!editor->property("errorText").toString().isEmpty());
    QVERIFY(_findVisible(QStringLiteral("errorText")));
    QCOMPARE(stored().toDouble(), 1500.0);
    QCOMPARE(SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble(), 1500.0);

    QImage shot = _window()->grabWindow();
    QVERIFY(shot.save(QDir(_shotDir).filePath(QStringLiteral("settings-error.png"))));
    QVERIFY(_click(_find(QStringLiteral("viewButton_fly"))));
}

void FlightScreensTest::closeWithPendingWriteAsks()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // No echo comes back while the vehicle is silent, so the write stays pending.
    QVERIFY(_sim.silence());
    Fact *fact = vehicle->parameterManager()->getParameter(-1, QStringLiteral("RTL_ALT_M"));
    QVERIFY(fact);
    fact->setRawValue(fact->rawValue().toInt() + 5);
    QVERIFY(vehicle->parameterManager()->pendingWrites());

    _window()->close();
    QQuickItem *question = nullptr;
    QTRY_VERIFY((question = _findVisible(QStringLiteral("closeConfirmText"))));
    QVERIFY(question->property("text").toString().contains(QStringLiteral("pending parameter")));
    QVERIFY(_window()->isVisible());
    QVERIFY(_click(_findVisible(QStringLiteral("closeConfirmNo"))));
    QTRY_VERIFY(!_findVisible(QStringLiteral("closeConfirmText")));
    QTest::qWait(300);
    QVERIFY(_window()->isVisible());
    QVERIFY(!_window()->property("_forceClose").toBool());

    // Once forced, the window closes without asking.
    QVERIFY(_window()->setProperty("_forceClose", true));
    _window()->close();
    QTRY_VERIFY(!_window()->isVisible());
    QVERIFY(_sim.resume());
}

void FlightScreensTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

void FlightScreensTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(FlightScreensTest)

#include "FlightScreensTest.moc"
