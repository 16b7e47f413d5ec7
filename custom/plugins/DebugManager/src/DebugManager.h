#pragma once

#include "PluginsBase.h"

// Installs the crash handling when it is made, whether it is enabled or not.
class DebugManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit DebugManager(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("DebugManager"); }
    QString displayName() const override { return QStringLiteral("崩溃时日志输出资源回收插件"); }
    QString description() const override { return QStringLiteral("这是一个崩溃时日志输出资源回收插件"); }
    /// Always under the type name "DebugManager".
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;
};
