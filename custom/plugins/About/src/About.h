#pragma once

#include "PluginsBase.h"

// The edition's About plug-in. So far only its place in the registry: its name and QML singleton.
class About : public PluginsBase
{
    Q_OBJECT

public:
    explicit About(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("About"); }
};
