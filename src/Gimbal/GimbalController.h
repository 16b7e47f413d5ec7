#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QTimer>

class Gimbal;
class QmlObjectListModel;
class Vehicle;

// A vehicle's gimbal protocol client (gimbal manager protocol v2): finds the gimbal managers, asks for the
// messages each gimbal still lacks, publishes the complete gimbals and commands the active one.
class GimbalController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Gimbal.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(Gimbal *activeGimbal READ activeGimbal WRITE setActiveGimbal NOTIFY activeGimbalChanged)
    Q_PROPERTY(QmlObjectListModel *gimbals READ gimbals CONSTANT)

public:
    /// The vehicle is the parent.
    explicit GimbalController(Vehicle *vehicle);
    ~GimbalController() override;

    /// Product values of the protocol timers (run through ZvtTimerScale).
    static constexpr int statusRequestIntervalMs = 1000;
    static constexpr int rateSendIntervalMs = 500;
    static constexpr int managerRequestRetries = 6;

    Gimbal *activeGimbal() const { return _activeGimbal; }
    void setActiveGimbal(Gimbal *gimbal);
    QmlObjectListModel *gimbals() const { return _gimbals; }

    Q_INVOKABLE void sendPitchBodyYaw(float pitch, float yaw, bool showError = true);
    Q_INVOKABLE void sendPitchAbsoluteYaw(float pitch, float yaw, bool showError = true);
    Q_INVOKABLE void sendRate();
    Q_INVOKABLE void sendGimbalRate(float pitch_rate_deg_s, float yaw_rate_deg_s);
    Q_INVOKABLE void setGimbalRetract(bool set);
    Q_INVOKABLE void setGimbalYawLock(bool set);
    Q_INVOKABLE void acquireGimbalControl();
    Q_INVOKABLE void releaseGimbalControl();
    Q_INVOKABLE void gimbalOnScreenControl(float panpct, float tiltpct, bool clickAndPoint, bool clickAndDrag,
                                           bool rateControl, bool retract = false, bool neutral = false,
                                           bool yawlock = false);

signals:
    void activeGimbalChanged();
    void showAcquireGimbalControlPopup();

public slots:
    /// A pitch or yaw rate of direction times the buttons' gimbal speed on the active gimbal.
    void gimbalPitchStart(int direction);
    void gimbalYawStart(int direction);
    void gimbalPitchStop();
    void gimbalYawStop();
    /// Pitch 0 and yaw 0 relative to the body.
    void centerGimbal();
    void gimbalYawLock(bool yawLock);

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t &message);
    void _rateSenderTimeout();

private:
    static constexpr int _stationComponentId = 190;
    static constexpr uint32_t _yawLockFlag = 16;
    static constexpr uint32_t _yawInVehicleFrameFlag = 32;
    static constexpr uint32_t _yawInEarthFrameFlag = 64;
    /// The yaw of these gimbal flags is absolute (earth frame).
    static bool _yawIsAbsolute(uint32_t flags)
    {
        return !(flags & _yawInVehicleFrameFlag) && ((flags & _yawInEarthFrameFlag) || (flags & _yawLockFlag));
    }

    using GimbalPairId = QPair<uint8_t, uint8_t>; // manager component id, device id
    struct PotentialManager
    {
        int requestInformationRetries = managerRequestRetries;
        bool receivedInformation = false;
    };

    void _handleHeartbeat(const mavlink_message_t &message);
    void _handleGimbalManagerInformation(const mavlink_message_t &message);
    void _handleGimbalManagerStatus(const mavlink_message_t &message);
    void _handleGimbalDeviceAttitudeStatus(const mavlink_message_t &message);
    void _requestGimbalInformation(uint8_t compid);
    void _checkComplete(Gimbal *gimbal, GimbalPairId pairId);
    Gimbal *_gimbalFor(GimbalPairId pairId);
    bool _tryGetGimbalControl();
    void _sendGimbalAttitudeRates(float pitchRateDegS, float yawRateDegS);
    void _sendConfiguration(float flags);
    void _sendCommand(MAV_CMD command, bool showError, float p1, float p2, float p3, float p4, float p5, float p6);
    float _vehicleHeading() const;

    Vehicle *_vehicle = nullptr;
    Gimbal *_activeGimbal = nullptr;
    QMap<uint8_t, PotentialManager> _potentialManagers;
    QMap<GimbalPairId, Gimbal *> _gimbalsByPair;
    QmlObjectListModel *_gimbals = nullptr;
    QTimer _rateSenderTimer;
};
