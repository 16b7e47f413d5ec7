#pragma once

#include "PluginsBase.h"

// The edition's TuningSettingsManager plug-in. So far only its place in the registry: its name and QML singleton.
class TuningSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit TuningSettingsManager(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("TuningSettingsManager"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("TuningsSettings"));
    }
};
