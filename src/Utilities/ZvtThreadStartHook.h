#pragma once

class QThread;

// What every thread the station starts does first on itself; a higher layer sets it at start-up (the crash
// handling gives each thread a signal stack of its own). Without one it does nothing.
class ZvtThreadStartHook
{
public:
    using Hook = void (*)();

    /// Threads started after this call run the hook; null for none.
    static void set(Hook hook);
    /// Runs the hook on the calling thread. A hook may be run more than once on one thread.
    static void run();
    /// Runs the hook on the thread each time it starts, before its own work.
    static void watch(QThread *thread);
};
