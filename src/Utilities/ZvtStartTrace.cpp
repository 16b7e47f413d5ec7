#include "ZvtStartTrace.h"

#include <QtCore/QMutex>

#include <chrono>

namespace {

QMutex s_mutex;
QList<ZvtStartTrace::Mark> s_marks;

} // namespace

qint64 ZvtStartTrace::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ZvtStartTrace::mark(const QString &label)
{
    const qint64 at = now();
    const QMutexLocker locker(&s_mutex);
    s_marks.append({label, at});
}

QList<ZvtStartTrace::Mark> ZvtStartTrace::marks()
{
    const QMutexLocker locker(&s_mutex);
    return s_marks;
}
