#pragma once

#include "PluginsBase.h"

// The edition's FlyProperties plug-in. So far only its place in the registry: its name and QML singleton.
class FlyProperties : public PluginsBase
{
    Q_OBJECT

public:
    explicit FlyProperties(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("FlyProperties"); }
};
