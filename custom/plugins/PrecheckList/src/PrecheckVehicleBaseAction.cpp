/*
 * Stores the vehicle a check runs against and signals only when the pointer differs.
 */
#include "PrecheckVehicleBaseAction.h"

#include "Vehicle.h"

PrecheckVehicleBaseAction::PrecheckVehicleBaseAction(QObject *parent)
    : PrecheckAction(parent)
{
}

void PrecheckVehicleBaseAction::setVehicle(Vehicle *vehicle)
{
    if (vehicle == _vehicle) {
        return;
    }
    _vehicle = vehicle;
    emit vehicleChanged();
}
