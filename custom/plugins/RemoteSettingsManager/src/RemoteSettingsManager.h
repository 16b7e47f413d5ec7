#pragma once

#include "PluginsBase.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

class MultiVehicleManager;
class Vehicle;

namespace Mrv {
class RemoteSettings;
}

// The edition's per-vehicle settings kept on the vehicle: one Mrv::RemoteSettings per connected vehicle, loaded
// when the vehicle comes. So far the documents live in memory (see Mrv::RemoteSettings).
class RemoteSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit RemoteSettingsManager(QObject *parent = nullptr);
    ~RemoteSettingsManager() override;

    /// The manager; nullptr before the edition's plug-ins start.
    static RemoteSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("RemoteSettingsManager"); }
    /// Follows the vehicles of the vehicle manager.
    bool initialize() override;
    void cleanup() override;

    /// The vehicle's settings, or nullptr for a vehicle the manager does not know.
    Mrv::RemoteSettings *getRemoteSettings(Vehicle *vehicle) const { return _settings.value(vehicle); }
    /// Starts following a vehicle (also for vehicles that come before initialize) and loads its settings.
    Mrv::RemoteSettings *addVehicle(Vehicle *vehicle);
    void removeVehicle(Vehicle *vehicle);

private:
    static RemoteSettingsManager *_instance;

    QHash<Vehicle *, Mrv::RemoteSettings *> _settings;
    QPointer<MultiVehicleManager> _vehicles;
};
