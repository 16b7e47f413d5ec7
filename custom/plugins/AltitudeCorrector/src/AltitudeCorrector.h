#pragma once

#include "PluginsBase.h"

// The edition's AltitudeCorrector plug-in. So far only its place in the registry: its name and QML singleton.
class AltitudeCorrector : public PluginsBase
{
    Q_OBJECT

public:
    explicit AltitudeCorrector(QObject *parent = nullptr)
        : PluginsBase(parent)
    {
    }

    QString pluginName() const override { return QStringLiteral("AltitudeCorrector"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &) override
    {
        return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("AltitudeCorrector"));
    }
};
