/*
 * Turns what a camera reports over MAVLink into properties and signals, and what the user does
 * into commands sent through _sendCameraCommand(). The handle methods take incoming messages and
 * update cached fields, which the inline getters return without asking the camera. Capability
 * getters read flag bits of _info and guard the user actions. Stream requests that may go
 * unanswered are repeated by a timer paired with a retry counter. The _resetting flag is shared
 * state: while it is set, mode changes and capture calls return early. The protected steps are
 * virtual, so a subclass can replace one and keep the flow around it.
 */
#pragma once

#include "MavlinkCameraControl.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

class QDomDocument;
class QDomNode;
class QDomNodeList;
class QNetworkAccessManager;
class QTemporaryDir;
class ZvtCameraOptionExclusion;
class ZvtCameraOptionRange;
class ZvtCameraParamIO;

// A MAVLink camera component of a vehicle, made from its CAMERA_INFORMATION: its identity and capabilities, its
// definition document (fetched, cached and parsed into settings), status polling, commands, video streams and
// tracking.
class VehicleCameraControl : public MavlinkCameraControl
{
    Q_OBJECT

public:
    VehicleCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle, int compID,
                         QObject *parent = nullptr);
    // Declared here and defined out of line because _ftpTempDir is a unique_ptr to the
    // forward-declared QTemporaryDir: deleting it needs the complete type, which a user of this
    // header does not have.
    ~VehicleCameraControl() override;

    // Product intervals (milliseconds); the timers run them on the protocol timer scale.
    static constexpr int settingsRequestDelayMs = 500;
    // With the 500 ms above, the four start delays step by 500 ms: settings 500, streams 1000,
    // capture status 1500, storage 2000. Counted from the same moment, the four first requests do
    // not fall due together.
    static constexpr int streamDiscoveryDelayMs = 1000;
    static constexpr int captureStatusFirstDelayMs = 1500;
    static constexpr int storageRequestDelayMs = 2000;
    // Wait before an unanswered stream information or stream status request is repeated. It is
    // also the pause before the next missing stream is asked for.
    static constexpr int statusRetryMs = 1000;
    static constexpr int videoCaptureStatusPollMs = 5000;
    // About three updates a second, so a display of whole seconds is at most about a third of a
    // second late.
    static constexpr int recordTimeUpdateMs = 333;
    // For stream status, the counter is raised before it is compared, so ticks 1 to 5 send another
    // request and tick 6 gives up.
    static constexpr int maxStatusRetries = 5;
    // Longer than statusRetryMs: the first discovery request gets two seconds for its answer,
    // later ones get one.
    static constexpr int streamInfoFirstRetryMs = 2000;
    static constexpr int pendingUpdatesDelayMs = 500;
    /// Bounds of a definition download: a server silent this long, or a body larger than this, ends it.
    static constexpr int definitionTimeoutMs = 10000;
    /// The whole download of a definition, however the bytes come.
    static constexpr int definitionTotalMs = 30000;
    // The shift gives 1048576 bytes, which is 1 MiB.
    static constexpr qint64 definitionMaxBytes = 1 << 20;
    static constexpr int resetReadDelayMs = 500;
    static constexpr int resetSettingsDelayMs = 2500;
    // Microseconds, unlike the constants above, because MAV_CMD_SET_MESSAGE_INTERVAL takes its
    // interval in that unit. 500000 asks the camera for two tracking reports a second. The value
    // goes to the camera and is not run through ZvtTimerScale.
    static constexpr int trackingStatusIntervalUs = 500000;

    /// The name of the cache file of a definition: "<vendor>_<model>_<version 3 digits>.xml" with path
    /// separators, ".." and control characters of the names replaced.
    static QString definitionFileName(const QString &vendor, const QString &model, int version);
    /// Whether path lies inside directory (after resolving "." and "..").
    static bool pathInside(const QString &path, const QString &directory);
    /// One test of a range condition: the setting's current value text against the condition's value by op
    /// ("=", "!=", ">", "<"), as numbers when both are numbers, as text otherwise.
    static bool compareConditionValues(const QString &current, const QString &op, const QString &value);

    void setCameraModeVideo() override;
    void setCameraModePhoto() override;
    void toggleCameraMode() override;
    bool takePhoto() override;
    bool stopTakePhoto() override;
    bool startVideoRecording() override;
    bool stopVideoRecording() override;
    bool toggleVideoRecording() override;
    void resetSettings() override;
    void formatCard(int id) override;
    void stepZoom(int direction) override;
    void startZoom(int direction) override;
    void stopZoom() override;
    void stopStream() override;
    void resumeStream() override;
    void startTrackingRect(QRectF rec) override;
    void startTrackingPoint(QPointF point, double radius) override;
    void stopTracking() override;

    int version() const override { return _version; }
    QString modelName() const override { return _modelName; }
    QString vendor() const override { return _vendor; }
    QString firmwareVersion() const override;
    qreal focalLength() const override { return _info.focal_length; }
    QSizeF sensorSize() const override { return QSizeF(_info.sensor_size_h, _info.sensor_size_v); }
    QSize resolution() const override { return QSize(_info.resolution_h, _info.resolution_v); }
    // A camera that merely offers a stream also counts as capturing video, so
    // startVideoRecording() does not turn it away for lack of CAMERA_CAP_FLAGS_CAPTURE_VIDEO.
    bool capturesVideo() const override { return _info.flags & (CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM); }
    // As with video, the stream flag alone is enough: takePhoto() goes ahead for a camera that
    // streams but does not announce image capture.
    bool capturesPhotos() const override { return _info.flags & (CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM); }
    bool hasModes() const override { return _info.flags & CAMERA_CAP_FLAGS_HAS_MODES; }
    bool hasZoom() const override { return _info.flags & CAMERA_CAP_FLAGS_HAS_BASIC_ZOOM; }
    bool hasFocus() const override { return _info.flags & CAMERA_CAP_FLAGS_HAS_BASIC_FOCUS; }
    bool hasTracking() const override { return _trackingPointCapability || _trackingRectCapability; }
    bool supportsTrackingPoint() const override { return _trackingPointCapability; }
    bool supportsTrackingRect() const override { return _trackingRectCapability; }
    bool hasVideoStream() const override { return _info.flags & CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM; }
    // Matters while the camera has modes and is in video mode: takePhoto() then refuses unless
    // this flag is set. videoInPhotoMode() plays the same part for startVideoRecording() in photo
    // mode.
    bool photosInVideoMode() const override { return _info.flags & CAMERA_CAP_FLAGS_CAN_CAPTURE_IMAGE_IN_VIDEO_MODE; }
    bool videoInPhotoMode() const override { return _info.flags & CAMERA_CAP_FLAGS_CAN_CAPTURE_VIDEO_IN_IMAGE_MODE; }
    CaptureVideoState captureVideoState() const override;
    CapturePhotosState capturePhotosState() const override;
    int compId() const override { return _compID; }
    // Basic means that no settings are listed as controls, which is also the state before any
    // definition has been loaded.
    bool isBasic() const override { return _settings.isEmpty(); }
    PhotoCaptureMode photoCaptureMode() const override { return static_cast<PhotoCaptureMode>(_photoCaptureMode); }
    qreal photoLapse() const override { return _photoLapse; }
    int photoLapseCount() const override { return _photoLapseCount; }
    CameraMode cameraMode() const override { return static_cast<CameraMode>(_cameraMode); }
    StorageStatus storageStatus() const override { return static_cast<StorageStatus>(_storageStatus); }
    QStringList activeSettings() const override;
    quint32 storageFree() const override { return _storageFree; }
    QString storageFreeStr() const override;
    quint32 storageTotal() const override { return _storageTotal; }
    int batteryRemaining() const override { return _batteryRemaining; }
    QString batteryRemainingStr() const override;
    bool paramComplete() const override { return _paramComplete; }
    qreal zoomLevel() const override { return _zoomLevel; }
    qreal focusLevel() const override { return _focusLevel; }
    QmlObjectListModel *streams() override { return _streams; }
    // Null when _currentStream has no label yet, as before the first non-thermal stream is
    // announced. Callers have to test the result.
    ZvtVideoStreamInfo *currentStreamInstance() override;
    ZvtVideoStreamInfo *thermalStreamInstance() override;
    int currentStream() const override { return _currentStream; }
    void setCurrentStream(int stream) override;
    bool autoStream() const override;
    quint32 recordTime() const override { return _recordTime; }
    QString recordTimeStr() const override { return recordTimeText(recordTime()); }
    // This getter and the five below differ in the parameter name they look up. The names are
    // fixed, so a definition that calls its exposure setting something else is not reached through
    // them.
    Fact *exposureMode() override { return _activeFact(QStringLiteral("CAM_EXPMODE")); }
    Fact *ev() override { return _activeFact(QStringLiteral("CAM_EV")); }
    Fact *iso() override { return _activeFact(QStringLiteral("CAM_ISO")); }
    Fact *shutterSpeed() override { return _activeFact(QStringLiteral("CAM_SHUTTERSPD")); }
    Fact *aperture() override { return _activeFact(QStringLiteral("CAM_APERTURE")); }
    Fact *wb() override { return _activeFact(QStringLiteral("CAM_WBMODE")); }
    // Can be null. setCameraModeVideo() and setCameraModePhoto() test for that and send
    // MAV_CMD_SET_CAMERA_MODE in its place.
    Fact *mode() override;
    QStringList streamLabels() const override { return _streamLabels; }
    ThermalViewMode thermalMode() const override { return _thermalMode; }
    void setThermalMode(ThermalViewMode mode) override;
    double thermalOpacity() const override { return _thermalOpacity; }
    void setThermalOpacity(double value) override;
    void setZoomLevel(qreal level) override;
    void setFocusLevel(qreal level) override;
    void setCameraMode(CameraMode mode) override;
    void setPhotoCaptureMode(PhotoCaptureMode mode) override;
    void setPhotoLapse(qreal interval) override;
    void setPhotoLapseCount(int count) override;
    bool trackingEnabled() const override { return _trackingEnabled; }
    void setTrackingEnabled(bool set) override;
    bool trackingImageIsActive() const override { return _trackingImageActive; }
    bool trackingImageIsPoint() const override { return _trackingImageIsPoint; }
    // In image fractions: the corners are clamped to 0..1 and put in order before they are stored,
    // so width and height are not negative.
    QRectF trackingImageRect() const override { return _trackingImageRect; }
    QPointF trackingImagePoint() const override { return _trackingImagePoint; }
    double trackingImageRadius() const override { return _trackingImageRadius; }

    void _onSettingChanged(Fact *fact) override;
    // Values are taken as they come: the result is true and the QVariant stays untouched. It is
    // passed by non-const reference, so an override can change the value as well as refuse it.
    bool _acceptIncomingValue(Fact *, QVariant &) override { return true; }
    bool _acceptAckedValue(Fact *, QVariant &) override { return true; }

    void handleCameraCaptureStatus(const mavlink_camera_capture_status_t &capStatus) override;
    void handleParamExtAck(const mavlink_param_ext_ack_t &paramExtAck) override;
    void handleParamExtValue(const mavlink_param_ext_value_t &paramExtValue) override;
    void handleSettings(const mavlink_camera_settings_t &settings) override;
    void handleStorageInformation(const mavlink_storage_information_t &storageInformation) override;
    void handleBatteryStatus(const mavlink_battery_status_t &batteryStatus) override;
    void handleCameraTrackingImageStatus(const mavlink_camera_tracking_image_status_t &trackingImageStatus) override;
    void handleVideoStreamInformation(const mavlink_video_stream_information_t &videoStreamInformation) override;
    void handleVideoStreamStatus(const mavlink_video_stream_status_t &videoStreamStatus) override;

    /// The path of the definition's cache file; empty when there is no parameter directory to keep it in.
    QString cacheFile() const { return _cacheFile; }
    /// The names of all settings shown as controls, in document order.
    QStringList settingNames() const { return _settings; }
    // Null for a name that has no entry, so the result must be tested before use.
    ZvtCameraParamIO *paramIO(const QString &name) const { return _paramIO.value(name, nullptr); }
    /// The retry timer of the settings requests and the timer of the capture status requests, as last started.
    const QTimer &cameraSettingsTimer() const { return _cameraSettingsTimer; }
    // Handed out as const references: a caller can read the interval or whether a timer is active,
    // but cannot start or stop it.
    const QTimer &captureStatusTimer() const { return _captureStatusTimer; }

protected slots:
    void _paramDone() override;

protected:
    // The virtual steps from here on are called by the public methods and handlers through normal
    // dispatch. During this class's own constructor, though, a call reaches this class's version
    // and not a subclass's.
    virtual void _setVideoCaptureStatus(int status);
    virtual void _setPhotoCaptureStatus(int status);
    virtual void _storeCameraMode(int mode);
    virtual void _requestStreamInfo(uint8_t streamID);
    virtual void _requestStreamStatus(uint8_t streamID);
    virtual void _requestTrackingImageStatus();
    virtual ZvtVideoStreamInfo *_streamByName(const QString &name);
    virtual ZvtVideoStreamInfo *_streamById(uint8_t id, bool warn);
    virtual void _initWhenReady();
    virtual void _requestCameraSettings();
    virtual void _requestAllParameterValues();
    virtual void _sendPendingParamRequests();
    virtual void _requestCaptureStatus();
    virtual void _requestStorageInfo();
    virtual void _onDefinitionReplyFinished();
    virtual void _onCommandResult(int vehicleId, int component, int command, int result, int failureCode);
    virtual void _onDefinitionData(const QByteArray &data);
    virtual void _streamInfoRetry();
    virtual void _streamStatusRetry();
    virtual void _cameraSettingsTimeout();
    virtual void _storageInfoTimeout();
    virtual void _updateRecordTime();
    virtual void _startStreamDiscovery();
    virtual void _onLocalRecordingChanged(bool recording);

private slots:
    void _videoManagerRecordingChanged();

private:
    bool _videoManagerRecording() const;

    // Definition retrieval
    void _fetchDefinition(const QString &uri);
    void _requestDefinitionHttp(const QString &uri);
    void _onDefinitionFtpDone(const QString &file, const QString &errorMsg);
    void _saveCache(const QByteArray &bytes);
    QString _parameterDirectory() const;

    // Definition document
    bool _loadDefinition(const QByteArray &bytes);
    bool _localizeDefinition(QDomDocument &document);
    bool _loadParameters(const QDomNodeList &parameters);
    bool _readOptionNameValue(const QDomNode &option, const QString &paramName, FactMetaData *metaData,
                              QString &optName, QString &optValue, QVariant &optVariant);
    QStringList _readOptionExclusions(const QDomNode &option);
    QStringList _readParameterUpdates(const QDomNode &parameter);
    bool _readOptionRanges(const QDomNode &option, const QString &paramName, const QString &optValue);
    bool _processCondition(const QString &condition);
    bool _processConditionTest(const QString &test);

    // Settings
    void _convertRangeValues();
    void _rebuildActiveSettings();
    void _applyOptionRanges(Fact *fact);
    Fact *_activeFact(const QString &name);

    /// False when nothing went out: no vehicle, or the queue refused the command as a duplicate.
    bool _sendCameraCommand(MAV_CMD command, bool showError, float param1 = 0, float param2 = 0, float param3 = 0,
                            float param4 = 0);
    void _grabImage(const QString &file);
    void _writeSetting(const char *key, const QVariant &value);
    // MAVLink text fields are fixed char arrays that have no terminating zero when the text fills
    // them, so the size has to travel with the pointer.
    static QString _fieldText(const char *field, size_t size);

    int _compID = 0;
    // Zero-initialised, so without a filled-in message each capability getter that reads its flags
    // answers false.
    mavlink_camera_information_t _info{};
    QString _modelName;
    QString _vendor;
    int _version = 0;
    QString _cacheFile;
    bool _cached = false;
    bool _paramComplete = false;
    bool _resetting = false;
    QNetworkAccessManager *_netManager = nullptr;
    std::unique_ptr<QTemporaryDir> _ftpTempDir;
    QMetaObject::Connection _ftpConnection;
    // A QPointer becomes null by itself when the object is destroyed, so this does not dangle if
    // the video manager goes first. Test it before each use.
    QPointer<QObject> _videoManager;

    qreal _zoomLevel = 0;
    qreal _focusLevel = 0;
    quint32 _storageFree = 0;
    quint32 _storageTotal = 0;
    int _storageStatus = STORAGE_NOT_SUPPORTED;
    // -1 stands for not known, as in MAVLink's BATTERY_STATUS; real readings are percentages from
    // 0 up.
    int _batteryRemaining = -1;
    quint32 _recordTime = 0;
    qint64 _recordStartMs = 0;
    // Seconds between time-lapse photos. takePhoto() sends it in time-lapse mode; a single photo
    // sends 0 instead.
    qreal _photoLapse = 1.0;
    // Number of time-lapse photos. 0 asks the camera to go on until it is told to stop.
    int _photoLapseCount = 0;
    ThermalViewMode _thermalMode = THERMAL_BLEND;
    // Percent; setThermalOpacity() keeps it within 0..100.
    double _thermalOpacity = 85.0;

    int _cameraSettingsRetries = 0;
    int _captureStatusRetries = 0;
    // Set while a command is handed to the queue; the queue refuses a duplicate at once.
    bool _sendingCommand = false;
    bool _commandRefused = false;
    int _storageInfoRetries = 0;
    int _captureInfoRetries = 0;
    // Does two jobs: it limits how often discovery repeats, and its parity picks the request form,
    // even for REQUEST_MESSAGE and odd for the legacy command. It returns to 0 when discovery
    // completes.
    int _streamInfoRetries = 0;
    // Works like _streamInfoRetries for status requests. Any stream status message sets it back to
    // 0.
    int _streamStatusRetries = 0;
    QTimer _captureStatusTimer;
    QTimer _recTimer;
    QTimer _streamInfoTimer;
    QTimer _streamStatusTimer;
    QTimer _cameraSettingsTimer;
    QTimer _storageInfoTimer;

    QStringList _settings;
    QStringList _activeSettings;
    QList<ZvtCameraOptionExclusion *> _valueExclusions;
    QList<ZvtCameraOptionRange *> _optionRanges;
    QMap<QString, QStringList> _originalOptNames;
    QMap<QString, QVariantList> _originalOptValues;
    // A QMap iterates in key order, so walking it yields names alphabetically. Use _settings where
    // document order matters.
    QMap<QString, ZvtCameraParamIO *> _paramIO;
    QMap<QString, QStringList> _requestUpdates;
    QStringList _updatesToRequest;

    // The stream methods use this pointer without a null test, so it must be set before any of
    // them runs. It holds thermal and other streams alike, in order of arrival.
    QmlObjectListModel *_streams = nullptr;
    // Names of the non-thermal streams. With a thermal stream in _streams this list is shorter, so
    // positions in the two lists do not match.
    QStringList _streamLabels;
    // An index into _streamLabels, not into _streams and not a MAVLink stream id. Since it starts
    // at 0, the first non-thermal stream becomes current as soon as its label is added.
    int _currentStream = 0;
    // Starts at 1 so that retries have a stream id to ask for before the camera has told its
    // count. Each stream information message replaces it.
    int _expectedCount = 1;

    bool _trackingPointCapability = false;
    bool _trackingRectCapability = false;
    // The user's switch, whereas _trackingImageActive says what the camera reports. A report
    // counts as active just when both the camera's flag and this switch are set.
    bool _trackingEnabled = false;
    bool _trackingImageActive = false;
    // Tells which shape to draw while tracking is active: true for point and radius, false for the
    // rectangle.
    bool _trackingImageIsPoint = false;
    QRectF _trackingImageRect;
    QPointF _trackingImagePoint;
    double _trackingImageRadius = 0.0;
    mavlink_camera_tracking_image_status_t _trackingImageStatus{};
    /// The camera's image count of its last capture status; -1 before the first.
    qint64 _imageCount = -1;
};
