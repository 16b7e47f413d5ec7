// One in-flight cycle of the no-fly-zone manager with 400 user zones (all near the vehicles, so every vehicle is
// tested against each of them) and four vehicles: two inside zones, one above the height limit, one outside the
// authorised area. Prints the time to load the zone files, to rebuild the nearby list and per cycle.
// Not a test: run by hand, see the README.
#include "AppSettings.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "WarmingMsg.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

using NoFlyZoneTestFiles::offset;

namespace {

const QGeoCoordinate kCentre(30.6, 104.1);

// A zone file as the built-in ones are written: one placemark, one ring with its first vertex repeated.
bool writeZone(const QString &file, const QGeoCoordinate &corner, double size)
{
    QString coordinates;
    for (const QPointF &p : {QPointF(0, 0), QPointF(size, 0), QPointF(size, size), QPointF(0, size), QPointF(0, 0)}) {
        // KML puts the longitude before the latitude. Seven decimals are steps of about one
        // centimetre on the ground, far below the size of a zone.
        const QGeoCoordinate c = offset(corner, p.x(), p.y());
        coordinates += QStringLiteral("%1,%2,0 ").arg(c.longitude(), 0, 'f', 7).arg(c.latitude(), 0, 'f', 7);
    }
    // QFile::open() does not create missing folders, so the folder of the zone is made first.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly)
           && out.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                                       "<Document><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>%1</coordinates>"
                                       "</LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>")
                            .arg(coordinates)
                            .toUtf8())
                  > 0;
}

void sendPosition(VehicleTestPeer &peer, int id, const QGeoCoordinate &c, double relativeAltitude)
{
    mavlink_global_position_int_t position{};
    // MAVLink carries degrees times 1e7 and heights in millimetres. A relative altitude of 30 m is
    // sent as 30000, and the absolute one, over ground taken to be at 500 m, as 530000.
    position.lat = int32_t(c.latitude() * 1e7);
    position.lon = int32_t(c.longitude() * 1e7);
    position.relative_alt = int32_t(relativeAltitude * 1000);
    position.alt = int32_t((500 + relativeAltitude) * 1000);
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position, uint8_t(id)));
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    // The filter is set before anything is measured; any debug or warning output written during
    // the timed calls would otherwise be part of the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("zones"), QStringLiteral("Zone files."), QStringLiteral("n"), QStringLiteral("400")});
    parser.addOption({QStringLiteral("cycles"), QStringLiteral("Cycles measured."), QStringLiteral("n"), QStringLiteral("2000")});
    parser.process(app);
    // toInt() gives 0 for text that is not a number, so a mistyped or negative value runs with 1.
    // For the cycles this also prevents a division by zero in the average.
    const int zones = std::max(1, parser.value(QStringLiteral("zones")).toInt());
    const int cycles = std::max(1, parser.value(QStringLiteral("cycles")).toInt());

    // Zones of 800 m on a grid of 4 km around the centre.
    QTemporaryDir save;
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(save.path());
    // Rounded up so that every zone has a cell: 400 zones give a side of 20, 401 a side of 21 with
    // the last row partly empty.
    const int side = int(std::ceil(std::sqrt(double(zones))));
    for (int i = 0; i < zones; ++i) {
        // With 400 zones, number 0 has its corner at -40 km in both directions and number 399 at
        // +36 km. Number 210 gives 210 % 20 = 10 and 210 / 20 = 10, so its corner is the centre
        // itself, where the first vehicle is placed.
        const QGeoCoordinate corner = offset(kCentre, (i % side - side / 2) * 4000.0, (i / side - side / 2) * 4000.0);
        if (!writeZone(save.path() + QStringLiteral("/data/NoFlyZone/noflyzone_ff0000_0/zone_%1.kml").arg(i), corner, 800)) {
            std::fprintf(stderr, "cannot write the zone files\n");
            return 1;
        }
    }
    // The area reaches from -20 km to +10 km in both directions. The first three vehicles are
    // inside it, the fourth at +30 km is not.
    if (!writeZone(save.path() + QStringLiteral("/data/FlyZone/area.kml"), offset(kCentre, -20000, -20000), 30000)) {
        return 1;
    }

    NoFlyZoneManager manager;
    NoFlyZoneSettings *settings = manager.noFlyZoneSettings();
    // Off before the timer starts, so that the change to on, and whatever loading it sets off,
    // falls into the measured time.
    settings->setEnabledForNoFly(false);
    settings->setEnabledControlForNoFly(true);
    settings->setEnabledOverGlobalMaxHeightWarningInFly(true);
    settings->setEnableLicenseZone(true);
    QElapsedTimer timer;
    timer.start();
    settings->setEnabledForNoFly(true);
    manager._onApplicationInit();
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;

    // Four vehicles on links of their own.
    std::vector<std::unique_ptr<VehicleTestPeer>> peers;
    const QGeoCoordinate zoneCorner = offset(kCentre, 0, 0);
    // The first two places are the middles of neighbouring 800 m zones, 4 km apart. The third, at
    // 2000 m, lies in the gap between 800 and 4000 m, so only its height of 150 m stands out. The
    // fourth is in such a gap too, as zones begin at 28 and 32 km.
    const QList<QPair<QGeoCoordinate, double>> places{
        {offset(zoneCorner, 400, 400), 30}, {offset(zoneCorner, 4400, 400), 30},
        {offset(zoneCorner, 2000, 2000), 150}, {offset(kCentre, 30000, 30000), 30}};
    for (int id = 1; id <= 4; ++id) {
        peers.push_back(std::make_unique<VehicleTestPeer>(QStringLiteral("BenchLink%1").arg(id)));
        peers.back()->setRefuseCommands(true);
        if (!VehicleTest::connectVehicle(peers.back().get(), id, MAV_AUTOPILOT_ARDUPILOTMEGA)) {
            std::fprintf(stderr, "vehicle %d did not come\n", id);
            return 1;
        }
        sendPosition(*peers.back(), id, places.at(id - 1).first, places.at(id - 1).second);
    }
    // qWaitFor() runs the event loop, without which the positions sent above would not be handled.
    // The count is tested as well, since a list with fewer vehicles could otherwise pass with
    // valid positions.
    if (!QTest::qWaitFor([]() {
            QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
            for (int i = 0; i < vehicles->count(); ++i) {
                if (!vehicles->value<Vehicle *>(i)->coordinate().isValid()) {
                    return false;
                }
            }
            return vehicles->count() == 4;
        }, 10000)) {
        std::fprintf(stderr, "the vehicles' positions did not come\n");
        return 1;
    }

    timer.restart();
    manager._processTask();
    const double nearbyUs = double(timer.nsecsElapsed()) / 1e3;

    // One cycle runs before the timer restarts, so work that is done only the first time stays out
    // of the average.
    manager._processVehiclePositionOnFly();
    timer.restart();
    for (int i = 0; i < cycles; ++i) {
        manager._processVehiclePositionOnFly();
    }
    // Nanoseconds become microseconds and are then shared out: 50 ms for 2000 cycles prints as 25
    // us.
    const double cycleUs = double(timer.nsecsElapsed()) / 1e3 / cycles;

    // The nearby count belongs to the result: the cycle time stands for the full load only if the
    // zones are in that list.
    std::printf("zones %d (nearby %lld), vehicles 4\n", manager.noFlyZoneList()->count(),
                static_cast<long long>(manager.nearbyNoFlyZones().size()));
    std::printf("load zone files: %.1f ms\n", loadMs);
    std::printf("nearby list rebuild: %.1f us\n", nearbyUs);
    std::printf("in-flight cycle: %.1f us (%d cycles)\n", cycleUs, cycles);
    std::printf("banners: 1 %s, 2 %s\n", manager.warmingMsg1()->visible() ? "shown" : "hidden",
                manager.warmingMsg2()->visible() ? "shown" : "hidden");
    for (auto &peer : peers) {
        peer->closeLink();
    }
    return 0;
}
