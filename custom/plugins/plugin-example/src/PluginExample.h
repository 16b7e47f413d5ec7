#pragma once

#include "PluginsBase.h"

// The template of an edition plug-in; does nothing else.
class PluginExample : public PluginsBase
{
    Q_OBJECT

public:
    explicit PluginExample(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("plugin-example"); }
    QString displayName() const override { return QStringLiteral("示例插件"); }
    QString description() const override { return QStringLiteral("这是一个简单的示例插件"); }
};
