// Whether the vehicle's mission items are those a plan generates.
#include "MissionController.h"

#include "MissionCmdParamInfo.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "Vehicle.h"
#include "ZvtMAVLink.h"

#include <cmath>

namespace {

// Aligns two item lists at several starting offsets and accepts the first alignment whose
// overlapping items agree pairwise. missionItemsMatch tries the alignments and _itemsMatch decides
// each pair: the commands have to be equivalent, then the parameters are compared within
// tolerances, either by the vehicle's command descriptions or by the fixed rules in
// commandRulesMatch. Nothing is kept between calls.
bool near(double a, double b, double tolerance)
{
    // NaN on both sides counts as equal; NaN on one side makes the difference NaN, so the
    // comparison is false and the values differ.
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tolerance;
}

bool positionMatches(const MissionItem *a, const MissionItem *b, double altitudeTolerance)
{
    // The 5e-6 degree tolerance is about 0.55 m of latitude, while the altitude tolerance is left
    // to the caller.
    return near(a->param5(), b->param5(), 5e-6) && near(a->param6(), b->param6(), 5e-6)
        && near(a->param7(), b->param7(), altitudeTolerance);
}

bool paramsMatch(const MissionItem *a, const MissionItem *b, std::initializer_list<int> params, double tolerance)
{
    for (int i : params) {
        if (!near(a->param(i), b->param(i), tolerance)) {
            return false;
        }
    }
    return true;
}

bool hasNoPosition(const MissionItem *item)
{
    // One NaN coordinate is enough to mean no position, but zeros have to appear in both, so 0, 12
    // is still a position.
    return std::isnan(item->param5()) || std::isnan(item->param6())
        || (std::fabs(item->param5()) <= 1e-7 && std::fabs(item->param6()) <= 1e-7);
}

bool commandsEquivalent(const MissionItem *a, const MissionItem *b)
{
    const int ca = a->command();
    const int cb = b->command();
    if (ca == cb) {
        return true;
    }
    const auto pair = [ca, cb](int x, int y) { return (ca == x && cb == y) || (ca == y && cb == x); };
    const auto roi = [a, b, ca](int plain, double mode) {
        // Picks the item carrying the general DO_SET_ROI, whose param1 tells which specific
        // command it stands for.
        const MissionItem *other = ca == MAV_CMD_DO_SET_ROI ? a : b;
        return other->param1() == mode && (a->command() == plain || b->command() == plain);
    };
    return pair(MAV_CMD_NAV_WAYPOINT, MAV_CMD_CONDITION_GATE) || pair(MAV_CMD_NAV_LAND, MAV_CMD_NAV_VTOL_LAND)
        || pair(MAV_CMD_NAV_TAKEOFF, MAV_CMD_NAV_VTOL_TAKEOFF)
        || (pair(MAV_CMD_DO_SET_ROI_LOCATION, MAV_CMD_DO_SET_ROI) && roi(MAV_CMD_DO_SET_ROI_LOCATION, MAV_ROI_LOCATION))
        || (pair(MAV_CMD_DO_SET_ROI_NONE, MAV_CMD_DO_SET_ROI) && roi(MAV_CMD_DO_SET_ROI_NONE, MAV_ROI_NONE));
}

bool commandRulesMatch(const MissionItem *a, const MissionItem *b)
{
    // Looking at a alone is enough: commandsEquivalent has passed, and the paired takeoff, landing
    // and waypoint commands share a case here.
    switch (int(a->command())) {
    case MAV_CMD_NAV_TAKEOFF:
    case MAV_CMD_NAV_VTOL_TAKEOFF:
    case MAV_CMD_NAV_LAND:
    case MAV_CMD_NAV_VTOL_LAND:
        return positionMatches(a, b, 1);
    case MAV_CMD_NAV_LOITER_TO_ALT:
        return paramsMatch(a, b, {2, 4}, 0.01) && positionMatches(a, b, 1);
    case MAV_CMD_DO_LAND_START:
        // A land start without a position on either side matches whatever position the other has.
        return hasNoPosition(a) || hasNoPosition(b) || positionMatches(a, b, 1);
    case MAV_CMD_DO_SET_CAM_TRIGG_DIST:
        return near(a->param1(), b->param1(), 0.5);
    case MAV_CMD_IMAGE_START_CAPTURE:
        return paramsMatch(a, b, {1, 2, 3}, 0.001);
    case MAV_CMD_NAV_WAYPOINT:
    case MAV_CMD_CONDITION_GATE:
        return positionMatches(a, b, 0.6);
    default:
        return paramsMatch(a, b, {1, 2, 3, 4}, 0.01) && positionMatches(a, b, 0.6);
    }
}

const MissionCommandUIInfo *uiInfo(Vehicle *vehicle, MAV_CMD command)
{
    MissionCommandTree *tree = MissionCommandTree::instance();
    if (MissionCommandUIInfo *info = tree->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, command)) {
        return info;
    }
    // A VTOL command may be described under just one of the two flight modes, so both are tried
    // when the generic lookup finds nothing.
    if (ZvtMAVLink::isVTOL(MAV_TYPE(vehicle->vehicleType()))) {
        for (auto vehicleClass : {ZvtMAVLink::VehicleClassMultiRotor, ZvtMAVLink::VehicleClassFixedWing}) {
            if (MissionCommandUIInfo *info = tree->getUIInfo(vehicle, vehicleClass, command)) {
                return info;
            }
        }
    }
    return nullptr;
}

bool paramRuleMatches(const MissionCommandUIInfo *info, const MissionItem *a, const MissionItem *b)
{
    for (int i = 1; i <= 7; i++) {
        bool showUI = false;
        const MissionCmdParamInfo *paramInfo = info->getParamInfo(i, showUI);
        // Parameters 1 to 4 count only when shown in the UI; 5 to 7 also count when they hold a
        // coordinate, and 7 when it holds just an altitude.
        const bool compared = showUI || (i >= 5 && info->specifiesCoordinate())
            || (i == 7 && info->specifiesAltitudeOnly());
        if (!compared || (paramInfo && paramInfo->nanUnchanged())) {
            continue;
        }
        const double tolerance = (i == 5 || i == 6) ? 5e-6 : (i == 7 ? 0.6 : 0.01);
        if (!near(a->param(i), b->param(i), tolerance)) {
            return false;
        }
    }
    return true;
}

bool zeroHomeWaypoint(const MissionItem *item)
{
    return item->command() == MAV_CMD_NAV_WAYPOINT && std::fabs(item->param5()) <= 1e-7
        && std::fabs(item->param6()) <= 1e-7 && std::fabs(item->param7()) <= 0.1;
}

} // namespace

bool MissionController::_itemsMatch(Vehicle *vehicle, const MissionItem *a, const MissionItem *b)
{
    if (!a || !b || !commandsEquivalent(a, b)) {
        return false;
    }
    for (const MissionItem *item : {a, b}) {
        // Landing-related commands take the fixed rules before the vehicle's descriptions are
        // looked up; one such item in the pair is enough.
        switch (int(item->command())) {
        case MAV_CMD_NAV_LAND:
        case MAV_CMD_NAV_LOITER_TO_ALT:
        case MAV_CMD_NAV_VTOL_LAND:
        case MAV_CMD_DO_LAND_START:
            return commandRulesMatch(a, b);
        default:
            break;
        }
    }
    if (vehicle) {
        for (const MissionItem *item : {a, b}) {
            if (const MissionCommandUIInfo *info = uiInfo(vehicle, item->command())) {
                return paramRuleMatches(info, a, b);
            }
        }
    }
    return commandRulesMatch(a, b);
}

QList<int> MissionController::_matchVehicleOffsets(const QList<MissionItem *> &vehicleItems, int k)
{
    QList<int> offsets{k, 0, 1};
    // An all-zero waypoint in the first mission slot is treated as a home placeholder, so a start
    // one past it is tried too, provided an item follows.
    if (k < vehicleItems.count() && zeroHomeWaypoint(vehicleItems[k]) && vehicleItems.count() > k + 1) {
        offsets.append(k + 1);
    }
    return offsets;
}

bool MissionController::missionItemsMatch(Vehicle *vehicle, const QList<MissionItem *> &vehicleItems,
                                          bool vehicleStartsWithHome, const QList<MissionItem *> &referenceItems)
{
    const int k = vehicleStartsWithHome ? 1 : 0;
    for (int d : _matchVehicleOffsets(vehicleItems, k)) {
        for (int s : {0, 1}) {
            const qsizetype n = vehicleItems.count() - d;
            const qsizetype m = referenceItems.count() - s;
            // The remaining lengths may differ by one, and only the shared part is compared: 5
            // vehicle items from offset 1 against 5 reference items from offset 0 leave 4 and 5,
            // so 4 pairs are checked.
            if (n < 0 || m < 0 || std::abs(n - m) > 1) {
                continue;
            }
            const qsizetype compared = std::min(n, m);
            bool all = true;
            for (qsizetype i = 0; i < compared && all; i++) {
                all = _itemsMatch(vehicle, vehicleItems[d + i], referenceItems[s + i]);
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}
