#include "PlanMasterController.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PlanMasterControllerLog, "PlanMasterControllerLog")

PlanMasterController::PlanMasterController(QObject *parent)
    : QObject(parent)
{
}

void PlanMasterController::removeAllVehicleTempPlansInSync()
{
    qCDebug(PlanMasterControllerLog) << "No temporary plans";
}

void PlanMasterController::removeVehicleTempPlansInSync(Vehicle *vehicle)
{
    qCDebug(PlanMasterControllerLog) << "No temporary plans of" << vehicle;
}

void registerPlanQmlTypes()
{
}
