#pragma once

#include "PluginsBase.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>

class APMGPSComponent;
class MrvGPSSettings;
class Vehicle;

// The edition's GPSSettingsManager plug-in: one MrvGPSSettings per ArduPilot vehicle whose parameters are ready,
// each vehicle's position page as the ArduPilot list made it (an entry goes with its page), and the GPS types
// and position page files for QML.
class GPSSettingsManager : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvGPSSettings.h")
    Q_MOC_INCLUDE("Vehicle.h")

public:
    explicit GPSSettingsManager(QObject *parent = nullptr);
    ~GPSSettingsManager() override;

    /// The manager; nullptr before the edition's plug-ins start.
    static GPSSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("GPSSettingsManager"); }
    QString displayName() const override;
    QString description() const override;
    /// The plug-in's singleton and the position page's QML types.
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;
    /// Releases every vehicle's GPS settings and page entry while the QML engine that shows them still exists.
    void cleanup() override;

    /// Records the vehicle's page, replacing an earlier one.
    void registerGPSComponent(Vehicle *vehicle, APMGPSComponent *component);
    /// The vehicle's page; nullptr when none is recorded or it is gone.
    APMGPSComponent *gpsComponent(Vehicle *vehicle) const;

    /// The vehicle's GPS settings; null for a vehicle that has none (always for one that is not ArduPilot).
    Q_INVOKABLE MrvGPSSettings *getGPSSettings(Vehicle *vehicle) const;

signals:
    void gpsSettingsAdded();

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);
    void onVehicleParametersReady(bool ready);
    void onActiveVehicleChanged(Vehicle *vehicle);
    void onRequestToSetupChanged();

private:
    void _createGPSSettings(Vehicle *vehicle);
    /// A pending CAN configuration is asked for only while its vehicle is not the active one.
    static void _clearRequestIfActive(MrvGPSSettings *settings);

    static GPSSettingsManager *_instance;

    QHash<const Vehicle *, QPointer<APMGPSComponent>> _components;
    QList<MrvGPSSettings *> _settings;
};
