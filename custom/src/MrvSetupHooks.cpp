#include "MrvSetupHooks.h"

#include "APMGPSComponent.h"
#include "AirframeSettingsManager.h"
#include "GPSSettingsManager.h"
#include "MrvAPMAirframeComponent.h"
#include "MrvAPMDroneCanComponent.h"
#include "MrvAPMMotorComponent.h"
#include "MrvAPMSafetyComponent.h"
#include "MrvAPMServoComponent.h"
#include "MrvAPMTuningComponent.h"
#include "MrvAPMTuningComponentVtol.h"
#include "MrvVehicleRemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "SDCardComponent.h"

MrvSetupHooks::MrvSetupHooks()
{
    ZvtSetupHooks::setInstance(this);
}

MrvSetupHooks::~MrvSetupHooks()
{
    ZvtSetupHooks::unregister(this);
}

VehicleComponent *MrvSetupHooks::createComponent(EditionComponent kind, Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                                 QObject *parent)
{
    switch (kind) {
    case AirframeComponent: {
        auto *component = new MrvAPMAirframeComponent(vehicle, autopilot, parent);
        if (AirframeSettingsManager *manager = AirframeSettingsManager::instance()) {
            manager->setCurrentAirframeComponent(component);
        }
        return component;
    }
    case GPSComponent: {
        auto *component = new APMGPSComponent(vehicle, autopilot, parent);
        if (GPSSettingsManager *manager = GPSSettingsManager::instance()) {
            manager->registerGPSComponent(vehicle, component);
        }
        return component;
    }
    case ServoComponent:
        return new MrvAPMServoComponent(vehicle, autopilot, parent);
    case MotorComponent:
        return new MrvAPMMotorComponent(vehicle, autopilot, parent);
    case SafetyComponent:
        return new MrvAPMSafetyComponent(vehicle, autopilot, parent);
    case TuningComponent:
        return new MrvAPMTuningComponent(vehicle, autopilot, parent);
    case TuningComponentVtol:
        return new MrvAPMTuningComponentVtol(vehicle, autopilot, parent);
    case SDCardComponent:
        return new ::SDCardComponent(vehicle, autopilot, parent);
    case DroneCanComponent:
        return new MrvAPMDroneCanComponent(vehicle, autopilot, parent);
    }
    return nullptr;
}

VehicleRemoteSettings *MrvSetupHooks::createRemoteSettings(Vehicle *vehicle, QObject *parent)
{
    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = manager ? manager->getRemoteSettings(vehicle) : nullptr;
    return settings ? new MrvVehicleRemoteSettings(settings, parent) : nullptr;
}
