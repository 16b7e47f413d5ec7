#pragma once

#include "PluginsBase.h"

#include <QtCore/QPointer>

class MrvAPMAirframeComponent;

// The edition's AirframeSettingsManager plug-in: its place in the registry, and the frame page the ArduPilot
// list made last (guarded: null once that page is gone).
class AirframeSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit AirframeSettingsManager(QObject *parent = nullptr);
    ~AirframeSettingsManager() override;

    /// The manager; nullptr before the edition's plug-ins start.
    static AirframeSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("AirframeSettingsManager"); }

    MrvAPMAirframeComponent *currentAirframeComponent() const;
    void setCurrentAirframeComponent(MrvAPMAirframeComponent *component);

private:
    static AirframeSettingsManager *_instance;

    QPointer<MrvAPMAirframeComponent> _currentAirframeComponent;
};
