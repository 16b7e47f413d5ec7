#pragma once

#include <QtCore/QByteArray>

// Runs the protocol timers of this process, and of the simulated vehicles it starts meanwhile, at another factor
// until it goes out of scope: for a case whose waits are the station's own schedule, where nothing depends on how
// fast the machine is. A vehicle connected under it is closed before it goes.
class ScopedTimerScale
{
public:
    explicit ScopedTimerScale(double factor);
    /// The factor the test program offers its cases that wait for a time-out to fire (ZVT_TEST_SHORT_TIMER_SCALE,
    /// zvt_add_test's SHORT_TIMER_SCALE); 1 when it offers none.
    static double shortFactor();
    ~ScopedTimerScale();
    ScopedTimerScale(const ScopedTimerScale &) = delete;
    ScopedTimerScale &operator=(const ScopedTimerScale &) = delete;

private:
    double _previous;
    QByteArray _previousEnvironment;
    bool _hadEnvironment;
};
