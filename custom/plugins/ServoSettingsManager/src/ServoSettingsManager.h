#pragma once

#include "PluginsBase.h"

// The edition's ServoSettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class ServoSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit ServoSettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("ServoSettingsManager"); }
};
