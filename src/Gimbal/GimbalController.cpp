#include "GimbalController.h"

#include "Vehicle.h"

GimbalController::GimbalController(Vehicle *vehicle)
    : QObject(vehicle)
{
}

GimbalController::~GimbalController() = default;
