// PX4FirmwarePlugin: the guided actions, by MAV_CMD_DO_REPOSITION, take-off and speed commands and mode changes.
#include "PX4FirmwarePlugin.h"

#include "Fact.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"

#include <QtCore/QtMath>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>

namespace {

// NaN marks a command parameter as not given, so the vehicle keeps its present value for it. NaN
// is unequal to itself, so test for it with qIsNaN, not with ==.
const float kUnsetParam = std::numeric_limits<float>::quiet_NaN();

// p1 -1: ground speed unchanged; p2: switch into the guided mode; p3: reserved.
constexpr float kRepositionSpeed = -1.0f;
constexpr float kRepositionChangeMode = float(MAV_DO_REPOSITION_FLAGS_CHANGE_MODE);

// The pause before an altitude change: what its acknowledgement handler needs. A child of the vehicle, so it
// goes with the vehicle when no acknowledgement comes any more.
class PauseThenChangeAltitude : public QObject
{
public:
    PauseThenChangeAltitude(Vehicle *vehicle, double targetAltitude)
        : QObject(vehicle)
        , vehicle(vehicle)
        , targetAltitude(targetAltitude)
    {
    }

    Vehicle *vehicle;
    // Metres above mean sea level, not above home; narrowed to float only when sent.
    double targetAltitude;
};

void showGuidedMessage(const QString &text)
{
    ZvtAppServices::instance()->showAppMessage(text);
}

// Puts the vehicle into the mode, then arms it; tells the user which step did not happen.
void changeModeThenArm(Vehicle *vehicle, const QString &mode, const QString &modeFailure, const QString &armFailure)
{
    // The lambda holds its own copies of the texts, so it may run after this function has
    // returned.
    FirmwarePlugin::setFlightModeAndWait(vehicle, mode, [vehicle, modeFailure, armFailure](bool inMode) {
        if (!inMode) {
            showGuidedMessage(modeFailure);
            // Without this return the vehicle would be armed in whatever mode it is still in.
            return;
        }
        FirmwarePlugin::armAndWait(vehicle, [armFailure](bool armed) {
            if (!armed) {
                showGuidedMessage(armFailure);
            }
        });
    });
}

} // namespace

// The four arguments are heading in radians, latitude, longitude and altitude above sea level;
// pass kUnsetParam for what shall stay. The pause handler further down calls this from a lambda
// that captures nothing, so it has to stay static.
void PX4FirmwarePlugin::_sendReposition(Vehicle *vehicle, float param4, float param5, float param6, float param7)
{
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_REPOSITION, true, kRepositionSpeed,
                            kRepositionChangeMode, 0.0f, param4, param5, param6, param7);
}

void PX4FirmwarePlugin::pauseVehicle(Vehicle *vehicle)
{
    // With no heading, place or altitude given, what remains is the switch into the guided mode,
    // and the vehicle holds where it is.
    _sendReposition(vehicle, kUnsetParam, kUnsetParam, kUnsetParam, kUnsetParam);
}

void PX4FirmwarePlugin::setGuidedMode(Vehicle *vehicle, bool guidedMode)
{
    if (guidedMode) {
        setFlightModeAndWait(vehicle, gotoFlightMode());
    } else {
        // Leaving guided mode means a pause; the mode flown before is not restored.
        pauseVehicle(vehicle);
    }
}

void PX4FirmwarePlugin::guidedModeRTL(Vehicle *vehicle, bool /*smartRTL*/)
{
    setFlightModeAndWait(vehicle, rtlFlightMode());
}

void PX4FirmwarePlugin::guidedModeLand(Vehicle *vehicle)
{
    setFlightModeAndWait(vehicle, landFlightMode());
}

// Sends the take-off first and arms later, in _mavCommandResult, once the vehicle has accepted it.
// startTakeoff goes the other way: mode first, then arming.
void PX4FirmwarePlugin::guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative)
{
    const double amsl = _vehicleAltitudeAMSL(vehicle);
    // Stop here, because NaN plus the height stays NaN and would go out as an altitude not given.
    if (qIsNaN(amsl)) {
        showGuidedMessage(tr("Unable to takeoff, vehicle position not known."));
        return;
    }
    // Once the take-off is accepted the vehicle is armed; one connection per vehicle however often it is asked.
    (void)connect(vehicle, &Vehicle::mavCommandResult, this, &PX4FirmwarePlugin::_mavCommandResult,
                  Qt::UniqueConnection);
    // The command wants altitude above sea level: on ground at 488 m, a height of 10 m is sent as
    // 498. Latitude and longitude stay unset, so the climb starts from the present position.
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_NAV_TAKEOFF, true, -1.0f, 0.0f, 0.0f, kUnsetParam, kUnsetParam,
                            kUnsetParam, float(amsl + altitudeRelative));
}

void PX4FirmwarePlugin::_mavCommandResult(int /*vehicleId*/, int /*targetComponent*/, int command, int ackResult,
                                          int /*failureCode*/)
{
    // One plug-in serves all PX4 vehicles, so the sender of the signal tells which one answered.
    // sender() is valid only while a signal is being delivered; a direct call ends in the warning.
    auto *vehicle = qobject_cast<Vehicle *>(sender());
    if (!vehicle) {
        qCWarning(FirmwarePluginLog) << "Dynamic cast failed!";
        return;
    }
    // The signal reports other commands too; those must not arm the vehicle.
    if (command != MAV_CMD_NAV_TAKEOFF || ackResult != MAV_RESULT_ACCEPTED) {
        return;
    }
    (void)disconnect(vehicle, &Vehicle::mavCommandResult, this, &PX4FirmwarePlugin::_mavCommandResult);
    if (!vehicle->armed()) {
        vehicle->setArmed(true, true);
    }
}

// Drops the arming that waits for a take-off result: an acceptance that arrives afterwards no
// longer arms the vehicle. Does nothing when no take-off is waiting.
void PX4FirmwarePlugin::_cancelGuidedSteps(Vehicle *vehicle)
{
    (void)disconnect(vehicle, &Vehicle::mavCommandResult, this, &PX4FirmwarePlugin::_mavCommandResult);
}

void PX4FirmwarePlugin::guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord)
{
    if (!hasCapabilities(vehicle, ChangeHeadingCapability)) {
        showGuidedMessage(tr("Vehicle does not support guided rotate"));
        return;
    }
    // azimuthTo gives degrees clockwise from north, the command takes radians: a point due east is
    // 90 degrees and is sent as about 1.571.
    const double azimuth = vehicle->coordinate().azimuthTo(headingCoord);
    _sendReposition(vehicle, float(qDegreesToRadians(azimuth)), kUnsetParam, kUnsetParam, kUnsetParam);
}

// Flies to the place at the present altitude; an altitude within gotoCoord is not used.
void PX4FirmwarePlugin::guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                               double /*forwardFlightLoiterRadius*/)
{
    const double amsl = _vehicleAltitudeAMSL(vehicle);
    if (qIsNaN(amsl)) {
        showGuidedMessage(tr("Unable to go to location, vehicle position not known."));
        return;
    }
    // The integer form is preferred because a float is too coarse for coordinates: near latitude
    // 47 its steps are about 0.000004 degrees, or 0.4 m, and beyond longitude 128 up to 1.7 m.
    // Here latitude and longitude are handed over as doubles.
    if (vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        vehicle->sendMavCommandInt(vehicle->defaultComponentId(), MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL, true,
                                   kRepositionSpeed, kRepositionChangeMode, 0.0f, kUnsetParam, gotoCoord.latitude(),
                                   gotoCoord.longitude(), float(amsl));
    } else {
        _sendReposition(vehicle, kUnsetParam, float(gotoCoord.latitude()), float(gotoCoord.longitude()), float(amsl));
    }
}

// altitudeChange is relative to the present height and negative for a descent. The parameter
// pauseVehicle hides the method of that name, so the pause is sent directly below.
void PX4FirmwarePlugin::guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle)
{
    const QGeoCoordinate home = vehicle->homePosition();
    if (!home.isValid()) {
        showGuidedMessage(tr("Unable to change altitude, home position unknown."));
        return;
    }
    // A coordinate with latitude and longitude alone counts as valid, so the altitude needs its
    // own test.
    if (qIsNaN(home.altitude())) {
        showGuidedMessage(tr("Unable to change altitude, home position altitude unknown."));
        return;
    }
    // With home at 488 m, a height of 20 m and a change of -5, the target is 503. It is fixed
    // before the pause, so drifting while stopping does not shift it.
    const double target = home.altitude() + (_vehicleAltitudeRelative(vehicle) + altitudeChange);
    if (!pauseVehicle) {
        _sendReposition(vehicle, kUnsetParam, kUnsetParam, kUnsetParam, float(target));
        return;
    }

    // Pause first; the altitude follows once the pause is accepted.
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.resultContext = new PauseThenChangeAltitude(vehicle, target);
    // The handler captures nothing; all it needs comes through resultContext.
    handlers.onResult = [](void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        auto *pending = static_cast<PauseThenChangeAltitude *>(resultContext);
        // Both tests are needed: ack.result has a meaning only if an answer came, and accepted is
        // 0, which a blank acknowledgement would show as well.
        if (failureCode == Vehicle::MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED) {
            _sendReposition(pending->vehicle, kUnsetParam, kUnsetParam, kUnsetParam, float(pending->targetAltitude));
        } else {
            // The cause goes to the log; the user gets the same short message for all of them, and
            // the altitude change is dropped.
            switch (failureCode) {
            case Vehicle::MavCmdResultOnly:
                qCDebug(FirmwarePluginLog) << QStringLiteral("MAV_CMD_DO_REPOSITION error(%1)").arg(ack.result);
                break;
            case Vehicle::MavCmdResultNoResponse:
                qCDebug(FirmwarePluginLog) << "MAV_CMD_DO_REPOSITION no response from vehicle";
                break;
            case Vehicle::MavCmdResultDuplicate:
                qCDebug(FirmwarePluginLog)
                    << "Internal Error: MAV_CMD_DO_REPOSITION could not be sent due to duplicate command";
                break;
            case Vehicle::MavCmdResultNotSent:
                qCDebug(FirmwarePluginLog) << "MAV_CMD_DO_REPOSITION not sent: no link to the vehicle";
                break;
            }
            showGuidedMessage(tr("Unable to pause vehicle."));
        }
        // Both branches end here, and pending must not be used afterwards. Deleting it also takes
        // it off the vehicle's list of children.
        delete pending;
    };
    // Same parameters as in pauseVehicle(), but with a handler, as the result decides whether the
    // altitude is sent.
    vehicle->sendMavCommandWithHandler(&handlers, vehicle->defaultComponentId(), MAV_CMD_DO_REPOSITION,
                                       kRepositionSpeed, kRepositionChangeMode, 0.0f, kUnsetParam, kUnsetParam, kUnsetParam, kUnsetParam);
}

void PX4FirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed)
{
    // First parameter 1 selects ground speed, in m/s; the third, -1, leaves the throttle
    // unchanged.
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_CHANGE_SPEED, true, 1.0f, float(groundspeed),
                            -1.0f, 0.0f, kUnsetParam, kUnsetParam, kUnsetParam);
}

void PX4FirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed)
{
    // Differs from the ground speed command in the first parameter: 0 selects airspeed.
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_CHANGE_SPEED, true, 0.0f, float(airspeed), -1.0f,
                            0.0f, kUnsetParam, kUnsetParam, kUnsetParam);
}

void PX4FirmwarePlugin::startTakeoff(Vehicle *vehicle)
{
    // The same name is requested and shown in the failure text, so the two cannot differ.
    const QString mode = takeoffFlightMode();
    changeModeThenArm(vehicle, mode,
                      tr("Unable to start takeoff: Vehicle not changing to %1 flight mode.").arg(mode),
                      tr("Unable to start takeoff: Vehicle rejected arming."));
}

// Mission mode comes before arming, so that the vehicle is never armed here in another mode.
void PX4FirmwarePlugin::startMission(Vehicle *vehicle)
{
    const QString mode = missionFlightMode();
    changeModeThenArm(vehicle, mode,
                      tr("Unable to start mission: Vehicle not changing to %1 flight mode.").arg(mode),
                      tr("Unable to start mission: Vehicle rejected arming."));
}
