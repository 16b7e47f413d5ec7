// Vehicle: armed state, flight mode, flying state, sensor health, and the status texts.
#include "Vehicle.h"

#include "AudioOutput.h"
#include "EventHandler.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "GpsTrajectoryPoints.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "StatusTextHandler.h"
#include "TrajectoryPoints.h"
#include "VehicleGPSFactGroup.h"
#include "VideoSettings.h"
#include "ZvtMAVLink.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QRegularExpression>

namespace {

// Ten seconds during which an identical pre-arm text is not spoken again.
constexpr int kPrearmRepeatMsecs = 10000;

// A setting that does not exist counts as off, so callers need no null check of their own.
bool isSettingOn(Fact *fact)
{
    return fact && fact->rawValue().toBool();
}

} // namespace

// ---- Armed state and flight mode

QString Vehicle::flightMode() const
{
    return _firmwarePlugin->flightMode(_base_mode, _custom_mode);
}

QStringList Vehicle::flightModes()
{
    return _firmwarePlugin->flightModes(this);
}

void Vehicle::_handleHeartbeat(const mavlink_message_t &message)
{
    // Cameras, gimbals and other components may send heartbeats under the same system id. Letting
    // them through would overwrite the autopilot's mode and armed state.
    if (message.compid != _defaultComponentId) {
        return;
    }
    mavlink_heartbeat_t heartbeat;
    mavlink_msg_heartbeat_decode(&message, &heartbeat);

    // When ArduPilot is set up to need no arming, the motor output bit of SYS_STATUS decides the
    // armed state in _handleSysStatus, and the heartbeat's flag is ignored so the two cannot flip
    // it back and forth. Until a SYS_STATUS has reported motor outputs as present, the heartbeat
    // still decides.
    const bool armedFromSysStatus = _firmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA &&
                                    (_onboardControlSensorsPresent & MAV_SYS_STATUS_SENSOR_MOTOR_OUTPUTS) &&
                                    _arduPilotArmingNotRequired();
    if (!armedFromSysStatus) {
        _setArmedFromTelemetry(heartbeat.base_mode & MAV_MODE_FLAG_SAFETY_ARMED);
    }

    if (heartbeat.base_mode != _base_mode || heartbeat.custom_mode != _custom_mode) {
        _updateFlightMode(heartbeat.base_mode, heartbeat.custom_mode);
    }
}

void Vehicle::_updateFlightMode(uint8_t baseMode, uint32_t customMode)
{
    // Has to be read before the members change, since flightMode() derives the name from them.
    // Both at zero means no mode is known yet; the empty name then makes the first named mode
    // count as a change.
    const QString previousMode = (_base_mode == 0 && _custom_mode == 0) ? QString() : flightMode();
    _base_mode = baseMode;
    _custom_mode = customMode;
    const QString currentMode = flightMode();
    // Names are compared, not numbers. If base mode goes from 81 to 209, only the armed bit (128)
    // was added; when the firmware gives both the same name, the members are updated and no signal
    // is sent.
    if (previousMode != currentMode) {
        emit flightModeChanged(currentMode);
    }
}

bool Vehicle::_arduPilotArmingNotRequired()
{
    const QString name = QStringLiteral("ARMING_REQUIRE");
    // While the parameter has not been loaded the answer is false, which leaves the armed state to
    // the heartbeat.
    if (!_parameterManager->parameterExists(_defaultComponentId, name)) {
        return false;
    }
    return _parameterManager->getParameter(_defaultComponentId, name)->rawValue().toInt() == 0;
}

// Each value is stored before its signal goes out, and only when it differs, so repeated identical
// reports cause no signals.
void Vehicle::_handleSysStatus(const mavlink_message_t &message)
{
    mavlink_sys_status_t sysStatus;
    mavlink_msg_sys_status_decode(&message, &sysStatus);
    _sysStatusSensorInfo.update(sysStatus);

    const int present = int(sysStatus.onboard_control_sensors_present);
    const int enabled = int(sysStatus.onboard_control_sensors_enabled);
    const int health = int(sysStatus.onboard_control_sensors_health);

    // The health bit for the pre-arm check says something only when the check is enabled. Once
    // seen, readiness stays available; a later report without the check leaves the last value
    // standing.
    if (enabled & MAV_SYS_STATUS_PREARM_CHECK) {
        if (!_readyToFlyAvailable) {
            _readyToFlyAvailable = true;
            emit readyToFlyAvailableChanged(true);
        }
        const bool ready = health & MAV_SYS_STATUS_PREARM_CHECK;
        if (ready != _readyToFly) {
            _readyToFly = ready;
            emit readyToFlyChanged(ready);
        }
    }

    // Sensors that are not enabled do not count. With enabled 0111 and health 0101 in binary, the
    // result is 0101, so not all are healthy, and the unhealthy mask further down becomes 0010.
    // With nothing enabled the result is true.
    const bool allHealthy = (enabled & health) == enabled;
    if (allHealthy != _allSensorsHealthy) {
        _allSensorsHealthy = allHealthy;
        emit allSensorsHealthyChanged(allHealthy);
    }
    if (present != _onboardControlSensorsPresent) {
        _onboardControlSensorsPresent = present;
        emit sensorsPresentBitsChanged(present);
        emit requiresGpsFixChanged();
    }
    if (enabled != _onboardControlSensorsEnabled) {
        _onboardControlSensorsEnabled = enabled;
        emit sensorsEnabledBitsChanged(enabled);
    }
    if (health != _onboardControlSensorsHealth) {
        _onboardControlSensorsHealth = health;
        emit sensorsHealthBitsChanged(health);
    }
    // Must follow the update of the enabled bits above, because it reads the member; placed
    // earlier, it would act on the previous report.
    if (_firmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA && _arduPilotArmingNotRequired()) {
        _setArmedFromTelemetry(_onboardControlSensorsEnabled & MAV_SYS_STATUS_SENSOR_MOTOR_OUTPUTS);
    }
    const int unhealthy = enabled & ~health;
    if (unhealthy != _onboardControlSensorsUnhealthy) {
        _onboardControlSensorsUnhealthy = unhealthy;
        emit sensorsUnhealthyBitsChanged(unhealthy);
    }
}

void Vehicle::_setArmedFromTelemetry(bool armed)
{
    // Heartbeats repeat the same state over and over. This return makes everything below run once
    // per change; without it each armed heartbeat would restart the flight timer and clear the
    // camera points.
    if (armed == _armed) {
        return;
    }
    _armed = armed;
    emit armedChanged(armed);

    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    const bool recordGps2 = flyView && isSettingOn(flyView->showGPS2Trajectory());
    const bool recordGps1 = flyView && isSettingOn(flyView->showGPS1Trajectory());
    const bool recordAhrs = flyView && isSettingOn(flyView->showAHRSTrajectory());

    if (armed) {
        _trajectoryPoints->startTracking();
        if (recordGps2) {
            _gps2FactGroup->trajectoryPoints()->startRecording();
        }
        if (recordGps1) {
            _gpsFactGroup->trajectoryPoints()->startRecording();
        }
        if (recordAhrs) {
            _ahrsTrajectoryPoints->startRecording();
        }
        // The timer measures from arming, and the updater refreshes the shown time while armed.
        // Disarming stops only the updater, so the last time and distance stay readable until the
        // next arming sets them to zero.
        _flightTimer.start();
        _flightTimeUpdater.start();
        flightDistance()->setRawValue(0);
        flightTime()->setRawValue(0);
        _clearCameraTriggerPoints();
        _batteryStateAnnounced.clear();
    } else {
        _trajectoryPoints->stopTracking();
        if (recordGps2) {
            _gps2FactGroup->trajectoryPoints()->stopRecording();
        }
        if (recordGps1) {
            _gpsFactGroup->trajectoryPoints()->stopRecording();
        }
        if (recordAhrs) {
            _ahrsTrajectoryPoints->stopRecording();
        }
        _flightTimeUpdater.stop();
        VideoSettings *video = SettingsManager::instance()->videoSettings();
        // Turns the stream setting itself off as well as stopping the video; the arming branch
        // above does not turn it on again.
        if (video && isSettingOn(video->disableWhenDisarmed())) {
            video->streamEnabled()->setRawValue(false);
            ZvtVehicleHooks::instance()->stopVideo();
        }
    }
}

void Vehicle::_updateFlightTime()
{
    // Milliseconds to seconds: 1500 is shown as 1.5.
    flightTime()->setRawValue(double(_flightTimer.elapsed()) / 1000.0);
}

void Vehicle::_handleExtendedSysState(const mavlink_message_t &message)
{
    mavlink_extended_sys_state_t state;
    mavlink_msg_extended_sys_state_decode(&message, &state);

    // Starts from the current value, so a landed state the switch does not know changes neither
    // landing nor flying.
    bool landing = _landing;
    switch (state.landed_state) {
    case MAV_LANDED_STATE_ON_GROUND:
        _setFlyingState(false);
        landing = false;
        break;
    case MAV_LANDED_STATE_TAKEOFF:
    case MAV_LANDED_STATE_IN_AIR:
        _setFlyingState(true);
        landing = false;
        break;
    case MAV_LANDED_STATE_LANDING:
        // A vehicle that is landing still counts as flying; flying ends only with the report that
        // it is on the ground.
        _setFlyingState(true);
        landing = true;
        break;
    default:
        break;
    }
    // Landing is taken over only while armed; a report received when disarmed leaves the member as
    // it was.
    if (_armed && landing != _landing) {
        _landing = landing;
        emit landingChanged(landing);
    }

    if (vtol()) {
        // Only established fixed-wing flight counts. Both transition states and an undefined one
        // give false.
        const bool fwd = state.vtol_state == MAV_VTOL_STATE_FW;
        if (fwd != _vtolInFwdFlight) {
            _vtolInFwdFlight = fwd;
            emit vtolInFwdFlightChanged(fwd);
        }
    }
}

void Vehicle::_setFlyingState(bool flying)
{
    if (flying != _flying) {
        _flying = flying;
        emit flyingChanged(flying);
    }
}

void Vehicle::_handleCurrentMode(const mavlink_message_t &message)
{
    mavlink_current_mode_t currentMode;
    mavlink_msg_current_mode_decode(&message, &currentMode);
    // Zero says no intended mode was given. It leaves an earlier intended mode in place and does
    // not clear it.
    if (currentMode.intended_custom_mode != 0) {
        _hasIntendedCustomMode = true;
        _intendedCustomMode = currentMode.intended_custom_mode;
    }
}

void Vehicle::_announceArmedChanged(bool armed)
{
    _sayOrShow(QStringLiteral("%1 %2").arg(_vehicleSpeechPrefix(), armed ? tr("armed") : tr("disarmed")));
    if (armed) {
        // The position at the moment of arming; disarming neither clears nor moves it.
        _armedPosition = _coordinate;
        emit armedPositionChanged();
    }
}

void Vehicle::_handleFlightModeChanged(const QString &flightMode)
{
    _sayOrShow(tr("%1 %2 flight mode").arg(_vehicleSpeechPrefix(), flightMode));
    // The plugin is asked about the vehicle itself, so the mode members must already be new.
    // _updateFlightMode stores them before it signals.
    emit guidedModeChanged(_firmwarePlugin->isGuidedMode(this));
}

// ---- Status texts

void Vehicle::_textMessageReceived(MAV_COMPONENT componentid, MAV_SEVERITY severity, QString text, QString description)
{
    // PX4 ends a text with a tab when the same content also arrives as an event, so showing both
    // would report it twice.
    if (px4Firmware() && text.endsWith(QLatin1Char('\t'))) {
        qCDebug(VehicleLog) << "Dropping message (expected as event):" << text;
        return;
    }

    // Wants a name, white space and eight hex digits at the start of the text: "Board-1 0030001F"
    // yields "Board-1". Being static, the expression is compiled once. The first match settles the
    // name, as later texts are tested only while it is empty.
    static const QRegularExpression boardNameExpression(QStringLiteral("^([A-Za-z][A-Za-z0-9_-]+)\\s+[0-9A-Fa-f]{8}"));
    if (_boardName.isEmpty() && apmFirmware() && severity == MAV_SEVERITY_INFO) {
        const QRegularExpressionMatch match = boardNameExpression.match(text);
        if (match.hasMatch()) {
            _boardName = match.captured(1);
            qCDebug(VehicleLog) << "Board name detected from STATUSTEXT:" << _boardName;
            emit boardNameChanged(_boardName);
        }
    }

    bool repeatedPrearm = false;
    // MAVLink severities grow as urgency falls, so the comparison takes critical (2) and
    // everything milder, leaving out emergency and alert. The "PreArm" form matches in exact case
    // and at every severity.
    const bool prearm = text.startsWith(QLatin1String("PreArm")) ||
                        (text.startsWith(QLatin1String("preflight"), Qt::CaseInsensitive) &&
                         severity >= MAV_SEVERITY_CRITICAL);
    if (prearm) {
        // If the component's events cover arming checks, the text is dropped entirely: neither
        // spoken, nor signalled, nor passed to the handler.
        if (EventHandler *handler = _events.value(uint8_t(componentid));
            handler && eventsHaveArmingCheckGroup(*handler)) {
            qCDebug(VehicleLog) << "Dropping preflight message (expected as event):" << text;
            return;
        }
        auto spoken = _prearmSpokenTimes.find(text);
        // Times are kept per full text, so different failures do not silence each other. A repeat
        // does not renew its time: a text sent every second from 0 s is spoken again once 10 s
        // have passed, not postponed forever.
        if (spoken != _prearmSpokenTimes.end() && spoken->isValid() && spoken->elapsed() < kPrearmRepeatMsecs) {
            repeatedPrearm = true;
        } else {
            QElapsedTimer recorded;
            recorded.start();
            _prearmSpokenTimes[text] = recorded;
            setPrearmError(text);
        }
    }

    QString spokenText = text;
    // Notice and anything more urgent is spoken; info and debug stay silent. A leading # overrides
    // this, and is removed from the spoken copy alone.
    bool speak = severity <= MAV_SEVERITY_NOTICE;
    if (spokenText.startsWith(QLatin1Char('#'))) {
        spokenText.remove(0, 1);
        speak = true;
    }
    if (speak && !repeatedPrearm) {
        _sayOrShow(_vehicleSpeechPrefix() + spokenText);
    }

    // Silenced repeats still reach both receivers. The signal carries the text as received, while
    // the handler gets it escaped, because a vehicle's text could otherwise be read as markup.
    emit textMessageReceived(_id, componentid, severity, text, description);
    _statusTextHandler->handleHTMLEscapedTextMessage(componentid, severity, text.toHtmlEscaped(), description);
}

void Vehicle::_prearmErrorTimeout()
{
    _prearmError.clear();
    emit prearmErrorChanged(_prearmError);
}

void Vehicle::_errorMessageReceived(QString message)
{
    // Other vehicles' errors raise no banner, which has no field saying whose error it is.
    if (!_isActiveVehicle) {
        return;
    }
    // The handler's text is HTML-escaped; the banner shows plain text, so the vehicle's own characters go back.
    message.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The ampersand was restored last on purpose: done first, a text in which the vehicle itself
    // spelled out an escape would be decoded twice and come out changed.
    ZvtVehicleHooks::instance()->showCriticalVehicleMessage(message);
}
