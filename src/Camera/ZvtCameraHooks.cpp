/*
 * Default answers when nothing overrides them: no video manager, no offline definition.
 */
#include "ZvtCameraHooks.h"

ZvtCameraHooks::~ZvtCameraHooks() = default;

QObject *ZvtCameraHooks::videoManager()
{
    return nullptr;
}

bool ZvtCameraHooks::lookupOfflineCameraDefinition(const QString & /*modelName*/, QFile & /*file*/)
{
    return false;
}
