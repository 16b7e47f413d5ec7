#include "GPSSettingsManager.h"

#include "APMGPSComponent.h"

GPSSettingsManager *GPSSettingsManager::_instance = nullptr;

GPSSettingsManager::GPSSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
}

GPSSettingsManager::~GPSSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

void GPSSettingsManager::registerGPSComponent(Vehicle *vehicle, APMGPSComponent *component)
{
    if (!vehicle || !component) {
        return;
    }
    _components.insert(vehicle, component);
    // The entry goes with its page; a newer page of the vehicle keeps its own entry.
    (void)connect(component, &QObject::destroyed, this, [this, vehicle, component]() {
        const auto found = _components.constFind(vehicle);
        if (found != _components.constEnd() && (found->isNull() || found->data() == component)) {
            _components.remove(vehicle);
        }
    });
}

APMGPSComponent *GPSSettingsManager::gpsComponent(Vehicle *vehicle) const
{
    return _components.value(vehicle);
}
