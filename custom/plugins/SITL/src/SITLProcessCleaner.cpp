#include "SITLProcessCleaner.h"

#include <memory>

namespace Mrv {

SITLProcessCleaner *SITLProcessCleaner::instance()
{
    // The crash monitor first, so that it outlives this cleaner at exit.
    (void)CrashMonitor::instance();
    static std::unique_ptr<SITLProcessCleaner> s_instance;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        s_instance.reset(new SITLProcessCleaner());
        CrashMonitor::addCleaner(s_instance.get());
    });
    return s_instance.get();
}

SITLProcessCleaner::~SITLProcessCleaner()
{
    CrashMonitor::runCleaners();
}

void SITLProcessCleaner::setPaths(const QStringList &paths)
{
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _paths = paths;
    }
    _killAll(paths);
}

QStringList SITLProcessCleaner::paths() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _paths;
}

void SITLProcessCleaner::clean()
{
    // The crash handler walks no processes: what the station started ends through its parent-death signal.
    if (CrashMonitor::handlingFatalSignal()) {
        return;
    }
    _killAll(paths());
}

void SITLProcessCleaner::_killAll(const QStringList &paths) const
{
    for (const QString &path : paths) {
        CrashMonitor::killProcessesByPath(path, killWaitMs);
    }
}

} // namespace Mrv
