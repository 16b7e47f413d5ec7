#include "AirframeSettingsManager.h"

#include "MrvAPMAirframeComponent.h"

AirframeSettingsManager *AirframeSettingsManager::_instance = nullptr;

AirframeSettingsManager::AirframeSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
}

AirframeSettingsManager::~AirframeSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

MrvAPMAirframeComponent *AirframeSettingsManager::currentAirframeComponent() const
{
    return _currentAirframeComponent;
}

void AirframeSettingsManager::setCurrentAirframeComponent(MrvAPMAirframeComponent *component)
{
    _currentAirframeComponent = component;
}
