#pragma once

#include "GeoFenceManager.h"
#include "MissionCommandTree.h"
#include "MissionManager.h"
#include "RallyPointManager.h"
#include "ZvtVehicleHooks.h"

// The station's plan transfer engines for every vehicle, as the core plug-in makes them.
class PlanTestHooks : public ZvtVehicleHooks
{
public:
    QObject *createPlanManager(Vehicle *vehicle, int planType) override
    {
        switch (planType) {
        case MAV_MISSION_TYPE_MISSION:
            return new MissionManager(vehicle);
        case MAV_MISSION_TYPE_FENCE:
            return new GeoFenceManager(vehicle);
        case MAV_MISSION_TYPE_RALLY:
            return new RallyPointManager(vehicle);
        default:
            return nullptr;
        }
    }
    QString mavCommandName(int command) override
    {
        return MissionCommandTree::instance()->rawName(static_cast<MAV_CMD>(command));
    }
};
