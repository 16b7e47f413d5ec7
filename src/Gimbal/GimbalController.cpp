#include "GimbalController.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(GimbalControllerLog, "zvt.gimbal.gimbalcontroller")

GimbalController::GimbalController(Vehicle *vehicle)
    : QObject(vehicle)
{
}

GimbalController::~GimbalController() = default;

bool GimbalController::_haveActiveGimbal(const char *operation) const
{
    qCCritical(GimbalControllerLog) << operation << ": active gimbal is nullptr, returning";
    return false;
}

void GimbalController::gimbalPitchStart(int direction)
{
    if (!_haveActiveGimbal("gimbalPitchStart")) {
        return;
    }
    Q_UNUSED(direction)
}

void GimbalController::gimbalYawStart(int direction)
{
    if (!_haveActiveGimbal("gimbalYawStart")) {
        return;
    }
    Q_UNUSED(direction)
}

void GimbalController::gimbalPitchStop()
{
    (void)_haveActiveGimbal("gimbalPitchStop");
}

void GimbalController::gimbalYawStop()
{
    (void)_haveActiveGimbal("gimbalYawStop");
}

void GimbalController::centerGimbal()
{
    (void)_haveActiveGimbal("centerGimbal");
}

void GimbalController::gimbalYawLock(bool lock)
{
    if (!_haveActiveGimbal("gimbalYawLock")) {
        return;
    }
    Q_UNUSED(lock)
}
