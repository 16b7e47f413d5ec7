#pragma once

// The PX4 pages' grouping of MAV_TYPE values.
namespace PX4VehicleClass {

inline bool isMultiRotor(int mavType)
{
    switch (mavType) {
    case 2: case 3: case 4: case 13: case 14: case 15: case 29: case 35:
        return true;
    default:
        return false;
    }
}

inline bool isVtol(int mavType)
{
    return mavType >= 19 && mavType <= 25;
}

inline bool isFixedWing(int mavType)
{
    return mavType == 1;
}

} // namespace PX4VehicleClass
