#pragma once

#include "PluginsBase.h"

// The edition's RemoteIdScanner plug-in. So far only its place in the registry: its name and QML singleton.
class RemoteIdScanner : public PluginsBase
{
    Q_OBJECT

public:
    explicit RemoteIdScanner(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("RemoteIdScanner"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("RemoteIdScanner"));
    }
};
