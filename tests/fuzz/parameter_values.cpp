// A PARAM_VALUE stream into the parameter manager while it loads every parameter, as after a connection.
#include "FuzzInput.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

// Records: the component, the payload's length, the payload of PARAM_VALUE.
static void feed(VehicleFuzzRig &rig, Vehicle *vehicle, FuzzInput &input)
{
    vehicle->parameterManager()->refreshAllParameters();
    while (!input.atEnd()) {
        const uint8_t compid = input.u8();
        rig.deliver(MAVLINK_MSG_ID_PARAM_VALUE, compid, input.bytes(input.u8()));
        ZvtFuzz::processEvents();
    }
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
