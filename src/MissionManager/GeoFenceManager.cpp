#include "GeoFenceManager.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(GeoFenceManagerLog, "GeoFenceManagerLog")

GeoFenceManager::GeoFenceManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_FENCE)
{
    (void)connect(this, &PlanManager::newMissionItemsAvailable, this, &GeoFenceManager::loadComplete);
}

GeoFenceManager::~GeoFenceManager() = default;

bool GeoFenceManager::supported() const
{
    return (_vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_FENCE) && _vehicle->maxProtoVersion() >= 200;
}
