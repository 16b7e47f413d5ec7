#pragma once

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <functional>
#include <deque>

// The thread of one GStreamer receiver: runs its tasks one at a time, oldest first, on a queue of its own
// (no event loop).
class GstVideoWorker : public QThread
{
    Q_OBJECT

public:
    using Task = std::function<void()>;

    explicit GstVideoWorker(QObject *parent = nullptr);
    ~GstVideoWorker() override;

    /// Queues a task; callable from any thread.
    void enqueue(Task task);
    /// Off the worker: queues the task that ends the loop and waits up to waitMs for it. On the worker: asks
    /// the thread to quit.
    bool shutdown(unsigned long waitMs = 2000);
    bool onWorker() const { return QThread::currentThread() == this; }

protected:
    void run() override;

private:
    QWaitCondition _taskQueueUpdate;
    QMutex _taskQueueSync;
    std::deque<Task> _taskQueue;
    bool _shutdown = false; // written and read by tasks only, on the worker
};
