/*
 * Turns a vehicle's MAVLink traffic into complete gimbals. A heartbeat from a component prompts a
 * request for gimbal manager information, and the information, status and attitude handlers then
 * each fill in a gimbal looked up by manager and device id. Each handler ends in _checkComplete,
 * which asks for what is still missing and publishes the gimbal once all three kinds have been
 * heard. Since requests are made only while a message is being handled, incoming traffic paces the
 * retries and no timer drives them. The three messages may arrive in any order, so whichever comes
 * first creates the gimbal.
 */
#include "GimbalController.h"

#include "Fact.h"
#include "Gimbal.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(GimbalControllerLog, "zvt.gimbal.gimbalcontroller")

namespace {

// The time of the last status interval request, shared by every gimbal of every vehicle.
QElapsedTimer &lastStatusRequest()
{
    static QElapsedTimer timer;
    return timer;
}

} // namespace

GimbalController::GimbalController(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _gimbals(new QmlObjectListModel(this))
{
    (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &GimbalController::_mavlinkMessageReceived);
    // The timer repeats, and a start() without an argument uses this interval, so it has to be set
    // before sendGimbalRate can run.
    _rateSenderTimer.setInterval(ZvtTimerScale::ms(rateSendIntervalMs));
    (void)connect(&_rateSenderTimer, &QTimer::timeout, this, &GimbalController::_rateSenderTimeout);
}

GimbalController::~GimbalController() = default;

// Null is refused, so once a gimbal has become active there is no way back to having none. Setting
// the same gimbal again emits nothing, which keeps a two-way property binding from looping.
void GimbalController::setActiveGimbal(Gimbal *gimbal)
{
    if (!gimbal) {
        qCCritical(GimbalControllerLog) << "Set active gimbal: attempted to set a nullptr, returning";
        return;
    }
    if (gimbal == _activeGimbal) {
        return;
    }
    qCDebug(GimbalControllerLog) << "Set active gimbal:" << gimbal;
    _activeGimbal = gimbal;
    emit activeGimbalChanged();
}

void GimbalController::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    // Until the parameters are ready everything is dropped, heartbeats included, so no request
    // goes out and no retry is spent before then.
    if (!_vehicle->parameterManager() || !_vehicle->parameterManager()->parametersReady()) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION:
        _handleGimbalManagerInformation(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS:
        _handleGimbalManagerStatus(message);
        break;
    case MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS:
        _handleGimbalDeviceAttitudeStatus(message);
        break;
    default:
        break;
    }
}

// Asks a component for gimbal manager information once per heartbeat until it answers or its six
// tries are used up. A component that is no gimbal manager therefore costs six requests and is
// then left alone.
void GimbalController::_handleHeartbeat(const mavlink_message_t &message)
{
    // This test must come before the operator[] below, which inserts the missing entry and would
    // make each component look known.
    if (!_potentialManagers.contains(message.compid)) {
        qCDebug(GimbalControllerLog) << "new potential gimbal manager component:" << message.compid;
    }
    PotentialManager &manager = _potentialManagers[message.compid];
    if (!manager.receivedInformation && manager.requestInformationRetries > 0) {
        _requestGimbalInformation(message.compid);
        --manager.requestInformationRetries;
    }
}

Gimbal *GimbalController::_gimbalFor(GimbalPairId pairId)
{
    // A reference into the map: operator[] inserts a null pointer for an unknown pair, and the
    // assignment below stores the new gimbal in that same entry. A copy of the pointer would leave
    // the entry null and create another gimbal on the next message.
    Gimbal *&gimbal = _gimbalsByPair[pairId];
    if (!gimbal) {
        gimbal = new Gimbal(this);
    }
    return gimbal;
}

void GimbalController::_handleGimbalManagerInformation(const mavlink_message_t &message)
{
    mavlink_gimbal_manager_information_t information{};
    mavlink_msg_gimbal_manager_information_decode(&message, &information);
    if (information.gimbal_device_id == 0) {
        qCWarning(GimbalControllerLog) << "_handleGimbalManagerInformation for invalid gimbal device:" << 0
                                       << ", from component id:" << message.compid;
        return;
    }
    qCDebug(GimbalControllerLog) << "_handleGimbalManagerInformation for gimbal device:"
                                 << information.gimbal_device_id << ", component id:" << message.compid;

    const GimbalPairId pairId(message.compid, information.gimbal_device_id);
    Gimbal *gimbal = _gimbalFor(pairId);
    // Both ids are overwritten without a check, unlike in the status handler, which fills in only
    // an id that is still 0.
    gimbal->managerCompid()->setRawValue(message.compid);
    gimbal->deviceId()->setRawValue(information.gimbal_device_id);
    gimbal->setCapabilityFlags(information.cap_flags);
    if (!gimbal->receivedInformation) {
        qCDebug(GimbalControllerLog) << "gimbal manager with compId:" << message.compid
                                     << " is responsible for gimbal device:" << information.gimbal_device_id;
    }
    gimbal->receivedInformation = true;
    // Ends the heartbeat-driven requests to this manager. If it has further devices, their gimbals
    // still ask through their own counters in _checkComplete.
    _potentialManagers[message.compid].receivedInformation = true;
    _checkComplete(gimbal, pairId);
}

void GimbalController::_handleGimbalManagerStatus(const mavlink_message_t &message)
{
    mavlink_gimbal_manager_status_t status{};
    mavlink_msg_gimbal_manager_status_decode(&message, &status);
    if (status.gimbal_device_id == 0) {
        qCDebug(GimbalControllerLog) << "gimbal manager with compId:" << message.compid
                                     << "reported status of gimbal device id:" << 0
                                     << "which is not a valid gimbal device id";
        return;
    }

    const GimbalPairId pairId(message.compid, status.gimbal_device_id);
    Gimbal *gimbal = _gimbalFor(pairId);
    // An id of 0 counts as not yet known, which happens when status arrives before information. An
    // id that is already set is kept, and a mismatch is only logged.
    const uint deviceId = gimbal->deviceId()->rawValue().toUInt();
    if (deviceId == 0) {
        gimbal->deviceId()->setRawValue(status.gimbal_device_id);
    } else if (deviceId != status.gimbal_device_id) {
        qCWarning(GimbalControllerLog) << "conflicting GIMBAL_MANAGER_STATUS.gimbal_device_id:"
                                       << status.gimbal_device_id;
    }
    const uint managerCompid = gimbal->managerCompid()->rawValue().toUInt();
    if (managerCompid == 0) {
        gimbal->managerCompid()->setRawValue(message.compid);
    } else if (managerCompid != message.compid) {
        qCWarning(GimbalControllerLog) << "conflicting GIMBAL_MANAGER_STATUS compid:" << message.compid;
    }
    if (!gimbal->receivedStatus) {
        qCDebug(GimbalControllerLog) << "_handleGimbalManagerStatus: gimbal manager with compId" << message.compid
                                     << "is responsible for gimbal device" << status.gimbal_device_id;
    }
    gimbal->receivedStatus = true;

    // Control is ours only if both ids match the pair that acquireGimbalControl sends. Another
    // program with our system id but a different component id counts as someone else, and a 0 in
    // either id means that no one is in control.
    const bool haveControl = status.primary_control_sysid == MAVLinkProtocol::getSystemId() &&
                             status.primary_control_compid == _stationComponentId;
    const bool othersHaveControl =
        !haveControl && status.primary_control_sysid != 0 && status.primary_control_compid != 0;
    gimbal->setGimbalHaveControl(haveControl);
    gimbal->setGimbalOthersHaveControl(othersHaveControl);
    _checkComplete(gimbal, pairId);
}

void GimbalController::_handleGimbalDeviceAttitudeStatus(const mavlink_message_t &message)
{
    mavlink_gimbal_device_attitude_status_t attitude{};
    mavlink_msg_gimbal_device_attitude_status_decode(&message, &attitude);

    GimbalPairId pairId;
    // Ids 1 to 6 name a device that sits behind the sending manager and 0 means that the sender is
    // itself the device, so a larger value cannot be used here.
    if (attitude.gimbal_device_id > 6) {
        qCDebug(GimbalControllerLog) << "_handleGimbalDeviceAttitudeStatus for invalid device id: "
                                     << attitude.gimbal_device_id << " from component id: " << message.compid;
        return;
    }
    if (attitude.gimbal_device_id == 0) {
        // A gimbal device that reports for itself: the gimbal whose device is the sender.
        bool found = false;
        for (auto it = _gimbalsByPair.cbegin(); it != _gimbalsByPair.cend(); ++it) {
            // The sender is the device, so its manager has to come from a gimbal already known.
            // With a gimbal stored under manager 1 and device 154, a message from component 154
            // yields the pair (1, 154). Before information or status has named that device, the
            // message is dropped.
            if (it.value()->deviceId()->rawValue().toUInt() == message.compid) {
                pairId = GimbalPairId(it.key().first, message.compid);
                found = true;
                break;
            }
        }
        if (!found) {
            qCDebug(GimbalControllerLog) << "_handleGimbalDeviceAttitudeStatus for unknown device id:"
                                         << message.compid << "from component id:" << message.compid;
            return;
        }
    } else {
        pairId = GimbalPairId(message.compid, attitude.gimbal_device_id);
    }

    Gimbal *gimbal = _gimbalFor(pairId);
    gimbal->setRetracted(attitude.flags & GIMBAL_DEVICE_FLAGS_RETRACT);
    gimbal->setYawLock(attitude.flags & GIMBAL_DEVICE_FLAGS_YAW_LOCK);
    gimbal->setNeutral(attitude.flags & GIMBAL_DEVICE_FLAGS_NEUTRAL);

    // The quaternion is in w, x, y, z order and is expanded to a rotation matrix. If it is
    // slightly off unit length, all entries scale alike: the ratios inside atan2 are unaffected,
    // and only the asin needs its argument limited.
    const double w = attitude.q[0], x = attitude.q[1], y = attitude.q[2], z = attitude.q[3];
    const double m00 = w * w + x * x - y * y - z * z;
    const double m01 = 2 * (x * y - w * z);
    const double m02 = 2 * (w * y + x * z);
    const double m10 = 2 * (x * y + w * z);
    const double m11 = w * w - x * x + y * y - z * z;
    const double m12 = 2 * (y * z - w * x);
    const double m20 = 2 * (x * z - w * y);
    const double m21 = 2 * (w * x + y * z);
    const double m22 = w * w - x * x - y * y + z * z;
    // A float quaternion a little off unit length can put -m20 just past 1.
    const double pitch = std::asin(std::clamp(-m20, -1.0, 1.0));
    double roll = 0;
    double yaw = 0;
    if (std::fabs(pitch - M_PI_2) < 0.001 || std::fabs(pitch + M_PI_2) < 0.001) {
        yaw = std::atan2(m12 - m01, m02 + m11);
    } else {
        // Both pairs of arguments shrink with the cosine of the pitch, so these angles lose their
        // meaning near straight up or down. Within 0.001 rad (about 0.06 degrees) of that the
        // other branch is taken and roll stays 0.
        roll = std::atan2(m21, m22);
        yaw = std::atan2(m10, m00);
    }
    constexpr double toDegrees = 57.29578;
    const float rollDeg = float(roll * toDegrees);
    const float pitchDeg = float(pitch * toDegrees);
    const float yawDeg = float(yaw * toDegrees);

    gimbal->absoluteRoll()->setRawValue(rollDeg);
    gimbal->absolutePitch()->setRawValue(pitchDeg);
    const float heading = _vehicleHeading();
    // The reported yaw is in one frame only, and the heading supplies the other. One wrap in one
    // direction is enough for a heading of 0 to 360: an absolute yaw of -170 at heading 350 gives
    // -520, then -160; a body yaw of 20 at heading 350 gives 370, then 10.
    if (_yawIsAbsolute(attitude.flags)) {
        float bodyYaw = yawDeg - heading;
        if (bodyYaw < -180.0f) {
            bodyYaw += 360.0f;
        }
        gimbal->absoluteYaw()->setRawValue(yawDeg);
        gimbal->bodyYaw()->setRawValue(bodyYaw);
    } else {
        float absoluteYaw = yawDeg + heading;
        if (absoluteYaw > 180.0f) {
            absoluteYaw -= 360.0f;
        }
        gimbal->bodyYaw()->setRawValue(yawDeg);
        gimbal->absoluteYaw()->setRawValue(absoluteYaw);
    }
    gimbal->receivedAttitude = true;
    _checkComplete(gimbal, pairId);
}

// Sent with error display off, because the component asked may not be a gimbal manager at all and
// a failure is then expected.
void GimbalController::_requestGimbalInformation(uint8_t compid)
{
    qCDebug(GimbalControllerLog) << "_requestGimbalInformation(" << compid << ")";
    if (_vehicle) {
        _vehicle->sendMavCommand(compid, MAV_CMD_REQUEST_MESSAGE, false,
                                 float(MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION));
    }
}

// Runs after each information, status or attitude message for the gimbal. It makes at most one
// attempt per missing kind, then publishes the gimbal if nothing is missing.
void GimbalController::_checkComplete(Gimbal *gimbal, GimbalPairId pairId)
{
    if (gimbal->isComplete) {
        return;
    }
    const uint8_t manager = pairId.first;
    const uint8_t device = pairId.second;

    if (!gimbal->receivedInformation && gimbal->requestInformationRetries > 0) {
        _requestGimbalInformation(manager);
        --gimbal->requestInformationRetries;
    }

    QElapsedTimer &lastRequest = lastStatusRequest();
    // The timer is invalid until first started, so the very first request goes out at once. After
    // that, gimbals of all vehicles share one request per interval; a gimbal held back keeps its
    // retry and tries again on its next message.
    if (!gimbal->receivedStatus && gimbal->requestStatusRetries > 0 &&
        (!lastRequest.isValid() || lastRequest.elapsed() > ZvtTimerScale::ms(statusRequestIntervalMs))) {
        lastRequest.start();
        // The interval is in microseconds: 0 asks for the default rate and 5000000 for one message
        // every 5 seconds. The slower rate is asked for with the last two retries.
        const float interval = gimbal->requestStatusRetries > 2 ? 0.0f : 5000000.0f;
        _vehicle->sendMavCommand(manager, MAV_CMD_SET_MESSAGE_INTERVAL, false,
                                 float(MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS), interval);
        --gimbal->requestStatusRetries;
        qCDebug(GimbalControllerLog) << "attempt to set GIMBAL_MANAGER_STATUS message at"
                                     << (gimbal->requestStatusRetries > 2 ? "default rate" : "0.2 Hz")
                                     << "interval for device:" << device << "manager compID:" << manager
                                     << ", retries remaining:" << gimbal->requestStatusRetries;
    }

    if (!gimbal->receivedAttitude && gimbal->requestAttitudeRetries > 0) {
        // The attitude request waits for the information, so its three retries are not used up
        // while the manager has yet to describe the device. Returning here skips no completion,
        // since information is still missing.
        if (!gimbal->receivedInformation) {
            return;
        }
        if (device != 0) {
            // A device id of 7 or more is a component id of its own and is asked directly, for
            // example 154. Ids 1 to 6 are not components, so their manager is asked instead.
            const int target = device >= 7 ? device : manager;
            _vehicle->sendMavCommand(target, MAV_CMD_SET_MESSAGE_INTERVAL, false,
                                     float(MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS), 0.0f);
            --gimbal->requestAttitudeRetries;
        }
    }

    if (!gimbal->receivedInformation || !gimbal->receivedStatus || !gimbal->receivedAttitude) {
        return;
    }
    // Set before publishing; the test at the top then keeps later messages from appending the
    // gimbal a second time.
    gimbal->isComplete = true;
    // The first gimbal to complete becomes the active one; later ones do not displace it.
    if (!_activeGimbal) {
        qCDebug(GimbalControllerLog) << "Set active gimbal:" << gimbal;
        _activeGimbal = gimbal;
        emit activeGimbalChanged();
    }
    _gimbals->append(gimbal);
    // The group name joins the prefix and both ids: manager 1 and device 154 give "gimbal1154".
    gimbal->addTo(_vehicle, QStringLiteral("%1%2%3").arg(QStringLiteral("gimbal")).arg(manager).arg(device));
}

float GimbalController::_vehicleHeading() const
{
    return _vehicle->heading()->rawValue().toFloat();
}
