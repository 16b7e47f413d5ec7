/*
 * Starts a motor test over several motors with a single MAVLink command.
 */
#include "PrecheckMotorAction.h"

#include "Vehicle.h"

PrecheckMotorAction::PrecheckMotorAction(QObject *parent)
    : PrecheckVehicleBaseAction(parent)
{
}

int PrecheckMotorAction::motorTestAll(Vehicle *vehicle, int percent, int timeoutSecs, int numOfMotors)
{
    if (!vehicle) {
        return 0;
    }
    // With numOfMotors -1 and a motorCount() of 4 the command covers 4 motors; a motorCount() that
    // is negative too ends the call before sending.
    const int count = numOfMotors < 0 ? vehicle->motorCount() : numOfMotors;
    if (count < 0) {
        return 0;
    }
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_MOTOR_TEST, false, 1.0f,
                            float(MOTOR_TEST_THROTTLE_PERCENT), float(percent), float(timeoutSecs), float(count), 2.0f,
                            0.0f);
    return count;
}
