// Vehicle: its smaller telemetry groups and trail, the camera trigger points, the orbit being flown and the
// answer to PING.
#include "Vehicle.h"

#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "QmlObjectListModel.h"
#include "TrajectoryPoints.h"
#include "VehicleClockFactGroup.h"
#include "VehicleDistanceSensorFactGroup.h"
#include "VehicleEFIFactGroup.h"
#include "VehicleEscStatusFactGroup.h"
#include "VehicleEstimatorStatusFactGroup.h"
#include "VehicleGeneratorFactGroup.h"
#include "VehicleHygrometerFactGroup.h"
#include "VehicleLinkManager.h"
#include "VehicleLocalPositionSetpointFactGroup.h"
#include "VehicleRPMFactGroup.h"
#include "VehicleSetpointFactGroup.h"
#include "VehicleTemperatureFactGroup.h"
#include "VehicleVibrationFactGroup.h"
#include "VehicleWindFactGroup.h"
#include "ZvtVehicleHooks.h"


#include <cmath>

// Every group, the trail and the camera list get the vehicle as parent, so Qt deletes them along
// with it and nothing here needs an explicit delete.
void Vehicle::_createTelemetryObjects()
{
    _windFactGroup = new VehicleWindFactGroup(this);
    _vibrationFactGroup = new VehicleVibrationFactGroup(this);
    _temperatureFactGroup = new VehicleTemperatureFactGroup(this);
    _clockFactGroup = new VehicleClockFactGroup(this);
    _setpointFactGroup = new VehicleSetpointFactGroup(this);
    _distanceSensorFactGroup = new VehicleDistanceSensorFactGroup(this);
    _localPositionFactGroup = new VehicleLocalPositionFactGroup(this);
    _localPositionSetpointFactGroup = new VehicleLocalPositionSetpointFactGroup(this);
    _escStatusFactGroup = new VehicleEscStatusFactGroup(this);
    _estimatorStatusFactGroup = new VehicleEstimatorStatusFactGroup(this);
    _hygrometerFactGroup = new VehicleHygrometerFactGroup(this);
    _generatorFactGroup = new VehicleGeneratorFactGroup(this);
    _efiFactGroup = new VehicleEFIFactGroup(this);
    _rpmFactGroup = new VehicleRPMFactGroup(this);

    // Registration comes after all groups exist, and passes each with the name it is registered
    // under.
    _addFactGroup(_windFactGroup, QStringLiteral("wind"));
    _addFactGroup(_vibrationFactGroup, QStringLiteral("vibration"));
    _addFactGroup(_temperatureFactGroup, QStringLiteral("temperature"));
    _addFactGroup(_clockFactGroup, QStringLiteral("clock"));
    _addFactGroup(_setpointFactGroup, QStringLiteral("setpoint"));
    _addFactGroup(_distanceSensorFactGroup, QStringLiteral("distanceSensor"));
    _addFactGroup(_localPositionFactGroup, QStringLiteral("localPosition"));
    _addFactGroup(_localPositionSetpointFactGroup, QStringLiteral("localPositionSetpoint"));
    _addFactGroup(_escStatusFactGroup, QStringLiteral("escStatus"));
    _addFactGroup(_estimatorStatusFactGroup, QStringLiteral("estimatorStatus"));
    _addFactGroup(_hygrometerFactGroup, QStringLiteral("hygrometer"));
    _addFactGroup(_generatorFactGroup, QStringLiteral("generator"));
    _addFactGroup(_efiFactGroup, QStringLiteral("efi"));
    _addFactGroup(_rpmFactGroup, QStringLiteral("rpm"));

    // Arming uses the trail and the camera list without a null check, so this method must have run
    // before telemetry can change the armed state. The map circle differs: its users test it
    // first.
    _trajectoryPoints = new TrajectoryPoints(this, this);
    _cameraTriggerPoints = new QmlObjectListModel(this);
    _orbitMapCircle = ZvtVehicleHooks::instance()->createMapCircle(this);
}

// ---- Camera trigger points

void Vehicle::_addCameraTriggerPoint(const QGeoCoordinate &coordinate)
{
    // The hook may return nothing, in which case no marker is added. A created point belongs to
    // the vehicle until the list is cleared.
    if (QObject *point = ZvtVehicleHooks::instance()->createCoordinateObject(coordinate, this)) {
        _cameraTriggerPoints->append(point);
    }
}

void Vehicle::_handleCameraFeedback(const mavlink_message_t &message)
{
    mavlink_camera_feedback_t feedback;
    mavlink_msg_camera_feedback_decode(&message, &feedback);
    // Here the altitude already arrives in metres and only the angles are scaled: 475000000
    // becomes 47.5 degrees.
    const QGeoCoordinate coordinate(feedback.lat / 1e7, feedback.lng / 1e7, double(feedback.alt_msl));
    qCDebug(VehicleLog) << "_handleCameraFeedback coord:index" << coordinate << feedback.img_idx;
    _addCameraTriggerPoint(coordinate);
}

void Vehicle::_handleCameraImageCaptured(const mavlink_message_t &message)
{
    mavlink_camera_image_captured_t captured;
    mavlink_msg_camera_image_captured_decode(&message, &captured);
    // Unlike CAMERA_FEEDBACK, this message gives altitude in millimetres: 120500 becomes 120.5 m.
    const QGeoCoordinate coordinate(captured.lat / 1e7, captured.lon / 1e7, captured.alt / 1000.0);
    qCDebug(VehicleLog) << "_handleCameraFeedback coord:index" << coordinate << captured.image_index
                        << captured.capture_result;
    // A result of 1 means the image was taken. Other results are logged but leave no marker on the
    // map.
    if (captured.capture_result == 1) {
        _addCameraTriggerPoint(coordinate);
    }
}

void Vehicle::_clearCameraTriggerPoints()
{
    // Deletes the point objects as well as emptying the list, so no pointer to a point may be kept
    // across an arming, which calls this.
    _cameraTriggerPoints->clearAndDeleteContents();
}

// ---- Orbit

void Vehicle::_handleOrbitExecutionStatus(const mavlink_message_t &message)
{
    mavlink_orbit_execution_status_t status;
    mavlink_msg_orbit_execution_status_decode(&message, &status);

    // Without a map circle, only the drawing is skipped; whether an orbit is being flown is still
    // tracked below.
    if (_orbitMapCircle) {
        // The sign of the radius carries the direction, so the size is shown without it: -50 is
        // drawn as 50 m, flown counterclockwise.
        const double radius = std::fabs(double(status.radius));
        // The circle is known only through its properties. If "radius" does not hold a Fact, the
        // pointer is null and the radius is left alone.
        if (Fact *radiusFact = _orbitMapCircle->property("radius").value<Fact *>()) {
            // The status repeats throughout an orbit; writing only what differs spares the map
            // needless change signals. The same holds for direction and center below.
            if (!qFuzzyCompare(radiusFact->rawValue().toDouble(), radius)) {
                radiusFact->setRawValue(radius);
            }
        }
        // A positive radius is flown clockwise.
        const bool clockwise = status.radius > 0;
        if (_orbitMapCircle->property("clockwiseRotation").toBool() != clockwise) {
            _orbitMapCircle->setProperty("clockwiseRotation", clockwise);
        }
        // x and y are read as latitude and longitude in degrees times 1e7.
        const QGeoCoordinate center(status.x / 1e7, status.y / 1e7);
        if (_orbitMapCircle->property("center").value<QGeoCoordinate>() != center) {
            _orbitMapCircle->setProperty("center", QVariant::fromValue(center));
        }
    }

    // Runs for the first status of an orbit only; the later ones just refresh the circle and the
    // timer.
    if (!_orbitActive) {
        _orbitActive = true;
        if (_orbitMapCircle) {
            _orbitMapCircle->setProperty("showRotation", true);
        }
        emit orbitActiveChanged(true);
    }
    // No message announces the end of an orbit, so each status restarts the countdown. The orbit
    // counts as over once none has arrived for the whole timeout.
    _orbitTelemetryTimer.start(orbitTelemetryTimeoutMsecs);
}

void Vehicle::_orbitTelemetryTimeout()
{
    // Ends the active state only; the circle keeps its last center and radius until a new status
    // changes them.
    _orbitActive = false;
    emit orbitActiveChanged(false);
}

// ---- Ping

void Vehicle::_handlePing(LinkInterface *link, const mavlink_message_t &message)
{
    // Held to the end of the method, because the raw pointer taken from it below may be the link
    // the answer uses. Without a primary link nothing is answered, even if the request's own link
    // is given.
    const SharedLinkInterfacePtr primaryLink = _vehicleLinkManager->primaryLink();
    if (!primaryLink) {
        qCDebug(VehicleLog) << "_handlePing: primary link gone!";
        return;
    }
    mavlink_ping_t ping;
    mavlink_msg_ping_decode(&message, &ping);
    // Only requests to everybody are answered.
    if (ping.target_system != 0 || ping.target_component != 0) {
        // An answer names its receiver, so this return also keeps two stations from answering each
        // other's answers without end.
        return;
    }
    // The answer goes back on the link the request came on, with that link's channel sequence and signing.
    LinkInterface *answerLink = link ? link : primaryLink.get();
    mavlink_message_t answer;
    // Time and sequence number go back unchanged, which lets the sender match the answer to its
    // request and work out the round trip. The sender's system and component become the target,
    // marking this as an answer and not a new request.
    mavlink_msg_ping_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                               static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), answerLink->mavlinkChannel(),
                               &answer, ping.time_usec, ping.seq, message.sysid, message.compid);
    (void)sendMessageOnLinkThreadSafe(answerLink, answer);
}
