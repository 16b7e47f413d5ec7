/*
 * Turns an outgoing MAVLink command into the action it stands for, so that it can be judged before
 * it is sent. fromCommand picks a kind from the command number and its parameters, and
 * heightAboveHome brings the altitude to a height above home. Two failures are kept apart: a
 * height that cannot be worked out leaves its reason in heightUnknown, a command that cannot be
 * read leaves one in unjudged. Neither drops the action, so a caller has to look at both texts.
 * What depends on the autopilot comes in through Reading, and terrain heights come from
 * ZvtVehicleHooks.
 */
#include "VehicleGatedAction.h"

#include "MAVLinkLib.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

// The class is not a QObject and has no tr of its own; this one gives the texts below the class
// name as their translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("VehicleGatedAction", text);
}

// A position of a command: both values set and not the "no position" (0, 0).
QGeoCoordinate commandPosition(double latitude, double longitude)
{
    // Only the pair (0, 0) means no position: latitude 0 with longitude 12 is a point on the
    // equator and is kept. The empty coordinate returned here is invalid, and callers test for
    // that with isValid().
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || (latitude == 0.0 && longitude == 0.0)) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(latitude, longitude);
}

// The radius parameter of the commands that circle a point; 0 for the others.
int radiusParam(int command)
{
    // The numbers count from 1 as MAVLink does, so the caller reads params[n - 1]: for the turns,
    // time and unlimited loiters that is params[2].
    switch (command) {
    case MAV_CMD_DO_ORBIT:
        return 1;
    case MAV_CMD_NAV_LOITER_TO_ALT:
        return 2;
    case MAV_CMD_NAV_LOITER_UNLIM:
    case MAV_CMD_NAV_LOITER_TURNS:
    case MAV_CMD_NAV_LOITER_TIME:
        return 3;
    default:
        return 0;
    }
}

void setHeight(VehicleGatedAction &action, const VehicleGatedAction::Height &height)
{
    action.relativeAltitude = height.value;
    action.heightUnknown = height.unknown;
}

} // namespace

std::optional<long long> VehicleGatedAction::wholeNumber(double value, long long low, long long high)
{
    // The finite test comes first and the range test before the cast, because casting NaN or a
    // value outside the target type is undefined in C++. With the range 0 to 255, 3.0 gives 3,
    // while 3.5, -1 and 256 give nothing.
    if (!std::isfinite(value) || value != std::floor(value) || value < double(low) || value > double(high)) {
        return std::nullopt;
    }
    return static_cast<long long>(value);
}

VehicleGatedAction::Height VehicleGatedAction::heightAboveHome(double altitude, int frame, const QGeoCoordinate &where,
                                                               double homeAltitude)
{
    Height height;
    // Value and reason both stay empty: no altitude was asked for, which is not the same as one
    // that cannot be read.
    if (!std::isfinite(altitude)) {
        return height;
    }
    switch (frame) {
    case MAV_FRAME_GLOBAL_RELATIVE_ALT:
    case MAV_FRAME_GLOBAL_RELATIVE_ALT_INT:
        // Already measured from home, so this works even while home's altitude is unknown.
        height.value = altitude;
        return height;
    case MAV_FRAME_GLOBAL:
    case MAV_FRAME_GLOBAL_INT:
    case MAV_FRAME_GLOBAL_TERRAIN_ALT:
    case MAV_FRAME_GLOBAL_TERRAIN_ALT_INT:
        break;
    default:
        height.unknown = tr("the altitude's frame %1 cannot be read").arg(frame);
        return height;
    }
    // The frames left measure from sea level or from the terrain, and both need home's altitude to
    // be turned into a height above it.
    if (!std::isfinite(homeAltitude)) {
        height.unknown = tr("home's altitude is not known");
        return height;
    }
    if (frame == MAV_FRAME_GLOBAL || frame == MAV_FRAME_GLOBAL_INT) {
        // An altitude of 550 m above sea level with home at 500 m is 50 m above home.
        height.value = altitude - homeAltitude;
        return height;
    }
    QList<double> terrain;
    bool error = false;
    // Any doubt about the terrain gives a reason instead of a guessed height. The position is
    // tested first, so no lookup is made for an invalid one.
    if (!where.isValid() || !ZvtVehicleHooks::instance()->terrainAltitudesForCoordinates({where}, terrain, error)
        || error || terrain.isEmpty() || !std::isfinite(terrain.first())) {
        height.unknown = tr("the terrain's height there is not known");
        return height;
    }
    // Terrain at 520 m, an altitude of 30 m over it and home at 500 m give 520 + 30 - 500 = 50 m
    // above home.
    height.value = terrain.first() + altitude - homeAltitude;
    return height;
}

std::optional<VehicleGatedAction> VehicleGatedAction::fromCommand(int command, int frame, const double (&params)[7],
                                                                  const Reading &reading)
{
    const double param1 = params[0];
    // A COMMAND_INT carries its own frame; for a COMMAND_LONG the frame argument is ignored and
    // the one the firmware assumes is used.
    const int altitudeFrame = reading.commandInt ? frame : reading.longFrame;
    // Mission actions start from the index the vehicle would go on at; the cases below replace it
    // only when the command names an item itself.
    const auto missionAction = [&reading](Kind kind) {
        VehicleGatedAction action(kind);
        action.missionIndex = reading.missionStartIndex;
        return action;
    };
    switch (command) {
    case MAV_CMD_COMPONENT_ARM_DISARM: {
        if (param1 == 0.0) {
            return std::nullopt;
        }
        VehicleGatedAction action(Arm);
        // A value such as 0.5 or NaN is neither arm nor disarm. It still yields an Arm action,
        // with a reason, so that it does not pass as a command that does nothing.
        if (param1 != 1.0) {
            action.unjudged = tr("ARM_DISARM with param1 %1, neither 0 (disarm) nor 1 (arm)").arg(param1);
        }
        return action;
    }
    case MAV_CMD_NAV_TAKEOFF:
    case MAV_CMD_NAV_VTOL_TAKEOFF: {
        VehicleGatedAction action(Takeoff);
        const QGeoCoordinate where = commandPosition(params[4], params[5]);
        // The position matters only for a terrain altitude. A takeoff without one happens where
        // the vehicle stands, so its own position is used.
        setHeight(action, heightAboveHome(params[6], altitudeFrame, where.isValid() ? where : reading.position,
                                          reading.homeAltitude));
        return action;
    }
    case MAV_CMD_NAV_TAKEOFF_LOCAL: {
        VehicleGatedAction action(Takeoff);
        // NaN means that no height is given, which needs no reason; a finite one counts from the
        // local origin, not from home.
        if (std::isfinite(params[6])) {
            action.heightUnknown = tr("a height in the local frame cannot be read");
        }
        return action;
    }
    case MAV_CMD_DO_REPOSITION:
    case MAV_CMD_NAV_WAYPOINT:
    case MAV_CMD_NAV_LOITER_UNLIM:
    case MAV_CMD_NAV_LOITER_TURNS:
    case MAV_CMD_NAV_LOITER_TIME:
    case MAV_CMD_NAV_LOITER_TO_ALT:
    case MAV_CMD_DO_ORBIT: {
        const QGeoCoordinate target = commandPosition(params[4], params[5]);
        const int radiusAt = radiusParam(command);
        // 0 stands for a command without a radius parameter, so that the test below does not turn
        // it into an orbit.
        const double radius = radiusAt ? params[radiusAt - 1] : 0.0;
        Kind kind = target.isValid() ? Goto : ChangeAltitude; // a reposition without a position changes the altitude
        // A loiter with a radius of 50 becomes an Orbit; with 0 or NaN it stays a Goto or a
        // ChangeAltitude. DO_ORBIT is an Orbit whatever its radius.
        if (command == MAV_CMD_DO_ORBIT || (std::isfinite(radius) && radius != 0.0)) {
            kind = Orbit;
        } else if (!target.isValid() && !std::isfinite(params[6])) {
            return std::nullopt; // neither position nor altitude: the vehicle holds where it is
        }
        VehicleGatedAction action(kind);
        action.target = target;
        if (kind == Orbit) {
            // An orbit without a radius flies the vehicle's default one.
            action.radius = std::isfinite(radius) ? std::fabs(radius) : reading.defaultOrbitRadius;
        }
        // Without a global frame the two numbers are not a latitude and a longitude, so the target
        // set above must not be relied on; the reason marks it.
        if (target.isValid() && !isGlobalFrame(altitudeFrame)) {
            action.unjudged = tr("a position in the frame %1 cannot be read").arg(altitudeFrame);
        }
        setHeight(action, heightAboveHome(params[6], altitudeFrame, target.isValid() ? target : reading.position,
                                          reading.homeAltitude));
        return action;
    }
    case MAV_CMD_DO_CHANGE_ALTITUDE: {
        VehicleGatedAction action(ChangeAltitude);
        const std::optional<long long> altitudeFrameParam = wholeNumber(params[1], 0, 255);
        // The frame is judged only when there is an altitude to read with it. Without this test a
        // frame of 2.5 would reach heightAboveHome as -1.
        if (std::isfinite(param1) && !altitudeFrameParam) {
            action.heightUnknown = tr("the altitude's frame %1 cannot be read").arg(params[1]);
            return action;
        }
        // -1 gets here only with an altitude that is not finite, and heightAboveHome returns for
        // that before it looks at the frame.
        setHeight(action, heightAboveHome(param1, altitudeFrameParam ? int(*altitudeFrameParam) : -1, reading.position,
                                          reading.homeAltitude));
        return action;
    }
    case MAV_CMD_GUIDED_CHANGE_ALTITUDE: {
        VehicleGatedAction action(ChangeAltitude);
        setHeight(action, heightAboveHome(params[6], altitudeFrame, reading.position, reading.homeAltitude));
        return action;
    }
    case MAV_CMD_DO_SET_STANDARD_MODE: {
        const std::optional<long long> mode = wholeNumber(param1, 0, 255);
        if (mode && *mode == MAV_STANDARD_MODE_TAKEOFF) {
            // The mode carries no height, so the action's height stays NaN without a reason.
            return VehicleGatedAction(Takeoff);
        }
        if (mode && *mode != MAV_STANDARD_MODE_MISSION) {
            return std::nullopt;
        }
        VehicleGatedAction action = missionAction(StartMission);
        // A value that is no whole number from 0 to 255 is treated as a possible mission start,
        // with a reason, instead of being let through as a harmless mode.
        if (!mode) {
            action.unjudged = tr("DO_SET_STANDARD_MODE with param1 %1, no mode").arg(param1);
        }
        return action;
    }
    case MAV_CMD_MISSION_START: {
        VehicleGatedAction action = missionAction(StartMission);
        // A negative or NaN param1 names no item and leaves the vehicle's own index. With the flag
        // set, 3 starts at item 3 and 2.5 is marked as unreadable.
        if (reading.missionStartReadsFirstItem && std::isfinite(param1) && param1 >= 0) {
            const std::optional<long long> first = wholeNumber(param1, 0, 65535);
            if (first) {
                action.missionIndex = int(*first);
            } else {
                action.unjudged = tr("MISSION_START with param1 %1, no item").arg(param1);
            }
        }
        return action;
    }
    case MAV_CMD_DO_PAUSE_CONTINUE: {
        if (param1 == 0.0) {
            return std::nullopt;
        }
        VehicleGatedAction action = missionAction(ContinueMission);
        if (param1 != 1.0) {
            action.unjudged = tr("DO_PAUSE_CONTINUE with param1 %1, neither 0 (pause) nor 1 (continue)").arg(param1);
        }
        return action;
    }
    case MAV_CMD_DO_SET_MISSION_CURRENT: {
        VehicleGatedAction action = missionAction(SetCurrentItem);
        if (param1 == -1.0) {
            return action; // the current item stays
        }
        const std::optional<long long> index = wholeNumber(param1, 0, 65535);
        if (index) {
            action.missionIndex = int(*index);
        } else {
            action.unjudged = tr("DO_SET_MISSION_CURRENT with param1 %1, no item").arg(param1);
        }
        return action;
    }
    default:
        return std::nullopt;
    }
}

// fromCommand uses this to decide whether a target can be read as latitude and longitude. A frame
// not listed counts as not global, so a new one is refused until it is added.
bool VehicleGatedAction::isGlobalFrame(int frame)
{
    switch (frame) {
    case MAV_FRAME_GLOBAL:
    case MAV_FRAME_GLOBAL_INT:
    case MAV_FRAME_GLOBAL_RELATIVE_ALT:
    case MAV_FRAME_GLOBAL_RELATIVE_ALT_INT:
    case MAV_FRAME_GLOBAL_TERRAIN_ALT:
    case MAV_FRAME_GLOBAL_TERRAIN_ALT_INT:
        return true;
    default:
        return false;
    }
}
