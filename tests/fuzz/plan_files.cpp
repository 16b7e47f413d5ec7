// Plan, mission and waypoints files opened in the plan view of an offline vehicle.
#include "FuzzInput.h"
#include "PlanMasterController.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <memory>

namespace {

std::unique_ptr<Vehicle> s_vehicle;
std::unique_ptr<PlanMasterController> s_plan;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    s_vehicle = std::make_unique<Vehicle>(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    s_plan = std::make_unique<PlanMasterController>(s_vehicle.get());
    s_plan->start();
    return 0;
}

// The first byte picks the file's extension; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kNames[] = {"fuzz.plan", "fuzz.mission", "fuzz.waypoints", "fuzz.txt"};
    FuzzInput input(data, size);
    const char *name = kNames[input.u8() % 4];
    const QByteArray file = input.rest();
    const QString path = ZvtFuzz::writeFile(QString::fromLatin1(name), file);
    s_plan->loadFromFile(path);
    ZvtFuzz::processEvents();
    s_plan->removeAll();
    ZvtFuzz::processEvents();
    return 0;
}
