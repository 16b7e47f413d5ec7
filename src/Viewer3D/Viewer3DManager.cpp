#include "Viewer3DManager.h"

#include "ZvtLoggingCategory.h"


ZVT_LOGGING_CATEGORY(Viewer3DManagerLog, "zvt.viewer3d.viewer3dmanager")

void Viewer3DManager::registerQmlTypes()
{
}
