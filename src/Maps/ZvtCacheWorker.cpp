#include "ZvtCacheWorker.h"

#include "ZvtLoggingCategory.h"
#include "ZvtImportTileTask.h"
#include "ZvtMapTask.h"
#include "ZvtResetTask.h"
#include "ZvtThreadStartHook.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>

#include <time.h>

// The database side (ZvtTileCacheDatabase.cpp) logs under the same name.
ZVT_LOGGING_CATEGORY(ZvtCacheWorkerLog, "zvt.qtlocationplugin.zvttilecacheworker")

ZvtCacheWorker::ZvtCacheWorker(QObject *parent)
    : QThread(parent)
    , _database([this](const ZvtTileCacheDatabase::Totals &totals) {
        emit updateTotals(totals.totalCount, totals.totalSize, totals.defaultCount, totals.defaultSize);
        _updateTimer.start();
    })
{
    ZvtThreadStartHook::watch(this);
}

ZvtCacheWorker::~ZvtCacheWorker()
{
    stop();
    wait();
    QMutexLocker locker(&_taskQueueMutex);
    const QList<QPointer<ZvtMapTask>> disposed = std::exchange(_disposed, {});
    locker.unlock();
    for (const QPointer<ZvtMapTask> &task : disposed) {
        // A task of another thread is left to that thread's own deferred deletion.
        if (task && task->thread() == QThread::currentThread()) {
            delete task.data();
        }
    }
}

void ZvtCacheWorker::setDatabaseFile(const QString &path)
{
    QMutexLocker locker(&_taskQueueMutex);
    _databasePath = path;
}

QString ZvtCacheWorker::databaseFile() const
{
    QMutexLocker locker(&_taskQueueMutex);
    return _databasePath;
}

void ZvtCacheWorker::setLoopEndedHook(std::function<void()> hook)
{
    QMutexLocker locker(&_taskQueueMutex);
    _loopEndedHook = std::move(hook);
}

bool ZvtCacheWorker::enqueueTask(ZvtMapTask *task)
{
    QMutexLocker locker(&_taskQueueMutex);
    // Tasks that come while an init task waits or runs are kept for after it, not refused.
    if (!_valid && !_initPending && task->type() != ZvtMapTask::taskInit) {
        locker.unlock();
        emit task->error(task->type(), tr("Database Not Initialized"));
        locker.relock();
        _dispose(task);
        return false;
    }
    if (task->type() == ZvtMapTask::taskInit && !_valid && !_failed) {
        _initPending = true;
    }
    _taskQueue.enqueue(task);
    _stopRequested = false;
    if (_threadActive) {
        _waitc.wakeAll();
        return true;
    }
    _threadActive = true;
    locker.unlock();
    // A run that has given up the queue may still be returning.
    if (isRunning()) {
        wait();
    }
    start(QThread::HighPriority);
    return true;
}

void ZvtCacheWorker::stop()
{
    QMutexLocker locker(&_taskQueueMutex);
    qDeleteAll(_taskQueue);
    _taskQueue.clear();
    _stopRequested = true;
    locker.unlock();
    if (isRunning()) {
        _waitc.wakeAll();
    }
}

void ZvtCacheWorker::run()
{
    forever {
        if (!_valid && !_failed) {
            const bool initialised = _init();
            QMutexLocker locker(&_taskQueueMutex);
            _initPending = false;
            if (!initialised) {
                qCWarning(ZvtCacheWorkerLog) << "Failed To Init Database";
            }
        }
        if (_valid && _connectDB()) {
            _database.deleteBingNoTileTiles();
        }

        // Without a database the tasks already queued get their errors, and the thread ends at once.
        _taskQueueMutex.lock();
        _processQueue(_failed ? 0 : ZvtTimerScale::ms(idleTimeoutMs));
        const std::function<void()> hook = _loopEndedHook;
        _taskQueueMutex.unlock();
        _disconnectDB();
        if (hook) {
            hook();
        }

        // A task queued while the loop was ending still runs, in another round.
        QMutexLocker locker(&_taskQueueMutex);
        if (_taskQueue.isEmpty() || _stopRequested) {
            _threadActive = false;
            return;
        }
    }
}

namespace {

bool isSave(const ZvtMapTask *task)
{
    return task && task->type() == ZvtMapTask::taskCacheTile;
}

// Tasks that only read, or touch no tile: the totals stay as they were.
bool changesTotals(const ZvtMapTask *task)
{
    switch (task->type()) {
    case ZvtMapTask::taskFetchTile:
    case ZvtMapTask::taskFetchTileSets:
    case ZvtMapTask::taskGetTileDownloadList:
    case ZvtMapTask::taskUpdateTileDownloadState:
    case ZvtMapTask::taskRenameTileSet:
    case ZvtMapTask::taskExport:
        return false;
    default:
        return true;
    }
}

} // namespace

void ZvtCacheWorker::_processQueue(int idleMs)
{
    // Called and returns with the queue mutex held.
    bool totalsOwed = true; // every round reports the totals at least once
    bool inSaveBatch = false;
    QElapsedTimer batchClock;
    forever {
        const QDeadlineTimer idle(idleMs);
        while (_taskQueue.isEmpty() && !_stopRequested && !idle.hasExpired()) {
            if (totalsOwed && _valid) {
                const qint64 dueInMs = _totalsDueInMs();
                if (dueInMs <= 0) {
                    _taskQueueMutex.unlock();
                    if (inSaveBatch) {
                        _database.endBatch();
                        inSaveBatch = false;
                    }
                    _refreshTotals();
                    totalsOwed = false;
                    _taskQueueMutex.lock();
                    continue;
                }
                (void)_waitc.wait(&_taskQueueMutex, QDeadlineTimer(qMin(dueInMs, idle.remainingTime())));
            } else {
                (void)_waitc.wait(&_taskQueueMutex, idle);
            }
        }
        if (_taskQueue.isEmpty()) {
            break;
        }
        ZvtMapTask *const task = _taskQueue.dequeue();
        const bool batchSaves = isSave(task) && isSave(_taskQueue.isEmpty() ? nullptr : _taskQueue.head());
        _taskQueueMutex.unlock();
        // A run of saves shares one transaction, so a burst does not pay one commit per tile.
        if (batchSaves && !inSaveBatch && _valid) {
            inSaveBatch = _database.beginBatch();
            batchClock.start();
        }
        _runTask(task);
        _taskQueueMutex.lock();
        totalsOwed = totalsOwed || changesTotals(task);

        const qsizetype left = _taskQueue.size();
        if (left > 100) {
            _updateInterval = 5;
        } else if (left < 25) {
            _updateInterval = 2;
        }
        const bool moreSaves = isSave(left > 0 ? _taskQueue.head() : nullptr);
        if (inSaveBatch && (!moreSaves || batchClock.elapsed() > maxBatchMs)) {
            _taskQueueMutex.unlock();
            _database.endBatch();
            inSaveBatch = false;
            _taskQueueMutex.lock();
        }
        // Disposed of once its work is committed.
        _dispose(task);
        if (left > 0 && totalsOwed && _valid && _totalsDueInMs() <= 0) {
            _taskQueueMutex.unlock();
            _refreshTotals();
            totalsOwed = false;
            _taskQueueMutex.lock();
        }
    }
    if (inSaveBatch || (totalsOwed && _valid)) {
        _taskQueueMutex.unlock();
        if (inSaveBatch) {
            _database.endBatch();
        }
        if (totalsOwed && _valid) {
            _refreshTotals();
        }
        _taskQueueMutex.lock();
    }
}

qint64 ZvtCacheWorker::_totalsDueInMs() const
{
    if (!_updateTimer.isValid()) {
        return 0;
    }
    // A large cache makes the totals slow: they may take a twentieth of the worker's time at most. The cost is
    // the thread's own CPU time, so a wait for the disk or for the processor on a busy machine does not count,
    // and the interval has a ceiling, so one slow count cannot hold the totals back for long.
    const qint64 interval = qBound(qint64(_updateInterval), 20 * _lastTotalsCostMs, qint64(maxTotalsIntervalMs));
    return interval - _updateTimer.elapsed();
}

bool ZvtCacheWorker::_init()
{
    _failed = false;
    const QString path = databaseFile();
    if (path.isEmpty()) {
        qCCritical(ZvtCacheWorkerLog) << "Could not find suitable cache directory.";
        _failed = true;
        return false;
    }
    qCDebug(ZvtCacheWorkerLog) << "Mapping cache directory:" << path;
    const bool createdNow = !QFileInfo::exists(path);
    if (_connectDB()) {
        _valid = _database.createSchema(true, createdNow);
        if (!_valid) {
            _failed = true;
        }
    } else {
        qCCritical(ZvtCacheWorkerLog) << "Map Cache SQL error (open db):" << _database.lastErrorText();
        _failed = true;
    }
    _disconnectDB();
    return !_failed;
}

bool ZvtCacheWorker::_connectDB()
{
    _valid = _database.open(databaseFile());
    return _valid;
}

void ZvtCacheWorker::_disconnectDB()
{
    _database.close();
}

void ZvtCacheWorker::_dispose(ZvtMapTask *task)
{
    if (_disposed.size() >= _disposedPruneAt) {
        _disposed.removeIf([](const QPointer<ZvtMapTask> &done) { return done.isNull(); });
        _disposedPruneAt = qMax(qsizetype(64), 2 * _disposed.size());
    }
    _disposed.append(task);
    task->deleteLater();
}

void ZvtCacheWorker::_runTask(ZvtMapTask *task)
{
    if (task->type() == ZvtMapTask::taskInit) {
        return;
    }
    if (!_valid) {
        switch (task->type()) {
        case ZvtMapTask::taskCacheTile:
            qCWarning(ZvtCacheWorkerLog) << "Map Cache SQL error (saveTile() open db):" << _database.lastErrorText();
            break;
        case ZvtMapTask::taskCreateTileSet:
            emit task->error(task->type(), tr("Error saving tile set"));
            break;
        default:
            emit task->error(task->type(), tr("No Cache Database"));
            break;
        }
        return;
    }
    if (task->type() == ZvtMapTask::taskReset) {
        _valid = _database.reset();
        emit static_cast<ZvtResetTask *>(task)->resetCompleted();
        return;
    }
    if (task->type() == ZvtMapTask::taskImport && static_cast<ZvtImportTileTask *>(task)->replace()) {
        _valid = _database.replaceWith(static_cast<ZvtImportTileTask *>(task));
        return;
    }
    _database.runTask(task);
}

namespace {

qint64 threadCpuTimeUs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0;
    }
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

void ZvtCacheWorker::_refreshTotals()
{
    const qint64 before = threadCpuTimeUs();
    _database.refreshTotals();
    _lastTotalsCostMs = (threadCpuTimeUs() - before) / 1000;
}
