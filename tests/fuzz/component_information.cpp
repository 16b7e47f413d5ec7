// Component-information documents as the vehicle's download hands them on: the general document, parameter
// metadata and event definitions (JSON), read into a connected vehicle.
#include "CompInfoEvents.h"
#include "CompInfoGeneral.h"
#include "CompInfoParam.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

namespace {

// The first byte picks the document; the rest is the file.
void feed(VehicleFuzzRig &, Vehicle *vehicle, FuzzInput &input)
{
    const uint8_t pick = input.u8() % 3;
    const QString path = ZvtFuzz::writeFile(QStringLiteral("compinfo.json"), input.rest());
    if (pick == 0) {
        CompInfoGeneral(1, vehicle).setJson(path);
    } else if (pick == 1) {
        CompInfoParam(1, vehicle).setJson(path);
    } else {
        CompInfoEvents(1, vehicle).setJson(path);
    }
    ZvtFuzz::processEvents();
}

} // namespace

ZVT_VEHICLE_FUZZ_TARGET(feed)
