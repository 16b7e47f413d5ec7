#pragma once

#include "PlanCreator.h"

// The "Structure Scan" plan template. Takeoff, structure scan (in its wizard mode) and land.
class StructureScanPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    StructureScanPlanCreator(PlanMasterController *planMasterController, QObject *parent = nullptr);

    void createPlan(const QGeoCoordinate &mapCenterCoord) override;
};
