#pragma once

#include "PluginsBase.h"

// The edition's WiFiManager plug-in. So far only its place in the registry: its name and QML singleton.
class WiFiManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit WiFiManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("WiFiManager"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("WiFiManager"));
    }
};
