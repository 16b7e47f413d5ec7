// Tiles through the offline cache: N tile saves, then N fetches of the same tiles, all through the map engine's
// worker thread on a cache file in a temporary folder. Prints tiles per second for each phase, measured from
// the first task handed over to the last answer. Not a test: run by hand.
//
//     tile_cache_bench [--tiles 20000] [--size 12000] [--dir <folder for the cache file>]
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtCacheTile.h"
#include "ZvtFetchTileTask.h"
#include "ZvtMapEngine.h"
#include "ZvtSaveTileTask.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QTest>

namespace {

// Spreads the index over the zoom 12 grid, 4096 columns wide: i = 5000 gives x = 904, y = 1.
// Different indexes give different tiles, so no save falls on the row of an earlier one, and the
// fetch loop gets the same hashes back from the same indexes.
QString hashOf(int i)
{
    return UrlFactory::getTileHash(u"Bing Satellite", i % 4096, i / 4096, 12);
}

/// Runs events until the last task is gone (the worker disposes of each after its answers arrived).
bool waitFor(const QPointer<ZvtMapTask> &last, int timeoutMs)
{
    // QPointer turns null by itself when the task is destroyed, so the loop needs no signal from
    // the task.
    const QDeadlineTimer deadline(timeoutMs);
    while (last && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents() leaves deferred deletions alone when no event loop is running, as here
        // in main(). Without this call the task would stay alive and the wait would run to its
        // deadline.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !last;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    // Keeps debug output, and info output of the zvt categories, from costing time inside the
    // measured phases. Warnings still show.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nzvt.*.info=false"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tilesOption(QStringLiteral("tiles"), QStringLiteral("Tiles to save and fetch."), QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Bytes per tile."), QStringLiteral("bytes"), QStringLiteral("12000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the cache file (a temporary one by default)."), QStringLiteral("dir"));
    parser.addOptions({tilesOption, sizeOption, dirOption});
    parser.process(app);
    const int tiles = parser.value(tilesOption).toInt();
    const int size = parser.value(sizeOption).toInt();
    // toInt() gives 0 for text that is no number, so "--tiles abc" ends here too.
    if (tiles <= 0 || size <= 0) {
        err << "tile_cache_bench: --tiles and --size must be positive\n";
        return 2;
    }

    // With --dir the file goes into a new subfolder whose X's are replaced by a unique ending. The
    // subfolder is removed with tempDir, and other contents of the folder stay as they were.
    QTemporaryDir tempDir(parser.isSet(dirOption) ? parser.value(dirOption) + QStringLiteral("/tilecache-XXXXXX") : QString());
    if (!tempDir.isValid()) {
        err << "tile_cache_bench: cannot make a folder for the cache file\n";
        return 2;
    }
    const QString path = tempDir.filePath(QStringLiteral("zvtMapCache.db"));
    SettingsManager::instance()->init();
    ZvtMapEngine *engine = ZvtMapEngine::instance();
    if (!engine->openCache(path)) {
        err << "tile_cache_bench: the cache did not open\n";
        return 1;
    }
    // Made before the clock starts, so that filling them is not measured. Tiles 0, 64, 128 and so
    // on share one image: at the default size 64 images take 768 KB, where 20000 would take 240
    // MB.
    QList<QByteArray> images;
    for (int i = 0; i < 64; i++) {
        images << TileCacheTest::tileBytes(size, i);
    }

    QElapsedTimer clock;
    clock.start();
    QPointer<ZvtMapTask> last;
    for (int i = 0; i < tiles; i++) {
        auto *tile = new ZvtCacheTile{ZvtCacheTile::noTileSet, hashOf(i), images[i % images.size()], QStringLiteral("jpg"),
                                      QStringLiteral("Bing Satellite")};
        // After the loop this points at the task submitted last. Waiting for that one is enough
        // because the one worker thread takes the tasks in order.
        last = new ZvtSaveTileTask(tile);
        (void)engine->submitTask(last);
    }
    if (!waitFor(last, 600000)) {
        err << "tile_cache_bench: the saves did not finish\n";
        return 1;
    }
    // Taken before the count below, so that the run of the sqlite3 tool is not part of the save
    // time.
    const double saveSeconds = clock.nsecsElapsed() / 1e9;
    // Counted from outside the engine, in the file itself. A failing tool gives -1, which the exit
    // code then reports as a failure.
    const qint64 stored = TileCacheTest::sqliteNumber(path, QStringLiteral("SELECT COUNT(*) FROM Tiles"));

    int found = 0;
    int missing = 0;
    clock.restart();
    for (int i = 0; i < tiles; i++) {
        auto *fetch = new ZvtFetchTileTask(hashOf(i));
        // With app as the context object the slots run on the main thread, inside waitFor(), so
        // the counters need no lock. The tile belongs to the receiver, which frees it here.
        QObject::connect(fetch, &ZvtFetchTileTask::tileFetched, &app, [&found](ZvtCacheTile *tile) {
            found++;
            delete tile;
        });
        QObject::connect(fetch, &ZvtMapTask::error, &app, [&missing] { missing++; });
        last = fetch;
        (void)engine->submitTask(fetch);
    }
    if (!waitFor(last, 600000)) {
        err << "tile_cache_bench: the fetches did not finish\n";
        return 1;
    }
    const double fetchSeconds = clock.nsecsElapsed() / 1e9;

    out << "tiles " << tiles << ", " << size << " bytes each, cache file in " << QFileInfo(path).absolutePath() << "\n";
    // With 20000 tiles in 2.5 seconds this prints "8000 tiles/s (2.50 s)".
    out << QStringLiteral("save:  %1 tiles/s (%2 s), %3 stored\n").arg(tiles / saveSeconds, 0, 'f', 0).arg(saveSeconds, 0, 'f', 2).arg(stored);
    out << QStringLiteral("fetch: %1 tiles/s (%2 s), %3 found, %4 missing\n")
               .arg(tiles / fetchSeconds, 0, 'f', 0).arg(fetchSeconds, 0, 'f', 2).arg(found).arg(missing);
    // A single tile not stored or not found makes the exit code 1. Bad options and a folder that
    // cannot be made have already ended with 2.
    return stored == tiles && found == tiles ? 0 : 1;
}
