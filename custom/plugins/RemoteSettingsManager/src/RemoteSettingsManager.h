#pragma once

#include "PluginsBase.h"

// The edition's RemoteSettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class RemoteSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit RemoteSettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("RemoteSettingsManager"); }
};
