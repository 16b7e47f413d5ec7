/*
 * Hands the base class the name and picture of the corridor scan template and leaves building the
 * plan itself to the inherited _createPatternPlan.
 */
#include "CorridorScanPlanCreator.h"

#include "ComplexMissionItemNames.h"

CorridorScanPlanCreator::CorridorScanPlanCreator(PlanMasterController *planMasterController, QObject *parent)
    : PlanCreator(planMasterController, ComplexMissionItemNames::corridorScan,
                  QStringLiteral("/qmlimages/PlanCreator/CorridorScanPlanCreator.png"), parent)
{
}

void CorridorScanPlanCreator::createPlan(const QGeoCoordinate &mapCenterCoord)
{
    (void)_createPatternPlan(mapCenterCoord);
}
