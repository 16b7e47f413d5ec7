#pragma once

#include "PluginsBase.h"

// The edition's ParamsExt plug-in. So far only its place in the registry: its name and QML singleton.
class ParamsExt : public PluginsBase
{
    Q_OBJECT

public:
    explicit ParamsExt(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("ParamsExt"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("ParamsExt"));
    }
};
