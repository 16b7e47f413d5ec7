#pragma once

#include "PluginsBase.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

class APMGPSComponent;
class Vehicle;

// The edition's GPSSettingsManager plug-in: its place in the registry, and each vehicle's position page as the
// ArduPilot list made it (an entry goes with its page).
class GPSSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit GPSSettingsManager(QObject *parent = nullptr);
    ~GPSSettingsManager() override;

    /// The manager; nullptr before the edition's plug-ins start.
    static GPSSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("GPSSettingsManager"); }

    /// Records the vehicle's page, replacing an earlier one.
    void registerGPSComponent(Vehicle *vehicle, APMGPSComponent *component);
    /// The vehicle's page; nullptr when none is recorded or it is gone.
    APMGPSComponent *gpsComponent(Vehicle *vehicle) const;

private:
    static GPSSettingsManager *_instance;

    QHash<const Vehicle *, QPointer<APMGPSComponent>> _components;
};
