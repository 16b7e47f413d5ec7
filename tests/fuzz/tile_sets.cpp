// Tile-set files as the offline maps page imports them: the file's checks, then a merge of its sets and tiles
// into the cache or the cache replaced by it, on the cache worker's thread. After each input a replace import
// of an empty cache file puts the cache back as it was.
#include "FuzzInput.h"
#include "QGeoFileTileCacheZvt.h"
#include "SettingsManager.h"
#include "ZvtCachedTileSet.h"
#include "ZvtFetchTileSetTask.h"
#include "ZvtFuzz.h"
#include "ZvtMapEngine.h"
#include "ZvtMapEngineManager.h"
#include "ZvtTileCacheDatabase.h"


#include <atomic>
#include <memory>

namespace {

QString s_emptyCache;
bool s_ready = false;

ZvtMapEngineManager *manager()
{
    return ZvtMapEngineManager::instance();
}

bool import(const QString &path, bool replace)
{
    manager()->setImportReplace(replace);
    if (!manager()->importSets(path)) {
        return false;
    }
    return ZvtFuzz::waitFor([]() { return manager()->importAction() == ZvtMapEngineManager::ActionDone; }, 20000);
}

// Runs the worker's queue through: a task queued after everything else is gone, and what the tasks before it
// posted to this thread has arrived.
void drainWorker()
{
    auto *task = new ZvtFetchTileSetTask;
    auto done = std::make_shared<std::atomic_bool>(false);
    QObject::connect(task, &ZvtFetchTileSetTask::tileSetFetched, task, [](ZvtCachedTileSet *set) { set->deleteLater(); },
                     Qt::DirectConnection);
    QObject::connect(task, &QObject::destroyed, [done]() { *done = true; });
    if (ZvtMapEngine::instance()->submitTask(task)) {
        // The worker disposes of a task with deleteLater, which the wait carries out.
        (void)ZvtFuzz::waitFor([done]() { return done->load(); }, 20000);
    }
    ZvtFuzz::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    SettingsManager::instance()->init();
    // The file an empty cache is: its schema and the default set.
    s_emptyCache = ZvtFuzz::filePath(QStringLiteral("empty-cache.db"));
    {
        ZvtTileCacheDatabase database({});
        if (!database.open(s_emptyCache) || !database.createSchema(true, true)) {
            return 0;
        }
        database.close();
    }
    QGeoFileTileCacheZvt cache({});
    if (!ZvtMapEngine::instance()->openCache(QGeoFileTileCacheZvt::databasePath())) {
        return 0;
    }
    manager()->loadTileSets();
    drainWorker();
    s_ready = true;
    return 0;
}

// The first byte picks a merge or a replace import (bit 0); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_ready) {
        return 0;
    }
    FuzzInput input(data, size);
    const bool replace = input.u8() & 1;
    const QString path = ZvtFuzz::writeFile(QStringLiteral("tile-set.db"), input.rest());
    (void)import(path, replace);
    (void)import(s_emptyCache, true);
    manager()->resetAction();
    drainWorker();
    return 0;
}
