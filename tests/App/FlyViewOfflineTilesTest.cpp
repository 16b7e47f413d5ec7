// A laptop with no network, in a real window: the program runs in a network namespace of its own whose only
// interface is loopback, as the machine's network reports itself disconnected. A custom tile URL on this machine
// (a loopback address, localhost, a tile folder) draws its tiles on the fly view; one on another host cannot, and
// the map says why.
#include "FlightMapSettings.h"
#include "MapProviderSettings.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtDeviceInfo.h"
#include "ZvtLocalServices.h"
#include "ZvtQuickMap.h"
#include "ZvtServiceUrls.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ScreenTest;

namespace {

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

/// Moves this process (before it starts a thread) into a network namespace of its own whose only interface,
/// loopback, is up: root does it at once, another user through a user namespace of its own. The reason when it
/// could not.
QString enterLoopbackOnlyNetwork()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNET) != 0) {
            return QStringLiteral("unshare(CLONE_NEWNET): %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    } else {
        const QByteArray uid = QByteArray::number(::geteuid());
        const QByteArray gid = QByteArray::number(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            return QStringLiteral("unshare(CLONE_NEWUSER | CLONE_NEWNET): %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1")) {
            return QStringLiteral("the user namespace's id maps could not be written");
        }
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0
                    && (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    return up ? QString() : QStringLiteral("the loopback interface could not be brought up");
}

QString namespaceProblem;

/// The tile holding the coordinate at that zoom.
QPoint tileAt(const QGeoCoordinate &at, int zoom)
{
    const double n = std::pow(2.0, zoom);
    const double latitude = qDegreesToRadians(at.latitude());
    return QPoint(int(std::floor((at.longitude() + 180.0) / 360.0 * n)),
                  int(std::floor((1.0 - std::asinh(std::tan(latitude)) / M_PI) / 2.0 * n)));
}

} // namespace

class FlyViewOfflineTilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tileUrlOnThisMachine_data();
    void tileUrlOnThisMachine();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    ZvtQuickMap *_map() const { return find<ZvtQuickMap>(_window(), QStringLiteral("flightMap")); }
    /// Types the address into the Flight Map settings page's custom URL field, as the operator does.
    bool _typeTileUrl(const QString &url);
    /// Solid tiles of the test's colours in the folder, around the place at the zooms the map draws.
    bool _writeTileFolder(const QString &folder, const QGeoCoordinate &place) const;

    ZvtTestHttpServer _tiles;
    QTemporaryDir _folder;
    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

bool FlyViewOfflineTilesTest::_typeTileUrl(const QString &url)
{
    QQuickItem *editor = nullptr;
    return openSettingsPage(_window(), QStringLiteral("Flight Map"))
           && QTest::qWaitFor([&]() { return (editor = findVisible(_window(), QStringLiteral("factEditor_customURL"))); },
                              ZvtTest::scaledMs(5000))
           && typeInto(_window(), find(editor, QStringLiteral("textField")), url)
           && QTest::qWaitFor([&]() { return MapProviderSettings::value(MapProviderSettings::CustomURL) == url; },
                              ZvtTest::scaledMs(5000));
}

bool FlyViewOfflineTilesTest::_writeTileFolder(const QString &folder, const QGeoCoordinate &place) const
{
    const int zoom = int(std::floor(_map()->zoomLevel()));
    for (int z = zoom - 1; z <= zoom + 1; ++z) {
        const QPoint centre = tileAt(place, z);
        for (int x = centre.x() - 6; x <= centre.x() + 6; ++x) {
            for (int y = centre.y() - 4; y <= centre.y() + 4; ++y) {
                const QString dir = QStringLiteral("%1/%2/%3").arg(folder).arg(z).arg(x);
                QFile file(QStringLiteral("%1/%2.png").arg(dir).arg(y));
                if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly)
                    || file.write(MapViewTest::solidPng(MapViewTest::tileColor(z, x, y))) <= 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

void FlyViewOfflineTilesTest::initTestCase()
{
    if (!namespaceProblem.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("no network namespace of its own: ") + namespaceProblem));
    }
    // The station sees no network, as on the laptop.
    QVERIFY(!ZvtDeviceInfo::isNetworkOnline());
    QVERIFY(_folder.isValid());
    QVERIFY(startStation(QSize(1280, 720)));
    QVERIFY(_tiles.listen());
    MapViewTest::serveTileBytes(_tiles, [](int zoom, int x, int y) { return MapViewTest::solidPng(MapViewTest::tileColor(zoom, x, y)); });
    // A vehicle with the parameters the setup view's pages ask for: one that lacks them brings a message, seconds
    // later on a busy machine, whose dialog closes the list of a combo box open then.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    // The vehicle's pages ask for its parameters: a page made before they are all in says they are missing.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QVERIFY(dismissMessages(_window()));
    // The custom URL provider, chosen from the page's list.
    QVERIFY(openSettingsPage(_window(), QStringLiteral("Flight Map")));
    QQuickItem *providers = nullptr;
    QTRY_VERIFY((providers = findVisible(_window(), QStringLiteral("mapProviderCombo"))));
    QVERIFY(chooseInCombo(_window(), providers, QStringLiteral("CustomURL")));
    QTRY_COMPARE(SettingsManager::instance()->flightMapSettings()->mapType()->rawValue().toString(), QStringLiteral("Custom"));
}

void FlyViewOfflineTilesTest::tileUrlOnThisMachine_data()
{
    // Each row at a place of its own, so that no row is shown the tiles of another from the caches.
    QTest::addColumn<QString>("url");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("drawn");
    // PORT is the test's tile server's, FOLDER its tile folder.
    QTest::newRow("loopback address") << "http://127.0.0.1:PORT/tile/{z}/{x}/{y}.png" << 7.0 << true;
    QTest::newRow("localhost") << "http://localhost:PORT/tile/{z}/{x}/{y}.png" << 8.0 << true;
    QTest::newRow("tile folder") << "file://FOLDER/{z}/{x}/{y}.png" << 9.0 << true;
    // A documentation address, never asked for: the station knows there is no network to ask it through.
    QTest::newRow("another host") << "http://192.0.2.1/tile/{z}/{x}/{y}.png" << 10.0 << false;
}

void FlyViewOfflineTilesTest::tileUrlOnThisMachine()
{
    QFETCH(QString, url);
    QFETCH(double, longitude);
    QFETCH(bool, drawn);
    // The test's own hosts are on this machine: here the station is to ask the one the URL names.
    const QUrl services = ZvtServiceUrls::hostOverride();
    ZvtServiceUrls::setHostOverride(QUrl());
    const auto restore = qScopeGuard([&]() { ZvtServiceUrls::setHostOverride(services); });
    const QString address = QString(url).replace(QLatin1String("PORT"), _tiles.base().section(QLatin1Char(':'), -1))
                                .replace(QLatin1String("FOLDER"), _folder.path());

    // The address typed, then the vehicle elsewhere and the map on it.
    const QGeoCoordinate place(46.5, longitude);
    QVERIFY(_writeTileFolder(_folder.path(), place));
    const int asked = int(_tiles.requests().size());
    QVERIFY(_typeTileUrl(address));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
    QTRY_COMPARE(_window()->property("currentView").toString(), QStringLiteral("fly"));
    QVERIFY(_sim.setState(QJsonObject{{"lat", place.latitude()}, {"lon", place.longitude()}}));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->coordinate().distanceTo(place) < 1, ZvtTest::scaledMs(10000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("mapCentreOnVehicle"))));
    QTRY_VERIFY(_map()->center().distanceTo(place) < 1);
    ZvtQuickMap *map = _map();
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QQuickItem *notice = find(_window(), QStringLiteral("mapTileNotice"));
    QVERIFY(notice);
    if (drawn) {
        const QPointF point(map->width() * 0.3, map->height() * 0.3);
        const QPoint scene = map->mapToScene(point).toPoint();
        QTRY_VERIFY2_WITH_TIMEOUT(MapViewTest::sameColor(_window()->grabWindow().pixelColor(scene), MapViewTest::expectedColor(map, point), 10),
                                  qPrintable(QStringLiteral("%1 shown, %2 failed: %3").arg(_window()->grabWindow().pixelColor(scene).name())
                                                 .arg(map->tiledMap()->failedTileCount()).arg(map->tileProblem())),
                                  ZvtTest::scaledMs(15000));
        QVERIFY(!notice->isVisible());
        if (address.startsWith(QLatin1String("http"))) {
            QVERIFY(_tiles.requests().size() > asked);
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), ZvtTest::scaledMs(15000));
        QCOMPARE(find(notice, QStringLiteral("mapTileNoticeText"))->property("text").toString(),
                 QStringLiteral("The map cannot get its tiles: Network Not Available"));
        QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("map-tile-notice")));
        // The plan view's map, on the same place, says it too.
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
        QQuickItem *planNotice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planNotice = findVisible(_window(), QStringLiteral("mapTileNotice"))), ZvtTest::scaledMs(15000));
        QVERIFY(planNotice != notice);
        QCOMPARE(find(planNotice, QStringLiteral("mapTileNoticeText"))->property("text").toString(),
                 QStringLiteral("The map cannot get its tiles: Network Not Available"));
        // Beside the panels, where it is seen.
        for (const QString &panel : {QStringLiteral("planFilePanel"), QStringLiteral("planLayerTabs")}) {
            if (QQuickItem *shown = findVisible(_window(), panel)) {
                QVERIFY2(!shownRect(planNotice).intersects(shownRect(shown)), qPrintable(panel));
            }
        }
        QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("plan-map-tile-notice")));
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
    }
}

void FlyViewOfflineTilesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void FlyViewOfflineTilesTest::cleanupTestCase()
{
    ZvtSimVehicle *sim = nullptr;
    if (_config) {
        (void)VehicleTest::closeSimVehicle(_config, sim, 1);
    }
    (void)_sim.stop();
}

int main(int argc, char *argv[])
{
    namespaceProblem = enterLoopbackOnlyNetwork();
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    app.setQuitOnLastWindowClosed(false);
    ScreenTest::useUdpAutoConnect(ZvtTest::UdpAutoConnect::Off);
    const ZvtLocalServices services;
    FlyViewOfflineTilesTest test;
    const int result = ZvtTest::exec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "FlyViewOfflineTilesTest.moc"
