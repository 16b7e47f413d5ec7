#pragma once

#include "PluginsBase.h"

// The edition's SITL plug-in. So far only its place in the registry: its name and QML singleton.
class SITL : public PluginsBase
{
    Q_OBJECT

public:
    explicit SITL(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("SITL"); }
};
