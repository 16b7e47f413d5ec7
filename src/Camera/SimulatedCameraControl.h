/*
 * Fills the camera interface with fixed answers and empty bodies, apart from mode, photo and
 * recording control, which have code behind them. Abilities that depend on the station, namely
 * video and photos, are worked out at each call, so they can change while the object lives. The
 * fixed answers have to agree with one another: hasZoom() is false because the zoom calls do
 * nothing, and the getters for exposure and similar settings return null because isBasic()
 * promises no parameters.
 */
#pragma once

#include "MavlinkCameraControl.h"

#include <QtCore/QTimer>

// The camera of a vehicle without a MAVLink camera: photos through the vehicle's simple camera trigger, video
// recorded locally by the video manager.
class SimulatedCameraControl : public MavlinkCameraControl
{
    Q_OBJECT
    /// Recording, but the file has no frame yet: the recording starts at the stream's next key frame.
    Q_PROPERTY(bool waitingForKeyFrame READ waitingForKeyFrame NOTIFY recordTimeChanged)

public:
    // Reaches the settings and the video manager, so both singletons have to be usable by now. A
    // null video manager is allowed and means no video.
    explicit SimulatedCameraControl(Vehicle *vehicle, QObject *parent = nullptr);
    ~SimulatedCameraControl() override;

    void setCameraModeVideo() override;
    void setCameraModePhoto() override;
    void toggleCameraMode() override;
    bool takePhoto() override;
    bool stopTakePhoto() override { return false; }
    bool startVideoRecording() override;
    bool stopVideoRecording() override;
    bool toggleVideoRecording() override;
    void resetSettings() override {}
    void formatCard(int) override {}
    void stepZoom(int) override {}
    void startZoom(int) override {}
    void stopZoom() override {}
    void stopStream() override {}
    void resumeStream() override {}
    void startTrackingRect(QRectF) override {}
    void startTrackingPoint(QPointF, double) override {}
    void stopTracking() override {}

    int version() const override { return 0; }
    QString modelName() const override { return QStringLiteral("Simulated Camera"); }
    QString vendor() const override { return QStringLiteral("Zavolta"); }
    QString firmwareVersion() const override { return QStringLiteral("1.0"); }
    // NaN stands for unknown. It is unequal even to itself, so a reader needs qIsNaN() rather than
    // a comparison.
    qreal focalLength() const override { return qQNaN(); }
    QSizeF sensorSize() const override { return QSizeF(qQNaN(), qQNaN()); }
    QSize resolution() const override { return QSize(0, 0); }
    bool capturesVideo() const override;
    bool capturesPhotos() const override;
    // A mode is a choice between two abilities: with video but both photo settings off this is
    // false, and the mode setters then refuse.
    bool hasModes() const override { return capturesPhotos() && capturesVideo(); }
    bool hasZoom() const override { return false; }
    bool hasFocus() const override { return false; }
    bool hasTracking() const override { return false; }
    bool supportsTrackingPoint() const override { return false; }
    bool supportsTrackingRect() const override { return false; }
    // True here does not mean that a stream object exists: streams() and currentStreamInstance()
    // still return null.
    bool hasVideoStream() const override { return capturesVideo(); }
    bool photosInVideoMode() const override { return true; }
    bool videoInPhotoMode() const override { return false; }
    CaptureVideoState captureVideoState() const override;
    CapturePhotosState capturePhotosState() const override;
    int compId() const override { return 0; }
    bool isBasic() const override { return true; }
    // The value is kept as a plain integer in the base class, so the cast back is unchecked.
    PhotoCaptureMode photoCaptureMode() const override { return static_cast<PhotoCaptureMode>(_photoCaptureMode); }
    qreal photoLapse() const override { return _photoLapse; }
    int photoLapseCount() const override { return _photoLapseCount; }
    CameraMode cameraMode() const override { return static_cast<CameraMode>(_cameraMode); }
    // Tells a reader that the zeros of storageFree() and storageTotal() are no full card.
    StorageStatus storageStatus() const override { return STORAGE_NOT_SUPPORTED; }
    QStringList activeSettings() const override { return {}; }
    quint32 storageFree() const override { return 0; }
    QString storageFreeStr() const override { return QString(); }
    quint32 storageTotal() const override { return 0; }
    // -1 means unknown; 0 would read as an empty battery.
    int batteryRemaining() const override { return -1; }
    QString batteryRemainingStr() const override { return QString(); }
    bool paramComplete() const override { return true; }
    qreal zoomLevel() const override { return 1.0; }
    qreal focusLevel() const override { return 1.0; }
    QmlObjectListModel *streams() override { return nullptr; }
    ZvtVideoStreamInfo *currentStreamInstance() override { return nullptr; }
    ZvtVideoStreamInfo *thermalStreamInstance() override { return nullptr; }
    int currentStream() const override { return 0; }
    void setCurrentStream(int) override {}
    bool autoStream() const override { return false; }
    quint32 recordTime() const override;
    bool waitingForKeyFrame() const { return _waitingForKeyFrame; }
    QString recordTimeStr() const override { return recordTimeText(recordTime()); }
    // Null from here to mode(), so callers have to check before using a Fact.
    Fact *exposureMode() override { return nullptr; }
    Fact *ev() override { return nullptr; }
    Fact *iso() override { return nullptr; }
    Fact *shutterSpeed() override { return nullptr; }
    Fact *aperture() override { return nullptr; }
    Fact *wb() override { return nullptr; }
    Fact *mode() override { return nullptr; }
    QStringList streamLabels() const override { return {}; }
    ThermalViewMode thermalMode() const override { return THERMAL_OFF; }
    void setThermalMode(ThermalViewMode) override {}
    double thermalOpacity() const override { return 0.0; }
    void setThermalOpacity(double) override {}
    void setZoomLevel(qreal) override {}
    void setFocusLevel(qreal) override {}
    void setCameraMode(CameraMode mode) override;
    void setPhotoCaptureMode(PhotoCaptureMode mode) override;
    void setPhotoLapse(qreal) override {}
    void setPhotoLapseCount(int) override {}
    bool trackingEnabled() const override { return false; }
    void setTrackingEnabled(bool) override {}
    bool trackingImageIsActive() const override { return false; }
    bool trackingImageIsPoint() const override { return false; }
    QRectF trackingImageRect() const override { return QRectF(); }
    QPointF trackingImagePoint() const override { return QPointF(0, 0); }
    double trackingImageRadius() const override { return 0.0; }

    void _onSettingChanged(Fact *) override {}
    bool _acceptIncomingValue(Fact *, QVariant &) override { return false; }
    bool _acceptAckedValue(Fact *, QVariant &) override { return false; }

    // The camera messages from here on are ignored: recording and photo state come from the video
    // manager and from takePhoto(), so a stray message can't disturb them.
    void handleCameraCaptureStatus(const mavlink_camera_capture_status_t &) override {}
    void handleParamExtAck(const mavlink_param_ext_ack_t &) override {}
    void handleParamExtValue(const mavlink_param_ext_value_t &) override {}
    void handleSettings(const mavlink_camera_settings_t &) override {}
    void handleStorageInformation(const mavlink_storage_information_t &) override {}
    void handleBatteryStatus(const mavlink_battery_status_t &) override {}
    void handleCameraTrackingImageStatus(const mavlink_camera_tracking_image_status_t &) override {}
    void handleVideoStreamInformation(const mavlink_video_stream_information_t &) override {}
    void handleVideoStreamStatus(const mavlink_video_stream_status_t &) override {}

protected slots:
    void _paramDone() override {}

private slots:
    // Connected by name through SLOT(), so both have to remain slots, and a renamed one has to be
    // changed there too.
    void _videoRecordingChanged();
    void _videoRecordingStarted();

private:
    bool _videoManagerFlag(const char *name) const;

    // Not owned and possibly null. As a plain QObject it is used through names of properties and
    // methods, which the compiler doesn't check.
    QObject *_videoManager = nullptr;
    qreal _photoLapse = 1.0;
    int _photoLapseCount = 0;
    // True from the start of a recording to its first frame; readers learn of a change through
    // recordTimeChanged.
    bool _waitingForKeyFrame = false;
    // Its running state is used as data: recordTime() gives 0 whenever it is stopped, so stopping
    // it for another reason would hide the length.
    QTimer _recordTimeUpdateTimer;
};
