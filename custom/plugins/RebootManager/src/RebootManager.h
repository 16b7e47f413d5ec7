#pragma once

#include "PluginsBase.h"

// The edition's RebootManager plug-in. So far only its place in the registry: its name and QML singleton.
class RebootManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit RebootManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("RebootManager"); }
};
