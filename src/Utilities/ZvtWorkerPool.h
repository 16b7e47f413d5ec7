#pragma once

class QThreadPool;

// The pool for background jobs that may wait a long time (a map download for a picture). Qt's image code in
// the GUI thread spreads large fills and conversions over the global pool and waits for them: a job waiting
// there on a machine with two threads in that pool stalls every frame of the window.
class ZvtWorkerPool
{
public:
    static QThreadPool *instance();
    /// Waits up to msecs for the global pool's and this pool's work to finish; false when some still runs.
    static bool waitForDone(int msecs);
};
