#pragma once

#include <QtCore/QObject>

class ZvtCacheWorker;
class ZvtMapTask;

// The process-wide owner of the tile cache worker: opens the cache, takes everyone's tasks and keeps the default
// tile set's own tiles below the disk-cache limit. Lives on the GUI thread; destroyed with the application object.
class ZvtMapEngine : public QObject
{
    Q_OBJECT

public:
    static ZvtMapEngine *instance();

    /// Points the worker at the cache file and starts it with an init task; false when the task was refused.
    bool openCache(const QString &path);
    /// Hands the task to the worker, which disposes of it; false when it was refused (and answered with error).
    bool submitTask(ZvtMapTask *task);

    ZvtCacheWorker *worker() const { return _worker; }
    bool pruneInProgress() const { return _pruning; }

signals:
    void updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

public slots:
    /// Re-emits the totals and starts a prune when the default set's own tiles are over the limit.
    void _updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);
    /// The running prune is over.
    void _pruned();

private:
    explicit ZvtMapEngine(QObject *parent = nullptr);
    ~ZvtMapEngine() override;

    /// Ends the prune when task is the one that runs.
    void _pruneTaskEnded(const QObject *task);

    ZvtCacheWorker *_worker = nullptr;
    bool _pruning = false;
    const QObject *_pruneTask = nullptr;
};
