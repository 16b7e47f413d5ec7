#include "RemoteSettingsManager.h"

#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "Vehicle.h"

RemoteSettingsManager *RemoteSettingsManager::_instance = nullptr;

RemoteSettingsManager::RemoteSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
}

RemoteSettingsManager::~RemoteSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

bool RemoteSettingsManager::initialize()
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    _vehicles = vehicles;
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &RemoteSettingsManager::addVehicle);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &RemoteSettingsManager::removeVehicle);
    for (int i = 0; i < vehicles->vehicles()->count(); ++i) {
        (void)addVehicle(vehicles->vehicles()->value<Vehicle *>(i));
    }
    return true;
}

void RemoteSettingsManager::cleanup()
{
    // The vehicle manager may be gone already at shut-down.
    if (_vehicles) {
        (void)disconnect(_vehicles, nullptr, this, nullptr);
    }
    qDeleteAll(_settings);
    _settings.clear();
}

Mrv::RemoteSettings *RemoteSettingsManager::addVehicle(Vehicle *vehicle)
{
    if (!vehicle) {
        return nullptr;
    }
    Mrv::RemoteSettings *&settings = _settings[vehicle];
    if (!settings) {
        settings = new Mrv::RemoteSettings(vehicle, this);
        (void)connect(vehicle, &QObject::destroyed, this, [this, vehicle]() { removeVehicle(vehicle); });
        settings->load();
    }
    return settings;
}

void RemoteSettingsManager::removeVehicle(Vehicle *vehicle)
{
    delete _settings.take(vehicle);
}
