/*
 * Appends labelled moments to one list for the life of the process, each with elapsed time, CPU
 * time and whether it came from the main thread. A mutex guards the list, so threads may mark at
 * the same time and a reader gets its own copy.
 */
#include "ZvtStartTrace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <chrono>
#include <ctime>

namespace {

QMutex s_mutex;
QList<ZvtStartTrace::Mark> s_marks;

} // namespace

qint64 ZvtStartTrace::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 ZvtStartTrace::threadCpuNow()
{
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec cpu {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0) {
        return qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    }
#endif
    return -1;
}

void ZvtStartTrace::mark(const QString &label)
{
    // Both clocks are read before the lock is taken, so waiting for the mutex does not count in
    // the mark. Marks made at the same time on two threads may therefore stand slightly out of
    // time order.
    const qint64 at = now();
    const qint64 cpu = threadCpuNow();
    const QCoreApplication *app = QCoreApplication::instance();
    // Before the application object exists, only the main thread runs the start.
    const bool gui = !app || app->thread() == QThread::currentThread();
    const QMutexLocker locker(&s_mutex);
    s_marks.append({label, at, cpu, gui});
}

QList<ZvtStartTrace::Mark> ZvtStartTrace::marks()
{
    const QMutexLocker locker(&s_mutex);
    return s_marks;
}
