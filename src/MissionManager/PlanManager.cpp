#include "PlanManager.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(PlanManagerLog, "PlanManagerLog")

PlanManager::PlanManager(Vehicle *vehicle, MAV_MISSION_TYPE planType)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _planType(planType)
{
}

PlanManager::~PlanManager() = default;

void PlanManager::loadFromVehicle()
{
    qCDebug(PlanManagerLog) << "loadFromVehicle" << _planType << "- no plan transfer built in, no plan";
    // Answered from the event loop, as a transfer would be.
    QTimer::singleShot(0, this, [this]() {
        emit progressPctChanged(1.0);
        emit newMissionItemsAvailable(false);
    });
}
