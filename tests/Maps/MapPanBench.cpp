// Frames per second of the QML map while it pans with 500 markers and a 2,000-point polyline over tiles from a
// local server. Not a test: run by hand in a real window, e.g.
//   tests/support/xvfb-run-test build/tests/Maps/map_pan_bench [seconds]
#include "MapViewTestSupport.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickView>

#include <cmath>

namespace {

// The 500 markers form 25 steps of latitude by 20 of longitude: index 0 sits at 46.5, 7.3 and
// index 499 at 47.46, 8.63. The C++ side finds the map and the track by objectName, as an id is
// not visible outside the QML.
const QByteArray kBenchQml = R"(
import QtQuick
import QtPositioning
import Zavolta.Map
Item {
    width: 1280; height: 720
    Plugin { id: zvtPlugin; name: "Zavolta" }
    Map {
        id: map; objectName: "map"; anchors.fill: parent; plugin: zvtPlugin
        center: QtPositioning.coordinate(47.0, 8.0); zoomLevel: 9
        MapPolyline { objectName: "track"; line.width: 3; line.color: "red" }
        MapItemView {
            model: 500
            delegate: MapQuickItem {
                coordinate: QtPositioning.coordinate(46.5 + (index % 25) * 0.04, 7.3 + Math.floor(index / 25) * 0.07)
                anchorPoint: Qt.point(6, 6)
                sourceItem: Rectangle { width: 12; height: 12; radius: 6; color: "yellow"; border.color: "black" }
            }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    // Called ahead of the application object and SettingsManager::init(), so whatever those two
    // look up under the home directory comes after the switch.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    // Text that is not a number converts to 0.0 and so runs for 1 second, not for the default 10.
    const double seconds = (argc > 1) ? std::max(1.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 10.0;
    SettingsManager::instance()->init();
    ZvtMapQmlModule::registerTypes();
    ZvtTestHttpServer server;
    if (!server.listen()) {
        return 1;
    }
    MapViewTest::serveTiles(server);

    QQuickView view;
    view.resize(1280, 720);
    ZvtQuickMap *map = MapViewTest::showMap(view, kBenchQml);
    if (!map) {
        QTextStream(stderr) << "the map did not come up\n";
        return 1;
    }
    QVariantList track;
    // Six sine waves whose height shrinks from 0.4 degrees towards nothing while the longitude
    // runs from 7.3 towards 8.9.
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 2000.0;
        track.append(QVariant::fromValue(QGeoCoordinate(47.0 + 0.4 * std::sin(t * 12.0 * M_PI) * (1.0 - t),
                                                        7.3 + 1.6 * t)));
    }
    view.rootObject()->findChild<QObject *>(QStringLiteral("track"))->setProperty("path", track);
    (void)MapViewTest::waitForTiles(view, map);

    // Pan by a few pixels each frame, back and forth across the markers.
    int frames = 0;
    int step = 0;
    QElapsedTimer timer;
    // map is the context object, so the lambda runs in its thread even when the render thread
    // emits the signal, and one thread alone touches the counters. Steps 1 to 199 pan by +4, steps
    // 200 to 399 by -4, and so on.
    QObject::connect(&view, &QQuickWindow::frameSwapped, map, [&] {
        ++frames;
        ++step;
        const double dx = ((step / 200) % 2 == 0) ? 4.0 : -4.0;
        map->pan(dx, 1.5 * std::sin(step / 30.0));
    });
    timer.start();
    map->update();
    while (timer.elapsed() < seconds * 1000.0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The last processEvents() may overrun the deadline, so the rate divides by the time measured,
    // not the time asked for.
    const double elapsed = timer.elapsed() / 1000.0;
    QTextStream(stdout) << QStringLiteral("map pan: %1 frames in %2 s = %3 frames/s (500 markers, 2000-point polyline, "
                                          "%4 tile requests)\n")
                               .arg(frames)
                               .arg(elapsed, 0, 'f', 2)
                               .arg(frames / elapsed, 0, 'f', 1)
                               .arg(server.requests().size());
    return 0;
}
