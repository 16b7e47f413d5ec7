#include "PlanMasterController.h"

#include "CameraSection.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "SpeedSection.h"
#include "TakeoffMissionItem.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(PlanMasterControllerLog, "PlanMasterControllerLog")

PlanMasterController::PlanMasterController(QObject *parent)
    : PlanMasterController(MultiVehicleManager::instance()->offlineEditingVehicle(), parent)
{
}

PlanMasterController::PlanMasterController(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _controllerVehicle(vehicle)
    , _managerVehicle(vehicle)
    , _missionController(new MissionController(this, this))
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
    const QString reason = QStringLiteral("Reference only");
    (void)qmlRegisterUncreatableType<MissionItem>("Zavolta", 1, 0, "MissionItem", reason);
    (void)qmlRegisterUncreatableType<VisualMissionItem>("Zavolta", 1, 0, "VisualMissionItem", reason);
    (void)qmlRegisterUncreatableType<SimpleMissionItem>("Zavolta", 1, 0, "SimpleMissionItem", reason);
    (void)qmlRegisterUncreatableType<TakeoffMissionItem>("Zavolta", 1, 0, "TakeoffMissionItem", reason);
    (void)qmlRegisterUncreatableType<MissionSettingsItem>("Zavolta", 1, 0, "MissionSettingsItem", reason);
    (void)qmlRegisterUncreatableType<Section>("Zavolta", 1, 0, "Section", reason);
    (void)qmlRegisterUncreatableType<CameraSection>("Zavolta", 1, 0, "CameraSection", reason);
    (void)qmlRegisterUncreatableType<SpeedSection>("Zavolta", 1, 0, "SpeedSection", reason);
    (void)qmlRegisterUncreatableType<MissionManager>("Zavolta.Vehicle", 1, 0, "MissionManager", reason);
    (void)qmlRegisterType<PlanMasterController>("Zavolta.Controllers", 1, 0, "PlanMasterController");
}
