#include "APMFirmwarePluginFactory.h"

#include "APMFirmwarePlugin.h"

APMFirmwarePluginFactory::APMFirmwarePluginFactory() = default;

APMFirmwarePluginFactory::~APMFirmwarePluginFactory() = default;

FirmwarePlugin *APMFirmwarePluginFactory::pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType)
{
    if (autopilotType != MAV_AUTOPILOT_ARDUPILOTMEGA) {
        return nullptr;
    }
    // Copters, planes, rovers and boats, submarines and VTOL planes; not the generic or airship classes.
    const ZvtMAVLink::VehicleClass_t vehicleClass = ZvtMAVLink::vehicleClass(vehicleType);
    if (vehicleClass == ZvtMAVLink::VehicleClassGeneric || vehicleClass == ZvtMAVLink::VehicleClassAirship) {
        return nullptr;
    }
    if (!_plugin) {
        _plugin = new APMFirmwarePlugin(this);
    }
    return _plugin;
}

QList<ZvtMAVLink::FirmwareClass_t> APMFirmwarePluginFactory::supportedFirmwareClasses() const
{
    return {ZvtMAVLink::FirmwareClassArduPilot};
}
