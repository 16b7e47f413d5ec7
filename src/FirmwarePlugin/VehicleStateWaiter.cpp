#include "VehicleStateWaiter.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

ZVT_LOGGING_CATEGORY(VehicleStateWaiterLog, "zvt.firmwareplugin.vehiclestatewaiter")

namespace {

// Set while a wait runs its own attempt action.
int s_attemptsRunning = 0;

} // namespace

VehicleStateWaiter *VehicleStateWaiter::start(Vehicle *vehicle, const Condition &reached, const Action &attempt,
                                              int attempts, int checksPerAttempt, const Done &done)
{
    auto *waiter = new VehicleStateWaiter(vehicle, reached, attempt, attempts, checksPerAttempt, done);
    waiter->_nextAttempt();
    return waiter;
}

VehicleStateWaiter::VehicleStateWaiter(Vehicle *vehicle, const Condition &reached, const Action &attempt,
                                       int attempts, int checksPerAttempt, const Done &done)
    : QObject(vehicle)
    , _reached(reached)
    , _attemptAction(attempt)
    , _done(done)
    , _attempts(qMax(1, attempts))
    , _checksPerAttempt(qMax(1, checksPerAttempt))
{
    _timer.setInterval(ZvtTimerScale::ms(checkIntervalMsecs));
    (void)connect(&_timer, &QTimer::timeout, this, &VehicleStateWaiter::_tick);
    (void)connect(vehicle, &Vehicle::armedChanged, this, [this](bool armed) {
        if (armed) {
            _check();
        } else {
            _cancel();
        }
    });
    (void)connect(vehicle, &Vehicle::flightModeChanged, this, &VehicleStateWaiter::_check);
}

void VehicleStateWaiter::_nextAttempt()
{
    ++_attempt;
    _checks = 0;
    qCDebug(VehicleStateWaiterLog) << "attempt" << _attempt << "of" << _attempts;
    if (_attemptAction) {
        ++s_attemptsRunning;
        _attemptAction();
        --s_attemptsRunning;
    }
    _check();
    if (!_finished) {
        _timer.start();
    }
}

void VehicleStateWaiter::_check()
{
    if (!_finished && _reached()) {
        _finish(true);
    }
}

void VehicleStateWaiter::_tick()
{
    _check();
    if (_finished) {
        return;
    }
    if (++_checks < _checksPerAttempt) {
        return;
    }
    if (_attempt < _attempts) {
        _nextAttempt();
    } else {
        _finish(false);
    }
}

void VehicleStateWaiter::_stop()
{
    _finished = true;
    _timer.stop();
    (void)disconnect(parent(), nullptr, this, nullptr);
    deleteLater();
}

void VehicleStateWaiter::_finish(bool success)
{
    qCDebug(VehicleStateWaiterLog) << "finished" << success << "after" << _attempt << "attempts";
    const Done done = std::move(_done);
    _stop();
    if (done) {
        done(success);
    }
}

void VehicleStateWaiter::_cancel()
{
    if (_finished) {
        return;
    }
    qCDebug(VehicleStateWaiterLog) << "cancelled after" << _attempt << "attempts";
    _done = {};
    _stop();
}

bool VehicleStateWaiter::attemptRunning()
{
    return s_attemptsRunning > 0;
}

void VehicleStateWaiter::cancelAll(Vehicle *vehicle)
{
    if (!vehicle || attemptRunning()) {
        return;
    }
    for (VehicleStateWaiter *waiter : vehicle->findChildren<VehicleStateWaiter *>(Qt::FindDirectChildrenOnly)) {
        waiter->_cancel();
    }
}

int VehicleStateWaiter::pendingCount(const Vehicle *vehicle)
{
    int count = 0;
    for (const VehicleStateWaiter *waiter : vehicle->findChildren<VehicleStateWaiter *>(Qt::FindDirectChildrenOnly)) {
        count += waiter->_finished ? 0 : 1;
    }
    return count;
}
