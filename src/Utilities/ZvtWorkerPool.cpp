/*
 * Keeps one lazily created thread pool beside Qt's global pool and can wait for both.
 */
#include "ZvtWorkerPool.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThreadPool>

QThreadPool *ZvtWorkerPool::instance()
{
    static QThreadPool pool;
    return &pool;
}

bool ZvtWorkerPool::waitForDone(int msecs)
{
    // One deadline covers both waits: of 1000 ms, if the global pool takes 300, this pool gets at
    // most 700.
    const QDeadlineTimer deadline(msecs);
    const bool global = QThreadPool::globalInstance()->waitForDone(int(deadline.remainingTime()));
    return instance()->waitForDone(int(deadline.remainingTime())) && global;
}
