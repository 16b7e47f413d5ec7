#include "ZvtCameraManager.h"

#include "ZvtLoggingCategory.h"


ZVT_LOGGING_CATEGORY(ZvtCameraManagerLog, "zvt.camera.zvtcameramanager")

void ZvtCameraManager::registerQmlTypes()
{
}
