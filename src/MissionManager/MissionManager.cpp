#include "MissionManager.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(MissionManagerLog, "MissionManagerLog")

MissionManager::MissionManager(Vehicle *vehicle)
    : PlanManager(vehicle, MAV_MISSION_TYPE_MISSION)
{
}

MissionManager::~MissionManager() = default;
