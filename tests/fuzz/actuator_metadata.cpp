// The actuators metadata document (JSON) of a connected vehicle, read into the actuator setup's model.
#include "Actuators.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

namespace {

void feed(VehicleFuzzRig &, Vehicle *vehicle, FuzzInput &input)
{
    const QString path = ZvtFuzz::writeFile(QStringLiteral("actuators.json"), input.rest());
    Actuators actuators(nullptr, vehicle);
    actuators.loadMetadataFile(path);
    actuators.initFromMetadata();
    (void)actuators.actuatorPageEnabled();
    ZvtFuzz::processEvents();
}

} // namespace

ZVT_VEHICLE_FUZZ_TARGET(feed)
