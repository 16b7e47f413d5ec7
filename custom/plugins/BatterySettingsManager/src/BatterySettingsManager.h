#pragma once

#include "PluginsBase.h"

// The edition's BatterySettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class BatterySettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit BatterySettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("BatterySettingsManager"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("BatterySettings"));
    }
};
