#pragma once

#include "PluginsBase.h"

// The edition's FlightControllerManager plug-in. So far only its place in the registry: its name and QML singleton.
class FlightControllerManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit FlightControllerManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("FlightControllerManager"); }
};
