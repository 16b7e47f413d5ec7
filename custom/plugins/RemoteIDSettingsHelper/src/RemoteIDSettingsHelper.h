#pragma once

#include "PluginsBase.h"

// The edition's RemoteIDSettingsHelper plug-in. So far only its place in the registry: its name and QML singleton.
class RemoteIDSettingsHelper : public PluginsBase
{
    Q_OBJECT

public:
    explicit RemoteIDSettingsHelper(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("RemoteIDSettingsHelper"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("RemoteIdExt"));
    }
};
