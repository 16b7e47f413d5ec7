// Mission-protocol replies into a plan manager in the middle of a download or an upload of its plan.
#include "FuzzInput.h"
#include "MissionItem.h"
#include "PlanManager.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtPositioning/QGeoCoordinate>

namespace {

const uint32_t kReplies[] = {
    MAVLINK_MSG_ID_MISSION_COUNT,        MAVLINK_MSG_ID_MISSION_ITEM_INT, MAVLINK_MSG_ID_MISSION_ITEM,
    MAVLINK_MSG_ID_MISSION_REQUEST_INT,  MAVLINK_MSG_ID_MISSION_REQUEST,  MAVLINK_MSG_ID_MISSION_ACK,
    MAVLINK_MSG_ID_MISSION_CURRENT,      MAVLINK_MSG_ID_MISSION_ITEM_REACHED,
    MAVLINK_MSG_ID_MISSION_CLEAR_ALL,    MAVLINK_MSG_ID_MISSION_REQUEST_LIST,
};

PlanManager *planManager(Vehicle *vehicle, uint8_t which)
{
    switch (which % 3) {
    case 0:
        return qobject_cast<PlanManager *>(vehicle->missionManager());
    case 1:
        return qobject_cast<PlanManager *>(vehicle->geoFenceManager());
    default:
        return qobject_cast<PlanManager *>(vehicle->rallyPointManager());
    }
}

} // namespace

// The first byte picks the plan and whether it is read or written (three items); then records: the reply (an
// index into the protocol's messages), the payload's length, the payload.
static void feed(VehicleFuzzRig &rig, Vehicle *vehicle, FuzzInput &input)
{
    const uint8_t start = input.u8();
    PlanManager *manager = planManager(vehicle, start);
    if (!manager) {
        return;
    }
    if (manager->inProgress()) {
        ZvtFuzz::processEvents();
    }
    if (!manager->inProgress()) {
        if (start & 0x80) {
            QList<MissionItem *> items;
            for (int i = 0; i < 3; ++i) {
                items.append(new MissionItem(i, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, 0,
                                             47.0 + i * 0.001, 8.0, 50, true, i == 0, manager));
            }
            manager->writeMissionItems(items);
        } else {
            manager->loadFromVehicle();
        }
    }
    while (!input.atEnd()) {
        const uint32_t msgid = kReplies[input.u8() % (sizeof(kReplies) / sizeof(kReplies[0]))];
        rig.deliver(msgid, 1, input.bytes(input.u8()));
        ZvtFuzz::processEvents();
    }
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
