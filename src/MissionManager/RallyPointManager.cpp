#include "RallyPointManager.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(RallyPointManagerLog, "RallyPointManagerLog")

RallyPointManager::RallyPointManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_RALLY)
{
    (void)connect(this, &PlanManager::newMissionItemsAvailable, this, &RallyPointManager::loadComplete);
}

RallyPointManager::~RallyPointManager() = default;

bool RallyPointManager::supported() const
{
    return (_vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_MISSION_RALLY) && _vehicle->maxProtoVersion() >= 200;
}
