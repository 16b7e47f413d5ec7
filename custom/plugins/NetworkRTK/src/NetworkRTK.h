#pragma once

#include "PluginsBase.h"

// The edition's NetworkRTK plug-in. So far only its place in the registry: its name and QML singleton.
class NetworkRTK : public PluginsBase
{
    Q_OBJECT

public:
    explicit NetworkRTK(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("NetworkRTK"); }
};
