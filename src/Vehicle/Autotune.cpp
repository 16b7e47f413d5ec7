/*
 * Runs a tune by sending the enable command on a repeating timer and reading the progress in the
 * replies. autotuneRequest() starts a run, the two static handlers receive the replies, and
 * _handleProgress() turns each progress value into a status text. The run ends through _stop() or
 * _fail(), which also stop the timer; replies that come outside a run are logged and ignored.
 */
#include "Autotune.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

ZVT_LOGGING_CATEGORY(AutotuneLog, "zvt.vehicle.autotune")

namespace {

constexpr int kAutotuneComponent = MAV_COMP_ID_AUTOPILOT1;
constexpr const char *kUnexpectedAck =
    "Ack received for a command different from MAV_CMD_DO_AUTOTUNE_ENABLE ot wrong UI state.";

} // namespace

Autotune::Autotune(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _autotuneStatus(tr("Autotune: Not performed"))
{
    _requestTimer.setInterval(ZvtTimerScale::ms(requestIntervalMsecs));
    _requestTimer.setSingleShot(false);
    (void)connect(&_requestTimer, &QTimer::timeout, this, &Autotune::sendMavlinkRequest);
}

void Autotune::autotuneRequest()
{
    // The state comes first: a send that fails at once is then handled as the failure of this run.
    _autotuneInProgress = true;
    _autotuneStatus = tr("Autotune: In progress");
    // Started before the first send: a failure reported inside that send can then stop the timer,
    // which would otherwise begin after the run had ended.
    _requestTimer.start();
    sendMavlinkRequest();
    emit autotuneChanged();
}

void Autotune::sendMavlinkRequest()
{
    // A command still waiting for its answer would be refused as a duplicate and end the run as failed.
    if (_vehicle->isMavCommandPending(kAutotuneComponent, MAV_CMD_DO_AUTOTUNE_ENABLE)) {
        qCDebug(AutotuneLog) << "Autotune request still pending, not sent again";
        return;
    }
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Autotune::_ackHandler;
    handlers.resultContext = this;
    handlers.onProgress = &Autotune::_progressHandler;
    handlers.progressContext = this;
    _vehicle->sendMavCommandWithHandler(&handlers, kAutotuneComponent, MAV_CMD_DO_AUTOTUNE_ENABLE, 1);
}

// The command interface takes plain function pointers, so the object travels as the context
// pointer and is cast back here.
void Autotune::_ackHandler(void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode)
{
    static_cast<Autotune *>(resultContext)->_handleAck(ack, failureCode);
}

void Autotune::_progressHandler(void *progressContext, int /*compId*/, const mavlink_command_ack_t &ack)
{
    auto *autotune = static_cast<Autotune *>(progressContext);
    if (!autotune->_autotuneInProgress) {
        qCWarning(AutotuneLog) << kUnexpectedAck;
        return;
    }
    autotune->_handleProgress(ack.progress);
    emit autotune->autotuneChanged();
}

void Autotune::_handleAck(const mavlink_command_ack_t &ack, Vehicle::MavCmdResultFailureCode_t failureCode)
{
    if (!_autotuneInProgress) {
        qCWarning(AutotuneLog) << kUnexpectedAck;
        return;
    }
    // The result in the acknowledgement counts only with MavCmdResultOnly; any other code fails
    // the run without looking at it.
    if (failureCode != Vehicle::MavCmdResultOnly) {
        _fail();
    } else {
        switch (ack.result) {
        // An accepted command is not a finished tune: both results go by the progress value, and
        // the run goes on while that is below 100.
        case MAV_RESULT_ACCEPTED:
        case MAV_RESULT_IN_PROGRESS:
            _handleProgress(ack.progress);
            break;
        case MAV_RESULT_FAILED:
            _fail();
            break;
        default:
            _stop();
            _disarmMessageDisplayed = false;
            _autotuneStatus = tr("Autotune: Ack error %1").arg(ack.result);
            break;
        }
    }
    emit autotuneChanged();
}

void Autotune::_handleProgress(uint8_t progress)
{
    // A progress of 50 gives 0.5 and the pitch text. The value 95 is tested before the general
    // branch below 100, so 80 to 94 and 96 to 99 show the general text. Values above 100 end the
    // run with an error text.
    _autotuneProgress = progress / 100.0f;
    if (progress < 20) {
        _autotuneStatus = tr("Autotune: initializing");
    } else if (progress < 40) {
        _autotuneStatus = tr("Autotune: roll");
    } else if (progress < 60) {
        _autotuneStatus = tr("Autotune: pitch");
    } else if (progress < 80) {
        _autotuneStatus = tr("Autotune: yaw");
    } else if (progress == 95) {
        _autotuneStatus = tr("Wait for disarm");
        // Replies keep coming every second or so while the vehicle waits at 95; the flag keeps
        // them from showing the message each time.
        if (!_disarmMessageDisplayed) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Land and disarm the vehicle in order to apply the parameters."));
            _disarmMessageDisplayed = true;
        }
    } else if (progress < 100) {
        _autotuneStatus = tr("Autotune: in progress");
    } else if (progress == 100) {
        _autotuneStatus = tr("Autotune: Success");
        _stop();
        ZvtAppServices::instance()->showAppMessage(tr("Autotune successful."));
    } else {
        _autotuneStatus = tr("Autotune: Unknown error");
        _stop();
    }
}

// Leaves the status text to the caller and emits nothing: the handlers emit autotuneChanged once
// the whole state is consistent.
void Autotune::_stop()
{
    _requestTimer.stop();
    _autotuneInProgress = false;
}

void Autotune::_fail()
{
    _stop();
    _disarmMessageDisplayed = false;
    _autotuneStatus = tr("Autotune: Failed");
}
