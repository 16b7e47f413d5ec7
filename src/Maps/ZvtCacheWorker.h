#pragma once

#include "ZvtTileCacheDatabase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QQueue>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <functional>

class ZvtMapTask;

// The one thread that touches the offline tile cache. Tasks run one at a time in arrival order; each answers
// through its own signals. The thread starts with the first task, ends 5000 ms after its queue last emptied and
// starts again with the next task. The totals are reported after tasks that change them, at most every few
// milliseconds and less often when they are slow to count.
class ZvtCacheWorker : public QThread
{
    Q_OBJECT

public:
    explicit ZvtCacheWorker(QObject *parent = nullptr);
    ~ZvtCacheWorker() override;

    /// The cache file; set before the first task.
    void setDatabaseFile(const QString &path);
    QString databaseFile() const;

    bool isValid() const { return _valid; }
    bool hasFailed() const { return _failed; }

    /// For tests: runs on the worker thread each time its loop has ended, before it looks at the queue a last time.
    void setLoopEndedHook(std::function<void()> hook);

    static constexpr int idleTimeoutMs = 5000;
    /// The longest a run of saves keeps its transaction open.
    static constexpr int maxBatchMs = 1000;
    /// The longest the totals wait after the last refresh while they are owed, however slow they are to count.
    static constexpr int maxTotalsIntervalMs = 1000;

public slots:
    /// Queues a task, or refuses it with "Database Not Initialized" while the database is not usable and no init
    /// task is on its way (an init task is always taken). The worker disposes of the task either way.
    bool enqueueTask(ZvtMapTask *task);
    /// Deletes the tasks still queued and lets the thread end.
    void stop();

signals:
    void updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

protected:
    void run() override;

private:
    /// Runs the queue until it has stayed empty for idleMs; refreshes the totals as they fall due.
    void _processQueue(int idleMs);
    /// Milliseconds until the totals may be refreshed again; 0 or less: now.
    qint64 _totalsDueInMs() const;
    bool _init();
    bool _connectDB();
    void _disconnectDB();
    void _runTask(ZvtMapTask *task);
    void _refreshTotals();
    /// Hands the task to deleteLater; called with the queue mutex held.
    void _dispose(ZvtMapTask *task);

    ZvtTileCacheDatabase _database;
    mutable QMutex _taskQueueMutex;
    QQueue<ZvtMapTask *> _taskQueue;
    QWaitCondition _waitc;
    QString _databasePath;
    QElapsedTimer _updateTimer;
    int _updateInterval = 2;
    qint64 _lastTotalsCostMs = 0;   // the worker thread's CPU time of the last totals refresh
    bool _threadActive = false;     // guarded by the queue mutex: run() has not given up the queue yet
    bool _stopRequested = false;    // guarded by the queue mutex
    bool _initPending = false;      // guarded by the queue mutex: an init task is queued or running
    std::function<void()> _loopEndedHook;
    // Guarded by the queue mutex: tasks handed to deleteLater, whose deletion may never come (no event loop
    // runs on their thread again); those still alive go with the worker.
    QList<QPointer<ZvtMapTask>> _disposed;
    qsizetype _disposedPruneAt = 64;
    std::atomic_bool _failed = false;
    std::atomic_bool _valid = false;
};
