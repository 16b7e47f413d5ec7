#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QLoggingCategory;
class QQmlEngine;

// The base of every edition plug-in: its name and texts, whether it is switched on, and its life cycle of
// initialise, QML registration and clean-up, driven by the plug-in registry.
class PluginsBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pluginName READ pluginName CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool enabled READ enabled CONSTANT)

public:
    explicit PluginsBase(QObject *parent = nullptr);

    /// The plug-in's unique key.
    virtual QString pluginName() const = 0;
    virtual QString displayName() const { return pluginName(); }
    virtual QString version() const { return QStringLiteral("1.0.0"); }
    virtual QString description() const { return QString(); }
    /// Runs once after every plug-in exists; false is logged by the registry, nothing stops.
    virtual bool initialize() { return true; }
    /// Runs at shut-down and again when the registry goes; must tolerate the second call.
    virtual void cleanup() {}
    /// Registers the plug-in itself as a QML singleton: an empty uri is the edition's module, an empty type
    /// name the one derived from the plug-in's name. False for a null engine.
    virtual bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                  const QString &typeName);

    /// The status table's switch for this plug-in's name.
    bool enabled() const;

    /// "About" gives "AboutPlugin", "plugin-example" "ExamplePlugin", "plugin-" alone "Plugin".
    static QString defaultTypeName(const QString &pluginName);

    static constexpr const char *defaultModuleUri = "Morvane.Plugins.QmlModes";

protected:
    /// The constructor's line "Plugin <label> is enabled" (or "disabled") in the plug-in's category.
    void logEnabledState(const QLoggingCategory &category, const QString &label) const;
};
