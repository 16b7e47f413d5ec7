#pragma once

#include "MissionCommandTree.h"
#include "PlanManager.h"
#include "ZvtVehicleHooks.h"

// The station's plan transfer engines for every vehicle, as the core plug-in makes them.
class PlanTestHooks : public ZvtVehicleHooks
{
public:
    QObject *createPlanManager(Vehicle *vehicle, int planType) override
    {
        return PlanManager::create(vehicle, planType);
    }
    QString mavCommandName(int command) override
    {
        return MissionCommandTree::instance()->rawName(static_cast<MAV_CMD>(command));
    }
};
