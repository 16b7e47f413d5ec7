#pragma once

#include "PluginsBase.h"

// The edition's WindDirectionpointer plug-in. So far only its place in the registry: its name and QML singleton.
class WindDirectionpointer : public PluginsBase
{
    Q_OBJECT

public:
    explicit WindDirectionpointer(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("WindDirectionpointer"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("WindDirectionpointer"));
    }
};
