// A PARAM_VALUE stream into the parameter manager while it loads every parameter, as after a connection.
#include "FuzzInput.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QtEndian>

// Records: the component, the payload's length, the payload of PARAM_VALUE.
// Every input meets the same vehicle, which keeps each component's parameter count: components are taken modulo 8
// and counts modulo 4096 (a vehicle has a handful of components with a few thousand parameters at most), or the
// counts of all inputs pile up and each refresh walks millions of entries.
static void feed(VehicleFuzzRig &rig, Vehicle *vehicle, FuzzInput &input)
{
    constexpr int kCountOffset = 4;
    vehicle->parameterManager()->refreshAllParameters();
    while (!input.atEnd()) {
        const auto compid = uint8_t(input.u8() % 8);
        QByteArray payload = input.bytes(input.u8());
        if (payload.size() >= kCountOffset + 2) {
            const quint16 count = qFromLittleEndian<quint16>(payload.constData() + kCountOffset) % 4096;
            qToLittleEndian(count, payload.data() + kCountOffset);
        }
        rig.deliver(MAVLINK_MSG_ID_PARAM_VALUE, compid, payload);
        ZvtFuzz::processEvents();
    }
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
