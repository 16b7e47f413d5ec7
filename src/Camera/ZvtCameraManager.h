#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class Joystick;
class MavlinkCameraControl;
class QmlObjectListModel;
class SimulatedCameraControl;
class Vehicle;
class ZvtVideoStreamInfo;

// The cameras of one vehicle: finds the camera components by their heartbeats, asks them for their information,
// keeps them in a list for QML (the simulated camera while there is no real one), routes their messages to them
// and turns joystick camera actions into calls on the current camera.
class ZvtCameraManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MavlinkCameraControl.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QStringList cameraLabels READ cameraLabels NOTIFY cameraLabelsChanged)
    Q_PROPERTY(MavlinkCameraControl *currentCameraInstance READ currentCameraInstance NOTIFY currentCameraChanged)
    Q_PROPERTY(int currentCamera READ currentCamera WRITE setCurrentCamera NOTIFY currentCameraChanged)
    Q_PROPERTY(int currentZoomLevel READ currentZoomLevel NOTIFY currentZoomLevelChanged)

public:
    /// The discovery state of one camera component.
    class CameraStruct : public QObject
    {
    public:
        CameraStruct(QObject *parent, uint8_t compID, Vehicle *vehicle);
        ~CameraStruct() override;
        /// Whether entry is a live entry (handlers of requests may outlive it).
        static bool isLive(const CameraStruct *entry);

        /// A heartbeat (or another message) of the component arrived.
        void heard();

        QElapsedTimer lastHeartbeat;
        /// The silence since then that the lost-camera checks counted (the time the station listened).
        qint64 silentMs = 0;
        bool infoReceived = false;
        uint8_t compID = 0;
        Vehicle *vehicle = nullptr;
        int retryCount = 0;
        QTimer backoffTimer;
    };

    /// The vehicle that asked for the manager owns it.
    explicit ZvtCameraManager(Vehicle *vehicle);
    ~ZvtCameraManager() override;

    static void registerQmlTypes();

    // Silence after which a camera counts as lost, and the period of that check (product values).
    static constexpr int silentTimeoutMs = 5000;
    static constexpr int lostCheckIntervalMs = 500;
    static constexpr int maxInfoRequests = 10;
    static constexpr int zoomStepMinMs = 40;
    static constexpr int cameraStepMinMs = 1000;
    static constexpr int apmInfoWaitMs = 3000;
    static constexpr int apmInfoRetryMs = 2000;
    /// The wait before request n (n even, from 2) of a camera's information: 2^(n/2) seconds.
    static int retryDelayMs(int retryCount);

    virtual QmlObjectListModel *cameras() const { return _cameras; }
    virtual QStringList cameraLabels() const { return _cameraLabels; }
    virtual int currentCamera() const { return _currentCameraIndex; }
    virtual MavlinkCameraControl *currentCameraInstance() const;
    virtual void setCurrentCamera(int index);
    virtual ZvtVideoStreamInfo *currentStreamInstance() const;
    virtual ZvtVideoStreamInfo *thermalStreamInstance() const;
    /// The known cameras of the catalogue, read once per process: variants holding CameraMetaData pointers.
    virtual QVariantList staticCameraList() const;

    int currentZoomLevel() const { return _currentZoomLevel; }
    /// When the latest camera or stream step was taken (or the manager made): the steady clock's milliseconds.
    qint64 lastCameraStepMs() const { return _lastCameraChange.msecsSinceReference(); }
    /// When the latest zoom step was taken (or the manager made): the steady clock's milliseconds.
    qint64 lastZoomStepMs() const { return _lastZoomChange.msecsSinceReference(); }
    /// Asks the component for its CAMERA_FOV_STATUS.
    Q_INVOKABLE void requestCameraFovForComp(int compId);

signals:
    void camerasChanged();
    void cameraLabelsChanged();
    void currentCameraChanged();
    void streamChanged();
    void currentZoomLevelChanged();

protected slots:
    virtual void _vehicleReady(bool ready);
    virtual void _mavlinkMessageReceived(const mavlink_message_t &message);
    virtual void _activeJoystickChanged(Joystick *joystick);
    virtual void _stepZoom(int direction);
    virtual void _startZoom(int direction);
    virtual void _stopZoom();
    virtual void _stepCamera(int direction);
    virtual void _stepStream(int direction);
    virtual void _checkForLostCameras();
    virtual void _triggerCamera();
    virtual void _startVideoRecording();
    virtual void _stopVideoRecording();
    virtual void _toggleVideoRecording();
    void _setCurrentZoomLevel(int level);
    void _requestAPMCameraInfo();
    /// The wait after the autopilot's latest camera information request: the base wait, longer as the camera
    /// schedule's waits grow.
    int _apmInfoDelayMs(int baseMs) const;
    void _waitCameraInfoTimeout();

protected:
    virtual MavlinkCameraControl *findCamera(int id);
    virtual void _requestCameraInfo(CameraStruct *cameraInfo);
    virtual void _handleHeartbeat(const mavlink_message_t &message);
    virtual void _handleCameraInfo(const mavlink_message_t &message);
    virtual void _handleStorageInfo(const mavlink_message_t &message);
    virtual void _handleCameraSettings(const mavlink_message_t &message);
    virtual void _handleParamExtAck(const mavlink_message_t &message);
    virtual void _handleParamExtValue(const mavlink_message_t &message);
    virtual void _handleCaptureStatus(const mavlink_message_t &message);
    virtual void _handleVideoStreamInfo(const mavlink_message_t &message);
    virtual void _handleVideoStreamStatus(const mavlink_message_t &message);
    virtual void _handleBatteryStatus(const mavlink_message_t &message);
    virtual void _handleTrackingImageStatus(const mavlink_message_t &message);
    virtual void _addCamera(MavlinkCameraControl *camera);
    virtual void _registerComponent(const mavlink_message_t &message);

private:
    void _handleFovStatus(const mavlink_message_t &message);
    void _retryRequest(CameraStruct *cameraInfo);
    static bool _isLiveManager(const ZvtCameraManager *manager);

    int _currentZoomLevel = 0;
    Vehicle *_vehicle = nullptr;
    QPointer<QObject> _activeJoystick;
    QmlObjectListModel *_cameras = nullptr;
    QStringList _cameraLabels;
    int _currentCameraIndex = 0;
    QElapsedTimer _lastZoomChange;
    QElapsedTimer _lastCameraChange;
    QTimer _camerasLostHeartbeatTimer;
    /// Since the latest lost-camera check.
    QElapsedTimer _lostCheckClock;
    QMap<QString, CameraStruct *> _cameraInfoRequest;
    SimulatedCameraControl *_simulatedCameraControl = nullptr;
    QTimer _waitCameraInfoTimer;
    /// Camera information requests sent to the autopilot since the vehicle was last ready.
    int _apmInfoRequests = 0;
    QHash<int, double> _aspectByCompId;
};
