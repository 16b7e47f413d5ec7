/*
 * Folds MAVLink autopilot and vehicle types into the few classes the settings use, with plain
 * static mappings that keep no state.
 */
#include "ZvtMAVLink.h"

namespace {

constexpr int kFirmwareClassGeneric = 0;
constexpr int kFirmwareClassArduPilot = 3;
constexpr int kFirmwareClassPX4 = 12;

// Each class number is itself a vehicle type that maps to it, so mapping a class again changes
// nothing. Firmware and vehicle classes overlap (12 is in both), so they must not be mixed.
constexpr int kVehicleClassGeneric = 0;
constexpr int kVehicleClassFixedWing = 1;
constexpr int kVehicleClassMultiRotor = 2;
constexpr int kVehicleClassAirship = 7;
constexpr int kVehicleClassRoverBoat = 10;
constexpr int kVehicleClassSub = 12;
constexpr int kVehicleClassVTOL = 20;

} // namespace

ZvtMAVLink::ZvtMAVLink(QObject *parent)
    : QObject(parent)
{
}

int ZvtMAVLink::firmwareClass(int autopilotType)
{
    switch (autopilotType) {
    case kFirmwareClassPX4:
    case kFirmwareClassArduPilot:
        return autopilotType;
    default:
        return kFirmwareClassGeneric;
    }
}

int ZvtMAVLink::vehicleClass(int vehicleType)
{
    switch (vehicleType) {
    case 1: // fixed wing
        return kVehicleClassFixedWing;
    case 2:  // quadrotor
    case 3:  // coaxial
    case 4:  // helicopter
    case 13: // hexarotor
    case 14: // octorotor
    case 15: // tricopter
    case 29: // dodecarotor
    case 35: // decarotor
        return kVehicleClassMultiRotor;
    case 7: // airship
        return kVehicleClassAirship;
    case 10: // ground rover
    case 11: // surface boat
        return kVehicleClassRoverBoat;
    case 12: // submarine
        return kVehicleClassSub;
    default:
        break;
    }
    // Both ends count: 19 and 25 give class 20, while 26 ends up as generic.
    if (vehicleType >= 19 && vehicleType <= 25) { // VTOL kinds
        return kVehicleClassVTOL;
    }
    return kVehicleClassGeneric;
}
