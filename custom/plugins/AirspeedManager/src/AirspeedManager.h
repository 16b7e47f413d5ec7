#pragma once

#include "PluginsBase.h"

// The edition's AirspeedManager plug-in. So far only its place in the registry: its name and QML singleton.
class AirspeedManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit AirspeedManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("AirspeedManager"); }
};
