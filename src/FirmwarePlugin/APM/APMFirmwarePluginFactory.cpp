/*
 * Picks a firmware plug-in from the autopilot id and the class of the vehicle's MAV_TYPE. Every
 * class served has its own pointer slot, which starts null and is filled on the first request, so
 * later requests get the same object and vehicles of one class share it. The factory passes itself
 * as parent to what it makes, so Qt deletes the plug-ins together with it.
 */
#include "APMFirmwarePluginFactory.h"

#include "ArduCopterFirmwarePlugin.h"
#include "ArduPlaneFirmwarePlugin.h"
#include "ArduRoverFirmwarePlugin.h"
#include "ArduSubFirmwarePlugin.h"

namespace {

// The slot is taken by reference so that the new object lands in the factory's member. Its type is
// the base class, so Plugin must derive from APMFirmwarePlugin.
template <typename Plugin>
APMFirmwarePlugin *lazily(APMFirmwarePlugin *&plugin, QObject *parent)
{
    if (!plugin) {
        plugin = new Plugin(parent);
    }
    return plugin;
}

} // namespace

APMFirmwarePluginFactory::APMFirmwarePluginFactory() = default;

APMFirmwarePluginFactory::~APMFirmwarePluginFactory() = default;

FirmwarePlugin *APMFirmwarePluginFactory::pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType)
{
    if (autopilotType != MAV_AUTOPILOT_ARDUPILOTMEGA) {
        return nullptr;
    }
    switch (ZvtMAVLink::vehicleClass(vehicleType)) {
    case ZvtMAVLink::VehicleClassFixedWing:
        return lazily<ArduPlaneFirmwarePlugin>(_planePlugin, this);
    case ZvtMAVLink::VehicleClassMultiRotor:
        return lazily<ArduCopterFirmwarePlugin>(_copterPlugin, this);
    case ZvtMAVLink::VehicleClassRoverBoat:
        return lazily<ArduRoverFirmwarePlugin>(_roverPlugin, this);
    case ZvtMAVLink::VehicleClassSub:
        return lazily<ArduSubFirmwarePlugin>(_subPlugin, this);
    case ZvtMAVLink::VehicleClassVTOL:
        // A plane object of its own: the mode table is shared by every vehicle a plug-in serves.
        return lazily<ArduPlaneFirmwarePlugin>(_vtolPlugin, this);
    default:
        return nullptr;
    }
}

QList<ZvtMAVLink::FirmwareClass_t> APMFirmwarePluginFactory::supportedFirmwareClasses() const
{
    return {ZvtMAVLink::FirmwareClassArduPilot};
}
