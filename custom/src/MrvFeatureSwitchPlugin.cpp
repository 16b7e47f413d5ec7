/*
 * Tracks whether the plug-in is initialised and passes its QML registration on to PluginsBase with
 * defaults filled in. The name and the category function are fixed at construction and used for
 * each log line.
 */
#include "MrvFeatureSwitchPlugin.h"

MrvFeatureSwitchPlugin::MrvFeatureSwitchPlugin(const QString &name, Category category, QObject *parent)
    : PluginsBase(parent)
    , _name(name)
    , _category(category)
{
    qCDebug(_category()).noquote() << QStringLiteral("%1 plugin created").arg(_name);
}

MrvFeatureSwitchPlugin::~MrvFeatureSwitchPlugin()
{
    MrvFeatureSwitchPlugin::cleanup();
}

bool MrvFeatureSwitchPlugin::initialize()
{
    // Being disabled is not a failure: the flag stays false, and a later call can still initialise
    // the plug-in.
    if (!enabled()) {
        qCDebug(_category()) << "Plugin is disabled, skipping initialization";
        return true;
    }
    if (!_initialized) {
        _initialized = true;
        qCDebug(_category()).noquote() << QStringLiteral("%1 plugin initialized successfully").arg(_name);
    }
    return true;
}

void MrvFeatureSwitchPlugin::cleanup()
{
    // The guard makes a second call harmless, as when the destructor follows an explicit
    // cleanup().
    if (_initialized) {
        qCDebug(_category()).noquote() << QStringLiteral("%1 plugin cleaned up").arg(_name);
        _initialized = false;
    }
}

bool MrvFeatureSwitchPlugin::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                              int versionMinor, const QString &typeName)
{
    // Empty arguments select the defaults, so an empty uri and typeName register pluginName() in
    // defaultModuleUri.
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, name)) {
        return false;
    }
    qCDebug(_category()).noquote() << QStringLiteral("Registered %1 singleton in module:").arg(_name) << module
                                   << "with name:" << name;
    return true;
}
