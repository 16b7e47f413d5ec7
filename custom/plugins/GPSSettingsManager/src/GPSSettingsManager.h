#pragma once

#include "PluginsBase.h"

// The edition's GPSSettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class GPSSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit GPSSettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("GPSSettingsManager"); }
};
