#pragma once

#include "PluginsBase.h"

#include <QtCore/QLoggingCategory>

// A plug-in whose presence alone switches an edition feature on in the QML pages: it registers itself as a
// singleton named after the plug-in, and logs its life cycle in its own category.
class MrvFeatureSwitchPlugin : public PluginsBase
{
    Q_OBJECT

public:
    using Category = const QLoggingCategory &(*)();

    ~MrvFeatureSwitchPlugin() override;

    /// Marks the plug-in initialised once, while it is enabled; always true.
    bool initialize() override;
    /// Clears the mark of an initialised plug-in.
    void cleanup() override;
    /// The singleton in the module (empty: the edition's) under the name (empty: the plug-in's name).
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    bool isInitialized() const { return _initialized; }

protected:
    /// Logs "<name> plugin created" in the category; name is the plug-in's name.
    MrvFeatureSwitchPlugin(const QString &name, Category category, QObject *parent);

private:
    const QString _name;
    const Category _category;
    bool _initialized = false;
};
