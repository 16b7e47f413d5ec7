#include "VehicleGatedAction.h"

#include "MAVLinkLib.h"

#include <cmath>

namespace {

// A position of a command: both values set and not the "no position" (0, 0).
QGeoCoordinate commandPosition(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || (latitude == 0.0 && longitude == 0.0)) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(latitude, longitude);
}

// An altitude in a frame as a height above home; NaN when the frame says neither.
double heightAboveHome(double altitude, int frame, double homeAltitude)
{
    if (!std::isfinite(altitude)) {
        return qQNaN();
    }
    switch (frame) {
    case MAV_FRAME_GLOBAL_RELATIVE_ALT:
    case MAV_FRAME_GLOBAL_RELATIVE_ALT_INT:
        return altitude;
    case MAV_FRAME_GLOBAL:
    case MAV_FRAME_GLOBAL_INT:
        return std::isfinite(homeAltitude) ? altitude - homeAltitude : qQNaN();
    default:
        return qQNaN();
    }
}

} // namespace

std::optional<VehicleGatedAction> VehicleGatedAction::fromCommand(int command, int frame, double param1, double param2,
                                                                  double param5, double param6, double param7,
                                                                  double homeAltitude)
{
    switch (command) {
    case MAV_CMD_COMPONENT_ARM_DISARM:
        if (param1 == 1.0) {
            return VehicleGatedAction(Arm);
        }
        return std::nullopt;
    case MAV_CMD_NAV_TAKEOFF:
    case MAV_CMD_NAV_VTOL_TAKEOFF:
    case MAV_CMD_NAV_TAKEOFF_LOCAL:
        // The autopilots read a take-off's altitude each its own way: the guided take-off gives the height.
        return VehicleGatedAction(Takeoff);
    case MAV_CMD_DO_REPOSITION:
    case MAV_CMD_NAV_WAYPOINT:
    case MAV_CMD_NAV_LOITER_UNLIM: {
        const QGeoCoordinate target = commandPosition(param5, param6);
        // A reposition without a position changes only the altitude.
        VehicleGatedAction action(target.isValid() ? Goto : ChangeAltitude);
        action.target = target;
        action.relativeAltitude = heightAboveHome(param7, frame, homeAltitude);
        return action;
    }
    case MAV_CMD_DO_ORBIT: {
        VehicleGatedAction action(Orbit);
        action.target = commandPosition(param5, param6);
        action.radius = std::isfinite(param1) ? std::fabs(param1) : 0.0;
        action.relativeAltitude = heightAboveHome(param7, frame, homeAltitude);
        return action;
    }
    case MAV_CMD_DO_CHANGE_ALTITUDE: {
        VehicleGatedAction action(ChangeAltitude);
        action.relativeAltitude = heightAboveHome(param1, std::isfinite(param2) ? int(param2) : -1, homeAltitude);
        return action;
    }
    case MAV_CMD_MISSION_START:
        return VehicleGatedAction(StartMission);
    case MAV_CMD_DO_PAUSE_CONTINUE:
        if (param1 == 1.0) {
            return VehicleGatedAction(ContinueMission);
        }
        return std::nullopt;
    case MAV_CMD_DO_SET_MISSION_CURRENT: {
        VehicleGatedAction action(SetCurrentItem);
        action.missionIndex = std::isfinite(param1) ? int(param1) : -1;
        return action;
    }
    default:
        return std::nullopt;
    }
}
