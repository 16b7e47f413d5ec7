#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>

class Vehicle;

// Waits for a vehicle to reach a state without blocking the event loop. Each attempt runs an action; then the
// state is checked whenever the vehicle's armed state or flight mode changes and every checkIntervalMsecs, up
// to a number of checks, before the next attempt or, after the last one, giving up. The waiter is a child of
// the vehicle: when the vehicle goes first, the wait ends without reporting. So does a wait that is cancelled
// (the operator chose something else) or whose vehicle disarms.
class VehicleStateWaiter : public QObject
{
    Q_OBJECT

public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;
    using Done = std::function<void(bool success)>;

    static constexpr int checkIntervalMsecs = 100;

    /// Starts a wait and returns it; done runs exactly once unless the vehicle is destroyed first, possibly
    /// before start returns when the first check already succeeds.
    static VehicleStateWaiter *start(Vehicle *vehicle, const Condition &reached, const Action &attempt, int attempts,
                                     int checksPerAttempt, const Done &done);

    /// Ends every wait of the vehicle that is still going, without reporting. Does nothing while a wait's own
    /// attempt runs: its mode or arm request is no new choice of the operator.
    static void cancelAll(Vehicle *vehicle);
    /// True while a wait runs its own attempt action.
    static bool attemptRunning();
    /// The waits of the vehicle still going.
    static int pendingCount(const Vehicle *vehicle);

    int attemptsMade() const { return _attempt; }

private:
    VehicleStateWaiter(Vehicle *vehicle, const Condition &reached, const Action &attempt, int attempts,
                       int checksPerAttempt, const Done &done);

    void _nextAttempt();
    void _check();
    void _tick();
    void _finish(bool success);
    void _cancel();
    void _stop();

    Condition _reached;
    Action _attemptAction;
    Done _done;
    QTimer _timer;
    int _attempts = 1;
    int _checksPerAttempt = 1;
    int _attempt = 0;
    int _checks = 0;
    bool _finished = false;
};
