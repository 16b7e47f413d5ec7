#pragma once

#include "PluginsBase.h"

// The edition's AirframeSettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class AirframeSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit AirframeSettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("AirframeSettingsManager"); }
};
