#pragma once

#include "PluginsBase.h"

// The edition's PrecheckList plug-in. So far only its place in the registry: its name and QML singleton.
class PrecheckList : public PluginsBase
{
    Q_OBJECT

public:
    explicit PrecheckList(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("PrecheckList"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("PrecheckList"));
    }
};
