/*
 * Declares the camera interface and leaves nearly all behaviour to derived classes. Commands come
 * in through the invokables and property setters, decoded MAVLink messages through the handle
 * methods, and the signals tell property readers to read again. Parameter I/O objects take a side
 * path: they report through _onSettingChanged() and _paramDone(), and the two accept methods
 * decide whether a value is stored. Nothing in this class emits a signal, so a derived class has
 * to do so whenever a value behind a property changes.
 */
#pragma once

#include "FactGroup.h"
#include "MAVLinkLib.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>

// Forward declarations are enough for the pointers in this header. The generated moc code needs
// the complete types of the pointer properties, which the Q_MOC_INCLUDE lines in the class supply;
// Vehicle is in no property and has no such line.
class Fact;
class QmlObjectListModel;
class Vehicle;
class ZvtVideoStreamInfo;

// Defined once in the .cpp file, so code that includes this header can log to the same two
// categories.
Q_DECLARE_LOGGING_CATEGORY(CameraControlLog)
Q_DECLARE_LOGGING_CATEGORY(CameraControlVerboseLog)

// The camera that the rest of the station knows: QML, the joystick actions, the camera manager and the video
// manager reach every camera through this interface. The settings of a camera are the facts of this group.
class MavlinkCameraControl : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ZvtVideoStreamInfo.h")

public:
    // The values from 0 to 2 equal MAVLink's camera modes for image, video and image survey, so a
    // received mode number can be cast. UNDEFINED is -1, which no unsigned wire value can be
    // mistaken for.
    enum CameraMode {
        CAM_MODE_UNDEFINED = -1,
        CAM_MODE_PHOTO = 0,
        CAM_MODE_VIDEO = 1,
        CAM_MODE_SURVEY = 2,
    };
    // Q_ENUM makes the names known to the meta-object system, so QML can use them and debug output
    // prints the name instead of the number.
    Q_ENUM(CameraMode)

    enum PhotoCaptureMode {
        // SINGLE is also the start value of _photoCaptureMode.
        PHOTO_CAPTURE_SINGLE = 0,
        PHOTO_CAPTURE_TIMELAPSE,
    };
    Q_ENUM(PhotoCaptureMode)

    enum CaptureVideoState {
        // Disabled is 0, so in a plain QML truth test Idle counts as true just as Capturing does;
        // compare with the enumerators instead.
        CaptureVideoStateDisabled = 0,
        CaptureVideoStateIdle,
        CaptureVideoStateCapturing,
    };
    Q_ENUM(CaptureVideoState)

    enum CapturePhotosState {
        // Photo capture has two running states where video has one. Code that asks whether photos
        // are being taken has to test both CapturingSinglePhoto and CapturingMultiplePhotos.
        CapturePhotosStateDisabled = 0,
        CapturePhotosStateIdle,
        CapturePhotosStateCapturingSinglePhoto,
        CapturePhotosStateCapturingMultiplePhotos,
    };
    Q_ENUM(CapturePhotosState)

    enum StorageStatus {
        // Taken from the MAVLink enum instead of being numbered by hand, so a status byte from the
        // wire can be cast to this type, and storageStatusText() can compare its raw byte with
        // these names.
        STORAGE_EMPTY = STORAGE_STATUS_EMPTY,
        STORAGE_UNFORMATTED = STORAGE_STATUS_UNFORMATTED,
        STORAGE_READY = STORAGE_STATUS_READY,
        STORAGE_NOT_SUPPORTED = STORAGE_STATUS_NOT_SUPPORTED,
    };
    Q_ENUM(StorageStatus)

    enum ThermalViewMode {
        // The numbers come from position alone: BLEND is 1, FULL is 2, PIP is 3. A mode inserted
        // in the middle would renumber those after it for QML code that uses plain numbers.
        THERMAL_OFF = 0,
        THERMAL_BLEND,
        THERMAL_FULL,
        THERMAL_PIP,
    };
    Q_ENUM(ThermalViewMode)

    Q_PROPERTY(Fact *exposureMode READ exposureMode NOTIFY parametersReady)
    Q_PROPERTY(Fact *ev READ ev NOTIFY parametersReady)
    Q_PROPERTY(Fact *iso READ iso NOTIFY parametersReady)
    Q_PROPERTY(Fact *shutterSpeed READ shutterSpeed NOTIFY parametersReady)
    Q_PROPERTY(Fact *aperture READ aperture NOTIFY parametersReady)
    Q_PROPERTY(Fact *wb READ wb NOTIFY parametersReady)
    Q_PROPERTY(Fact *mode READ mode NOTIFY parametersReady)
    Q_PROPERTY(int version READ version NOTIFY infoChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY infoChanged)
    Q_PROPERTY(QString vendor READ vendor NOTIFY infoChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion NOTIFY infoChanged)
    Q_PROPERTY(qreal focalLength READ focalLength NOTIFY infoChanged)
    Q_PROPERTY(QSizeF sensorSize READ sensorSize NOTIFY infoChanged)
    Q_PROPERTY(QSize resolution READ resolution NOTIFY infoChanged)
    Q_PROPERTY(bool hasModes READ hasModes NOTIFY infoChanged)
    Q_PROPERTY(bool hasZoom READ hasZoom NOTIFY infoChanged)
    Q_PROPERTY(bool hasFocus READ hasFocus NOTIFY infoChanged)
    Q_PROPERTY(bool hasVideoStream READ hasVideoStream NOTIFY infoChanged)
    Q_PROPERTY(bool hasTracking READ hasTracking NOTIFY infoChanged)
    Q_PROPERTY(bool supportsTrackingPoint READ supportsTrackingPoint NOTIFY infoChanged)
    Q_PROPERTY(bool supportsTrackingRect READ supportsTrackingRect NOTIFY infoChanged)
    Q_PROPERTY(bool photosInVideoMode READ photosInVideoMode NOTIFY infoChanged)
    Q_PROPERTY(bool videoInPhotoMode READ videoInPhotoMode NOTIFY infoChanged)
    Q_PROPERTY(bool isBasic READ isBasic NOTIFY infoChanged)
    Q_PROPERTY(CameraMode cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(quint32 storageFree READ storageFree NOTIFY storageFreeChanged)
    Q_PROPERTY(QString storageFreeStr READ storageFreeStr NOTIFY storageFreeChanged)
    Q_PROPERTY(quint32 storageTotal READ storageTotal NOTIFY storageTotalChanged)
    Q_PROPERTY(int batteryRemaining READ batteryRemaining NOTIFY batteryRemainingChanged)
    Q_PROPERTY(QString batteryRemainingStr READ batteryRemainingStr NOTIFY batteryRemainingChanged)
    Q_PROPERTY(bool paramComplete READ paramComplete NOTIFY parametersReady)
    Q_PROPERTY(qreal zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(qreal focusLevel READ focusLevel WRITE setFocusLevel NOTIFY focusLevelChanged)
    Q_PROPERTY(QStringList activeSettings READ activeSettings NOTIFY activeSettingsChanged)
    Q_PROPERTY(StorageStatus storageStatus READ storageStatus NOTIFY storageStatusChanged)
    Q_PROPERTY(qreal photoLapse READ photoLapse WRITE setPhotoLapse NOTIFY photoLapseChanged)
    Q_PROPERTY(int photoLapseCount READ photoLapseCount WRITE setPhotoLapseCount NOTIFY photoLapseCountChanged)
    Q_PROPERTY(PhotoCaptureMode photoCaptureMode READ photoCaptureMode WRITE setPhotoCaptureMode NOTIFY
                   photoCaptureModeChanged)
    Q_PROPERTY(int currentStream READ currentStream WRITE setCurrentStream NOTIFY currentStreamChanged)
    Q_PROPERTY(bool autoStream READ autoStream NOTIFY autoStreamChanged)
    Q_PROPERTY(QmlObjectListModel *streams READ streams NOTIFY streamsChanged)
    Q_PROPERTY(ZvtVideoStreamInfo *currentStreamInstance READ currentStreamInstance NOTIFY currentStreamChanged)
    Q_PROPERTY(ZvtVideoStreamInfo *thermalStreamInstance READ thermalStreamInstance NOTIFY thermalStreamChanged)
    Q_PROPERTY(quint32 recordTime READ recordTime NOTIFY recordTimeChanged)
    Q_PROPERTY(QString recordTimeStr READ recordTimeStr NOTIFY recordTimeChanged)
    Q_PROPERTY(QStringList streamLabels READ streamLabels NOTIFY streamLabelsChanged)
    Q_PROPERTY(ThermalViewMode thermalMode READ thermalMode WRITE setThermalMode NOTIFY thermalModeChanged)
    Q_PROPERTY(double thermalOpacity READ thermalOpacity WRITE setThermalOpacity NOTIFY thermalOpacityChanged)
    Q_PROPERTY(bool trackingEnabled READ trackingEnabled WRITE setTrackingEnabled NOTIFY trackingEnabledChanged)
    Q_PROPERTY(bool trackingImageIsActive READ trackingImageIsActive NOTIFY trackingImageIsActiveChanged)
    Q_PROPERTY(bool trackingImageIsPoint READ trackingImageIsPoint NOTIFY trackingImageIsPointChanged)
    Q_PROPERTY(QRectF trackingImageRect READ trackingImageRect NOTIFY trackingImageRectChanged)
    Q_PROPERTY(QPointF trackingImagePoint READ trackingImagePoint NOTIFY trackingImagePointChanged)
    Q_PROPERTY(double trackingImageRadius READ trackingImageRadius NOTIFY trackingImageRadiusChanged)
    Q_PROPERTY(bool capturesVideo READ capturesVideo NOTIFY infoChanged)
    Q_PROPERTY(bool capturesPhotos READ capturesPhotos NOTIFY infoChanged)
    Q_PROPERTY(CaptureVideoState captureVideoState READ captureVideoState NOTIFY captureVideoStateChanged)
    Q_PROPERTY(CapturePhotosState capturePhotosState READ capturePhotosState NOTIFY capturePhotosStateChanged)

    explicit MavlinkCameraControl(QObject *parent = nullptr);
    ~MavlinkCameraControl() override;

    // Marked Q_INVOKABLE here, so a call from QML goes through the virtual table to the derived
    // class, whose override needs no mark of its own.
    Q_INVOKABLE virtual void setCameraModeVideo() = 0;
    Q_INVOKABLE virtual void setCameraModePhoto() = 0;
    Q_INVOKABLE virtual void toggleCameraMode() = 0;
    // The photo and video commands return a bool at once. Progress is a separate matter: it is
    // read from capturePhotosState and captureVideoState, which have their own change signals.
    Q_INVOKABLE virtual bool takePhoto() = 0;
    Q_INVOKABLE virtual bool stopTakePhoto() = 0;
    Q_INVOKABLE virtual bool startVideoRecording() = 0;
    Q_INVOKABLE virtual bool stopVideoRecording() = 0;
    Q_INVOKABLE virtual bool toggleVideoRecording() = 0;
    Q_INVOKABLE virtual void resetSettings() = 0;
    Q_INVOKABLE virtual void formatCard(int id) = 0;
    // Forwards to the virtual overload with storage id 1, as MAVLink numbers storage devices from
    // 1, so a derived class overrides only the int form. That override hides this overload for C++
    // calls made through the derived type, unless it adds a using-declaration; calls through this
    // type find both.
    Q_INVOKABLE void formatCard() { formatCard(1); }
    Q_INVOKABLE virtual void stepZoom(int direction) = 0;
    Q_INVOKABLE virtual void startZoom(int direction) = 0;
    Q_INVOKABLE virtual void stopZoom() = 0;
    Q_INVOKABLE virtual void stopStream() = 0;
    Q_INVOKABLE virtual void resumeStream() = 0;
    // Rectangle and point tracking are separate abilities: supportsTrackingRect() and
    // supportsTrackingPoint() tell which of the two commands a camera takes.
    Q_INVOKABLE virtual void startTrackingRect(QRectF rec) = 0;
    Q_INVOKABLE virtual void startTrackingPoint(QPointF point, double radius) = 0;
    Q_INVOKABLE virtual void stopTracking() = 0;

    // The properties read by version() down to videoInPhotoMode() share the one signal
    // infoChanged. A single emission makes QML read all of them again, so emit it after the last
    // of these values is updated, or bindings see a mix of old and new.
    virtual int version() const = 0;
    virtual QString modelName() const = 0;
    virtual QString vendor() const = 0;
    virtual QString firmwareVersion() const = 0;
    virtual qreal focalLength() const = 0;
    virtual QSizeF sensorSize() const = 0;
    virtual QSize resolution() const = 0;
    virtual bool capturesVideo() const = 0;
    virtual bool capturesPhotos() const = 0;
    virtual bool hasModes() const = 0;
    virtual bool hasZoom() const = 0;
    virtual bool hasFocus() const = 0;
    virtual bool hasTracking() const = 0;
    virtual bool supportsTrackingPoint() const = 0;
    virtual bool supportsTrackingRect() const = 0;
    virtual bool hasVideoStream() const = 0;
    virtual bool photosInVideoMode() const = 0;
    virtual bool videoInPhotoMode() const = 0;
    // Wider than the raw status: videoCaptureStatusText() knows only idle and capturing, while
    // this state can also be Disabled.
    virtual CaptureVideoState captureVideoState() const = 0;
    virtual CapturePhotosState capturePhotosState() const = 0;
    /// The camera's MAVLink component id.
    virtual int compId() const = 0;
    virtual bool isBasic() const = 0;
    virtual PhotoCaptureMode photoCaptureMode() const = 0;
    virtual qreal photoLapse() const = 0;
    virtual int photoLapseCount() const = 0;
    virtual CameraMode cameraMode() const = 0;
    virtual StorageStatus storageStatus() const = 0;
    virtual QStringList activeSettings() const = 0;
    // The number and its text share storageFreeChanged, so both have to be up to date before it is
    // emitted. The battery level and the recording time are paired with their texts in the same
    // way.
    virtual quint32 storageFree() const = 0;
    virtual QString storageFreeStr() const = 0;
    virtual quint32 storageTotal() const = 0;
    // Signed, so it can carry the -1 that MAVLink uses for a battery level that is not estimated.
    virtual int batteryRemaining() const = 0;
    virtual QString batteryRemainingStr() const = 0;
    virtual bool paramComplete() const = 0;
    virtual qreal zoomLevel() const = 0;
    virtual qreal focusLevel() const = 0;
    virtual QmlObjectListModel *streams() = 0;
    // Shares currentStreamChanged with currentStream(), so the index and the instance have to
    // change together before the signal goes out. The thermal stream has a signal of its own.
    virtual ZvtVideoStreamInfo *currentStreamInstance() = 0;
    virtual ZvtVideoStreamInfo *thermalStreamInstance() = 0;
    virtual int currentStream() const = 0;
    virtual void setCurrentStream(int stream) = 0;
    virtual bool autoStream() const = 0;
    virtual quint32 recordTime() const = 0;
    virtual QString recordTimeStr() const = 0;
    // Not const, since the Fact handed out is the live setting and can be written through. The
    // facts from here to mode() are read again on parametersReady, together with paramComplete;
    // until that signal, a QML binding keeps the pointer it read first.
    virtual Fact *exposureMode() = 0;
    virtual Fact *ev() = 0;
    virtual Fact *iso() = 0;
    virtual Fact *shutterSpeed() = 0;
    virtual Fact *aperture() = 0;
    virtual Fact *wb() = 0;
    virtual Fact *mode() = 0;
    virtual QStringList streamLabels() const = 0;
    virtual ThermalViewMode thermalMode() const = 0;
    virtual void setThermalMode(ThermalViewMode mode) = 0;
    virtual double thermalOpacity() const = 0;
    virtual void setThermalOpacity(double value) = 0;
    // An assignment to the property in QML ends in this setter. An override has to emit the
    // matching change signal, or bindings go on showing the old level; the other property setters
    // are bound by the same rule.
    virtual void setZoomLevel(qreal level) = 0;
    virtual void setFocusLevel(qreal level) = 0;
    virtual void setCameraMode(CameraMode mode) = 0;
    virtual void setPhotoCaptureMode(PhotoCaptureMode mode) = 0;
    virtual void setPhotoLapse(qreal interval) = 0;
    virtual void setPhotoLapseCount(int count) = 0;
    // The switch that can be written. The trackingImage getters below it are read-only properties
    // that describe the tracked target, and trackingImageIsPoint() tells whether the point with
    // its radius or the rectangle applies.
    virtual bool trackingEnabled() const = 0;
    virtual void setTrackingEnabled(bool set) = 0;
    virtual bool trackingImageIsActive() const = 0;
    virtual bool trackingImageIsPoint() const = 0;
    virtual QRectF trackingImageRect() const = 0;
    virtual QPointF trackingImagePoint() const = 0;
    virtual double trackingImageRadius() const = 0;

    /// A setting's value changed (called by its parameter I/O object).
    virtual void _onSettingChanged(Fact *fact) = 0;
    /// Whether a value the camera reported is to be stored in the setting.
    virtual bool _acceptIncomingValue(Fact *fact, QVariant &value) = 0;
    /// Whether the value carried by a refused acknowledgement is to be stored.
    virtual bool _acceptAckedValue(Fact *fact, QVariant &value) = 0;

    // The handlers get payload structs that are already decoded. The sender's component id stands
    // in the message header, not in these structs, so the caller has to pick the right camera, by
    // compId(), before the call.
    virtual void handleCameraCaptureStatus(const mavlink_camera_capture_status_t &capStatus) = 0;
    // An acknowledgement answers a write and may be a refusal, whereas handleParamExtValue() takes
    // a value the camera reports. The two have separate rules for storing what they carry:
    // _acceptAckedValue() and _acceptIncomingValue().
    virtual void handleParamExtAck(const mavlink_param_ext_ack_t &paramExtAck) = 0;
    virtual void handleParamExtValue(const mavlink_param_ext_value_t &paramExtValue) = 0;
    virtual void handleSettings(const mavlink_camera_settings_t &settings) = 0;
    virtual void handleStorageInformation(const mavlink_storage_information_t &storageInformation) = 0;
    virtual void handleBatteryStatus(const mavlink_battery_status_t &batteryStatus) = 0;
    virtual void handleCameraTrackingImageStatus(const mavlink_camera_tracking_image_status_t &trackingImageStatus) = 0;
    virtual void handleVideoStreamInformation(const mavlink_video_stream_information_t &videoStreamInformation) = 0;
    // Status and information messages both carry a stream id, by which a status is matched to the
    // stream announced earlier.
    virtual void handleVideoStreamStatus(const mavlink_video_stream_status_t &videoStreamStatus) = 0;

    // Static, so the texts can be had without a camera object. This one takes the enum, while the
    // status helpers below take the raw byte.
    static QString cameraModeText(CameraMode mode);
    static QString photoCaptureStatusText(uint8_t status);
    static QString videoCaptureStatusText(uint8_t status);
    static QString storageStatusText(uint8_t status);
    /// The recording time (milliseconds) as "hh:mm:ss", wrapping after 24 hours.
    static QString recordTimeText(quint32 recordTimeMs);

signals:
    void infoChanged();
    void photoCaptureModeChanged();
    void photoLapseChanged();
    void photoLapseCountChanged();
    void cameraModeChanged();
    void activeSettingsChanged();
    void storageFreeChanged();
    void storageTotalChanged();
    void batteryRemainingChanged();
    // Not the notify signal of a property: the bytes travel in the signal itself, so a receiver
    // has to be connected when it is emitted.
    void dataReady(const QByteArray &data);
    void parametersReady();
    void zoomLevelChanged();
    void focusLevelChanged();
    void streamsChanged();
    void currentStreamChanged();
    void thermalStreamChanged();
    void autoStreamChanged();
    void recordTimeChanged();
    void streamLabelsChanged();
    void trackingEnabledChanged();
    void trackingImageIsActiveChanged();
    void trackingImageIsPointChanged();
    void trackingImageRectChanged();
    void trackingImagePointChanged();
    void trackingImageRadiusChanged();
    void thermalModeChanged();
    void thermalOpacityChanged();
    void storageStatusChanged();
    void captureVideoStateChanged();
    void capturePhotosStateChanged();
    // This signal and the next belong to no property; QML bindings follow captureVideoStateChanged
    // and capturePhotosStateChanged instead.
    void videoCaptureStatusChanged();
    void photoCaptureStatusChanged();

protected slots:
    /// A parameter I/O object has its first value or has given up.
    virtual void _paramDone() = 0;

protected:
    // Null until a derived class sets it, as the constructor here takes no vehicle. The destructor
    // does not delete it.
    Vehicle *_vehicle = nullptr;
    // Held as int, so it compares directly with the enumerators, but cameraModeText() and
    // setCameraMode() need a cast.
    int _cameraMode = CAM_MODE_UNDEFINED;
    int _videoCaptureStatus = 0;
    // With the numbers of photoCaptureStatusText(), both 1 and 3 mean that a capture is running,
    // so a test for 1 alone misses interval shooting.
    int _photoCaptureStatus = 0;
    int _photoCaptureMode = PHOTO_CAPTURE_SINGLE;
};
