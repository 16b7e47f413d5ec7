// Time from the start of the process to a fly view that shows map tiles from a local server, with the steps of
// the start between. Two starts, each a process of its own with a fresh home: the first with no caches, the next
// with the compiled QML and the GL driver's shaders that the first left (as a station's second start finds
// them; the tile cache is not kept, so both fetch their tiles). Not a test: run by hand in a real window, e.g.
//   tests/support/xvfb-run-test build/tests/App/fly_view_start_bench
#include "FlightMapSettings.h"
#include "MapViewTestSupport.h"
#include "PluginsRegistry.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtLogging.h"
#include "ZvtQuickMap.h"
#include "ZvtStartTrace.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QStandardPaths>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <ctime>
#include <unistd.h>

using namespace MapViewTest;

namespace {

// When the process started, on the steady clock of the marks: the kernel's start time (in clock ticks since
// boot) against the boot clock now. 0 when it cannot be read.
qint64 processStartNsecs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; the start time is field 22 of the line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) {
        return 0;
    }
    const qint64 startTicks = fields.at(19).toLongLong();
    timespec boot {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const qint64 steadyNow = ZvtStartTrace::now();
    const qint64 bootNow = qint64(boot.tv_sec) * 1000000000 + boot.tv_nsec;
    return steadyNow - (bootNow - startTicks * (1000000000 / sysconf(_SC_CLK_TCK)));
}

// Each mark is the end of a step: the step took the time since the mark before.
void printBreakdown(qint64 processStart)
{
    QTextStream out(stdout);
    out << "step                                            ends at ms   took ms  GUI thread CPU ms\n";
    qint64 before = processStart;
    // The GUI thread's CPU time before the first mark is that of loading the process.
    qint64 cpuBefore = 0;
    for (const ZvtStartTrace::Mark &mark : ZvtStartTrace::marks()) {
        out << qSetFieldWidth(46) << Qt::left << mark.label << qSetFieldWidth(11) << Qt::right
            << QString::number((mark.nsecs - processStart) / 1e6, 'f', 1) << qSetFieldWidth(10)
            << QString::number((mark.nsecs - before) / 1e6, 'f', 1) << qSetFieldWidth(19)
            << ((mark.guiThread && mark.threadNsecs >= 0) ? QString::number((mark.threadNsecs - cpuBefore) / 1e6, 'f', 1)
                                                         : QStringLiteral("-"))
            << qSetFieldWidth(0) << "\n";
        before = mark.nsecs;
        if (mark.guiThread && mark.threadNsecs >= 0) {
            cpuBefore = mark.threadNsecs;
        }
    }
}

constexpr const char *kChildVariable = "ZVT_FLY_VIEW_START_KEPT_CACHES";
constexpr int kTileImages = 16;

QString tileImagePath(const QString &keptCaches, int index)
{
    return keptCaches + QStringLiteral("/tiles/%1.png").arg(index);
}

// The tile server's images, encoded before the starts: a server elsewhere has its tiles ready, and encoding them
// in the measured process (about 3 ms a tile) held back the next start's tiles.
bool writeTileImages(const QString &keptCaches)
{
    QDir().mkpath(keptCaches + QStringLiteral("/tiles"));
    for (int i = 0; i < kTileImages; ++i) {
        QFile file(tileImagePath(keptCaches, i));
        if (!file.open(QIODevice::WriteOnly) || file.write(solidPng(tileColor(0, i, 0))) < 0) {
            return false;
        }
    }
    return true;
}

// Serves the images written before, one of them for each tile.
bool serveTileImages(ZvtTestHttpServer &server, const QString &keptCaches)
{
    QList<QByteArray> images;
    for (int i = 0; i < kTileImages; ++i) {
        QFile file(tileImagePath(keptCaches, i));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        images.append(file.readAll());
    }
    serveTileBytes(server, [images](int zoom, int x, int y) { return images.at((zoom + x * 3 + y * 5) % kTileImages); });
    return true;
}

// Runs the event loop until done() holds, as the station's own loop runs: it wakes for each event (QTest::qWaitFor
// sleeps 10 ms after each pass, while tile replies wait). A timer wakes it for what no event of this thread
// tells (a request the server saw). False on time-out.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The home of every start: emptied for each, but at one path (the kept caches' folder goes at the end): GStreamer
// scans again the plug-ins whose registry entries depend on the home's path whenever that path changes, which a
// station's next start, in its own home, does not.
QString homePath(const QString &keptCaches)
{
    return keptCaches + QStringLiteral("/home");
}

// The tile server's thread. It is started before the application is made: a thread started while another thread
// loads libraries (the station's GL driver) waits until the loading is done, which is no part of a station's start.
// Its event loop runs once the application exists.
class ServerThread : public QThread
{
public:
    void applicationMade() { _applicationMade.release(); }

protected:
    void run() override
    {
        _applicationMade.acquire();
        exec();
    }

private:
    QSemaphore _applicationMade;
};

int startOnce(int argc, char *argv[], const QString &keptCaches, qint64 processStart)
{
    const qint64 mainAt = ZvtStartTrace::now();
    // Emptied before each start by the benchmark (homePath), not in the start's time.
    const QDir home(homePath(keptCaches));
    QDir().mkpath(home.path());
    ZvtTest::useHome(home.path());
    // Every cache starts empty (the tiles' too); the QML engine's and the GL driver's are kept across starts.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(keptCaches + QStringLiteral("/shaders")));
    // As the station's entry point: messages below the log level are dropped, not written out.
    ZvtLogging::installMessageHandler();
    // The tile server answers in a thread of its own, as a server elsewhere would, not in the station's GUI thread.
    ServerThread serverThread;
    serverThread.start();
    ZvtApplication app(argc, argv, false);
    serverThread.applicationMade();
    app.setQuitOnLastWindowClosed(false);
    const QString qmlCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(qmlCache);
    QDir().mkpath(keptCaches + QStringLiteral("/qmlcache"));
    if (!QFile::link(keptCaches + QStringLiteral("/qmlcache"), qmlCache + QStringLiteral("/qmlcache"))) {
        QTextStream(stderr) << "Cannot keep the QML cache\n";
        serverThread.quit();
        serverThread.wait();
        return 1;
    }
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    const auto inServer = [&serverContext](const std::function<void()> &work) {
        QMetaObject::invokeMethod(&serverContext, work, Qt::BlockingQueuedConnection);
    };
    std::unique_ptr<ZvtTestHttpServer> server;
    bool listening = false;
    QString tilesBase;
    inServer([&] {
        server = std::make_unique<ZvtTestHttpServer>();
        listening = server->listen() && serveTileImages(*server, keptCaches);
        tilesBase = server->base();
    });
    const auto stopServer = [&] {
        inServer([&] { server.reset(); });
        serverThread.quit();
        serverThread.wait();
    };
    if (!listening) {
        QTextStream(stderr) << "No tile server\n";
        stopServer();
        return 1;
    }
    const auto tilesAsked = [&] {
        bool asked = false;
        inServer([&] { asked = !server->requests().isEmpty(); });
        return asked;
    };
    // The flight map's provider is stored before the start, as a user's saved choice would be.
    {
        QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("FlightMap/mapProvider"), QStringLiteral("CustomURL"));
        file.setValue(QStringLiteral("FlightMap/mapType"), QStringLiteral("Custom"));
        file.setValue(QStringLiteral("customURL"), tilesBase + QStringLiteral("/tile/{z}/{x}/{y}.png"));
    }

    ZvtStartTrace::mark(QStringLiteral("tile server"));
    app.init();
    ZvtStartTrace::mark(QStringLiteral("rest of the start"));
    // The start includes making and initialising the edition's plug-ins.
    const qsizetype plugins = PluginsRegistry::instance()->plugins().size();
    QQuickWindow *window = app.mainWindow();
    auto *map = window ? window->findChild<ZvtQuickMap *>(QStringLiteral("flightMap")) : nullptr;
    if (!map) {
        QTextStream(stderr) << "No flight map\n";
        stopServer();
        return 1;
    }
    std::atomic_bool firstFrame {false};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&firstFrame] {
        if (!firstFrame.exchange(true)) {
            ZvtStartTrace::mark(QStringLiteral("first frame"));
        }
    }, Qt::DirectConnection);
    bool firstTile = false;
    // Shown: tiles were asked for, none is pending any more, and a frame synchronised after the last one came has
    // been swapped. That swap is marked from the render thread as it happens: the GUI thread may be making the
    // views the first frame does not show by the time it would see it.
    std::atomic_bool lastTileIn {false};
    std::atomic_bool synchronised {false};
    std::atomic_bool swapped {false};
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&lastTileIn, &synchronised] {
        // The GUI thread waits while the frame is synchronised: it set the flag before this frame took the items.
        if (lastTileIn) {
            synchronised = true;
        }
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&synchronised, &swapped] {
        if (synchronised && !swapped.exchange(true)) {
            ZvtStartTrace::mark(QStringLiteral("tiles shown"));
        }
    }, Qt::DirectConnection);
    // The last tile is in as the map takes it, before the event loop can synchronise a frame.
    ZvtGeoTiledMap *tiles = map->tiledMap();
    if (!tiles) {
        QTextStream(stderr) << "No tiles of the flight map\n";
        stopServer();
        return 1;
    }
    QObject::connect(tiles, &ZvtGeoTiledMap::tilesChanged, tiles, [&lastTileIn, tiles, map] {
        if (!lastTileIn && tiles->pendingTiles().isEmpty()) {
            ZvtStartTrace::mark(QStringLiteral("last tile in"));
            lastTileIn = true;
            map->update();
        }
    });
    runUntil([&]() {
        if (!firstTile && tilesAsked()) {
            firstTile = true;
            ZvtStartTrace::mark(QStringLiteral("first tile asked for"));
        }
        return bool(swapped);
    }, 30000);
    const bool shown = swapped && tiles->pendingTiles().isEmpty();
    const QList<ZvtStartTrace::Mark> marks = ZvtStartTrace::marks();
    const auto shownMark = std::find_if(marks.cbegin(), marks.cend(), [](const ZvtStartTrace::Mark &mark) {
        return mark.label == QStringLiteral("tiles shown");
    });
    const qint64 shownAt = shownMark != marks.cend() ? shownMark->nsecs : ZvtStartTrace::now();
    const qint64 elapsed = (shownAt - mainAt) / 1000000;
    // The views the first frame does not show are made afterwards, in the GUI thread's idle time: listed after
    // the end of the measured start.
    const bool viewsMade = QTest::qWaitFor([window] {
        return window->property("viewsMade").toInt() >= window->property("viewsToMake").toInt();
    }, 30000);
    printBreakdown(processStart ? processStart : ZvtStartTrace::marks().constFirst().nsecs);
    const qint64 fromProcess = processStart ? (shownAt - processStart) / 1000000 : elapsed;
    if (!viewsMade) {
        QTextStream(stdout) << "The other views were not made\n";
    }
    QTextStream(stdout) << "Edition plug-ins made at start-up: " << plugins << "\n"
                        << (shown ? "Start to a fly view showing tiles: " : "No tiles after ") << fromProcess
                        << " ms from the process start (" << elapsed << " ms from main)\n";
    app.shutdown();
    stopServer();
    return shown ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 processStart = processStartNsecs();
    ZvtStartTrace::mark(QStringLiteral("process start to main (loading, static objects)"));
    const QString kept = qEnvironmentVariable(kChildVariable);
    if (!kept.isEmpty()) {
        return startOnce(argc, argv, kept, processStart);
    }
    QTemporaryDir caches;
    if (!writeTileImages(caches.path())) {
        QTextStream(stderr) << "Cannot write the tile images\n";
        return 1;
    }
    int rc = 0;
    for (const char *title : {"First start (no caches):", "Next start (the QML and shader caches of the first):"}) {
        QTextStream(stdout) << title << Qt::endl;
        QDir(homePath(caches.path())).removeRecursively();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), caches.path());
        child.setProcessEnvironment(environment);
        child.start(QString::fromLocal8Bit(argv[0]), {});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            rc = 1;
        }
    }
    return rc;
}
