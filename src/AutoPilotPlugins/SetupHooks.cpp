/*
 * Default hooks that add no provider and unregister themselves when destroyed.
 */
#include "SetupHooks.h"

SetupHooks::~SetupHooks()
{
    unregister(this);
}

bool SetupHooks::addImageProvider(const QString & /*providerId*/, QQmlImageProviderBase * /*provider*/)
{
    return false;
}
