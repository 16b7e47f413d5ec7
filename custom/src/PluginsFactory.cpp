#include "PluginsFactory.h"

#include "MrvPluginHeaders.inc"
#include "PluginsRegistry.h"
#include "ZvtLoggingCategory.h"
#include "ZvtStartTrace.h"

ZVT_LOGGING_CATEGORY(PluginsStatusLog, "gcs.plugins.status")

namespace {

// One row per plug-in: its name, its build-time switch, whether it is made before the others and how it is
// made, in the order of creation.
struct PluginRow
{
    const char *name;
    int enabled;
    bool early;
    PluginsBase *(*create)();
};

const PluginRow kPlugins[] = {
#include "MrvPluginRows.inc"
};

} // namespace

bool isPluginEnabled(const QString &name)
{
    for (const PluginRow &row : kPlugins) {
        if (name == QLatin1String(row.name)) {
            qCDebug(PluginsStatusLog).noquote()
                << QStringLiteral("%1 is %2 (macro = %3)").arg(name, row.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")).arg(row.enabled);
            return row.enabled != 0;
        }
    }
    qCDebug(PluginsStatusLog).noquote() << QStringLiteral("Plugin not found: ") + name;
    return false;
}

void createPlugins()
{
    for (const PluginRow &row : kPlugins) {
        if (isPluginEnabled(QLatin1String(row.name))) {
            (void)PluginsRegistry::instance()->registerPlugin(row.create());
            ZvtStartTrace::mark(QStringLiteral("plug-in made: ") + QLatin1String(row.name));
        }
    }
}

void createEarlyPlugins()
{
    for (const PluginRow &row : kPlugins) {
        if (row.early && row.enabled) {
            (void)row.create();
        }
    }
}
