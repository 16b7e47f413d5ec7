/*
 * Runs queued tasks on one thread: enqueue adds under the mutex and wakes run, which takes them
 * from the front. Ending is itself a task, so work queued before it still runs.
 */
#include "GstVideoWorker.h"

#include "ZvtThreadStartHook.h"

GstVideoWorker::GstVideoWorker(QObject *parent)
    : QThread(parent)
{
    ZvtThreadStartHook::watch(this);
}

GstVideoWorker::~GstVideoWorker()
{
    // A worker still running here would run tasks on a freed object: end it before it goes.
    if (isRunning() && !onWorker()) {
        enqueue([this]() { _shutdown = true; });
        wait();
    }
}

void GstVideoWorker::enqueue(Task task)
{
    if (!task) {
        return;
    }
    QMutexLocker locker(&_taskQueueSync);
    _taskQueue.push_back(std::move(task));
    _taskQueueUpdate.wakeOne();
}

bool GstVideoWorker::shutdown(unsigned long waitMs)
{
    if (onWorker()) {
        quit();
        return false;
    }
    enqueue([this]() { _shutdown = true; });
    return wait(waitMs);
}

void GstVideoWorker::run()
{
    while (!_shutdown) {
        Task task;
        {
            QMutexLocker locker(&_taskQueueSync);
            while (_taskQueue.empty()) {
                _taskQueueUpdate.wait(&_taskQueueSync);
            }
            task = std::move(_taskQueue.front());
            _taskQueue.pop_front();
        }
        // Called with the mutex released, so a task may enqueue others without deadlock, and
        // callers do not wait for a long one.
        task();
    }
}
