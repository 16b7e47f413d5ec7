#pragma once

#include "PluginsBase.h"

// The edition's MotorTestManager plug-in. So far only its place in the registry: its name and QML singleton.
class MotorTestManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit MotorTestManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("MotorTestManager"); }
};
