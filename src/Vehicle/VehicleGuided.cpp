// Vehicle: the guided actions of the fly view.
#include "Vehicle.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"

#include <cmath>

namespace {

// Compared in guidedModeROI with the size of the altitude, so it bounds both signs.
constexpr double kArduPilotRoiAltitudeLimit = 83000.0;

void showGuidedModeNotSupported()
{
    ZvtAppServices::instance()->showAppMessage(QStringLiteral("Guided mode not supported by Vehicle."));
}

} // namespace

// Pattern of the guided actions here: the plug-in's waits are cancelled first, so this happens
// even when the request is then turned down; next comes the support test, then the gate, and only
// then the plug-in's command.
void Vehicle::guidedModeTakeoff(double altitudeRelative)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    VehicleGatedAction action(VehicleGatedAction::Takeoff);
    action.relativeAltitude = altitudeRelative;
    // The gate must come before the plug-in call, because a refused action may not be sent. The
    // return shows no message of its own.
    if (!gateAllows(action)) {
        return;
    }
    _firmwarePlugin->guidedModeTakeoff(this, altitudeRelative);
}

// Landing does not go through gateAllows: VehicleGatedAction has no kind for it. The same holds
// for the return below.
void Vehicle::guidedModeLand()
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    _firmwarePlugin->guidedModeLand(this);
}

void Vehicle::guidedModeRTL(bool smartRTL)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    _firmwarePlugin->guidedModeRTL(this, smartRTL);
}

void Vehicle::guidedModeGotoLocation(const QGeoCoordinate &gotoCoord, double forwardFlightLoiterRadius)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    // Without the vehicle's own position the distance to the target cannot be measured, so the
    // request ends here without a message.
    if (!_coordinate.isValid()) {
        return;
    }
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    // The limit is in metres, like distanceTo; 1000 m applies when there are no fly view settings.
    const double maxDistance = flyView ? flyView->maxGoToLocationDistance()->rawValue().toDouble() : 1000.0;
    if (_coordinate.distanceTo(gotoCoord) > maxDistance) {
        // Converted only for the message; the comparison above stays in metres. The shown number
        // is rounded to a whole one.
        const double shown = FactMetaData::metersToAppSettingsHorizontalDistanceUnits(maxDistance).toDouble();
        ZvtAppServices::instance()->showAppMessage(tr("New location is too far. Must be less than %1 %2.")
                                                       .arg(qRound64(shown))
                                                       .arg(FactMetaData::appSettingsHorizontalDistanceUnitsString()));
        return;
    }
    // Only the target is given to the gate. The height stays NaN, which stands for no height asked
    // for.
    VehicleGatedAction action(VehicleGatedAction::Goto);
    action.target = gotoCoord;
    if (!gateAllows(action)) {
        return;
    }
    _firmwarePlugin->guidedModeGotoLocation(this, gotoCoord, forwardFlightLoiterRadius);
}

// A radius of 0 is handed on to the plug-in; the checks and the gate are those of the overload
// above.
void Vehicle::guidedModeGotoLocation(const QGeoCoordinate &gotoCoord)
{
    guidedModeGotoLocation(gotoCoord, 0.0);
}

void Vehicle::guidedModeChangeAltitude(double altitudeChange, bool pauseVehicle)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    VehicleGatedAction action(VehicleGatedAction::ChangeAltitude);
    // The gate judges the height that would be reached, not the step: at 40 m above home a change
    // of -15 asks for 25 m. The plug-in below still gets the change itself.
    action.relativeAltitude = altitudeRelative()->rawValue().toDouble() + altitudeChange;
    if (!gateAllows(action)) {
        return;
    }
    _firmwarePlugin->guidedModeChangeAltitude(this, altitudeChange, pauseVehicle);
}

// Speed changes are not gated, since they name neither a position nor a height; the same goes for
// the airspeed below.
void Vehicle::guidedModeChangeGroundSpeedMetersSecond(double groundspeed)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    _firmwarePlugin->guidedModeChangeGroundSpeedMetersSecond(this, groundspeed);
}

void Vehicle::guidedModeChangeEquivalentAirspeedMetersSecond(double airspeed)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!guidedModeSupported()) {
        showGuidedModeNotSupported();
        return;
    }
    _firmwarePlugin->guidedModeChangeEquivalentAirspeedMetersSecond(this, airspeed);
}

void Vehicle::guidedModeChangeHeading(const QGeoCoordinate &headingCoord)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    // Heading has its own support test, separate from guidedModeSupported, and so its own message.
    if (!changeHeadingSupported()) {
        ZvtAppServices::instance()->showAppMessage(tr("Change Heading not supported by Vehicle."));
        return;
    }
    _firmwarePlugin->guidedModeChangeHeading(this, headingCoord);
}

// amslAltitude is above sea level, hence MAV_FRAME_GLOBAL. When the command is read for the gate,
// home's altitude is subtracted: 550 m with home at 500 m is judged as 50 m.
void Vehicle::guidedModeOrbit(const QGeoCoordinate &centerCoord, double radius, double amslAltitude)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!orbitModeSupported()) {
        ZvtAppServices::instance()->showAppMessage(QStringLiteral("Orbit mode not supported by Vehicle."));
        return;
    }
    // The command's sender reads and gates it.
    if (_capabilityBits & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        // COMMAND_INT is preferred because it carries the frame and takes the position in full
        // precision. The other branch rounds to float, whose steps near 47 degrees are about
        // 0.000004 degrees, or some 0.4 m of latitude. NaN marks parameters left unset.
        sendMavCommandInt(_defaultComponentId, MAV_CMD_DO_ORBIT, MAV_FRAME_GLOBAL, true, float(radius), qQNaN(), 5.0f,
                          qQNaN(), centerCoord.latitude(), centerCoord.longitude(), float(amslAltitude));
    } else {
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_ORBIT, true, float(radius), qQNaN(), 5.0f, qQNaN(),
                       float(centerCoord.latitude()), float(centerCoord.longitude()), float(amslAltitude));
    }
}

void Vehicle::guidedModeROI(const QGeoCoordinate &centerCoord)
{
    _firmwarePlugin->cancelGuidedWaits(this);
    if (!centerCoord.isValid()) {
        return;
    }
    // A NaN altitude fails this comparison and goes on to be sent as NaN.
    if (apmFirmware() && std::fabs(centerCoord.altitude()) >= kArduPilotRoiAltitudeLimit) {
        return;
    }
    if (!roiModeSupported()) {
        ZvtAppServices::instance()->showAppMessage(QStringLiteral("ROI mode not supported by Vehicle."));
        return;
    }
    // ArduPilot gets the altitude as relative to home, the others as above sea level: 60 in the
    // coordinate means 60 m over home for the one and 60 m over the sea for the other. The caller
    // must fill it in accordingly. VehicleGatedAction reads no action from this command.
    if (_capabilityBits & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        sendMavCommandInt(_defaultComponentId, MAV_CMD_DO_SET_ROI_LOCATION,
                          apmFirmware() ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL, true, qQNaN(), qQNaN(),
                          qQNaN(), qQNaN(), centerCoord.latitude(), centerCoord.longitude(),
                          float(centerCoord.altitude()));
    } else {
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_ROI_LOCATION, true, qQNaN(), qQNaN(), qQNaN(), qQNaN(),
                       float(centerCoord.latitude()), float(centerCoord.longitude()), float(centerCoord.altitude()));
    }
    // Emitted as soon as the command is handed over, without waiting for the vehicle's answer.
    emit roiCoordChanged(centerCoord);
}

// Unlike the calls above, this one leaves the plug-in's guided waits alone. The command needs no
// values, so each of its parameters is NaN.
void Vehicle::stopGuidedModeROI()
{
    if (!roiModeSupported()) {
        ZvtAppServices::instance()->showAppMessage(QStringLiteral("ROI mode not supported by Vehicle."));
        return;
    }
    if (_capabilityBits & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        sendMavCommandInt(_defaultComponentId, MAV_CMD_DO_SET_ROI_NONE, MAV_FRAME_GLOBAL, true, qQNaN(), qQNaN(),
                          qQNaN(), qQNaN(), qQNaN(), qQNaN(), qQNaN());
    } else {
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_ROI_NONE, true, qQNaN(), qQNaN(), qQNaN(), qQNaN(), qQNaN(),
                       qQNaN(), qQNaN());
    }
}

// The climb-out altitude travels as param1. There is no support test here, and fromCommand reads
// no gated action from a go-around.
void Vehicle::abortLanding(double climbOutAltitude)
{
    sendMavCommand(_defaultComponentId, MAV_CMD_DO_GO_AROUND, true, float(climbOutAltitude));
}

// Asked of the firmware plug-in at each call, like the three speed limits below; nothing is stored
// here.
double Vehicle::minimumTakeoffAltitudeMeters()
{
    return _firmwarePlugin->minimumTakeoffAltitudeMeters(this);
}

double Vehicle::maximumHorizontalSpeedMultirotor()
{
    return _firmwarePlugin->maximumHorizontalSpeedMultirotor(this);
}

double Vehicle::maximumEquivalentAirspeed()
{
    return _firmwarePlugin->maximumEquivalentAirspeed(this);
}

double Vehicle::minimumEquivalentAirspeed()
{
    return _firmwarePlugin->minimumEquivalentAirspeed(this);
}
