#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// Named moments of the start-up, each the end of a step, read by the fly view start benchmark. A mark costs
// a clock read and a list append, so the marks stay in the station.
class ZvtStartTrace
{
public:
    struct Mark
    {
        QString label;
        qint64 nsecs;       ///< steady clock (CLOCK_MONOTONIC on Linux)
        qint64 threadNsecs; ///< CPU time of the marking thread, -1 where it cannot be read
        bool guiThread;     ///< marked in the application's main thread
    };

    static void mark(const QString &label);
    static QList<Mark> marks();
    /// The steady clock now, as the marks read it.
    static qint64 now();
    /// The calling thread's CPU time, -1 where it cannot be read.
    static qint64 threadCpuNow();
};
