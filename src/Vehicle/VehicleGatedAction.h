#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>

#include <optional>

// Something the station is about to send that arms a vehicle or takes it somewhere new, read as the autopilot it
// goes to reads it. The vehicle asks ZvtVehicleHooks::isActionAllowed with it before the command or message
// leaves; a refused action is not sent.
class VehicleGatedAction
{
public:
    enum Kind {
        Arm,
        Takeoff,
        Goto,
        Orbit,
        ChangeAltitude,
        StartMission,
        ContinueMission,
        SetCurrentItem,
        MissionUpload,
    };

    // One item of a mission on its way to the vehicle.
    struct Waypoint {
        QGeoCoordinate coordinate; // altitude as the item gives it, in its frame
        int frame = 0;
        int command = 0;
        /// A DO_JUMP: the index (in the same list) it jumps back to; -1 for any other item.
        int jumpTarget = -1;
    };

    /// A height above home, or why it could not be read (value NaN then).
    struct Height {
        double value = qQNaN();
        QString unknown;
    };

    /// How an autopilot reads the fields of a command that carry its meaning: what the firmware plug-in knows.
    struct Reading {
        bool commandInt = false;
        /// The frame of a COMMAND_LONG's position and altitude, which the message does not carry.
        int longFrame = 0;
        /// Home's altitude above sea level; NaN when unknown.
        double homeAltitude = qQNaN();
        /// The vehicle's position (where a height over terrain is read for a command without one).
        QGeoCoordinate position;
        /// MISSION_START's param1 sets the item the mission starts at.
        bool missionStartReadsFirstItem = false;
        /// The index in the vehicle's own list of the item a mission starts (or goes on) at.
        int missionStartIndex = 0;
        /// The radius of an orbit that gives none; NaN when unknown.
        double defaultOrbitRadius = qQNaN();
    };

    explicit VehicleGatedAction(Kind kind)
        : kind(kind)
    {
    }

    /// The action a command stands for as the autopilot reads it; none for a command that arms nothing and moves
    /// nowhere new. Mode changes are the vehicle's to decode.
    static std::optional<VehicleGatedAction> fromCommand(int command, int frame, const double (&params)[7],
                                                         const Reading &reading);
    /// An altitude in a frame as a height above home; over terrain, the terrain's height at where (the terrain
    /// cache of the vehicle's hooks). A NaN altitude gives NaN without a reason (no height given).
    static Height heightAboveHome(double altitude, int frame, const QGeoCoordinate &where, double homeAltitude);
    /// True for a frame whose x and y are a latitude and a longitude.
    static bool isGlobalFrame(int frame);
    /// A whole number in [low, high], as an autopilot casts a float parameter; none otherwise.
    static std::optional<long long> wholeNumber(double value, long long low, long long high);

    Kind kind;
    /// Goto, orbit: the target (the orbit's centre); takeoff and change of altitude: unset.
    QGeoCoordinate target;
    /// Orbit: the circle's radius in metres (NaN: unknown).
    double radius = 0.0;
    /// Takeoff, change of altitude, goto, orbit: the height above home asked for; NaN when none is given.
    double relativeAltitude = qQNaN();
    /// Why the height asked for could not be read: a rule on heights must refuse the action.
    QString heightUnknown;
    /// Why the action could not be read at all: the gate refuses it with this reason.
    QString unjudged;
    /// Arm: the vehicle is in its mission mode, so arming starts the mission (from missionIndex).
    bool startsMission = false;
    /// Start and continue mission, set current item, an arm that starts the mission: the index, in the vehicle's
    /// own mission list (the items its mission manager holds), of the item it flies to first.
    int missionIndex = -1;
    /// Mission upload: the items in order (the list the vehicle will hold).
    QList<Waypoint> waypoints;
};
