// APMFirmwarePlugin: the guided actions, by mode changes, MAVLink commands, position targets and the guided-mode
// mission item.
#include "APMFirmwarePlugin.h"

#include "APMFirmwarePluginInstanceData.h"
#include "Fact.h"
#include "GCSMotionReport.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"

#include <QtCore/QPointer>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>

namespace {

// NaN in a MAVLink float parameter means that no value is given, which 0 could not say: 0 would be
// a real yaw or speed.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void showMessage(const QString &text)
{
    ZvtAppServices::instance()->showAppMessage(text);
}

// What the reposition acknowledgement needs to find its vehicle again; a child of the vehicle.
class RepositionContext : public QObject
{
public:
    // Having the vehicle as QObject parent means that a context whose acknowledgement never came
    // is deleted with the vehicle.
    explicit RepositionContext(Vehicle *vehicle)
        : QObject(vehicle)
        , vehicle(vehicle)
    {
    }

    Vehicle *vehicle;
};

} // namespace

// Runs in three steps: guided mode, arming, then the takeoff command. Each step starts from the
// callback of the one before, so a failure shows its message and ends the sequence there.
void APMFirmwarePlugin::guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative)
{
    const auto type = static_cast<MAV_TYPE>(vehicle->vehicleType());
    if (!ZvtMAVLink::isMultiRotor(type) && !ZvtMAVLink::isVTOL(type)) {
        showMessage(tr("Vehicle does not support guided takeoff"));
        return;
    }
    // The AMSL altitude serves here as a test that the position is known; its value is not used
    // for the climb.
    if (qIsNaN(_vehicleAltitudeAMSL(vehicle))) {
        showMessage(tr("Unable to takeoff, vehicle position not known."));
        return;
    }
    const double floor = minimumTakeoffAltitudeMeters(vehicle);
    // The plug-in's minimum is the lower bound, and NaN selects it too. With a minimum of 3 m, a
    // request for 2 m or NaN gives 3 m, while 10 m stays 10 m.
    const double altitude = (!qIsNaN(altitudeRelative) && altitudeRelative > floor) ? altitudeRelative : floor;
    // The callbacks can run after the vehicle object is gone. The QPointer then reads null, so
    // each callback tests it before touching the vehicle.
    QPointer<Vehicle> target(vehicle);
    setFlightModeAndWait(vehicle, guidedFlightMode(), [target, altitude](bool inMode) {
        if (!inMode) {
            showMessage(tr("Unable to takeoff: Vehicle failed to change to Guided mode."));
            return;
        }
        if (!target) {
            return;
        }
        armAndWait(target, [target, altitude](bool armed) {
            if (!armed) {
                showMessage(tr("Unable to takeoff: Vehicle failed to arm."));
                return;
            }
            if (target) {
                // MAV_CMD_NAV_TAKEOFF takes its altitude in the seventh parameter; the six zeros
                // fill the places before it.
                target->sendMavCommand(target->defaultComponentId(), MAV_CMD_NAV_TAKEOFF, true, 0, 0, 0, 0, 0, 0,
                                       float(altitude));
            }
        });
    });
}

// Unlike guidedModeTakeoff, this sends no takeoff command: the sequence ends once the vehicle is
// armed in its takeoff mode.
void APMFirmwarePlugin::startTakeoff(Vehicle *vehicle)
{
    if (vehicle->flying()) {
        showMessage(tr("Unable to start takeoff: Vehicle is already in the air."));
        return;
    }
    if (vehicle->armed()) {
        return;
    }
    QPointer<Vehicle> target(vehicle);
    setFlightModeAndWait(vehicle, takeoffFlightMode(), [target](bool inMode) {
        if (!inMode) {
            showMessage(tr("Unable to start takeoff: Vehicle failed to change to Takeoff mode."));
            return;
        }
        if (target) {
            armAndWait(target, [](bool armed) {
                if (!armed) {
                    showMessage(tr("Unable to start takeoff: Vehicle failed to arm."));
                }
            });
        }
    });
}

// The steps depend on the state at the call. A flying vehicle just changes to the mission mode, an
// armed one on the ground goes straight to sendStart, and a disarmed one changes mode, arms and
// then reaches sendStart.
void APMFirmwarePlugin::startMission(Vehicle *vehicle)
{
    const QString autoFailure = tr("Unable to start mission: Vehicle failed to change to Auto mode.");
    if (vehicle->flying()) {
        setFlightModeAndWait(vehicle, missionFlightMode(), [autoFailure](bool inMode) {
            if (!inMode) {
                showMessage(autoFailure);
            }
        });
        return;
    }

    QPointer<Vehicle> target(vehicle);
    // A copter or rover flies the mission from guided mode once MISSION_START comes; a plane starts in Auto.
    const auto sendStart = [target]() {
        // The lambda is copied into the arming callback and may run late, so it tests the vehicle
        // itself instead of relying on its callers.
        if (target && !target->fixedWing()) {
            target->sendMavCommand(target->defaultComponentId(), MAV_CMD_MISSION_START, true);
        }
    };
    if (vehicle->armed()) {
        sendStart();
        return;
    }
    const bool fixedWing = vehicle->fixedWing();
    // The mode has to be set before arming, and the failure text is chosen along with it so that
    // the message names the mode that was tried.
    const QString mode = fixedWing ? missionFlightMode() : guidedFlightMode();
    const QString modeFailure =
        fixedWing ? autoFailure : tr("Unable to start mission: Vehicle failed to change to Guided mode.");
    setFlightModeAndWait(vehicle, mode, [target, modeFailure, sendStart](bool inMode) {
        if (!inMode) {
            showMessage(modeFailure);
            return;
        }
        if (!target) {
            return;
        }
        armAndWait(target, [sendStart](bool armed) {
            if (!armed) {
                showMessage(tr("Unable to start mission: Vehicle failed to arm."));
                return;
            }
            sendStart();
        });
    });
}

// Has two ways to send the target: MAV_CMD_DO_REPOSITION and the older guided mission item. Until
// the vehicle's answer to the command is known, both are sent; afterwards the recorded answer
// picks one. The vehicle keeps its present altitude in both cases.
void APMFirmwarePlugin::guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                               double forwardFlightLoiterRadius)
{
    const double relative = _vehicleAltitudeRelative(vehicle);
    if (qIsNaN(relative)) {
        showMessage(tr("Unable to go to location, vehicle position not known."));
        return;
    }
    auto *instanceData = qobject_cast<APMFirmwarePluginInstanceData *>(vehicle->firmwarePluginInstanceData());
    // With both flags false, as on the first call, the command is tried and the mission item below
    // is sent as well. After an accepted answer only the command goes out, and after an
    // unsupported answer only the item. Without instance data there is nowhere to record an
    // answer, so the command is skipped.
    if (instanceData && !(instanceData->repositionUnsupported && !instanceData->repositionSupported)) {
        Vehicle::MavCmdAckHandlerInfo_s handlers;
        handlers.resultContext = new RepositionContext(vehicle);
        // The handler captures nothing, and gets the vehicle through the context pointer instead.
        handlers.onResult = [](void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                               Vehicle::MavCmdResultFailureCode_t failureCode) {
            auto *context = static_cast<RepositionContext *>(resultContext);
            auto *data = qobject_cast<APMFirmwarePluginInstanceData *>(context->vehicle->firmwarePluginInstanceData());
            // The first accepted or unsupported answer settles the matter and is not overwritten.
            // Another result, such as a denial, leaves both flags false, so the next call again
            // sends both forms. A failure code other than MavCmdResultOnly is not taken as an
            // answer.
            if (data && failureCode == Vehicle::MavCmdResultOnly && !data->repositionSupported &&
                !data->repositionUnsupported) {
                data->repositionSupported = ack.result == MAV_RESULT_ACCEPTED;
                data->repositionUnsupported = ack.result == MAV_RESULT_UNSUPPORTED;
            }
            // The handler ends the context's life. Deleting a QObject also removes it from its
            // parent, so the vehicle will not delete it a second time.
            delete context;
        };
        // The frame is MAV_FRAME_GLOBAL, so the altitude must be AMSL, not the relative one used
        // for the mission item. The -1 asks for the default speed, and the NaN gives no yaw.
        vehicle->sendMavCommandIntWithHandler(&handlers, vehicle->defaultComponentId(), MAV_CMD_DO_REPOSITION,
                                              MAV_FRAME_GLOBAL, -1.0f, float(MAV_DO_REPOSITION_FLAGS_CHANGE_MODE),
                                              float(forwardFlightLoiterRadius), kNaN, gotoCoord.latitude(),
                                              gotoCoord.longitude(), float(_vehicleAltitudeAMSL(vehicle)));
    }
    // This reads what earlier calls learned. Testing it before the mode change keeps a vehicle
    // that takes the command from also getting a guided item.
    if (instanceData && instanceData->repositionSupported) {
        return;
    }
    setGuidedMode(vehicle, true);
    QGeoCoordinate coordinate = gotoCoord;
    // The item carries the relative altitude, whatever altitude gotoCoord came with.
    coordinate.setAltitude(relative);
    _writeGuidedMissionItem(vehicle, coordinate, false);
}

void APMFirmwarePlugin::_writeGuidedMissionItem(Vehicle *vehicle, const QGeoCoordinate &coordinate, bool altChangeOnly)
{
    QObject *missionManager = vehicle->missionManager();
    // The method is called by name through Qt's meta-object system, so the compiler does not check
    // it. Its name and argument types must match a slot or invokable method of the manager; if
    // they do not, invokeMethod returns false and the warning is logged.
    if (!missionManager ||
        !QMetaObject::invokeMethod(missionManager, "writeArduPilotGuidedMissionItem",
                                   Q_ARG(QGeoCoordinate, coordinate), Q_ARG(bool, altChangeOnly))) {
        qCWarning(APMFirmwarePluginLog) << "No mission manager for the guided-mode item of vehicle" << vehicle->id();
    }
}

// altitudeChange is a difference in metres, positive for up. With pauseVehicle set, the change
// waits until the pause mode is confirmed, and it is dropped if that fails.
void APMFirmwarePlugin::guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle)
{
    if (qIsNaN(_vehicleAltitudeRelative(vehicle))) {
        showMessage(tr("Unable to change altitude, vehicle altitude not known."));
        return;
    }
    const auto change = [this, altitudeChange](Vehicle *target) {
        // A change under 1 cm counts as none, so a call with 0 and pauseVehicle set just pauses
        // and does not go on to guided mode.
        if (std::fabs(altitudeChange) < 0.01) {
            return;
        }
        setGuidedMode(target, true);
        _sendSetPositionTargetLocal(target, altitudeChange);
    };
    if (!pauseVehicle) {
        change(vehicle);
        return;
    }
    QPointer<Vehicle> target(vehicle);
    // The change lambda holds a plain this pointer, so the plug-in needs a guard of its own beside
    // the vehicle's.
    QPointer<APMFirmwarePlugin> self(this);
    setFlightModeAndWait(vehicle, pauseFlightMode(), [target, self, change](bool paused) {
        if (!paused) {
            showMessage(tr("Unable to pause vehicle."));
            return;
        }
        if (target && self) {
            change(target);
        }
    });
}

void APMFirmwarePlugin::_sendSetPositionTargetLocal(Vehicle *vehicle, double altitudeChange)
{
    // Judged where it leaves: after a pause the vehicle's altitude may differ from the one first asked about.
    VehicleGatedAction action(VehicleGatedAction::ChangeAltitude);
    // The gate judges the resulting height, not the step: at 30 m with a change of -10 it is asked
    // about 20 m.
    action.relativeAltitude = _vehicleAltitudeRelative(vehicle) + altitudeChange;
    // The vehicle may be deleted while gateAllows runs, so the pointer is tested again before
    // anything below uses the vehicle.
    const QPointer<Vehicle> target(vehicle);
    if (!vehicle->gateAllows(action) || !target) {
        return;
    }
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    // The mask 0xFFF8 leaves the three lowest bits clear, so the position fields count and
    // velocity, acceleration and yaw are ignored. The frame is an offset from the present position
    // with z pointing down, hence the sign change: a climb of 5 m is sent as x 0, y 0, z -5.
    mavlink_message_t message;
    (void)mavlink_msg_set_position_target_local_ned_pack_chan(
        uint8_t(MAVLinkProtocol::getSystemId()), uint8_t(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
        &message, 0, uint8_t(vehicle->id()), uint8_t(vehicle->defaultComponentId()), MAV_FRAME_LOCAL_OFFSET_NED,
        0xFFF8, 0, 0, float(-altitudeChange), 0, 0, 0, 0, 0, 0, 0, 0);
    (void)vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

void APMFirmwarePlugin::guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord)
{
    if (!hasCapabilities(vehicle, ChangeHeadingCapability)) {
        showMessage(tr("Vehicle does not support guided rotate"));
        return;
    }
    const double bearing = vehicle->coordinate().azimuthTo(headingCoord);
    // Both angles are compass degrees, so the plain difference can be the long way round. Wrapping
    // it to -180..180 gives the shorter turn: heading 350 and bearing 10 give -340, which becomes
    // +20.
    float difference = float(bearing - vehicle->heading()->rawValue().toDouble());
    if (difference < -180) {
        difference += 360;
    } else if (difference > 180) {
        difference -= 360;
    }
    const QString rateName = QStringLiteral("ATC_RATE_Y_MAX");
    // A vehicle without this parameter is sent a rate of 0.
    const double rate = _parameterExists(vehicle, rateName) ? _parameterDouble(vehicle, rateName) : 0;
    // The command takes the size and the direction of the turn apart: a difference of -30 goes out
    // as 30 with direction -1. The last 1 marks the angle as relative to the present heading.
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_CONDITION_YAW, true, std::fabs(difference),
                            float(rate), difference > 0 ? 1.0f : -1.0f, 1.0f);
}

void APMFirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed)
{
    // The first parameter picks the kind of speed, 1 for ground speed here and 0 for airspeed in
    // the method below. The -1 leaves the throttle unchanged.
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_CHANGE_SPEED, true, 1.0f, float(groundspeed),
                            -1.0f, 0.0f, kNaN, kNaN, kNaN);
}

void APMFirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed)
{
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_CHANGE_SPEED, true, 0.0f, float(airspeed), -1.0f,
                            0.0f);
}

// No callback is passed, so a failed change shows no message from here. guidedModeChangeAltitude
// makes its own call because it has to know the outcome.
void APMFirmwarePlugin::pauseVehicle(Vehicle *vehicle)
{
    setFlightModeAndWait(vehicle, pauseFlightMode());
}

void APMFirmwarePlugin::guidedModeRTL(Vehicle *vehicle, bool smartRTL)
{
    setFlightModeAndWait(vehicle, smartRTL ? smartRTLFlightMode() : rtlFlightMode());
}

// Passing false does not bring back the mode flown before; it puts the vehicle in the pause mode.
void APMFirmwarePlugin::setGuidedMode(Vehicle *vehicle, bool guidedMode)
{
    if (guidedMode) {
        setFlightModeAndWait(vehicle, guidedFlightMode());
    } else {
        pauseVehicle(vehicle);
    }
}

void APMFirmwarePlugin::sendGCSMotionReport(Vehicle *vehicle, const GCSMotionReport &motionReport,
                                            uint8_t estimationCapabilities)
{
    // Motion reports come repeatedly, so each failure is shown once. The flags are function
    // statics, shared by all vehicles for the life of the program, and are not reset when the
    // condition clears.
    static bool s_homeMessageShown = false;
    static bool s_capabilityMessageShown = false;
    if (!vehicle->homePosition().isValid()) {
        if (!s_homeMessageShown) {
            s_homeMessageShown = true;
            showMessage(tr("Follow failed: Home position not set."));
        }
        return;
    }
    if (!(estimationCapabilities & ((1 << 0) | (1 << 2)))) {
        if (!s_capabilityMessageShown) {
            s_capabilityMessageShown = true;
            qCWarning(APMFirmwarePluginLog) << "estimateCapabilities" << estimationCapabilities;
            showMessage(tr("Follow failed: Ground station cannot provide required position information."));
        }
        return;
    }
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    // The altitude sent is that of the vehicle's home position, not the station's own. The message
    // wants scaled integers: millimetres for altitude, cm/s for speed and hundredths of a degree
    // for heading, so 1.5 m/s becomes 150 and 90.5 degrees becomes 9050.
    mavlink_message_t message;
    (void)mavlink_msg_global_position_int_pack_chan(
        uint8_t(MAVLinkProtocol::getSystemId()), uint8_t(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
        &message, uint32_t(ZvtAppServices::instance()->msecsSinceStart()), motionReport.lat_int, motionReport.lon_int,
        int32_t(vehicle->homePosition().altitude() * 1000), 0, int16_t(motionReport.vxMetersPerSec * 100),
        int16_t(motionReport.vyMetersPerSec * 100), int16_t(motionReport.vzMetersPerSec * 100),
        uint16_t(motionReport.headingDegrees * 100));
    (void)vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}
