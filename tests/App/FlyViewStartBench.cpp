// Time from the start of the process to a fly view that shows map tiles from a local server. Not a test: run by
// hand in a real window, e.g.
//   tests/support/xvfb-run-test build/tests/App/fly_view_start_bench
#include "FlightMapSettings.h"
#include "MapViewTestSupport.h"
#include "PluginsRegistry.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtFrameWait.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtQuickMap.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace MapViewTest;

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    app.setQuitOnLastWindowClosed(false);
    ZvtTestHttpServer tiles;
    if (!tiles.listen()) {
        return 1;
    }
    serveTiles(tiles);
    // The flight map's provider is stored before the start, as a user's saved choice would be.
    {
        QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("FlightMap/mapProvider"), QStringLiteral("CustomURL"));
        file.setValue(QStringLiteral("FlightMap/mapType"), QStringLiteral("Custom"));
        file.setValue(QStringLiteral("customURL"), tiles.base() + QStringLiteral("/tile/{z}/{x}/{y}.png"));
    }

    app.init();
    // The start includes making and initialising the edition's plug-ins.
    const qsizetype plugins = PluginsRegistry::instance()->plugins().size();
    QQuickWindow *window = app.mainWindow();
    auto *map = window ? window->findChild<ZvtQuickMap *>(QStringLiteral("flightMap")) : nullptr;
    if (!map) {
        QTextStream(stderr) << "No flight map\n";
        return 1;
    }
    // Shown: tiles were asked for, none is pending any more, and a frame was drawn after the last one came.
    const bool shown = QTest::qWaitFor([&]() {
        if (!window->isExposed() || tiles.requests().isEmpty() || !map->tiledMap()
            || !map->tiledMap()->pendingTiles().isEmpty()) {
            return false;
        }
        return ZvtTest::swapAfter(window, 500, [map] { map->update(); }) && map->tiledMap()->pendingTiles().isEmpty();
    }, 30000);
    const qint64 elapsed = clock.elapsed();
    QTextStream(stdout) << "Edition plug-ins made at start-up: " << plugins << "\n"
                        << (shown ? "Start to a fly view showing tiles: " : "No tiles after ") << elapsed << " ms\n";
    app.shutdown();
    return shown ? 0 : 1;
}
