#pragma once

#include "PlanCreator.h"

// The "Empty Plan" template. No items: clears mission, geofence and rally points.
class BlankPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    BlankPlanCreator(PlanMasterController *planMasterController, QObject *parent = nullptr);

    void createPlan(const QGeoCoordinate &mapCenterCoord) override;
};
