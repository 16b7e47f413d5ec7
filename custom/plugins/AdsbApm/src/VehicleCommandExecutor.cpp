#include "VehicleCommandExecutor.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <memory>

ZVT_LOGGING_CATEGORY(VehicleCommandExecutorLog, "gcs.plugins.vehiclecommandexecutor")

// The context of one sent command's answer: a child of the vehicle, so an answer that never comes (the vehicle went
// first) takes it along, and an executor gone before the answer is seen as gone.
class VehicleCommandExecutor::AckContext : public QObject
{
public:
    AckContext(VehicleCommandExecutor *executor, QObject *parent)
        : QObject(parent)
        , executor(executor)
    {
    }

    QPointer<VehicleCommandExecutor> executor;
};

VehicleCommandExecutor::VehicleCommandExecutor(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(ZvtTimerScale::ms(retryIntervalMs));
    connect(&_retryTimer, &QTimer::timeout, this, &VehicleCommandExecutor::onRetryExecute);
}

VehicleCommandExecutor::~VehicleCommandExecutor() = default;

bool VehicleCommandExecutor::execute(int command, float param1, float param2, float param3, float param4,
                                     float param5, float param6, float param7)
{
    if (_busy) {
        return false;
    }
    _command = command;
    _params = {param1, param2, param3, param4, param5, param6, param7};
    _busy = true;
    _send();
    return true;
}

void VehicleCommandExecutor::onRetryExecute()
{
    _send();
}

void VehicleCommandExecutor::_send()
{
    if (!_vehicle) {
        return;
    }
    // The queue may answer after this executor is gone (a newer request replaced it): the context is a guard.
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = [](void *context, int /*compId*/, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        const std::unique_ptr<AckContext> ackContext(static_cast<AckContext *>(context));
        if (ackContext->executor) {
            ackContext->executor->_handleResult(ack.result, failureCode != Vehicle::MavCmdResultOnly);
        }
    };
    handlers.resultContext = new AckContext(this, _vehicle);
    qCDebug(VehicleCommandExecutorLog) << "send command" << _command << "to vehicle" << _vehicle->id();
    _vehicle->sendMavCommandWithHandler(&handlers, _vehicle->defaultComponentId(), MAV_CMD(_command), _params[0],
                                        _params[1], _params[2], _params[3], _params[4], _params[5], _params[6]);
}

void VehicleCommandExecutor::_handleResult(int result, bool queueFailure)
{
    if (queueFailure) {
        _retryTimer.start();
        return;
    }
    switch (result) {
    case MAV_RESULT_ACCEPTED:
        _busy = false;
        emit accepted();
        break;
    case MAV_RESULT_TEMPORARILY_REJECTED:
        _retryTimer.start();
        break;
    case MAV_RESULT_IN_PROGRESS:
        break;
    default:
        _busy = false;
        emit failed();
        break;
    }
}
