// MAVLink frames from the vehicle through the station's parser into the vehicle's dispatch: every message
// handler of the vehicle, its plan managers, parameter manager and services sees fuzzed fields.
#include "EventsTestDefinitions.h"
#include "FuzzInput.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)VehicleFuzzRig::initialize(argc, argv);
    Vehicle *vehicle = VehicleFuzzRig::instance().vehicle();
    // Events are decoded against definitions, as on a vehicle that has them.
    QFile definitions(ZvtFuzz::filePath(QStringLiteral("events.json")));
    if (vehicle && definitions.open(QIODevice::WriteOnly)) {
        (void)definitions.write(EventsTest::kDefinitions);
        definitions.close();
        vehicle->loadEventsMetadata(1, definitions.fileName());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VehicleFuzzRig &rig = VehicleFuzzRig::instance();
    if (rig.beginInput()) {
        FuzzInput input(data, size);
        rig.deliverRecords(input);
    }
    return 0;
}
