#pragma once

#include "PluginsBase.h"

// The edition's CameraSourceExtension plug-in. So far only its place in the registry: its name and QML singleton.
class CameraSourceExtension : public PluginsBase
{
    Q_OBJECT

public:
    explicit CameraSourceExtension(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("CameraSourceExtension"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("CameraSourceExtension"));
    }
};
