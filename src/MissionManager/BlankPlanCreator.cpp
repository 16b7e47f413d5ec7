#include "BlankPlanCreator.h"

#include "PlanMasterController.h"

BlankPlanCreator::BlankPlanCreator(PlanMasterController *planMasterController, QObject *parent)
    : PlanCreator(planMasterController, tr("Empty Plan"),
                  QStringLiteral("/qmlimages/PlanCreator/BlankPlanCreator.png"), parent)
{
}

void BlankPlanCreator::createPlan(const QGeoCoordinate &mapCenterCoord)
{
    // The map centre is not used: an empty plan.
    (void)mapCenterCoord;
    _planMasterController->removeAll();
}
