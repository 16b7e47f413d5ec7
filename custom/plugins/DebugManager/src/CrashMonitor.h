#pragma once

#include <QtCore/QString>

#include <mutex>
#include <vector>

class QDateTime;

// The process-wide crash support: clean-up handlers run once on a fatal signal or at exit, a dump file of a
// fatal signal in the crash directory, and the termination of processes by executable path.
class CrashMonitor
{
public:
    // A clean-up handler; owned by whoever registers it.
    class Cleaner
    {
    public:
        virtual ~Cleaner() = default;
        virtual void clean() = 0;
    };

    static CrashMonitor *instance();

    /// Appends the handler (null is ignored); there is no removal.
    static void addCleaner(Cleaner *cleaner);
    /// Runs every handler in registration order and forgets them.
    static void runCleaners();
    /// True from the start of a fatal signal's handling: cleaners then do only what is async-signal-safe.
    static bool handlingFatalSignal();
    /// Fatal signals (SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS) write a dump, run the handlers and then end the
    /// process by the signal's default action; normal exit runs the handlers too. SIGTERM stays the station's
    /// own quit. Once per process; the threads the station starts afterwards get their signal stacks.
    static void install();
    /// Gives the calling thread a stack of its own for the fatal-signal handler, so that a thread whose stack
    /// ran out still writes its dump; install() does it for its own thread and sets it as the thread start hook.
    /// Once per thread.
    static void installSignalStack();
    /// Where the dumps go; empty for none. False, with a log line, for a directory too long for a dump path.
    static bool setCrashDirectory(const QString &directory);
    /// The dump file of a crash at that local time: "<directory>/Morvane_YYYY_MM_DD_HH_MM_SS.dmp".
    static QString dumpFilePath(const QString &directory, const QDateTime &localTime);
    /// Kills every process started from exactly that executable and waits for them: forever when the
    /// timeout is negative, not at all when 0.
    static void killProcessesByPath(const QString &path, int timeoutMs);

    /// The longest dump path, terminating zero included.
    static constexpr int maxDumpPathLength = 4096;

private:
    CrashMonitor() = default;
    ~CrashMonitor();

    static void _onFatalSignal(int signalNumber, void *info, void *context);
    static void _runCleanersAtExit();

    std::mutex _mutex;
    std::vector<Cleaner *> _cleaners;
};
