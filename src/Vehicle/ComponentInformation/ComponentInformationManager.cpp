#include "ComponentInformationManager.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ComponentInformationManagerLog, "zvt.vehicle.components.componentinformationmanager")

ComponentInformationManager::ComponentInformationManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

ComponentInformationManager::~ComponentInformationManager() = default;

void ComponentInformationManager::requestAllComponentInformation(RequestAllCompleteFn requestAllComplete,
                                                                 void *requestAllCompleteFnData)
{
    qCDebug(ComponentInformationManagerLog) << "requestAllComponentInformation: nothing to request";
    emit progressUpdate(1.0f);
    if (requestAllComplete) {
        requestAllComplete(requestAllCompleteFnData);
    }
}
