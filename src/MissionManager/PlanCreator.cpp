/*
 * Builds the common start of a pattern template by emptying the plan and inserting takeoff,
 * pattern and landing in that order.
 */
#include "PlanCreator.h"

#include "MissionController.h"
#include "PlanMasterController.h"
#include "VisualMissionItem.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PlanCreatorLog, "PlanCreatorLog")

PlanCreator::PlanCreator(PlanMasterController *planMasterController, const QString &name,
                         const QString &imageResource, QObject *parent)
    : QObject(parent)
    , _planMasterController(planMasterController)
    , _missionController(planMasterController->missionController())
    , _name(name)
    , _imageResource(imageResource)
{
}

VisualMissionItem *PlanCreator::_createPatternPlan(const QGeoCoordinate &mapCenterCoord)
{
    _planMasterController->removeAll();
    VisualMissionItem *takeoff = _missionController->insertTakeoffItem(mapCenterCoord, -1, false);
    VisualMissionItem *pattern = _missionController->insertComplexMissionItem(_name, mapCenterCoord, -1, false);
    // A missing pattern is only logged: the landing is still inserted, and the caller learns of it
    // from the null result.
    if (!pattern) {
        qCWarning(PlanCreatorLog) << "no pattern item for" << _name;
    }
    (void)_missionController->insertLandItem(mapCenterCoord, -1, false);
    if (takeoff) {
        // The number is read after all inserts, so it is the takeoff's place in the finished plan.
        _missionController->setCurrentPlanViewSeqNum(takeoff->sequenceNumber(), true);
    }
    return pattern;
}
