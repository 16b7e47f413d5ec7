#include "APMFirmwarePluginFactory.h"

#include "ArduCopterFirmwarePlugin.h"
#include "ArduPlaneFirmwarePlugin.h"
#include "ArduRoverFirmwarePlugin.h"
#include "ArduSubFirmwarePlugin.h"

namespace {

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
    switch (vehicleType) {
    case MAV_TYPE_FIXED_WING:
        return lazily<ArduPlaneFirmwarePlugin>(_planePlugin, this);
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
    case MAV_TYPE_DODECAROTOR:
    case MAV_TYPE_DECAROTOR:
        return lazily<ArduCopterFirmwarePlugin>(_copterPlugin, this);
    case MAV_TYPE_GROUND_ROVER:
    case MAV_TYPE_SURFACE_BOAT:
        return lazily<ArduRoverFirmwarePlugin>(_roverPlugin, this);
    case MAV_TYPE_SUBMARINE:
        return lazily<ArduSubFirmwarePlugin>(_subPlugin, this);
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
    case MAV_TYPE_VTOL_TILTROTOR:
    case MAV_TYPE_VTOL_FIXEDROTOR:
    case MAV_TYPE_VTOL_TAILSITTER:
    case MAV_TYPE_VTOL_TILTWING:
    case MAV_TYPE_VTOL_RESERVED5:
        return lazily<ArduPlaneFirmwarePlugin>(_vtolPlugin, this);
    default:
        return nullptr;
    }
}

QList<ZvtMAVLink::FirmwareClass_t> APMFirmwarePluginFactory::supportedFirmwareClasses() const
{
    return {ZvtMAVLink::FirmwareClassArduPilot};
}
