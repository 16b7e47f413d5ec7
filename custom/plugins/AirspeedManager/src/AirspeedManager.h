#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>

class MrvAirspeedSettings;
class Vehicle;

// The edition's AirspeedManager plug-in: one airspeed settings object per ArduPilot fixed-wing or VTOL vehicle
// whose parameters are ready; reached from QML as the singleton AirspeedManagerPlugin.
class AirspeedManager : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvAirspeedSettings.h")
    Q_MOC_INCLUDE("Vehicle.h")

public:
    explicit AirspeedManager(QObject *parent = nullptr);
    ~AirspeedManager() override;

    /// The first plug-in constructed; null before one exists and after it is gone.
    static AirspeedManager *instance();

    QString pluginName() const override { return QStringLiteral("AirspeedManager"); }
    QString displayName() const override;
    QString description() const override;

    /// The vehicle's airspeed settings; null for a vehicle without them.
    Q_INVOKABLE MrvAirspeedSettings *getAirspeedSettings(Vehicle *vehicle) const;

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *v);
    void onVehicleRemoved(Vehicle *v);
    void onParametersReadyChanged(bool parametersReady);

private:
    void _addSettings(Vehicle *vehicle);

    QList<MrvAirspeedSettings *> _settings;
    static AirspeedManager *_instance;
};
