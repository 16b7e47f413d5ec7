/*
 * Plays a camera with no device behind it: photos become trigger calls on the vehicle, and video
 * is handed to the station's video manager, which is reached only through property, signal and
 * method names. Requests and state run in opposite directions: the start and stop methods ask, and
 * the manager's signals then move the recording status and the clock. Photos have no such
 * feedback, so takePhoto() marks itself busy and a one-shot timer clears it. The mode, the
 * recording status and the photo status together decide whether the next request is let through.
 */
#include "SimulatedCameraControl.h"

#include "Fact.h"
#include "FlyViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtCameraHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtQml/QQmlEngine>

namespace {

// No report ends a photo, so it counts as taken after this time. With a photo at 0 ms, a second
// one at 300 ms is refused and one after 500 ms is accepted.
constexpr int kPhotoIdleDelayMs = 500;
constexpr int kRecordTimeUpdateMs = 1000;

} // namespace

SimulatedCameraControl::SimulatedCameraControl(Vehicle *vehicle, QObject *parent)
    : MavlinkCameraControl(parent)
{
    _vehicle = vehicle;
    // Without this the QML engine may take an object handed to it for its own and delete it while
    // C++ still uses it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    _recordTimeUpdateTimer.setSingleShot(false);
    // A coarse timer may fire early, and the shown whole seconds would then lag the recorded time by one.
    _recordTimeUpdateTimer.setTimerType(Qt::PreciseTimer);
    _recordTimeUpdateTimer.setInterval(kRecordTimeUpdateMs);
    (void)connect(&_recordTimeUpdateTimer, &QTimer::timeout, this, &SimulatedCameraControl::recordTimeChanged);

    _videoManager = ZvtCameraHooks::instance()->videoManager();
    // The manager is known here only as a QObject, so the connections go by name: a renamed signal
    // fails at run time, not at build time. The slot for recordingChanged is connected before the
    // relayed captureVideoStateChanged, and Qt calls them in that order, so listeners find the
    // status already updated.
    if (_videoManager) {
        (void)connect(_videoManager, SIGNAL(recordingChanged()), this, SLOT(_videoRecordingChanged()));
        (void)connect(_videoManager, SIGNAL(recordingStarted(QString)), this, SLOT(_videoRecordingStarted()));
        (void)connect(_videoManager, SIGNAL(hasVideoChanged()), this, SIGNAL(infoChanged()));
        (void)connect(_videoManager, SIGNAL(decodingChanged()), this, SIGNAL(infoChanged()));
        (void)connect(_videoManager, SIGNAL(hasVideoChanged()), this, SIGNAL(captureVideoStateChanged()));
        (void)connect(_videoManager, SIGNAL(decodingChanged()), this, SIGNAL(captureVideoStateChanged()));
        (void)connect(_videoManager, SIGNAL(recordingChanged()), this, SIGNAL(captureVideoStateChanged()));
    }
    (void)connect(this, &MavlinkCameraControl::captureVideoStateChanged, this, [this]() {
        // Listeners of the separate status and mode signals hear of the change too.
        // VehicleCameraControl relays the other way round, from status to state; doing both in one
        // class would make the signals call each other without end.
        emit videoCaptureStatusChanged();
        emit photoCaptureStatusChanged();
        emit cameraModeChanged();
    });
    (void)connect(this, &MavlinkCameraControl::capturePhotosStateChanged, this, [this]() {
        emit photoCaptureStatusChanged();
        emit cameraModeChanged();
    });

    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    (void)connect(flyView->showSimpleCameraControl(), &Fact::rawValueChanged, this, &MavlinkCameraControl::infoChanged);
    (void)connect(flyView->videoshowSimpleCameraControl(), &Fact::rawValueChanged, this,
                  &MavlinkCameraControl::infoChanged);

    // Video wins when both are possible. The choice is made once, so a stream that appears later
    // doesn't change the mode by itself.
    if (_videoManagerFlag("hasVideo")) {
        _cameraMode = CAM_MODE_VIDEO;
    } else if (capturesPhotos()) {
        _cameraMode = CAM_MODE_PHOTO;
    } else {
        _cameraMode = CAM_MODE_UNDEFINED;
    }
}

SimulatedCameraControl::~SimulatedCameraControl() = default;

bool SimulatedCameraControl::_videoManagerFlag(const char *name) const
{
    // A missing manager and an unknown property name both read as false: property() then returns
    // an invalid variant, whose toBool() is false.
    return _videoManager && _videoManager->property(name).toBool();
}

void SimulatedCameraControl::_videoRecordingChanged()
{
    const bool recording = _videoManagerFlag("recording");
    _videoCaptureStatus = recording ? 1 : 0;
    // The clock runs while the file gets frames: from the first one (the stream's next key frame) to the end.
    if (!recording) {
        _recordTimeUpdateTimer.stop();
        _waitingForKeyFrame = false;
    } else if (!_recordTimeUpdateTimer.isActive()) {
        // Entered only while the clock stands still, so a repeated signal during a recording can't
        // put it back to waiting.
        _waitingForKeyFrame = true;
    }
    // Sent on both paths because this signal also announces waitingForKeyFrame.
    emit recordTimeChanged();
    emit videoCaptureStatusChanged();
}

void SimulatedCameraControl::_videoRecordingStarted()
{
    // Counts only after _videoRecordingChanged() has seen the recording begin, so recordingChanged
    // must come before recordingStarted. A second report finds the flag cleared and leaves the
    // running clock alone.
    if (!_waitingForKeyFrame) {
        return;
    }
    _waitingForKeyFrame = false;
    _recordTimeUpdateTimer.start();
    emit recordTimeChanged();
}

bool SimulatedCameraControl::capturesVideo() const
{
    return _videoManagerFlag("hasVideo");
}

bool SimulatedCameraControl::capturesPhotos() const
{
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    return flyView->showSimpleCameraControl()->rawValue().toBool() ||
           flyView->videoshowSimpleCameraControl()->rawValue().toBool();
}

MavlinkCameraControl::CaptureVideoState SimulatedCameraControl::captureVideoState() const
{
    if (!capturesVideo()) {
        return CaptureVideoStateDisabled;
    }
    // The manager's own flag is asked as well, since the stored status follows only when its
    // signal has been handled.
    if (_videoCaptureStatus == 1 || _videoManagerFlag("recording")) {
        return CaptureVideoStateCapturing;
    }
    return _photoCaptureStatus == 0 ? CaptureVideoStateIdle : CaptureVideoStateDisabled;
}

MavlinkCameraControl::CapturePhotosState SimulatedCameraControl::capturePhotosState() const
{
    if (_photoCaptureStatus == 1) {
        return CapturePhotosStateCapturingSinglePhoto;
    }
    if (_photoCaptureStatus == 2 || _photoCaptureStatus == 3) {
        return CapturePhotosStateCapturingMultiplePhotos;
    }
    return capturesPhotos() ? CapturePhotosStateIdle : CapturePhotosStateDisabled;
}

quint32 SimulatedCameraControl::recordTime() const
{
    // The file's length, not the time since its start: frames a busy station takes late still count.
    if (!_recordTimeUpdateTimer.isActive() || !_videoManager) {
        // The timer doubles as the sign that the file has frames: while waiting for the key frame,
        // and once stopped, the time is 0.
        return 0;
    }
    // A length of -1 would become 4294967295 in the unsigned cast; the lower bound makes it 0.
    return static_cast<quint32>(qMax<qint64>(0, _videoManager->property("recordedMs").toLongLong()));
}

void SimulatedCameraControl::setCameraMode(CameraMode mode)
{
    qCDebug(CameraControlLog) << "setCameraMode" << cameraModeText(mode);
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraMode called when camera does not support modes";
        return;
    }
    if (mode != CAM_MODE_PHOTO && mode != CAM_MODE_VIDEO) {
        qCWarning(CameraControlLog) << "setCameraMode invalid mode"
                                    << QMetaEnum::fromType<CameraMode>().valueToKey(mode);
        return;
    }
    if (_cameraMode != mode) {
        _cameraMode = mode;
        emit cameraModeChanged();
    }
}

void SimulatedCameraControl::setCameraModePhoto()
{
    qCDebug(CameraControlLog) << "setCameraModePhoto()";
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraModePhoto: Camera does not support modes";
        return;
    }
    if (_cameraMode != CAM_MODE_PHOTO) {
        _cameraMode = CAM_MODE_PHOTO;
        emit cameraModeChanged();
    }
}

void SimulatedCameraControl::setCameraModeVideo()
{
    qCDebug(CameraControlLog) << "setCameraModeVideo()";
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraModeVideo: Camera does not support modes";
        return;
    }
    if (_cameraMode != CAM_MODE_VIDEO) {
        _cameraMode = CAM_MODE_VIDEO;
        emit cameraModeChanged();
    }
}

void SimulatedCameraControl::toggleCameraMode()
{
    // Survey counts as a photo mode here. From an undefined mode nothing happens, and the setters
    // still refuse when only one of photo and video is available.
    if (_cameraMode == CAM_MODE_PHOTO || _cameraMode == CAM_MODE_SURVEY) {
        setCameraModeVideo();
    } else if (_cameraMode == CAM_MODE_VIDEO) {
        setCameraModePhoto();
    }
}

void SimulatedCameraControl::setPhotoCaptureMode(PhotoCaptureMode mode)
{
    if (mode == PHOTO_CAPTURE_TIMELAPSE) {
        qCWarning(CameraControlLog) << "Time lapse capture not supported by simulated camera";
        return;
    }
    if (_photoCaptureMode != mode) {
        _photoCaptureMode = mode;
        emit photoCaptureModeChanged();
    }
}

bool SimulatedCameraControl::takePhoto()
{
    qCDebug(CameraControlLog) << "takePhoto()";
    if (!capturesPhotos()) {
        qCWarning(CameraControlLog) << "takePhoto: Camera does not handle image capture";
        return false;
    }
    if (_photoCaptureStatus != 0) {
        qCWarning(CameraControlLog) << "Camera not idle";
        return false;
    }
    if (_cameraMode != CAM_MODE_PHOTO && _cameraMode != CAM_MODE_SURVEY) {
        qCWarning(CameraControlLog) << "Camera not in correct mode:" << cameraModeText(cameraMode());
        return false;
    }
    if (_photoCaptureMode == PHOTO_CAPTURE_SINGLE) {
        if (_vehicle) {
            _vehicle->triggerSimpleCamera();
        }
        _photoCaptureStatus = 1;
        emit photoCaptureStatusChanged();
        QTimer::singleShot(kPhotoIdleDelayMs, this, [this]() {
            _photoCaptureStatus = 0;
            emit photoCaptureStatusChanged();
        });
        return true;
    }
    ZvtAppServices::instance()->showAppMessage(
        QCoreApplication::translate("SimulatedCameraControl", "Time lapse capture not supported by this camera"));
    return false;
}

bool SimulatedCameraControl::startVideoRecording()
{
    qCDebug(CameraControlLog) << "startVideoRecording()";
    if (!capturesVideo()) {
        qCWarning(CameraControlLog) << "startVideoRecording: Camera does not handle video capture";
        return false;
    }
    if (_cameraMode == CAM_MODE_PHOTO) {
        qCWarning(CameraControlLog) << "Camera does not take video in photo mode";
        return false;
    }
    if (_videoCaptureStatus == 1) {
        qCWarning(CameraControlLog) << "startVideoRecording: Camera already recording";
        return false;
    }
    (void)QMetaObject::invokeMethod(_videoManager, "startRecording", Q_ARG(QString, QString()));
    // Means that the manager was asked. _videoCaptureStatus turns 1 only in
    // _videoRecordingChanged(), and capturesVideo() above has already ruled out a null manager.
    return true;
}

bool SimulatedCameraControl::stopVideoRecording()
{
    qCDebug(CameraControlLog) << "stopVideoRecording()";
    if (_videoCaptureStatus == 1) {
        // The clock stops with the request, so recordTime() is 0 at once, while the status stays 1
        // until the manager's signal arrives.
        _recordTimeUpdateTimer.stop();
        _waitingForKeyFrame = false;
        (void)QMetaObject::invokeMethod(_videoManager, "stopRecording");
        return true;
    }
    qCWarning(CameraControlLog) << "stopVideoRecording: Camera not recording";
    return false;
}

bool SimulatedCameraControl::toggleVideoRecording()
{
    return _videoCaptureStatus == 1 ? stopVideoRecording() : startVideoRecording();
}
