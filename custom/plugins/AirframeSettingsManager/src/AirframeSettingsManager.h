#pragma once

#include "PluginsBase.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>

class AirframeSettings;
class MrvAPMAirframeComponent;
class Vehicle;

// The edition's AirframeSettingsManager plug-in: one AirframeSettings per vehicle, created and deleted as vehicles
// come and go, the QML types of the Frame pages, and the frame page the ArduPilot list made last (guarded: null
// once that page is gone).
class AirframeSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit AirframeSettingsManager(QObject *parent = nullptr);
    ~AirframeSettingsManager() override;

    /// The manager; nullptr before the edition's plug-ins start.
    static AirframeSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("AirframeSettingsManager"); }
    QString displayName() const override;
    QString description() const override;

    /// The vehicle's airframe settings; null for a vehicle that has none (and for null).
    Q_INVOKABLE AirframeSettings *airframeSettings(Vehicle *vehicle) const;

    MrvAPMAirframeComponent *currentAirframeComponent() const;
    void setCurrentAirframeComponent(MrvAPMAirframeComponent *component);

public slots:
    void _onAppInitialized();
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);

private:
    static AirframeSettingsManager *_instance;

    QMap<Vehicle *, AirframeSettings *> _settings;
    QPointer<MrvAPMAirframeComponent> _currentAirframeComponent;
};
