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

void PlanMasterController::sendPlanToVehicle(Vehicle *vehicle, const QString &filename)
{
    qCWarning(PlanMasterControllerLog) << "No plan files can be loaded yet: not sending" << filename << "to" << vehicle;
}

void registerPlanQmlTypes()
{
}
