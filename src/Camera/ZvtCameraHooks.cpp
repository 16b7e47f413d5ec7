#include "ZvtCameraHooks.h"

ZvtCameraHooks::~ZvtCameraHooks() = default;

QObject *ZvtCameraHooks::videoManager()
{
    return nullptr;
}
