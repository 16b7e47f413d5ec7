#pragma once

#include "PlanCreator.h"

// The "Corridor Scan" plan template. Takeoff, corridor scan and land.
class CorridorScanPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    CorridorScanPlanCreator(PlanMasterController *planMasterController, QObject *parent = nullptr);

    void createPlan(const QGeoCoordinate &mapCenterCoord) override;
};
