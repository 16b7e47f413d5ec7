/*
 * Makes one PX4 plug-in at the first request that names the PX4 autopilot and returns that same
 * instance from then on; for other autopilots it returns null, whatever the vehicle type.
 */
#include "PX4FirmwarePluginFactory.h"

#include "PX4FirmwarePlugin.h"

PX4FirmwarePluginFactory::PX4FirmwarePluginFactory() = default;

PX4FirmwarePluginFactory::~PX4FirmwarePluginFactory() = default;

FirmwarePlugin *PX4FirmwarePluginFactory::pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE /*vehicleType*/)
{
    if (autopilotType != MAV_AUTOPILOT_PX4) {
        return nullptr;
    }
    if (!_pluginInstance) {
        _pluginInstance = new PX4FirmwarePlugin(this);
    }
    return _pluginInstance;
}

QList<ZvtMAVLink::FirmwareClass_t> PX4FirmwarePluginFactory::supportedFirmwareClasses() const
{
    return {ZvtMAVLink::FirmwareClassPX4};
}
