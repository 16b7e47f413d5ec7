/*
 * Creates the shared notifier once; it is never deleted, so pointers stay valid.
 */
#include "MapProviderSettingsNotifier.h"

MapProviderSettingsNotifier *MapProviderSettingsNotifier::instance()
{
    static MapProviderSettingsNotifier *const notifier = new MapProviderSettingsNotifier();
    return notifier;
}
