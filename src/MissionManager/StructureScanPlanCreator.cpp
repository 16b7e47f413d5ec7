/*
 * Passes the pattern's name and picture to the base class, and when _createPatternPlan returns an
 * item, puts that item in wizard mode; a null result leaves nothing to set.
 */
#include "StructureScanPlanCreator.h"

#include "ComplexMissionItemNames.h"
#include "VisualMissionItem.h"

StructureScanPlanCreator::StructureScanPlanCreator(PlanMasterController *planMasterController, QObject *parent)
    : PlanCreator(planMasterController, ComplexMissionItemNames::structureScan,
                  QStringLiteral("/qmlimages/PlanCreator/StructureScanPlanCreator.png"), parent)
{
}

void StructureScanPlanCreator::createPlan(const QGeoCoordinate &mapCenterCoord)
{
    // The structure scan editor opens in its guided mode.
    if (VisualMissionItem *pattern = _createPatternPlan(mapCenterCoord)) {
        pattern->setWizardMode(true);
    }
}
