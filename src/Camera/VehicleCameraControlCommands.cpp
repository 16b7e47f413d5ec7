// VehicleCameraControl: user commands, persisted capture options, video streams and tracking.
#include "VehicleCameraControl.h"

#include "Fact.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtCameraManager.h"
#include "ZvtTimerScale.h"
#include "ZvtVideoStreamInfo.h"

#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

#include <cmath>
#include <cstring>
#include <memory>

// Stores one value under a key in the application's settings. The caller owns the object that
// createSettings() returns, so the unique_ptr deletes it on leaving, and QSettings then takes care
// of writing what is pending. The key goes through QLatin1String and must be plain Latin-1 text.
void VehicleCameraControl::_writeSetting(const char *key, const QVariant &value)
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->setValue(QLatin1String(key), value);
}

void VehicleCameraControl::setCameraModeVideo()
{
    qCDebug(CameraControlLog) << "setCameraModeVideo()";
    // Asking for the mode the camera is already in sends nothing. A camera without modes is also
    // left alone, since there is nothing to switch.
    if (_resetting || !hasModes() || _cameraMode == CAM_MODE_VIDEO) {
        return;
    }
    // When the camera has a mode setting, writing that Fact is the way to switch, which keeps the
    // shown setting and the camera in step. The command is the fallback for a camera without one;
    // its first parameter is 0 and the second carries the mode.
    if (Fact *modeFact = mode()) {
        modeFact->setRawValue(CAM_MODE_VIDEO);
    } else {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_MODE, true, 0, CAM_MODE_VIDEO);
    }
    // Done at once, without waiting for the camera's answer, so the new mode is taken as current
    // straight after the request.
    _storeCameraMode(CAM_MODE_VIDEO);
}

// Takes the same two routes as setCameraModeVideo(). From survey mode it does send a request,
// because the early return compares with CAM_MODE_PHOTO alone.
void VehicleCameraControl::setCameraModePhoto()
{
    qCDebug(CameraControlLog) << "setCameraModePhoto()";
    if (_resetting || !hasModes() || _cameraMode == CAM_MODE_PHOTO) {
        return;
    }
    if (Fact *modeFact = mode()) {
        modeFact->setRawValue(CAM_MODE_PHOTO);
    } else {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_MODE, true, 0, CAM_MODE_PHOTO);
    }
    _storeCameraMode(CAM_MODE_PHOTO);
}

void VehicleCameraControl::toggleCameraMode()
{
    if (_resetting) {
        return;
    }
    // Survey mode counts as a photo mode here, so toggling from it leads to video. A mode that is
    // none of the three leaves the camera as it is.
    if (_cameraMode == CAM_MODE_PHOTO || _cameraMode == CAM_MODE_SURVEY) {
        setCameraModeVideo();
    } else if (_cameraMode == CAM_MODE_VIDEO) {
        setCameraModePhoto();
    }
}

void VehicleCameraControl::setCameraMode(CameraMode cameraMode)
{
    qCDebug(CameraControlLog) << "setCameraMode(" << cameraMode << ")";
    if (_resetting) {
        return;
    }
    // Just video and photo can be chosen this way. Survey mode, though a camera may report it,
    // ends in the last branch and sends nothing.
    if (cameraMode == CAM_MODE_VIDEO) {
        setCameraModeVideo();
    } else if (cameraMode == CAM_MODE_PHOTO) {
        setCameraModePhoto();
    } else {
        qCDebug(CameraControlLog) << "setCameraMode() Invalid mode:" << cameraMode;
    }
}

bool VehicleCameraControl::takePhoto()
{
    qCDebug(CameraControlLog) << "takePhoto()";
    if (!capturesPhotos()) {
        qCWarning(CameraControlLog) << "Camera does not handle image capture";
        return false;
    }
    // A camera without modes takes photos and videos whatever mode it reports.
    if (hasModes() && _cameraMode == CAM_MODE_VIDEO && !photosInVideoMode()) {
        qCWarning(CameraControlLog) << "Camera does not handle image capture while in video mode";
        return false;
    }
    // 0 is the idle state. Because a photo sets the status to 1 further down, a second call is
    // refused until the status has gone back to 0.
    if (_photoCaptureStatus != 0) {
        qCWarning(CameraControlLog) << "Camera not idle";
        return false;
    }
    if (_resetting) {
        return false;
    }
    // Parameters two and three are interval and count. Time-lapse with a lapse of 2.5 and a count
    // of 10 sends 0, 2.5, 10; a single photo sends 0, 0, 1 whatever the stored lapse values are.
    const bool timeLapse = _photoCaptureMode == PHOTO_CAPTURE_TIMELAPSE;
    (void)_sendCameraCommand(MAV_CMD_IMAGE_START_CAPTURE, false, 0, timeLapse ? float(_photoLapse) : 0.0f,
                             timeLapse ? float(_photoLapseCount) : 1.0f);
    // Set before any answer arrives, so that further calls are blocked from this moment and not
    // from the camera's next status message.
    _setPhotoCaptureStatus(1);
    _captureInfoRetries = 0;
    _grabImage(QString());
    return true;
}

bool VehicleCameraControl::stopTakePhoto()
{
    qCDebug(CameraControlLog) << "stopTakePhoto()";
    // States 2 and 3 can be stopped. Idle (0) and the state 1 that takePhoto() sets are refused,
    // so a single photo cannot be cancelled here.
    if (_resetting || (_photoCaptureStatus != 2 && _photoCaptureStatus != 3) || !capturesPhotos()) {
        return false;
    }
    (void)_sendCameraCommand(MAV_CMD_IMAGE_STOP_CAPTURE, false);
    _setPhotoCaptureStatus(0);
    _captureInfoRetries = 0;
    return true;
}

bool VehicleCameraControl::startVideoRecording()
{
    qCDebug(CameraControlLog) << "startVideoRecording()";
    // The mode matters just for a camera that has modes: in photo mode it must be able to record
    // there. A recording already running is refused, so that a second start is not sent.
    if (_resetting || !capturesVideo() || (hasModes() && _cameraMode == CAM_MODE_PHOTO && !videoInPhotoMode())
        || _videoCaptureStatus == 1) {
        return false;
    }
    (void)_sendCameraCommand(MAV_CMD_VIDEO_START_CAPTURE, false);
    // True says that the checks passed, not that the camera records. _videoCaptureStatus is left
    // alone here, unlike the photo status in takePhoto().
    return true;
}

bool VehicleCameraControl::stopVideoRecording()
{
    qCDebug(CameraControlLog) << "stopVideoRecording()";
    if (_resetting || _videoCaptureStatus != 1) {
        return false;
    }
    (void)_sendCameraCommand(MAV_CMD_VIDEO_STOP_CAPTURE, false);
    return true;
}

bool VehicleCameraControl::toggleVideoRecording()
{
    if (_resetting) {
        return false;
    }
    // Decides by the last known status. Until that changes after a start, another toggle is
    // treated as a start again.
    return _videoCaptureStatus == 1 ? stopVideoRecording() : startVideoRecording();
}

void VehicleCameraControl::resetSettings()
{
    qCDebug(CameraControlLog) << "resetSettings()";
    if (_resetting) {
        return;
    }
    // Raised before the command goes out. From then on mode changes, captures, formatting and a
    // second reset return early for as long as the flag stays set.
    _resetting = true;
    (void)_sendCameraCommand(MAV_CMD_RESET_CAMERA_SETTINGS, true, 1);
}

void VehicleCameraControl::formatCard(int id)
{
    qCDebug(CameraControlLog) << "formatCard()";
    // The id becomes parameter one and picks the storage; the 1 after it asks for the format
    // itself.
    if (_resetting || !_vehicle) {
        return;
    }
    (void)_sendCameraCommand(MAV_CMD_STORAGE_FORMAT, true, float(id), 1);
}

// Moves the zoom by one step per call. In MAVLink a direction of 1 zooms in (tele) and -1 zooms
// out (wide); the value is passed on unchecked.
void VehicleCameraControl::stepZoom(int direction)
{
    qCDebug(CameraControlLog) << "stepZoom()" << direction;
    if (_vehicle && hasZoom()) {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_ZOOM, false, ZOOM_TYPE_STEP, float(direction));
    }
}

// Keeps zooming in the given direction until stopZoom() is called, so each start needs a matching
// stop.
void VehicleCameraControl::startZoom(int direction)
{
    qCDebug(CameraControlLog) << "startZoom()" << direction;
    if (_vehicle && hasZoom()) {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_ZOOM, false, ZOOM_TYPE_CONTINUOUS, float(direction));
    }
}

// MAVLink has no separate stop for zooming: a continuous zoom with direction 0 ends the movement.
void VehicleCameraControl::stopZoom()
{
    qCDebug(CameraControlLog) << "stopZoom()";
    if (_vehicle && hasZoom()) {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_ZOOM, false, ZOOM_TYPE_CONTINUOUS, 0);
    }
}

void VehicleCameraControl::setZoomLevel(qreal level)
{
    qCDebug(CameraControlLog) << "setZoomLevel()" << level;
    // The level is a percentage of the zoom range and is clamped first: 130 is sent as 100 and -5
    // as 0. The _zoomLevel field is not touched, so zoomLevel() still returns the earlier value
    // after this call.
    if (hasZoom() && _vehicle) {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_ZOOM, false, ZOOM_TYPE_RANGE, float(qBound(0.0, level, 100.0)));
    }
}

void VehicleCameraControl::setFocusLevel(qreal level)
{
    qCDebug(CameraControlLog) << "setFocusLevel()" << level;
    // Clamped to 0..100 like the zoom level, and _focusLevel likewise stays as it was.
    if (hasFocus() && _vehicle) {
        (void)_sendCameraCommand(MAV_CMD_SET_CAMERA_FOCUS, false, FOCUS_TYPE_RANGE, float(qBound(0.0, level, 100.0)));
    }
}

void VehicleCameraControl::setPhotoCaptureMode(PhotoCaptureMode captureMode)
{
    if (_resetting) {
        return;
    }
    // Kept locally and in the settings; nothing is sent to the camera. The mode takes effect at
    // the next takePhoto(), which picks its parameters by it.
    _photoCaptureMode = captureMode;
    _writeSetting("PhotoCaptureMode", int(captureMode));
    emit photoCaptureModeChanged();
}

void VehicleCameraControl::setPhotoLapse(qreal interval)
{
    // No command goes out here: a running time-lapse keeps its interval, and the new one applies
    // from the next takePhoto().
    _photoLapse = interval;
    _writeSetting("PhotoLapse", interval);
    emit photoLapseChanged();
}

void VehicleCameraControl::setPhotoLapseCount(int count)
{
    _photoLapseCount = count;
    _writeSetting("PhotoLapseCount", count);
    emit photoLapseCountChanged();
}

void VehicleCameraControl::setThermalMode(ThermalViewMode thermalMode)
{
    _writeSetting("ThermalMode", uint(thermalMode));
    _thermalMode = thermalMode;
    emit thermalModeChanged();
}

void VehicleCameraControl::setThermalOpacity(double value)
{
    // Clamping comes before the comparison, so at 100 a request for 150 counts as no change.
    // Differences of up to 0.1 are dropped, which spares settings writes while a slider moves:
    // from 85, 85.05 is ignored and 85.5 is stored.
    value = qBound(0.0, value, 100.0);
    if (std::fabs(_thermalOpacity - value) > 0.1) {
        _thermalOpacity = value;
        _writeSetting("ThermalOpacity", value);
        emit thermalOpacityChanged();
    }
}

// ---- Streams

ZvtVideoStreamInfo *VehicleCameraControl::currentStreamInstance()
{
    // The label list leads to the stream by name, because thermal streams have no label. With a
    // thermal stream first in _streams and one named "EO" second, index 0 is "EO".
    if (_currentStream >= 0 && _currentStream < _streamLabels.size()) {
        return _streamByName(_streamLabels.at(_currentStream));
    }
    return nullptr;
}

ZvtVideoStreamInfo *VehicleCameraControl::thermalStreamInstance()
{
    // The first thermal stream in order of arrival wins. The result is null when the camera has
    // announced none.
    for (int i = 0; i < _streams->count(); i++) {
        auto *info = qobject_cast<ZvtVideoStreamInfo *>(_streams->get(i));
        if (info && info->isThermal()) {
            return info;
        }
    }
    return nullptr;
}

bool VehicleCameraControl::autoStream() const
{
    return hasVideoStream() && _streams->count() > 0;
}

void VehicleCameraControl::stopStream()
{
    // Without a current stream nothing is sent. Neither this nor resumeStream() changes
    // _currentStream, so the pair acts on the same stream as long as the selection stays.
    if (ZvtVideoStreamInfo *info = currentStreamInstance()) {
        (void)_sendCameraCommand(MAV_CMD_VIDEO_STOP_STREAMING, false, info->streamID());
    }
}

void VehicleCameraControl::resumeStream()
{
    if (ZvtVideoStreamInfo *info = currentStreamInstance()) {
        (void)_sendCameraCommand(MAV_CMD_VIDEO_START_STREAMING, false, info->streamID());
    }
}

namespace {

// The camera manager (the camera's parent) tells its users that the current stream changed.
void emitManagerStreamChanged(QObject *parent)
{
    // The cast gives null for a null parent or one of another type, and then no signal is sent.
    if (auto *manager = qobject_cast<ZvtCameraManager *>(parent)) {
        emit manager->streamChanged();
    }
}

} // namespace

void VehicleCameraControl::_startStreamDiscovery()
{
    if (!hasVideoStream()) {
        return;
    }
    // The information timer repeats, so discovery goes on even after a tick that sends nothing.
    // The status timer fires once per request and has to be started again by the next one.
    _streamInfoTimer.setSingleShot(false);
    _streamStatusTimer.setSingleShot(true);
    (void)connect(&_streamInfoTimer, &QTimer::timeout, this, &VehicleCameraControl::_streamInfoRetry,
                  Qt::UniqueConnection);
    (void)connect(&_streamStatusTimer, &QTimer::timeout, this, &VehicleCameraControl::_streamStatusRetry,
                  Qt::UniqueConnection);
    // Id 0 asks for all streams at once. The request starts the timer at one second, so the start
    // below has to come after it: restarting replaces that interval with the longer first wait.
    _requestStreamInfo(0);
    _streamInfoTimer.start(ZvtTimerScale::ms(streamInfoFirstRetryMs));
}

void VehicleCameraControl::_requestStreamInfo(uint8_t streamID)
{
    qCDebug(CameraControlLog) << "_requestStreamInfo() - stream:" << streamID << "retries:" << _streamInfoRetries;
    // Alternating covers cameras that know just one of the two forms. Discovery starts at 0 with
    // REQUEST_MESSAGE, the first retry sends the legacy command, the second REQUEST_MESSAGE again.
    if (_streamInfoRetries % 2 == 0) {
        qCDebug(CameraControlLog) << "_requestStreamInfo() - using REQUEST_MESSAGE";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION, streamID);
    } else {
        qCDebug(CameraControlLog) << "_requestStreamInfo() - using legacy MAV_CMD_REQUEST_VIDEO_STREAM_INFORMATION";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_VIDEO_STREAM_INFORMATION, false, streamID);
    }
    // Starting a running timer restarts it, so each request gets its full wait before the next
    // tick.
    _streamInfoTimer.start(ZvtTimerScale::ms(statusRetryMs));
}

void VehicleCameraControl::_requestStreamStatus(uint8_t streamID)
{
    qCDebug(CameraControlLog) << "_requestStreamStatus() - stream:" << streamID << "retries:" << _streamStatusRetries;
    // Same alternation as for stream information, but with its own counter.
    if (_streamStatusRetries % 2 == 0) {
        qCDebug(CameraControlLog) << "_requestStreamStatus() - using REQUEST_MESSAGE";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_VIDEO_STREAM_STATUS, streamID);
    } else {
        qCDebug(CameraControlLog) << "_requestStreamStatus() - using legacy MAV_CMD_REQUEST_VIDEO_STREAM_STATUS";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_VIDEO_STREAM_STATUS, false, streamID);
    }
    _streamStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
}

void VehicleCameraControl::_streamInfoRetry()
{
    // Raised before use, so the first retry already takes the legacy form. The limit grows with
    // the number of streams: with two expected, 12 ticks may ask and the 13th gives up.
    ++_streamInfoRetries;
    if (_streamInfoRetries > 6 * _expectedCount) {
        qCWarning(CameraControlLog) << "Giving up requesting video stream info";
        _streamInfoTimer.stop();
        // Streams found so far are still announced, so a camera that answers for part of its
        // streams remains usable.
        if (_streams->count() > 0) {
            emit autoStreamChanged();
            emitManagerStreamChanged(parent());
        }
        return;
    }
    // Counts on stream ids running from 1 to the announced count. One missing id is asked for per
    // tick: with 1 and 3 of three present, the request is for 2.
    for (int id = 1; id <= _expectedCount; id++) {
        if (!_streamById(uint8_t(id), false)) {
            _requestStreamInfo(uint8_t(id));
            return;
        }
    }
}

void VehicleCameraControl::handleVideoStreamInformation(const mavlink_video_stream_information_t &vi)
{
    // The uri field has no terminating zero when the address fills it, so strnlen() limits the
    // read to the array.
    qCDebug(CameraControlLog) << "handleVideoStreamInformation:" << vi.stream_id
                              << QString::fromUtf8(vi.uri, qsizetype(strnlen(vi.uri, sizeof(vi.uri))));
    _expectedCount = vi.count;
    // A repeated message for a known id creates no second entry; it can still update the expected
    // count and drive the timer below.
    if (!_streamById(vi.stream_id, false)) {
        qCDebug(CameraControlLog) << "Create stream handler for stream ID:" << vi.stream_id;
        // The camera is the parent and deletes the stream with itself. Setting C++ ownership keeps
        // the QML engine from collecting an object that has been handed to QML.
        auto *info = new ZvtVideoStreamInfo(vi, this);
        QQmlEngine::setObjectOwnership(info, QQmlEngine::CppOwnership);
        _streams->append(info);
        // A thermal stream gets no label and so cannot be picked through setCurrentStream(); it is
        // reached through thermalStreamInstance().
        if (info->isThermal()) {
            emit thermalStreamChanged();
        } else {
            _streamLabels.append(info->name());
            emit streamsChanged();
            emit streamLabelsChanged();
        }
    }
    // Thermal streams count as well. While some are missing, the restarted timer leads to a
    // request for the next one a second later.
    if (_streams->count() < _expectedCount) {
        // The retry counter is not reset here, so partial answers do not lengthen the total number
        // of tries.
        _streamInfoTimer.start(ZvtTimerScale::ms(statusRetryMs));
    } else if (_streamInfoTimer.isActive()) {
        // The active timer marks discovery as still running. Once it has been stopped, later
        // repeats of a message do not announce the streams again.
        qCDebug(CameraControlLog) << "All stream handlers done";
        _streamInfoTimer.stop();
        _streamInfoRetries = 0;
        emit autoStreamChanged();
        emitManagerStreamChanged(parent());
    }
}

void VehicleCameraControl::_streamStatusRetry()
{
    if (++_streamStatusRetries > maxStatusRetries) {
        qCWarning(CameraControlLog) << "Giving up requesting video stream status";
        _streamStatusTimer.stop();
        return;
    }
    // With no current stream nothing is sent, and since the timer is single-shot, the retries end
    // there.
    if (ZvtVideoStreamInfo *info = currentStreamInstance()) {
        _requestStreamStatus(info->streamID());
    }
}

void VehicleCameraControl::handleVideoStreamStatus(const mavlink_video_stream_status_t &vs)
{
    qCDebug(CameraControlLog) << "handleVideoStreamStatus() - stopping timer, resetting retries";
    // An answer for any stream ends the waiting, before it is known whether the id belongs to a
    // known stream.
    _streamStatusTimer.stop();
    _streamStatusRetries = 0;
    qCDebug(CameraControlLog) << "handleVideoStreamStatus:" << vs.stream_id;
    if (ZvtVideoStreamInfo *info = _streamById(vs.stream_id, true)) {
        (void)info->update(vs);
    }
}

// Passing warn as false suits discovery, where a missing id is expected; a status for an unknown
// stream passes true and is logged. An entry that is not a stream is logged and skipped.
ZvtVideoStreamInfo *VehicleCameraControl::_streamById(uint8_t id, bool warn)
{
    for (int i = 0; i < _streams->count(); i++) {
        auto *info = qobject_cast<ZvtVideoStreamInfo *>(_streams->get(i));
        if (!info) {
            qCCritical(CameraControlLog) << "Null ZvtVideoStreamInfo instance";
            continue;
        }
        if (info->streamID() == id) {
            return info;
        }
    }
    if (warn) {
        qCWarning(CameraControlLog) << "Stream id not found:" << id;
    }
    return nullptr;
}

ZvtVideoStreamInfo *VehicleCameraControl::_streamByName(const QString &name)
{
    for (int i = 0; i < _streams->count(); i++) {
        auto *info = qobject_cast<ZvtVideoStreamInfo *>(_streams->get(i));
        // The first stream with this name is returned, so names have to differ for each stream to
        // be reachable by its label.
        if (info && info->name() == name) {
            return info;
        }
    }
    return nullptr;
}

void VehicleCameraControl::setCurrentStream(int stream)
{
    // Choosing the current stream again does nothing, so it is not stopped and restarted. An index
    // outside the label list is ignored.
    if (stream == _currentStream || stream < 0 || stream >= _streamLabels.size()) {
        return;
    }
    // The old stream must be looked up and stopped before _currentStream changes, because
    // currentStreamInstance() follows that index.
    if (ZvtVideoStreamInfo *old = currentStreamInstance()) {
        qCDebug(CameraControlLog) << "Stopping stream:" << old->uri();
        (void)_sendCameraCommand(MAV_CMD_VIDEO_STOP_STREAMING, false, old->streamID());
    }
    _currentStream = stream;
    if (ZvtVideoStreamInfo *info = currentStreamInstance()) {
        qCDebug(CameraControlLog) << "Starting stream:" << info->uri();
        (void)_sendCameraCommand(MAV_CMD_VIDEO_START_STREAMING, false, info->streamID());
        // Asks for the state of the stream just started; the answer arrives in
        // handleVideoStreamStatus() and updates its entry.
        _requestStreamStatus(info->streamID());
    }
    emit currentStreamChanged();
    emitManagerStreamChanged(parent());
}

// ---- Tracking

void VehicleCameraControl::setTrackingEnabled(bool set)
{
    if (set == _trackingEnabled) {
        return;
    }
    // Changed before stopTracking(), so a late report from the camera is already taken as
    // inactive. Enabling sends nothing: tracking begins with startTrackingPoint() or
    // startTrackingRect().
    _trackingEnabled = set;
    if (!set) {
        stopTracking();
    }
    emit trackingEnabledChanged();
}

void VehicleCameraControl::startTrackingPoint(QPointF point, double radius)
{
    if (!_trackingPointCapability) {
        qCCritical(CameraControlLog) << "startTrackingPoint called but camera does not have point tracking capability";
        return;
    }
    qCDebug(CameraControlLog).nospace() << "Start Tracking (Point: [" << point.x() << ", " << point.y()
                                        << "], Radius:  " << radius;
    (void)_sendCameraCommand(MAV_CMD_CAMERA_TRACK_POINT, true, float(point.x()), float(point.y()), float(radius));
    // Tracking reports are not assumed to come by themselves, so they are requested along with
    // each start. stopTracking() turns them off again.
    _requestTrackingImageStatus();
}

void VehicleCameraControl::startTrackingRect(QRectF rec)
{
    if (!_trackingRectCapability) {
        qCCritical(CameraControlLog) << "startTrackingRect called but camera does not have rectangle tracking capability";
        return;
    }
    // The command takes two corners, not a size: a rectangle at 0.25, 0.25 that is 0.5 wide and
    // high is sent as 0.25, 0.25, 0.75, 0.75.
    qCDebug(CameraControlLog).nospace() << "Start Tracking (Rectangle: [" << rec.x() << ", " << rec.y() << "] - ["
                                        << rec.x() + rec.width() << ", " << rec.y() + rec.height() << "]";
    (void)_sendCameraCommand(MAV_CMD_CAMERA_TRACK_RECTANGLE, true, float(rec.x()), float(rec.y()),
                             float(rec.x() + rec.width()), float(rec.y() + rec.height()));
    _requestTrackingImageStatus();
}

void VehicleCameraControl::stopTracking()
{
    qCDebug(CameraControlLog) << "Stop Tracking";
    (void)_sendCameraCommand(MAV_CMD_CAMERA_STOP_TRACKING, true);
    (void)_sendCameraCommand(MAV_CMD_SET_MESSAGE_INTERVAL, true, MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS, -1);
    // The local picture is cleared without waiting for the camera. The two flag signals below go
    // out just when their flag was set.
    _trackingImageRect = QRectF();
    _trackingImagePoint = QPointF();
    _trackingImageRadius = 0.0;
    if (_trackingImageActive) {
        _trackingImageActive = false;
        emit trackingImageIsActiveChanged();
    }
    if (_trackingImageIsPoint) {
        _trackingImageIsPoint = false;
        emit trackingImageIsPointChanged();
    }
}

void VehicleCameraControl::_requestTrackingImageStatus()
{
    (void)_sendCameraCommand(MAV_CMD_SET_MESSAGE_INTERVAL, true, MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS,
                             trackingStatusIntervalUs);
}

void VehicleCameraControl::handleCameraTrackingImageStatus(const mavlink_camera_tracking_image_status_t &status)
{
    _trackingImageStatus = status;
    // Both flags are remembered before the branches overwrite them, so that their signals can be
    // sent once at the end, after all fields hold the new state.
    const bool wasActive = _trackingImageActive;
    const bool wasPoint = _trackingImageIsPoint;
    const bool active = (status.tracking_status & CAMERA_TRACKING_STATUS_FLAGS_ACTIVE) && _trackingEnabled;
    if (active && status.tracking_mode == CAMERA_TRACKING_MODE_POINT) {
        // Coordinates are fractions of the image; a value outside is pulled to the edge, 1.2 to
        // 1.0 for example.
        const QPointF point(qBound(0.0, double(status.point_x), 1.0), qBound(0.0, double(status.point_y), 1.0));
        // A radius that is missing (NaN), infinite, zero or negative becomes 0.05, so that a
        // tracked point still has a visible size.
        const double radius = (!std::isfinite(status.radius) || status.radius <= 0)
                                  ? 0.05
                                  : qBound(0.0, double(status.radius), 1.0);
        qCDebug(CameraControlLog) << "Tracking Point [" << point << "] radius:" << radius;
        // Clearing the other shape also prepares a later switch: the next non-empty rectangle
        // differs from this empty one and is signalled, even if it equals the one shown before.
        _trackingImageRect = QRectF();
        if (point != _trackingImagePoint) {
            _trackingImagePoint = point;
            emit trackingImagePointChanged();
        }
        // qFuzzyCompare() compares relative to the size of its arguments and does not work against
        // 0, the radius after a clear. Adding 1 to both avoids that: 1.05 against 1.0 counts as a
        // change.
        if (!qFuzzyCompare(1.0 + radius, 1.0 + _trackingImageRadius)) {
            _trackingImageRadius = radius;
            emit trackingImageRadiusChanged();
        }
        _trackingImageActive = true;
        _trackingImageIsPoint = true;
    } else if (active) {
        // Reached for an active report in any mode other than point, so the rectangle fields are
        // the default.
        const QPointF topLeft(qBound(0.0, double(status.rec_top_x), 1.0), qBound(0.0, double(status.rec_top_y), 1.0));
        const QPointF bottomRight(qBound(0.0, double(status.rec_bottom_x), 1.0),
                                  qBound(0.0, double(status.rec_bottom_y), 1.0));
        // Puts swapped corners in order: 0.6, 0.5 and 0.2, 0.1 become a rectangle at 0.2, 0.1 that
        // is 0.4 wide and high.
        const QRectF rect = QRectF(topLeft, bottomRight).normalized();
        qCDebug(CameraControlLog) << "Tracking Rect [" << rect << "]";
        _trackingImagePoint = QPointF();
        _trackingImageRadius = 0.0;
        if (rect.topLeft() != _trackingImageRect.topLeft() || rect.size() != _trackingImageRect.size()) {
            _trackingImageRect = rect;
            emit trackingImageRectChanged();
        }
        _trackingImageActive = true;
        _trackingImageIsPoint = false;
    } else {
        qCDebug(CameraControlLog) << "Tracking off";
        // Also runs when the camera still reports tracking but the user has switched it off, since
        // active needs both.
        _trackingImageRect = QRectF();
        _trackingImagePoint = QPointF();
        _trackingImageRadius = 0.0;
        _trackingImageActive = false;
        _trackingImageIsPoint = false;
    }
    if (wasActive != _trackingImageActive) {
        emit trackingImageIsActiveChanged();
    }
    if (wasPoint != _trackingImageIsPoint) {
        emit trackingImageIsPointChanged();
    }
}
