// The camera manager's message routing, camera discovery and field of view.

#include "ZvtCameraManager.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "GimbalControllerSettings.h"
#include "MavlinkCameraControl.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtTimerScale.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(ZvtCameraManagerLog)

namespace {

// Gives a T with all its bytes zero, padding included. The bytes are overwritten wholesale, so T
// must be a plain C struct such as the MAVLink payload types, not a class with a constructor or
// virtual methods.
template <typename T>
T zeroed()
{
    T out;
    std::memset(&out, 0, sizeof(out));
    return out;
}

// Height over width, 0.5625, used by _handleFovStatus for a component whose own aspect is unknown.
constexpr double kDefaultAspect = 9.0 / 16.0;

} // namespace

// ---- Routing

void ZvtCameraManager::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (!_vehicle || message.sysid != _vehicle->id()) {
        return;
    }
    // Camera components get the full set of handlers and leave at the return after the switch, on
    // ArduPilot vehicles too. The second switch therefore sees only component ids outside this
    // range.
    if (message.compid >= MAV_COMP_ID_CAMERA && message.compid <= MAV_COMP_ID_CAMERA6) {
        switch (message.msgid) {
        case MAVLINK_MSG_ID_HEARTBEAT:
            _handleHeartbeat(message);
            break;
        case MAVLINK_MSG_ID_BATTERY_STATUS:
            _handleBatteryStatus(message);
            break;
        case MAVLINK_MSG_ID_CAMERA_INFORMATION:
            _handleCameraInfo(message);
            break;
        case MAVLINK_MSG_ID_CAMERA_SETTINGS:
            _handleCameraSettings(message);
            break;
        case MAVLINK_MSG_ID_STORAGE_INFORMATION:
            _handleStorageInfo(message);
            break;
        case MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS:
            _handleCaptureStatus(message);
            break;
        case MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION:
            _handleVideoStreamInfo(message);
            // The signal follows each of these messages, even when no camera was found to take it.
            emit streamChanged();
            break;
        case MAVLINK_MSG_ID_VIDEO_STREAM_STATUS:
            _handleVideoStreamStatus(message);
            break;
        case MAVLINK_MSG_ID_CAMERA_FOV_STATUS:
            _handleFovStatus(message);
            break;
        case MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS:
            _handleTrackingImageStatus(message);
            break;
        case MAVLINK_MSG_ID_PARAM_EXT_VALUE:
            _handleParamExtValue(message);
            break;
        case MAVLINK_MSG_ID_PARAM_EXT_ACK:
            _handleParamExtAck(message);
            break;
        default:
            break;
        }
        return;
    }
    // The autopilot of an ArduPilot vehicle may speak for a camera.
    if (!_vehicle->apmFirmware()) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_CAMERA_INFORMATION:
        // Registering comes first because _handleCameraInfo ignores a component that has no entry
        // in _cameraInfoRequest.
        _registerComponent(message);
        _handleCameraInfo(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_SETTINGS:
        _registerComponent(message);
        _handleCameraSettings(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS:
        _registerComponent(message);
        _handleCaptureStatus(message);
        break;
    case MAVLINK_MSG_ID_HEARTBEAT: {
        // An autopilot heartbeat creates no entry and triggers no request; it only refreshes an
        // entry whose camera information has already arrived. value() returns null for an unknown
        // key and inserts nothing.
        CameraStruct *entry = _cameraInfoRequest.value(QString::number(message.compid));
        if (entry && entry->infoReceived) {
            entry->heard();
        }
        break;
    }
    default:
        break;
    }
}

// Defines a handler that decodes one message type and passes it to the camera of the sending
// component. Without such a camera the message is dropped undecoded. The payload is a local that
// ends with the handler, so a camera method must copy whatever it wants to keep.
#define ZVT_CAMERA_FORWARDER(function, type, decoder, handler)                                                      \
    void ZvtCameraManager::function(const mavlink_message_t &message)                                             \
    {                                                                                                              \
        if (MavlinkCameraControl *camera = findCamera(message.compid)) {                                           \
            type payload = zeroed<type>();                                                                         \
            decoder(&message, &payload);                                                                           \
            camera->handler(payload);                                                                              \
        }                                                                                                          \
    }

ZVT_CAMERA_FORWARDER(_handleStorageInfo, mavlink_storage_information_t, mavlink_msg_storage_information_decode,
                     handleStorageInformation)
ZVT_CAMERA_FORWARDER(_handleCameraSettings, mavlink_camera_settings_t, mavlink_msg_camera_settings_decode, handleSettings)
ZVT_CAMERA_FORWARDER(_handleParamExtAck, mavlink_param_ext_ack_t, mavlink_msg_param_ext_ack_decode, handleParamExtAck)
ZVT_CAMERA_FORWARDER(_handleParamExtValue, mavlink_param_ext_value_t, mavlink_msg_param_ext_value_decode,
                     handleParamExtValue)
ZVT_CAMERA_FORWARDER(_handleCaptureStatus, mavlink_camera_capture_status_t, mavlink_msg_camera_capture_status_decode,
                     handleCameraCaptureStatus)
ZVT_CAMERA_FORWARDER(_handleVideoStreamInfo, mavlink_video_stream_information_t,
                     mavlink_msg_video_stream_information_decode, handleVideoStreamInformation)
ZVT_CAMERA_FORWARDER(_handleVideoStreamStatus, mavlink_video_stream_status_t, mavlink_msg_video_stream_status_decode,
                     handleVideoStreamStatus)
ZVT_CAMERA_FORWARDER(_handleBatteryStatus, mavlink_battery_status_t, mavlink_msg_battery_status_decode,
                     handleBatteryStatus)
ZVT_CAMERA_FORWARDER(_handleTrackingImageStatus, mavlink_camera_tracking_image_status_t,
                     mavlink_msg_camera_tracking_image_status_decode, handleCameraTrackingImageStatus)

#undef ZVT_CAMERA_FORWARDER

// ---- Discovery

void ZvtCameraManager::_handleHeartbeat(const mavlink_message_t &message)
{
    // The map is keyed by the component id as decimal text, so component 100 is "100". Every
    // lookup has to build its key the same way.
    const QString key = QString::number(message.compid);
    if (!_cameraInfoRequest.contains(key)) {
        qCDebug(ZvtCameraManagerLog) << "Hearbeat from " << message.compid;
        // The manager must be the entry's parent: the failure handlers in _requestCameraInfo get
        // back to the manager through entry->parent().
        auto *entry = new CameraStruct(this, message.compid, _vehicle);
        _cameraInfoRequest[key] = entry;
        _requestCameraInfo(entry);
        return;
    }
    CameraStruct *entry = _cameraInfoRequest.value(key);
    if (!entry) {
        qCWarning(ZvtCameraManagerLog) << Q_FUNC_INFO << "_cameraInfoRequest[" << key << "] is null";
        return;
    }
    // The silence has to be measured before heard() records this arrival. With an unscaled timeout
    // of 5000 ms, a heartbeat 3 s after the last one is merely noted, while one after 6 s starts
    // discovery again, unless the information is already there.
    if (entry->infoReceived || entry->lastHeartbeat.elapsed() <= ZvtTimerScale::ms(qint64(silentTimeoutMs))) {
        entry->heard();
        return;
    }
    qCDebug(ZvtCameraManagerLog) << "Camera" << message.compid
                                 << "reappeared after being silent. Resetting retry count and requesting info.";
    // A camera that used up its requests would be refused by _requestCameraInfo if the count
    // stayed at maxInfoRequests. The timer is stopped so that a retry left from the earlier round
    // does not send a second request beside the new one.
    entry->retryCount = 0;
    entry->backoffTimer.stop();
    entry->heard();
    _requestCameraInfo(entry);
}

// Creates or refreshes the entry but, unlike _handleHeartbeat, asks for nothing. It serves
// components outside the camera range, and the request for the autopilot's camera information is
// made by _requestAPMCameraInfo.
void ZvtCameraManager::_registerComponent(const mavlink_message_t &message)
{
    const QString key = QString::number(message.compid);
    if (CameraStruct *entry = _cameraInfoRequest.value(key)) {
        entry->heard();
        return;
    }
    qCDebug(ZvtCameraManagerLog) << "Hearbeat from " << message.compid;
    _cameraInfoRequest[key] = new CameraStruct(this, message.compid, _vehicle);
}

// Sends one request and picks its form by the retry count: even counts use the generic message
// request, odd ones the dedicated camera command, so a camera that supports just one of them is
// still reached. Counts 0 to 9 send; at 10 it gives up, until a heartbeat after a long silence
// resets the count.
void ZvtCameraManager::_requestCameraInfo(CameraStruct *cameraInfo)
{
    if (!cameraInfo || !_vehicle) {
        return;
    }
    const int n = cameraInfo->retryCount;
    if (n >= maxInfoRequests) {
        qCWarning(ZvtCameraManagerLog) << "Giving up requesting camera info after" << n << "attempts for compId"
                                       << cameraInfo->compID;
        return;
    }
    if (n % 2) {
        qCDebug(ZvtCameraManagerLog) << "Using MAV_CMD_REQUEST_CAMERA_INFORMATION for compId" << cameraInfo->compID;
        Vehicle::MavCmdAckHandlerInfo_s handlers;
        // The entry travels as a raw pointer and the answer may come after it was deleted. The
        // handler must therefore call isLive before it reads any member.
        handlers.resultContext = cameraInfo;
        handlers.onResult = [](void *context, int /*compId*/, const mavlink_command_ack_t &ack,
                               Vehicle::MavCmdResultFailureCode_t failureCode) {
            auto *entry = static_cast<CameraStruct *>(context);
            if (!CameraStruct::isLive(entry) || ack.result == MAV_RESULT_ACCEPTED) {
                return;
            }
            qCDebug(ZvtCameraManagerLog) << "MAV_CMD_REQUEST_CAMERA_INFORMATION failed. compId" << entry->compID
                                         << "Result:" << ack.result << "FailureCode:" << failureCode
                                         << "retryCount:" << entry->retryCount;
            static_cast<ZvtCameraManager *>(entry->parent())->_retryRequest(entry);
        };
        _vehicle->sendMavCommandWithHandler(&handlers, cameraInfo->compID, MAV_CMD_REQUEST_CAMERA_INFORMATION, 1);
        return;
    }
    qCDebug(ZvtCameraManagerLog) << "Using MAV_CMD_REQUEST_MESSAGE for compId" << cameraInfo->compID;
    _vehicle->requestMessage(
        [](void *context, MAV_RESULT result, Vehicle::RequestMessageFailureCode failureCode,
           const mavlink_message_t & /*message*/) {
            // The same liveness rule applies here. The message passed to this callback is left
            // unused, since _handleCameraInfo is where camera information is processed.
            auto *entry = static_cast<CameraStruct *>(context);
            if (!CameraStruct::isLive(entry) || result == MAV_RESULT_ACCEPTED) {
                return;
            }
            qCDebug(ZvtCameraManagerLog) << "MAV_CMD_REQUEST_MESSAGE:MAVLINK_MSG_ID_CAMERA_INFORMATION failed. compId"
                                         << entry->compID << "Result:" << result << "FailureCode:" << failureCode
                                         << "retryCount:" << entry->retryCount;
            static_cast<ZvtCameraManager *>(entry->parent())->_retryRequest(entry);
        },
        cameraInfo, cameraInfo->compID, MAVLINK_MSG_ID_CAMERA_INFORMATION);
}

// Counts the failure, then retries at once on odd counts and after a growing wait on even ones.
// Failure 1 switches to the other request form immediately, failure 2 waits 2 s, failure 3 goes at
// once, failure 4 waits 4 s, then 8 s at 6 and 16 s at 8. After failure 10 the wait is 32 s, and
// the call that follows only logs that it gives up.
void ZvtCameraManager::_retryRequest(CameraStruct *cameraInfo)
{
    const int n = ++cameraInfo->retryCount;
    if (n < 2 || n % 2) {
        _requestCameraInfo(cameraInfo);
        return;
    }
    const int delayMs = retryDelayMs(n);
    qCDebug(ZvtCameraManagerLog) << "Waiting" << delayMs / 1000 << "seconds before retry for compId"
                                 << cameraInfo->compID;
    // The old connection has to go first: each pass connects a new lambda, and without the
    // disconnect one timeout would send several requests. The lambda may hold the bare pointer
    // because the timer is a member of that entry and cannot fire once the entry is gone.
    cameraInfo->backoffTimer.stop();
    (void)cameraInfo->backoffTimer.disconnect();
    (void)connect(&cameraInfo->backoffTimer, &QTimer::timeout, this,
                  [this, cameraInfo]() { _requestCameraInfo(cameraInfo); });
    cameraInfo->backoffTimer.start(ZvtTimerScale::ms(delayMs));
}

void ZvtCameraManager::_handleCameraInfo(const mavlink_message_t &message)
{
    // This comes before the checks below, so even an ignored message ends the wait that would
    // repeat the autopilot request.
    if (_waitCameraInfoTimer.isActive()) {
        _waitCameraInfoTimer.stop();
    }
    qCDebug(ZvtCameraManagerLog) << "_handleCameraInfo";
    CameraStruct *entry = _cameraInfoRequest.value(QString::number(message.compid));
    if (!entry) {
        qCDebug(ZvtCameraManagerLog) << "Ignoring - Camera info not requested for component" << message.compid;
        return;
    }
    // Cameras may send their information repeatedly, and a second control for the same component
    // must not be created.
    if (entry->infoReceived) {
        qCDebug(ZvtCameraManagerLog) << "Ignoring - Already received camera info for component" << message.compid;
        return;
    }

    auto info = zeroed<mavlink_camera_information_t>();
    mavlink_msg_camera_information_decode(&message, &info);
    // model_name is a fixed-size field that need not end in a NUL, hence the bounded length below.
    const char *model = reinterpret_cast<const char *>(info.model_name);
    qCDebug(ZvtCameraManagerLog) << "Camera information received from" << message.compid << "Model:"
                                 << QString::fromLatin1(model, qsizetype(strnlen(model, sizeof(info.model_name))));
    qCDebug(ZvtCameraManagerLog) << "Creating MavlinkCameraControl for camera";
    // Without a firmware plugin, or when it returns no control, infoReceived stays false and the
    // retry state is untouched, so a later message can try again.
    if (MavlinkCameraControl *camera =
            _vehicle->firmwarePlugin() ? _vehicle->firmwarePlugin()->createCameraControl(&info, _vehicle,
                                                                                         message.compid, this)
                                       : nullptr) {
        _addCamera(camera);
        entry->infoReceived = true;
        entry->retryCount = 0;
        entry->backoffTimer.stop();
        qCDebug(ZvtCameraManagerLog) << "Success for compId" << message.compid << "- reset retry counter";
    }

    // Vertical over horizontal, from the resolution if both sides are known, else from the sensor
    // size. 1920 x 1080 gives 0.5625; no resolution and a 6.4 x 4.8 sensor give 0.75. With
    // neither, NaN is stored and _handleFovStatus falls back to the default. The value is kept
    // even if no control was created.
    double aspect = qQNaN();
    if (info.resolution_h != 0 && info.resolution_v != 0) {
        aspect = double(info.resolution_v) / double(info.resolution_h);
    } else if (info.sensor_size_h > 0.0f && info.sensor_size_v > 0.0f) {
        aspect = double(info.sensor_size_v) / double(info.sensor_size_h);
    }
    _aspectByCompId[message.compid] = aspect;
}

// ---- ArduPilot autopilot cameras

void ZvtCameraManager::_requestAPMCameraInfo()
{
    if (!_vehicle || !_vehicle->apmFirmware()) {
        return;
    }
    // An autopilot without a camera is asked as often as a silent camera component, then no more.
    if (_apmInfoRequests >= maxInfoRequests) {
        qCDebug(ZvtCameraManagerLog) << "Giving up requesting camera info from the autopilot after" << _apmInfoRequests
                                     << "attempts";
        return;
    }
    // Counted before sending, because _apmInfoDelayMs reads the count when the answer arrives and
    // must include this request.
    ++_apmInfoRequests;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.resultContext = this;
    handlers.onResult = [](void *context, int /*compId*/, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        auto *manager = static_cast<ZvtCameraManager *>(context);
        // The manager may have been destroyed while the command was under way, so its liveness is
        // tested before anything else.
        if (!_isLiveManager(manager) || ack.command != MAV_CMD_REQUEST_MESSAGE) {
            return;
        }
        // Here the command got a result, whatever it was, and the information has time to arrive
        // before the next request; _handleCameraInfo stops this timer. On other failures the
        // request is repeated after the shorter base wait. Passing the manager as the context of
        // singleShot makes Qt drop the call if the manager is destroyed first.
        if (failureCode == Vehicle::MavCmdResultOnly) {
            manager->_waitCameraInfoTimer.start(ZvtTimerScale::ms(manager->_apmInfoDelayMs(apmInfoWaitMs)));
        } else {
            QTimer::singleShot(ZvtTimerScale::ms(manager->_apmInfoDelayMs(apmInfoRetryMs)), manager,
                               &ZvtCameraManager::_requestAPMCameraInfo);
        }
    };
    _vehicle->sendMavCommandWithHandler(&handlers, _vehicle->defaultComponentId(), MAV_CMD_REQUEST_MESSAGE,
                                        MAVLINK_MSG_ID_CAMERA_INFORMATION);
}

// Only even request counts can lengthen the wait. With a base of 3000 ms, request 2 still waits
// 3000 because its schedule value is 2000, request 4 waits 4000, request 6 waits 8000, and odd
// requests keep 3000.
int ZvtCameraManager::_apmInfoDelayMs(int baseMs) const
{
    const int n = _apmInfoRequests;
    return (n >= 2 && n % 2 == 0) ? std::max(baseMs, retryDelayMs(n)) : baseMs;
}

void ZvtCameraManager::_waitCameraInfoTimeout()
{
    _requestAPMCameraInfo();
}

// ---- Field of view

void ZvtCameraManager::_handleFovStatus(const mavlink_message_t &message)
{
    auto fov = zeroed<mavlink_camera_fov_status_t>();
    mavlink_msg_camera_fov_status_decode(&message, &fov);
    const double hfov = fov.hfov;
    // NaN would pass both comparisons, so it needs the separate finite test. At 180 degrees the
    // half angle reaches 90, where the tangent below has no usable value.
    if (!std::isfinite(hfov) || hfov <= 0.0 || hfov >= 180.0) {
        return;
    }
    double aspect = _aspectByCompId.value(message.compid, qQNaN());
    if (!std::isfinite(aspect) || aspect <= 0.0) {
        aspect = kDefaultAspect;
    }
    // Scaling applies to the tangent of the half angle, not to the angle itself. For 60 degrees
    // and an aspect of 0.5625: tan(30) is 0.577, times 0.5625 is 0.325, whose arctangent is about
    // 18 degrees, so the vertical field is about 36 degrees.
    const double vfov = qRadiansToDegrees(2.0 * std::atan(std::tan(qDegreesToRadians(hfov) * 0.5) * aspect));
    if (!std::isfinite(vfov) || vfov <= 0.0 || vfov >= 180.0) {
        qCWarning(ZvtCameraManagerLog) << "Invalid calculated VFOV:" << vfov << "hfov:" << hfov << "aspect:" << aspect
                                       << "compId:" << message.compid;
        return;
    }
    // There is one pair of settings for all components, so the latest valid status wins. Both
    // angles are checked before either is written, which keeps the pair consistent.
    GimbalControllerSettings *settings = SettingsManager::instance()->gimbalControllerSettings();
    settings->cameraHFov()->setRawValue(hfov);
    settings->cameraVFov()->setRawValue(vfov);
}

void ZvtCameraManager::requestCameraFovForComp(int compId)
{
    if (!_vehicle) {
        qCWarning(ZvtCameraManagerLog) << "requestCameraFovForComp: vehicle is null";
        return;
    }
    // The callback only logs. A status from a camera component reaches the settings through
    // _mavlinkMessageReceived and _handleFovStatus. The context is not used, so a late answer does
    // not touch the manager.
    _vehicle->requestMessage(
        [](void * /*context*/, MAV_RESULT result, Vehicle::RequestMessageFailureCode failureCode,
           const mavlink_message_t &message) {
            if (result != MAV_RESULT_ACCEPTED) {
                qCDebug(ZvtCameraManagerLog) << "CAMERA_FOV_STATUS request failed, result:" << result << "failure:"
                                             << failureCode;
            } else if (failureCode == Vehicle::RequestMessageOk && message.msgid != MAVLINK_MSG_ID_CAMERA_FOV_STATUS) {
                qCDebug(ZvtCameraManagerLog) << "Unexpected msg id:" << message.msgid;
            }
        },
        this, compId, MAVLINK_MSG_ID_CAMERA_FOV_STATUS);
}
