/*
 * Logs the enabled state on construction and leaves the rest to PluginsBase.
 */
#include "PluginExample.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PluginExampleLog, "gcs.plugins.example")

PluginExample::PluginExample(QObject *parent)
    : PluginsBase(parent)
{
    logEnabledState(PluginExampleLog(), QStringLiteral("example"));
}
