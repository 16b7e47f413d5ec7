/*
 * Hands the survey's name and picture to the base creator and leaves building the plan to its
 * pattern routine, given the map centre.
 */
#include "SurveyPlanCreator.h"

#include "ComplexMissionItemNames.h"

SurveyPlanCreator::SurveyPlanCreator(PlanMasterController *planMasterController, QObject *parent)
    : PlanCreator(planMasterController, ComplexMissionItemNames::survey,
                  QStringLiteral("/qmlimages/PlanCreator/SurveyPlanCreator.png"), parent)
{
}

void SurveyPlanCreator::createPlan(const QGeoCoordinate &mapCenterCoord)
{
    (void)_createPatternPlan(mapCenterCoord);
}
