/*
 * Runs a camera that speaks MAVLink. The constructor copies the camera's information message and
 * fetches a definition if one is named; _initWhenReady() then starts requests for settings,
 * capture status, storage and streams. The first three alternate between REQUEST_MESSAGE and an
 * older command, with a retry counter for each. Answers come back by two paths: _onCommandResult()
 * takes acknowledgements, and the handle methods take the data. Status values go through small
 * setters that signal only real changes, and the capture states are computed from them. One record
 * clock serves both the camera's recording and the local one.
 */
#include "VehicleCameraControl.h"

#include "AppSettings.h"
#include "Fact.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtCameraHooks.h"
#include "ZvtCameraParamIO.h"
#include "ZvtTimerScale.h"
#include "ZvtVideoStreamInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtQml/QQmlEngine>

#include <cmath>
#include <cstring>

namespace {

const char *const kPhotoCaptureModeKey = "PhotoCaptureMode";
const char *const kPhotoLapseKey = "PhotoLapse";
const char *const kPhotoLapseCountKey = "PhotoLapseCount";
const char *const kThermalOpacityKey = "ThermalOpacity";
const char *const kThermalModeKey = "ThermalMode";

// A capacity in MiB as the camera reports it, truncated; 0 for nonsense, at most the largest unsigned 32-bit.
quint32 capacityMiB(float value)
{
    // NaN and both infinities give 0, not the maximum, as do zero and negative values.
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    // 1023.9 becomes 1023. As a float the bound is rounded up to 4294967296, which no 32-bit
    // integer holds; the largest float below it is 4294967040, so what passes to the cast fits.
    // Casting a larger float would be undefined.
    return value >= 4294967295.0f ? 0xFFFFFFFFu : quint32(value);
}

} // namespace

QString VehicleCameraControl::_fieldText(const char *field, size_t size)
{
    // A text that fills its MAVLink field has no terminating zero, so the length is bounded by the
    // field: 32 characters in a 32-byte field give 32, and three characters followed by a zero
    // give 3.
    return QString::fromUtf8(field, qsizetype(strnlen(field, size)));
}

VehicleCameraControl::VehicleCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle, int compID,
                                           QObject *parent)
    : MavlinkCameraControl(parent)
    , _compID(compID)
    , _streams(new QmlObjectListModel(this))
{
    _vehicle = vehicle;
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(_streams, QQmlEngine::CppOwnership);
    if (info) {
        _info = *info;
    }
    (void)connect(this, &MavlinkCameraControl::dataReady, this, &VehicleCameraControl::_onDefinitionData,
                  Qt::DirectConnection);

    _vendor = _fieldText(reinterpret_cast<const char *>(_info.vendor_name), sizeof(_info.vendor_name));
    _modelName = _fieldText(reinterpret_cast<const char *>(_info.model_name), sizeof(_info.model_name));
    const QString parameterDir = _parameterDirectory();
    if (!parameterDir.isEmpty()) {
        const QString path =
            QDir(parameterDir).filePath(definitionFileName(_vendor, _modelName, _info.cam_definition_version));
        // Vendor and model are texts sent by the camera and go into the file name, so the path is
        // used for the cache only if it stays in the parameter directory.
        if (pathInside(path, parameterDir)) {
            _cacheFile = path;
        } else {
            qCWarning(CameraControlLog) << "Camera definition cache outside the parameter directory refused:" << path;
        }
    }
    qCDebug(CameraControlLog) << "Camera" << _compID << "model" << _modelName << "vendor" << _vendor;

    _videoManager = ZvtCameraHooks::instance()->videoManager();

    const QString uri = _fieldText(_info.cam_definition_uri, sizeof(_info.cam_definition_uri));
    if (!uri.isEmpty()) {
        _fetchDefinition(uri);
    } else {
        // Runs before the preferences are read and the signals below are connected. What it puts
        // on timers starts after the constructor, once the event loop runs.
        _initWhenReady();
    }

    // Neither the call nor the keys name a camera, so every camera starts from the same stored
    // values.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    _photoCaptureMode = settings->value(kPhotoCaptureModeKey, int(PHOTO_CAPTURE_SINGLE)).toInt();
    _photoLapse = settings->value(kPhotoLapseKey, 1.0).toDouble();
    _photoLapseCount = settings->value(kPhotoLapseCountKey, 0).toInt();
    _thermalOpacity = settings->value(kThermalOpacityKey, 85.0).toDouble();
    _thermalMode = static_cast<ThermalViewMode>(settings->value(kThermalModeKey, uint(THERMAL_BLEND)).toUInt());

    _recTimer.setSingleShot(false);
    _recTimer.setInterval(recordTimeUpdateMs);
    (void)connect(&_recTimer, &QTimer::timeout, this, &VehicleCameraControl::_updateRecordTime);

    _trackingPointCapability = _info.flags & CAMERA_CAP_FLAGS_HAS_TRACKING_POINT;
    _trackingRectCapability = _info.flags & CAMERA_CAP_FLAGS_HAS_TRACKING_RECTANGLE;

    // captureVideoState() and capturePhotosState() are computed at each call, so the signals of
    // their inputs are relayed as state changes. A new input needs its own connection here, or the
    // display keeps the old state.
    if (_videoManager) {
        (void)connect(_videoManager, SIGNAL(recordingChanged()), this, SIGNAL(captureVideoStateChanged()));
        (void)connect(_videoManager, SIGNAL(recordingChanged()), this, SLOT(_videoManagerRecordingChanged()));
    }
    (void)connect(this, &MavlinkCameraControl::videoCaptureStatusChanged, this,
                  &MavlinkCameraControl::captureVideoStateChanged);
    (void)connect(this, &MavlinkCameraControl::photoCaptureStatusChanged, this,
                  &MavlinkCameraControl::captureVideoStateChanged);
    (void)connect(this, &MavlinkCameraControl::cameraModeChanged, this,
                  &MavlinkCameraControl::captureVideoStateChanged);
    (void)connect(this, &MavlinkCameraControl::photoCaptureStatusChanged, this,
                  &MavlinkCameraControl::capturePhotosStateChanged);
    (void)connect(this, &MavlinkCameraControl::cameraModeChanged, this,
                  &MavlinkCameraControl::capturePhotosStateChanged);
}

VehicleCameraControl::~VehicleCameraControl()
{
    for (QTimer *timer : {&_captureStatusTimer, &_recTimer, &_streamInfoTimer, &_streamStatusTimer,
                          &_cameraSettingsTimer, &_storageInfoTimer}) {
        timer->stop();
    }
    if (_ftpConnection) {
        (void)disconnect(_ftpConnection);
    }
    // Null once _initWhenReady() has let it go, and deleting null does nothing.
    delete _netManager;
    _netManager = nullptr;
}

QString VehicleCameraControl::firmwareVersion() const
{
    const uint32_t version = _info.firmware_version;
    return QStringLiteral("%1.%2.%3").arg(version >> 24).arg((version >> 16) & 0xFF).arg(version & 0xFFFF);
}

bool VehicleCameraControl::_videoManagerRecording() const
{
    return _videoManager && _videoManager->property("recording").toBool();
}

void VehicleCameraControl::_videoManagerRecordingChanged()
{
    _onLocalRecordingChanged(_videoManagerRecording());
}

MavlinkCameraControl::CaptureVideoState VehicleCameraControl::captureVideoState() const
{
    // Comes first so that a running recording, the camera's or the station's own, is reported in
    // any mode and also during a photo.
    if (_videoCaptureStatus == 1 || _videoManagerRecording()) {
        return CaptureVideoStateCapturing;
    }
    // Also true for 255, the value stored for an unknown photo status.
    if (_photoCaptureStatus != 0) {
        return CaptureVideoStateDisabled;
    }
    // A camera without modes is not held back by whatever mode value it reports.
    if (hasModes() && (_cameraMode == CAM_MODE_PHOTO || _cameraMode == CAM_MODE_SURVEY)) {
        return CaptureVideoStateDisabled;
    }
    return capturesVideo() ? CaptureVideoStateIdle : CaptureVideoStateDisabled;
}

MavlinkCameraControl::CapturePhotosState VehicleCameraControl::capturePhotosState() const
{
    switch (_photoCaptureStatus) {
    case 0:
        return capturesPhotos() ? CapturePhotosStateIdle : CapturePhotosStateDisabled;
    case 1:
        return CapturePhotosStateCapturingSinglePhoto;
    case 2:
    case 3:
        return CapturePhotosStateCapturingMultiplePhotos;
    default:
        return CapturePhotosStateDisabled;
    }
}

QString VehicleCameraControl::storageFreeStr() const
{
    return ZvtAppServices::instance()->megabyteSizeToString(quint64(_storageFree));
}

QString VehicleCameraControl::batteryRemainingStr() const
{
    // handleBatteryStatus() stores no negative level, so a negative one means that there is
    // nothing to show.
    if (_batteryRemaining < 0) {
        return QString();
    }
    return ZvtAppServices::instance()->formattingLocale().toString(_batteryRemaining) + QStringLiteral(" %");
}

// Tells whether the command was taken, not whether the camera accepted it. A duplicate in the
// vehicle's queue is reported through mavCommandResult during the call, and _onCommandResult()
// then sets _commandRefused. This works only from _initWhenReady() on, where that signal is
// connected.
bool VehicleCameraControl::_sendCameraCommand(MAV_CMD command, bool showError, float param1, float param2,
                                              float param3, float param4)
{
    if (!_vehicle) {
        return false;
    }
    // Marks results that arrive inside this call; a duplicate reported at another time must not
    // count as the refusal of this command.
    _sendingCommand = true;
    _commandRefused = false;
    _vehicle->sendMavCommand(_compID, command, showError, param1, param2, param3, param4);
    _sendingCommand = false;
    return !_commandRefused;
}

// Called once the definition is there or not needed. The connections are unique, so running it
// again doesn't handle a timeout or a result twice.
void VehicleCameraControl::_initWhenReady()
{
    qCDebug(CameraControlLog) << "_initWhenReady()";
    if (isBasic()) {
        qCDebug(CameraControlLog) << "Basic, MAVLink only messages, no parameters.";
        _paramComplete = true;
        emit parametersReady();
    } else {
        _requestAllParameterValues();
    }
    QTimer::singleShot(ZvtTimerScale::ms(settingsRequestDelayMs), this, &VehicleCameraControl::_requestCameraSettings);
    (void)connect(&_cameraSettingsTimer, &QTimer::timeout, this, &VehicleCameraControl::_cameraSettingsTimeout,
                  Qt::UniqueConnection);
    QTimer::singleShot(ZvtTimerScale::ms(streamDiscoveryDelayMs), this, &VehicleCameraControl::_startStreamDiscovery);
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::mavCommandResult, this, &VehicleCameraControl::_onCommandResult,
                      Qt::UniqueConnection);
    }
    (void)connect(&_captureStatusTimer, &QTimer::timeout, this, &VehicleCameraControl::_requestCaptureStatus,
                  Qt::UniqueConnection);
    // This one timer drives the first request, the retries and the polling, so whoever wants
    // another request has to start it again.
    _captureStatusTimer.setSingleShot(true);
    _captureStatusTimer.start(ZvtTimerScale::ms(captureStatusFirstDelayMs));
    (void)connect(&_storageInfoTimer, &QTimer::timeout, this, &VehicleCameraControl::_storageInfoTimeout,
                  Qt::UniqueConnection);
    QTimer::singleShot(ZvtTimerScale::ms(storageRequestDelayMs), this, &VehicleCameraControl::_requestStorageInfo);
    emit infoChanged();
    if (_netManager) {
        // The reply whose finished notification brought us here may still be delivering it.
        _netManager->deleteLater();
        _netManager = nullptr;
    }
}

void VehicleCameraControl::_requestCameraSettings()
{
    qCDebug(CameraControlLog) << "_requestCameraSettings() - retries:" << _cameraSettingsRetries
                              << "timer active:" << _cameraSettingsTimer.isActive();
    if (!_vehicle) {
        return;
    }
    // An even count asks the current way and an odd one the older way: tries 0, 1 and 2 go
    // REQUEST_MESSAGE, legacy, REQUEST_MESSAGE. A camera that knows just one form is thus asked in
    // it by the second try.
    if (_cameraSettingsRetries % 2 == 0) {
        qCDebug(CameraControlLog) << "- using REQUEST_MESSAGE";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_CAMERA_SETTINGS);
    } else {
        qCDebug(CameraControlLog) << "- using legacy MAV_CMD_REQUEST_CAMERA_SETTINGS";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_CAMERA_SETTINGS, false, 1);
    }
    qCDebug(CameraControlLog) << (_cameraSettingsTimer.isActive() ? "_requestCameraSettings() - RESTARTING already active timer"
                                                                  : "_requestCameraSettings() - starting timer");
    _cameraSettingsTimer.start(ZvtTimerScale::ms(statusRetryMs));
}

void VehicleCameraControl::_requestCaptureStatus()
{
    // Counted at sending, as the timer calls this method directly; the settings and storage
    // requests are counted in their timeout handlers. The copy holds the count before the
    // increment, so the first try sees 0.
    const int retries = _captureStatusRetries++;
    qCDebug(CameraControlLog) << "_requestCaptureStatus() - retries:" << retries;
    if (retries % 2 == 0) {
        qCDebug(CameraControlLog) << "- using REQUEST_MESSAGE";
        if (!_sendCameraCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS)
            && retries < maxStatusRetries) {
            // Another request to this camera still holds the queue's REQUEST_MESSAGE: nothing went out, and no
            // timer would ask again.
            _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
        }
    } else {
        qCDebug(CameraControlLog) << "- using legacy MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS, false, 1);
    }
}

void VehicleCameraControl::_requestStorageInfo()
{
    qCDebug(CameraControlLog) << "_requestStorageInfo() - retries:" << _storageInfoRetries
                              << "timer active:" << _storageInfoTimer.isActive();
    if (!_vehicle) {
        return;
    }
    if (_storageInfoRetries % 2 == 0) {
        qCDebug(CameraControlLog) << "- using REQUEST_MESSAGE";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_STORAGE_INFORMATION, 0);
    } else {
        qCDebug(CameraControlLog) << "- using legacy MAV_CMD_REQUEST_STORAGE_INFORMATION";
        (void)_sendCameraCommand(MAV_CMD_REQUEST_STORAGE_INFORMATION, false, 0, 1);
    }
    qCDebug(CameraControlLog) << "_requestStorageInfo() - starting timer";
    _storageInfoTimer.setSingleShot(true);
    _storageInfoTimer.start(ZvtTimerScale::ms(statusRetryMs));
}

void VehicleCameraControl::_cameraSettingsTimeout()
{
    ++_cameraSettingsRetries;
    qCDebug(CameraControlLog) << "_cameraSettingsTimeout() - retries now:" << _cameraSettingsRetries;
    if (_cameraSettingsRetries <= maxStatusRetries) {
        qCDebug(CameraControlLog) << "_cameraSettingsTimeout() - calling _requestCameraSettings()";
        _requestCameraSettings();
    } else {
        qCWarning(CameraControlLog) << "Giving up requesting camera settings after" << _cameraSettingsRetries
                                    << "retries";
        _cameraSettingsTimer.stop();
    }
}

void VehicleCameraControl::_storageInfoTimeout()
{
    ++_storageInfoRetries;
    qCDebug(CameraControlLog) << "_storageInfoTimeout() - retries now:" << _storageInfoRetries;
    if (_storageInfoRetries <= maxStatusRetries) {
        qCDebug(CameraControlLog) << "_storageInfoTimeout() - calling _requestStorageInfo()";
        _requestStorageInfo();
    } else {
        qCWarning(CameraControlLog) << "Giving up requesting storage info after" << _storageInfoRetries << "retries";
        _storageInfoTimer.stop();
    }
}

void VehicleCameraControl::_onCommandResult(int vehicleId, int component, int command, int result, int failureCode)
{
    // The signal can carry results of the vehicle's other components, and those must not touch
    // this camera's counters and timers.
    if (!_vehicle || vehicleId != _vehicle->id() || component != _compID) {
        return;
    }
    if (_sendingCommand && failureCode == Vehicle::MavCmdResultDuplicate) {
        _commandRefused = true;
    }
    // Has to come before the reset check: in-progress is not accepted, and would otherwise end a
    // reset the camera is still carrying out.
    if (result == MAV_RESULT_IN_PROGRESS) {
        qCDebug(CameraControlLog) << "In progress response for" << command;
        return;
    }
    if (command == MAV_CMD_RESET_CAMERA_SETTINGS && result != MAV_RESULT_ACCEPTED) {
        // Any final answer ends the reset: a camera that refuses it must not block its commands for good.
        _resetting = false;
        qCDebug(CameraControlLog) << "Failed to reset camera settings" << result;
        return;
    }
    switch (result) {
    case MAV_RESULT_ACCEPTED:
        switch (command) {
        case MAV_CMD_REQUEST_STORAGE_INFORMATION:
            // The acknowledgement brings no data; those come through handleStorageInformation().
            // From 0 the next timeout counts to 1, which repeats the legacy command that the
            // camera has just accepted.
            _storageInfoRetries = 0;
            break;
        case MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS:
            _captureStatusRetries = 0;
            break;
        case MAV_CMD_RESET_CAMERA_SETTINGS:
            _resetting = false;
            // A basic camera has no parameters and is asked for its settings at once. Any other
            // reloads its parameters too, and both reads wait a while after the reset.
            if (isBasic()) {
                _requestCameraSettings();
            } else {
                QTimer::singleShot(ZvtTimerScale::ms(resetReadDelayMs), this,
                                   &VehicleCameraControl::_requestAllParameterValues);
                QTimer::singleShot(ZvtTimerScale::ms(resetSettingsDelayMs), this,
                                   &VehicleCameraControl::_requestCameraSettings);
            }
            break;
        case MAV_CMD_IMAGE_START_CAPTURE:
            // Accepting the command doesn't tell when the photo is done, so the status is asked
            // for after a while.
            _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
            break;
        case MAV_CMD_VIDEO_START_CAPTURE:
            // Taken from the acknowledgement, so the display and the clock react before the next
            // status message confirms it.
            _setVideoCaptureStatus(1);
            _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
            break;
        case MAV_CMD_VIDEO_STOP_CAPTURE:
            _setVideoCaptureStatus(0);
            _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
            break;
        default:
            break;
        }
        break;
    case MAV_RESULT_TEMPORARILY_REJECTED:
    case MAV_RESULT_FAILED:
        qCDebug(CameraControlLog) << (result == MAV_RESULT_FAILED ? "Command failed for" : "Command temporarily rejected for")
                                  << command;
        switch (command) {
        case MAV_CMD_REQUEST_STORAGE_INFORMATION:
            if (++_storageInfoRetries > maxStatusRetries) {
                qCDebug(CameraControlLog) << "Giving up requesting storage status";
            } else {
                QTimer::singleShot(ZvtTimerScale::ms(statusRetryMs), this, &VehicleCameraControl::_requestStorageInfo);
            }
            break;
        case MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS:
            if (++_captureStatusRetries <= maxStatusRetries) {
                _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
            } else {
                qCDebug(CameraControlLog) << "Giving up requesting capture status";
            }
            break;
        case MAV_CMD_IMAGE_START_CAPTURE:
        case MAV_CMD_IMAGE_STOP_CAPTURE:
            // The photo command is not repeated; only the camera's status is asked for again. Past
            // the limit the photo status is set to 0, so that the photo controls become free
            // again.
            if (++_captureInfoRetries <= maxStatusRetries) {
                _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
            } else {
                qCDebug(CameraControlLog) << "Giving up start/stop image capture";
                _setPhotoCaptureStatus(0);
            }
            break;
        default:
            break;
        }
        break;
    default:
        // Denied and unsupported also end here without a retry. For settings and storage the timer
        // is still running, and its next try uses the other form of the command.
        qCDebug(CameraControlLog) << "Bad response for" << command << result;
        break;
    }
}

void VehicleCameraControl::handleCameraCaptureStatus(const mavlink_camera_capture_status_t &capStatus)
{
    qCDebug(CameraControlLog) << "handleCameraCaptureStatus() - stopping timer, resetting retries";
    // The answer is here, so a pending request is dropped. The code below starts the timer again
    // where polling has to go on.
    _captureStatusTimer.stop();
    _captureStatusRetries = 0;
    qCDebug(CameraControlLog) << "handleCameraCaptureStatus:"
                              << "\n\tImage status:" << photoCaptureStatusText(capStatus.image_status)
                              << "\n\tVideo status:" << videoCaptureStatusText(capStatus.video_status)
                              << "\n\tInterval:" << capStatus.image_interval
                              << "\n\tRecording time (ms):" << capStatus.recording_time_ms
                              << "\n\tCapacity:" << capStatus.available_capacity;
    const quint32 storageFree = capacityMiB(capStatus.available_capacity);
    if (storageFree != _storageFree) {
        _storageFree = storageFree;
        emit storageFreeChanged();
    }
    // 0 is taken as no time given, and the station's own clock goes on.
    if (capStatus.recording_time_ms != 0) {
        _recordTime = capStatus.recording_time_ms;
        // Moves the start so that the ticks of a running recording go on from the camera's figure:
        // at clock 100000 with 5000 ms recorded the start becomes 95000, and a tick at 101000
        // gives 6000.
        _recordStartMs = QDateTime::currentMSecsSinceEpoch() - qint64(capStatus.recording_time_ms);
        emit recordTimeChanged();
    }
    // Values beyond the known ones, from 2 for video and from 4 for images, are stored as 255,
    // which _setVideoCaptureStatus() treats as not recording and capturePhotosState() as disabled.
    _setVideoCaptureStatus(capStatus.video_status < 2 ? capStatus.video_status : 255);
    _setPhotoCaptureStatus(capStatus.image_status < 4 ? capStatus.image_status : 255);
    // While recording, the time and the free space keep changing, so the status is polled. A
    // single photo is polled until the camera is idle again; a series isn't polled here.
    if (_videoCaptureStatus == 1) {
        _captureStatusTimer.start(ZvtTimerScale::ms(videoCaptureStatusPollMs));
    } else if (_photoCaptureStatus != 0 && _photoCaptureMode == PHOTO_CAPTURE_SINGLE) {
        _captureStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
    }
    // One picture of the station's own per photo the camera reports taken, not per status message.
    const bool photoTaken = _imageCount >= 0 && capStatus.image_count > _imageCount;
    // Stored after the comparison. While the old count is negative, a first 12 only sets the mark;
    // 13 then gives one picture, a jump to 16 also just one, and a fall to 0 none.
    _imageCount = capStatus.image_count;
    if ((_photoCaptureStatus == 2 || _photoCaptureStatus == 3) && photoTaken) {
        // Without a save path there is nowhere to keep the station's own picture.
        const QString savePath = SettingsManager::instance()->appSettings()->savePath()->rawValue().toString();
        if (!savePath.isEmpty()) {
            const QString photoDir = savePath + QStringLiteral("/Photo");
            (void)QDir().mkpath(photoDir);
            _grabImage(photoDir + QStringLiteral("/")
                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss.zzz"))
                       + QStringLiteral(".jpg"));
        }
    }
}

void VehicleCameraControl::_grabImage(const QString &file)
{
    if (_videoManager) {
        (void)QMetaObject::invokeMethod(_videoManager, "grabImage", Qt::DirectConnection, Q_ARG(QString, file));
    }
}

void VehicleCameraControl::handleSettings(const mavlink_camera_settings_t &settings)
{
    qCDebug(CameraControlLog) << "handleSettings() Mode:" << settings.mode_id << "- stopping timer, resetting retries";
    _cameraSettingsTimer.stop();
    _cameraSettingsRetries = 0;
    _storeCameraMode(settings.mode_id);
    // A camera that doesn't know the level sends NaN. NaN differs from every number, so without
    // the finite check it would be stored and signalled with each message.
    if (std::isfinite(settings.zoomLevel) && settings.zoomLevel != _zoomLevel) {
        _zoomLevel = settings.zoomLevel;
        emit zoomLevelChanged();
    }
    if (std::isfinite(settings.focusLevel) && settings.focusLevel != _focusLevel) {
        _focusLevel = settings.focusLevel;
        emit focusLevelChanged();
    }
}

void VehicleCameraControl::handleStorageInformation(const mavlink_storage_information_t &st)
{
    qCDebug(CameraControlLog) << "handleStorageInformation() - stopping timer, resetting retries";
    _storageInfoTimer.stop();
    _storageInfoRetries = 0;
    qCDebug(CameraControlLog) << "handleStorageInformation:"
                              << "\n\tStorage id:" << st.storage_id << "\n\tStorage count:" << st.storage_count
                              << "\n\tStatus:" << storageStatusText(st.status)
                              << "\n\tTotal capacity:" << st.total_capacity
                              << "\n\tUsed capacity:" << st.used_capacity
                              << "\n\tAvailable capacity:" << st.available_capacity;
    // In other states the last known capacities stay. The free space is shared with
    // handleCameraCaptureStatus(), and the later message wins.
    if (st.status == STORAGE_STATUS_READY) {
        const quint32 total = capacityMiB(st.total_capacity);
        if (total != _storageTotal) {
            _storageTotal = total;
            emit storageTotalChanged();
        }
        const quint32 free = capacityMiB(st.available_capacity);
        if (free != _storageFree) {
            _storageFree = free;
            emit storageFreeChanged();
        }
    }
    // Signalled after the capacities, so a listener to the status reads the new figures.
    if (st.status != _storageStatus) {
        _storageStatus = st.status;
        emit storageStatusChanged();
    }
}

void VehicleCameraControl::handleBatteryStatus(const mavlink_battery_status_t &bs)
{
    qCDebug(CameraControlLog) << "handleBatteryStatus:" << bs.battery_remaining;
    // MAVLink uses -1 for a level that is not estimated; the last known one is then kept.
    if (bs.battery_remaining >= 0 && bs.battery_remaining != _batteryRemaining) {
        _batteryRemaining = bs.battery_remaining;
        emit batteryRemainingChanged();
    }
}

void VehicleCameraControl::_setVideoCaptureStatus(int status)
{
    if (status == _videoCaptureStatus) {
        return;
    }
    _videoCaptureStatus = status;
    emit videoCaptureStatusChanged();
    // Each change to 1 starts the clock from zero; every other value, 255 included, stops it. The
    // start time is set before the timer, so that the first tick counts from it.
    if (status == 1) {
        _recordTime = 0;
        _recordStartMs = QDateTime::currentMSecsSinceEpoch();
        _recTimer.start();
    } else {
        _recTimer.stop();
        _recordTime = 0;
        emit recordTimeChanged();
    }
}

void VehicleCameraControl::_setPhotoCaptureStatus(int status)
{
    if (status == _photoCaptureStatus) {
        return;
    }
    qCDebug(CameraControlLog) << "Set Photo Status:" << status;
    _photoCaptureStatus = status;
    emit photoCaptureStatusChanged();
}

void VehicleCameraControl::_storeCameraMode(int mode)
{
    // An unchanged mode must end here: settings messages repeat it, and each would restart the
    // stream status timer.
    if (mode == _cameraMode) {
        return;
    }
    _cameraMode = mode;
    emit cameraModeChanged();
    _streamStatusTimer.start(ZvtTimerScale::ms(statusRetryMs));
}

void VehicleCameraControl::_updateRecordTime()
{
    // Measured from the start instead of adding up ticks, so late ticks cause no drift. If the
    // system clock is set back by 1000 ms right after the start, the difference is -1000, which as
    // unsigned would be 4294966296; it becomes 0.
    _recordTime = quint32(qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - _recordStartMs));
    emit recordTimeChanged();
}

void VehicleCameraControl::_onLocalRecordingChanged(bool recording)
{
    // The camera's own recording has the clock; a local one starting or ending meanwhile must not
    // reset it.
    if (_videoCaptureStatus == 1) {
        return;
    }
    if (recording) {
        _recordTime = 0;
        _recordStartMs = QDateTime::currentMSecsSinceEpoch();
        _recTimer.start();
    } else {
        _recTimer.stop();
        _recordTime = 0;
        // Signalled here because the stopped timer sends no more ticks.
        emit recordTimeChanged();
    }
}
