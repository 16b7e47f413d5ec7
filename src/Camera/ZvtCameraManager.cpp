#include "ZvtCameraManager.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ZvtCameraManagerLog, "zvt.camera.zvtcameramanager")

ZvtCameraManager::ZvtCameraManager(Vehicle *vehicle)
    : QObject(vehicle)
{
}

ZvtCameraManager::~ZvtCameraManager() = default;

void ZvtCameraManager::registerQmlTypes()
{
}
