/*
 * Gives plug-ins their shared behaviour: the enabled lookup, the QML singleton registration and
 * the state log line. All of it hangs on the virtual pluginName(), which is the key into the
 * status table in PluginsFactory and the source of the default QML type name. Registration
 * publishes the plug-in object itself, so QML and C++ see the same instance.
 */
#include "PluginsBase.h"

#include "PluginsFactory.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QPointer>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(PluginsBaseLog, "gcs.plugins.base")

PluginsBase::PluginsBase(QObject *parent)
    : QObject(parent)
{
}

bool PluginsBase::enabled() const
{
    return isPluginEnabled(pluginName());
}

QString PluginsBase::defaultTypeName(const QString &pluginName)
{
    QString name = pluginName;
    if (name.startsWith(QLatin1String("plugin-"))) {
        name.remove(0, 7);
    }
    if (name.isEmpty()) {
        return QStringLiteral("Plugin");
    }
    // Each dash is dropped and the letter after it raised; other letters keep their case.
    // "plugin-my-tool" has become "my-tool" above and ends as "MyToolPlugin".
    QString typeName;
    bool upper = true;
    for (const QChar c : std::as_const(name)) {
        if (c == QLatin1Char('-')) {
            upper = true;
            continue;
        }
        typeName += upper ? c.toUpper() : c;
        upper = false;
    }
    return QStringLiteral("%1Plugin").arg(typeName);
}

bool PluginsBase::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                   const QString &typeName)
{
    // The engine is only checked for null: QML type registration is process-wide, not tied to one
    // engine.
    if (!engine) {
        return false;
    }
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    const QString name = typeName.isEmpty() ? defaultTypeName(pluginName()) : typeName;

    // QML holds a guarded pointer only; the registry keeps the object. The registration is that of a script
    // singleton (as qmlRegisterSingletonType with a QJSValue callback makes), with a callback that keeps the pointer.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    const QPointer<PluginsBase> plugin(this);
    // Named locals, because the registration struct keeps bare pointers into these bytes until
    // qmlregister has run.
    const QByteArray moduleName = module.toUtf8();
    const QByteArray singletonName = name.toUtf8();
    QQmlPrivate::RegisterSingletonType registration = {
        0,
        moduleName.constData(), QTypeRevision::fromVersion(versionMajor, versionMinor), singletonName.constData(),
        [plugin](QQmlEngine *, QJSEngine *jsEngine) -> QJSValue {
            return plugin ? jsEngine->newQObject(plugin.data()) : QJSValue(QJSValue::NullValue);
        },
        nullptr, nullptr, QMetaType(),
        nullptr, nullptr,
        QTypeRevision::zero()};
    if (QQmlPrivate::qmlregister(QQmlPrivate::SingletonRegistration, &registration) < 0) {
        qCWarning(PluginsBaseLog) << "Could not register the QML singleton" << module << name;
        return false;
    }
    qCDebug(PluginsBaseLog) << "Registered QML singleton:" << module << name;
    return true;
}

// enabled() calls the pure virtual pluginName(), so a constructor may call this only once its own
// class or a base already built implements that method.
void PluginsBase::logEnabledState(const QLoggingCategory &category, const QString &label) const
{
    qCDebug(category).noquote() << QStringLiteral("Plugin %1 is %2").arg(label, enabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}
