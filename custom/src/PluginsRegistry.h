#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class PluginsBase;

// Owns the edition's plug-ins: refuses nameless and duplicate ones, and initialises them in registration order
// and cleans them up in reverse order.
class PluginsRegistry : public QObject
{
    Q_OBJECT

public:
    explicit PluginsRegistry(QObject *parent = nullptr);
    /// Cleans the plug-ins up once more, then deletes them.
    ~PluginsRegistry() override;

    /// The process-wide registry, made on first use and destroyed with the process's static objects.
    static PluginsRegistry *instance();

    /// Takes the plug-in; a null, nameless or duplicate one is refused (and deleted, unless null).
    bool registerPlugin(PluginsBase *plugin);
    /// Initialises every enabled plug-in in order; false when any failed.
    bool initializePlugins();
    /// Cleans every plug-in up, last registered first.
    void cleanupPlugins();
    /// The enabled plug-ins in registration order.
    QList<PluginsBase *> enabledPlugins() const;
    /// Every registered plug-in in registration order.
    QList<PluginsBase *> plugins() const;

private:
    QHash<QString, PluginsBase *> _pluginsByName;
    // Guarded: a plug-in deleted elsewhere leaves a null entry that every pass skips.
    QList<QPointer<PluginsBase>> _plugins;
};
