#pragma once

#include "PlanCreator.h"

// The "Survey" plan template. Takeoff, survey and land.
class SurveyPlanCreator : public PlanCreator
{
    Q_OBJECT

public:
    SurveyPlanCreator(PlanMasterController *planMasterController, QObject *parent = nullptr);

    void createPlan(const QGeoCoordinate &mapCenterCoord) override;
};
