#pragma once

#include <QtCore/QList>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>

#include <optional>

// Something the station is about to send that arms a vehicle or takes it somewhere new. The vehicle asks
// ZvtVehicleHooks::isActionAllowed with it before the command or message leaves; a refused action is not sent.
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
    };

    explicit VehicleGatedAction(Kind kind)
        : kind(kind)
    {
    }

    /// The action a command stands for; none for a command that arms nothing and moves nowhere new. frame is the
    /// frame of its position and altitude, homeAltitude home's altitude above sea level (NaN: unknown).
    static std::optional<VehicleGatedAction> fromCommand(int command, int frame, double param1, double param2,
                                                         double param5, double param6, double param7,
                                                         double homeAltitude);

    Kind kind;
    /// Goto, orbit: the target (the orbit's centre); takeoff and change of altitude: unset.
    QGeoCoordinate target;
    /// Orbit: the circle's radius in metres.
    double radius = 0.0;
    /// Takeoff, change of altitude, goto, orbit: the height above home asked for; NaN when it is not known.
    double relativeAltitude = qQNaN();
    /// Set current item: the mission index (as the plan counts, home first).
    int missionIndex = -1;
    /// Mission upload: the items in order.
    QList<Waypoint> waypoints;
};
