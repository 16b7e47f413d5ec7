/*
 * Keeps plug-ins in two containers filled together: a hash by name that detects duplicates and a
 * list that fixes the order of every pass. Registration makes the registry the QObject parent, so
 * plug-ins die with it. Initialisation walks the list forwards and clean-up walks it backwards
 * without emptying it.
 */
#include "PluginsRegistry.h"

#include "PluginsBase.h"
#include "ZvtLoggingCategory.h"
#include "ZvtStartTrace.h"

ZVT_LOGGING_CATEGORY(PluginsRegistryLog, "gcs.plugins.registry")

PluginsRegistry::PluginsRegistry(QObject *parent)
    : QObject(parent)
{
    // Made inside the constructor, the category outlives a registry destroyed with the static objects.
    (void)PluginsRegistryLog();
}

// Clean-up must run here, while the plug-ins still exist; the QObject base destructor deletes them
// as children afterwards.
PluginsRegistry::~PluginsRegistry()
{
    cleanupPlugins();
    _plugins.clear();
    _pluginsByName.clear();
}

PluginsRegistry *PluginsRegistry::instance()
{
    static PluginsRegistry registry;
    return &registry;
}

bool PluginsRegistry::registerPlugin(PluginsBase *plugin)
{
    if (!plugin) {
        qCWarning(PluginsRegistryLog) << "Cannot register null plugin";
        return false;
    }
    const QString name = plugin->pluginName();
    if (name.isEmpty()) {
        qCWarning(PluginsRegistryLog) << "Cannot register plugin with empty name";
        delete plugin;
        return false;
    }
    // value() gives null for an unknown name, which can't equal the non-null plugin. This test
    // must precede the duplicate test below, whose delete would otherwise destroy an object still
    // held in both containers.
    if (_pluginsByName.value(name) == plugin) {
        // The same object twice: refused, and kept, since it is registered already.
        qCWarning(PluginsRegistryLog) << "Plugin" << name << "is already registered";
        return false;
    }
    if (_pluginsByName.contains(name)) {
        qCWarning(PluginsRegistryLog) << "Plugin" << name << "is already registered";
        delete plugin;
        return false;
    }
    _pluginsByName.insert(name, plugin);
    _plugins.append(plugin);
    plugin->setParent(this);
    qCDebug(PluginsRegistryLog) << "Plugin registered:" << name;
    return true;
}

bool PluginsRegistry::initializePlugins()
{
    bool allInitialized = true;
    // A failure is remembered but doesn't end the loop, so later plug-ins still get their turn.
    for (const QPointer<PluginsBase> &plugin : std::as_const(_plugins)) {
        if (!plugin || !plugin->enabled()) {
            continue;
        }
        qCDebug(PluginsRegistryLog) << "Initializing plugin:" << plugin->pluginName();
        if (!plugin->initialize()) {
            qCWarning(PluginsRegistryLog) << "Failed to initialize plugin:" << plugin->pluginName();
            allInitialized = false;
        }
        ZvtStartTrace::mark(QStringLiteral("plug-in initialised: ") + plugin->pluginName());
    }
    return allInitialized;
}

void PluginsRegistry::cleanupPlugins()
{
    // Doesn't ask enabled() or whether initialize() succeeded, so cleanup() must also cope with a
    // plug-in that was never initialised.
    for (auto it = _plugins.crbegin(); it != _plugins.crend(); ++it) {
        if (PluginsBase *plugin = *it) {
            qCDebug(PluginsRegistryLog) << "Cleaning up plugin:" << plugin->pluginName();
            plugin->cleanup();
        }
    }
}

QList<PluginsBase *> PluginsRegistry::enabledPlugins() const
{
    QList<PluginsBase *> enabled;
    for (PluginsBase *plugin : plugins()) {
        if (plugin->enabled()) {
            enabled.append(plugin);
        }
    }
    return enabled;
}

QList<PluginsBase *> PluginsRegistry::plugins() const
{
    QList<PluginsBase *> live;
    for (const QPointer<PluginsBase> &plugin : _plugins) {
        if (plugin) {
            live.append(plugin.data());
        }
    }
    return live;
}
