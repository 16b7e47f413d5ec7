/*
 * Creates the single engine on first use, passes tasks to its cache worker and prunes the default
 * set when the worker's totals exceed the disk limit. Each totals report arrives in
 * _updateTotals(), which starts at most one prune at a time. That prune holds _pruning until its
 * task reports pruned or is destroyed, and a later report can then start another.
 */
#include "ZvtMapEngine.h"

#include "QGeoFileTileCacheZvt.h"
#include "ZvtCacheTile.h"
#include "ZvtCacheWorker.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapTask.h"
#include "ZvtPruneCacheTask.h"
#include "ZvtTile.h"
#include "ZvtTileSet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QQueue>

ZVT_LOGGING_CATEGORY(ZvtMapEngineLog, "zvt.qtlocationplugin.zvtmapengine")

namespace {

QMutex s_instanceMutex;
ZvtMapEngine *s_instance = nullptr;

} // namespace

ZvtMapEngine *ZvtMapEngine::instance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance) {
        s_instance = new ZvtMapEngine();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QObject::destroyed, [] {
                QMutexLocker destroyLocker(&s_instanceMutex);
                delete s_instance;
                s_instance = nullptr;
            });
        }
    }
    return s_instance;
}

ZvtMapEngine::ZvtMapEngine(QObject *parent)
    : QObject(parent)
    , _worker(new ZvtCacheWorker(this))
{
    // Queued signal connections between threads can carry only types known to the meta-object
    // system.
    qRegisterMetaType<ZvtMapTask::TaskType>("TaskType");
    qRegisterMetaType<ZvtMapTask::TaskType>();
    qRegisterMetaType<ZvtTile>("ZvtTile");
    qRegisterMetaType<QList<ZvtTile *>>("QList<ZvtTile*>");
    qRegisterMetaType<QQueue<ZvtTile *>>("QQueue<ZvtTile*>");
    qRegisterMetaType<ZvtTileSet>("ZvtTileSet");
    qRegisterMetaType<ZvtCacheTile>("ZvtCacheTile");
    (void)connect(_worker, &ZvtCacheWorker::updateTotals, this, &ZvtMapEngine::_updateTotals);
}

ZvtMapEngine::~ZvtMapEngine()
{
    (void)disconnect(_worker, nullptr, this, nullptr);
    (void)disconnect(this, nullptr, _worker, nullptr);
    // The worker is a child of the engine, deleted after this body, so its thread has to end
    // first.
    _worker->stop();
    _worker->wait();
}

bool ZvtMapEngine::openCache(const QString &path)
{
    // The file is set before the init task is queued, so that the task finds the path in place.
    _worker->setDatabaseFile(path);
    return _worker->enqueueTask(new ZvtMapTask(ZvtMapTask::taskInit));
}

bool ZvtMapEngine::submitTask(ZvtMapTask *task)
{
    return _worker->enqueueTask(task);
}

void ZvtMapEngine::_updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize)
{
    emit updateTotals(totaltiles, totalsize, defaulttiles, defaultsize);

    // Megabytes to bytes, multiplied as double so that a large setting cannot overflow an int.
    const quint64 limit = static_cast<quint64>(static_cast<double>(QGeoFileTileCacheZvt::maxDiskCacheMB()) * 1024.0 * 1024.0);
    if (_pruning || defaultsize <= limit) {
        return;
    }
    _pruning = true;
    // The check above ensures defaultsize is greater than limit, so the unsigned difference cannot
    // wrap. With a limit of 100 MB (104857600 bytes) and 110000000 bytes stored, the task is asked
    // to free 5142400.
    auto *task = new ZvtPruneCacheTask(defaultsize - limit);
    _pruneTask = task;
    qCDebug(ZvtMapEngineLog) << "Pruning" << defaultsize - limit << "bytes";
    (void)connect(task, &ZvtPruneCacheTask::pruned, this, [this, task] { _pruneTaskEnded(task); });
    // A prune that fails or never runs ends with its task, so a later total can prune again.
    (void)connect(task, &QObject::destroyed, this, [this, task] { _pruneTaskEnded(task); });
    (void)submitTask(task);
}

void ZvtMapEngine::_pruneTaskEnded(const QObject *task)
{
    // A task can report both pruned and destroyed; the first clears _pruneTask, so the second
    // changes nothing, even if a newer prune is running. The pointer is only compared, as the task
    // may be half destroyed.
    if (task == _pruneTask) {
        _pruneTask = nullptr;
        _pruned();
    }
}

void ZvtMapEngine::_pruned()
{
    _pruning = false;
}
