#pragma once

#include "CrashMonitor.h"

#include <QtCore/QStringList>

#include <mutex>

namespace Mrv {

// Ends simulator processes left over from earlier runs: those started from one of the simulator programs.
// Registered with the crash monitor; on a crash it walks no processes (the station's own simulators end with
// it through their parent-death signal), at exit it ends every process of its paths.
class SITLProcessCleaner : public CrashMonitor::Cleaner
{
public:
    static SITLProcessCleaner *instance();
    ~SITLProcessCleaner() override;

    /// Replaces the paths and at once ends the processes of every path.
    void setPaths(const QStringList &paths);
    QStringList paths() const;
    void clean() override;

    static constexpr int killWaitMs = 5000;

private:
    SITLProcessCleaner() = default;
    void _killAll(const QStringList &paths) const;

    mutable std::mutex _mutex;
    QStringList _paths;
};

} // namespace Mrv
