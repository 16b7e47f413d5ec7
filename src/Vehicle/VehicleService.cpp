// Vehicle: calibration, home position, estimator origin and the small service commands.
#include "Vehicle.h"

#include "MAVLinkProtocol.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtMAVLink.h"
#include "ZvtVehicleHooks.h"

#include <cmath>

namespace {

// Limits in metres for a terrain height used as home altitude. Both ends are allowed: exactly -500
// or 10000 passes, anything beyond is not sent.
constexpr double kMinHomeElevation = -500.0;
constexpr double kMaxHomeElevation = 10000.0;

} // namespace

// ---- Calibration

void Vehicle::startCalibration(int calType)
{
    // The shared pointer keeps the link alive until the message has been handed over, even if the
    // manager changes its primary link meanwhile.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "startCalibration: primary link gone!";
        return;
    }
    // Indexes are one less than MAVLink's param numbers: param[4] travels as param5. A zero asks
    // for nothing, so each case sets just the slots it needs.
    float param[7] = {0, 0, 0, 0, 0, 0, 0};
    switch (calType) {
    case ZvtMAVLink::CalibrationRadio:
        param[3] = 1;
        break;
    case ZvtMAVLink::CalibrationGyro:
        param[0] = 1;
        break;
    case ZvtMAVLink::CalibrationMag:
        param[1] = 1;
        break;
    // Three calibrations share param5 and differ only by value: 1 for the accelerometer, 2 for
    // level, 4 for the simple accelerometer calibration.
    case ZvtMAVLink::CalibrationAccel:
        param[4] = 1;
        break;
    case ZvtMAVLink::CalibrationLevel:
        param[4] = 2;
        break;
    case ZvtMAVLink::CalibrationEsc:
        param[6] = 1;
        break;
    // Shares param4 with the radio calibration; 2 in place of 1 tells them apart.
    case ZvtMAVLink::CalibrationCopyTrims:
        param[3] = 2;
        break;
    case ZvtMAVLink::CalibrationAPMCompassMot:
        param[5] = 1;
        break;
    case ZvtMAVLink::CalibrationAPMPressureAirspeed:
    case ZvtMAVLink::CalibrationPX4Pressure:
        param[2] = 1;
        break;
    case ZvtMAVLink::CalibrationAPMPreFlight:
        param[2] = 1;
        // Multirotors and rovers get the gyro calibrated in the same command, so both param1 and
        // param3 are 1. Other vehicle types get the pressure part alone.
        if (ZvtMAVLink::isMultiRotor(static_cast<MAV_TYPE>(_vehicleType)) ||
            ZvtMAVLink::isRover(static_cast<MAV_TYPE>(_vehicleType))) {
            param[0] = 1;
        }
        break;
    // The same slot and value as the compass-motor case above; which calibration runs depends on
    // the firmware that receives it.
    case ZvtMAVLink::CalibrationPX4Airspeed:
        param[5] = 1;
        break;
    case ZvtMAVLink::CalibrationAPMAccelSimple:
        param[4] = 4;
        break;
    default:
        break;
    }
    mavlink_message_t message;
    // Packed directly for the primary link's channel, with confirmation 0, instead of going
    // through sendMavCommand as stopCalibration does. The channel must be that of the link used
    // for sending, since MAVLink keeps sequence numbers and signing per channel.
    mavlink_msg_command_long_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                       static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                       &message, static_cast<uint8_t>(_id), static_cast<uint8_t>(_defaultComponentId),
                                       MAV_CMD_PREFLIGHT_CALIBRATION, 0, param[0], param[1], param[2], param[3],
                                       param[4], param[5], param[6]);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::stopCalibration(bool showError)
{
    sendMavCommand(_defaultComponentId, MAV_CMD_PREFLIGHT_CALIBRATION, showError);
}

// ---- Service commands

void Vehicle::sendGripperAction(ZvtMAVLink::GRIPPER_OPTIONS gripperOption)
{
    // Translates the option into the values MAV_CMD_DO_GRIPPER expects: 0 releases, 1 grabs. An
    // invalid or unlisted option sends nothing.
    switch (gripperOption) {
    case ZvtMAVLink::Gripper_release:
        sendGripperCommand(0);
        break;
    case ZvtMAVLink::Gripper_grab:
        sendGripperCommand(1);
        break;
    case ZvtMAVLink::Invalid_option:
        qDebug() << "unknown function";
        break;
    default:
        break;
    }
}

void Vehicle::sendGripperCommand(int action)
{
    // The action travels in param2; the 0 before it is param1, the gripper's number.
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_GRIPPER, false, 0, float(action));
}

void Vehicle::landingGearDeploy()
{
    // Param1 of -1 addresses all landing gear. Param2 is the wanted position, 0 for down here and
    // 1 for up in landingGearRetract.
    sendMavCommand(_defaultComponentId, MAV_CMD_AIRFRAME_CONFIGURATION, true, -1.0f, 0.0f);
}

void Vehicle::landingGearRetract()
{
    sendMavCommand(_defaultComponentId, MAV_CMD_AIRFRAME_CONFIGURATION, true, -1.0f, 1.0f);
}

void Vehicle::motorTest(int motor, int percent, int timeoutSecs, bool showError)
{
    // The throttle type in param2 makes the receiver read param3 as a percentage. A call with
    // motor 1, percent 10 and timeout 3 runs motor 1 at 10 % for 3 seconds.
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_MOTOR_TEST, showError, float(motor), float(MOTOR_TEST_THROTTLE_PERCENT),
                   float(percent), float(timeoutSecs), 0, 2.0f);
}

void Vehicle::motorInterlock(bool enable)
{
    // The function number sent below belongs to ArduPilot's own numbering, so for other firmware
    // the call does nothing and tells nobody.
    if (!apmFirmware()) {
        return;
    }
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_AUX_FUNCTION, true, 32.0f, enable ? 2.0f : 0.0f);
}

void Vehicle::triggerSimpleCamera()
{
    // The 1 in param5 is the shutter trigger; the four zeros before it leave the other camera
    // controls alone.
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_DIGICAM_CONTROL, true, 0, 0, 0, 0, 1.0f);
}

void Vehicle::startRxPair(int rxType, int rxSubType)
{
    sendMavCommand(_defaultComponentId, MAV_CMD_START_RX_PAIR, true, float(rxType), float(rxSubType));
}

void Vehicle::beginUavcanConfiguration()
{
    sendMavCommand(_defaultComponentId, MAV_CMD_PREFLIGHT_UAVCAN, true, 1.0f);
}

// Closes what beginUavcanConfiguration opened: the same command with param1 0 instead of 1.
void Vehicle::endUavcanConfiguration()
{
    sendMavCommand(_defaultComponentId, MAV_CMD_PREFLIGHT_UAVCAN, true, 0.0f);
}

void Vehicle::startMavlinkLog()
{
    sendMavCommand(_defaultComponentId, MAV_CMD_LOGGING_START, false);
}

void Vehicle::stopMavlinkLog()
{
    sendMavCommand(_defaultComponentId, MAV_CMD_LOGGING_STOP, false);
}

// ---- Home position and estimator origin

void Vehicle::doSetHome(const QGeoCoordinate &coord)
{
    if (!coord.isValid()) {
        return;
    }
    // A second request replaces one still waiting. Unless the old query is disconnected, its late
    // answer would pair the old place's height with the new coordinate.
    if (_doSetHomeTerrainQuery) {
        (void)disconnect(_doSetHomeTerrainQuery, nullptr, this, nullptr);
        _doSetHomeTerrainQuery = nullptr;
    }
    // Kept in a member because the answer brings heights alone. It must be set before the terrain
    // request, as the slot reads it in every outcome that could send.
    _doSetHomeCoordinate = coord;
    QObject *query = ZvtVehicleHooks::instance()->requestTerrainHeight(coord);
    if (!query) {
        // Without a query the slot is called directly as a failure, so the user gets the same
        // message and the stored coordinate is cleared in the same place.
        _doSetHomeTerrainReceived(false, {});
        return;
    }
    // The query is known only as a QObject, so its signal and the slot are connected by name. A
    // changed signature on either side would compile and fail only at run time.
    _doSetHomeTerrainQuery = query;
    (void)connect(query, SIGNAL(terrainDataReceived(bool,QList<double>)), this,
                  SLOT(_doSetHomeTerrainReceived(bool,QList<double>)));
}

void Vehicle::_doSetHomeTerrainReceived(bool success, QList<double> heights)
{
    // A missing height is told to the user; the two cases after it are just logged. The empty-list
    // test also protects the first() calls further down.
    if (!success || heights.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Set Home failed, terrain data not available for selected coordinate"));
    } else if (!_doSetHomeCoordinate.isValid()) {
        qCDebug(VehicleLog) << "_doSetHomeTerrainReceived: internal error, cached home coordinate is not valid";
    } else if (heights.first() < kMinHomeElevation || heights.first() > kMaxHomeElevation) {
        qCDebug(VehicleLog) << "_doSetHomeTerrainReceived: internal error, elevation data out of limits ";
    } else {
        // Param1 of 0 asks for the given position, not the vehicle's current one, and not-a-number
        // leaves the yaw unset. One coordinate was queried, so the first height is the one that
        // belongs to it.
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_HOME, true, 0, 0, 0, qQNaN(),
                       float(_doSetHomeCoordinate.latitude()), float(_doSetHomeCoordinate.longitude()),
                       float(heights.first()));
    }
    // Reset after every outcome, so the next doSetHome finds no query to disconnect and no earlier
    // coordinate can be used again.
    _doSetHomeTerrainQuery = nullptr;
    _doSetHomeCoordinate = QGeoCoordinate();
}

void Vehicle::setEstimatorOrigin(const QGeoCoordinate &centerCoord)
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "setEstimatorOrigin: primary link gone!";
        return;
    }
    // Tested before scaling, because an invalid coordinate may hold not-a-number, which has no
    // defined value as an integer.
    if (!centerCoord.isValid()) {
        qCDebug(VehicleLog) << "setEstimatorOrigin: invalid coordinate" << centerCoord;
        return;
    }
    // A point picked on the map has no altitude: it goes as 0 rather than a not-a-number cast to an integer.
    const double altitude = std::isfinite(centerCoord.altitude()) ? centerCoord.altitude() : 0.0;
    mavlink_message_t message;
    // Degrees go out times 1e7 and altitude in millimetres: latitude 47.5 becomes 475000000 and
    // 12.5 m becomes 12500. The final 0 is the timestamp field.
    mavlink_msg_set_gps_global_origin_pack_chan(
        static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
        link->mavlinkChannel(), &message, static_cast<uint8_t>(_id), static_cast<int32_t>(centerCoord.latitude() * 1e7),
        static_cast<int32_t>(centerCoord.longitude() * 1e7), static_cast<int32_t>(altitude * 1000), 0);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}
