#pragma once

#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkRateProfile.h"
#include "SysStatusSensorInfo.h"
#include "VehicleFactGroup.h"
#include "VehicleGatedAction.h"
#include "ZvtMAVLink.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>

#include <atomic>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(VehicleLog)

class ComponentInformationManager;
class EventHandler;
class FirmwarePlugin;
class FirmwarePluginInstanceData;
class GpsTrajectoryPoints;
class HealthAndArmingCheckReport;
class MAVLinkLogManager;
class QmlObjectListModel;
class RemoteIDManager;
class TerrainFactGroup;
class TerrainProtocolHandler;
class VehicleObjectAvoidance;
class VehicleBatteryFactGroup;
class VehicleGPSAggregateFactGroup;
class VehicleGPSFactGroup;
class FTPManager;
class ImageProtocolManager;
class InitialConnectStateMachine;
class ParameterManager;
class StandardModes;
class StatusTextHandler;
class VehicleLinkManager;
namespace events::parser {
class ParsedEvent;
}
class Autotune;
class QFile;
class TrajectoryPoints;
class VehicleClockFactGroup;
class VehicleDistanceSensorFactGroup;
class VehicleEFIFactGroup;
class VehicleEscStatusFactGroup;
class VehicleEstimatorStatusFactGroup;
class VehicleGeneratorFactGroup;
class VehicleHygrometerFactGroup;
class VehicleLocalPositionFactGroup;
class VehicleLocalPositionSetpointFactGroup;
class VehicleRPMFactGroup;
class VehicleSetpointFactGroup;
class VehicleTemperatureFactGroup;
class VehicleVibrationFactGroup;
class VehicleWindFactGroup;

// One vehicle: its identity, its per-vehicle managers and telemetry, and its message handling and command
// queue. The vehicle is its own telemetry group (VehicleFactGroup); a live vehicle is made from a heartbeat,
// the one offline-editing vehicle stands in for a vehicle while a plan is edited without a connection.
class Vehicle : public VehicleFactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("ParameterManager.h")
    Q_MOC_INCLUDE("VehicleLinkManager.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("GpsTrajectoryPoints.h")
    Q_MOC_INCLUDE("VehicleGPSFactGroup.h")
    Q_MOC_INCLUDE("VehicleGPSAggregateFactGroup.h")
    Q_MOC_INCLUDE("HealthAndArmingCheckReport.h")
    Q_MOC_INCLUDE("ParsedEvent.h")
    Q_MOC_INCLUDE("MAVLinkLogManager.h")
    Q_MOC_INCLUDE("Autotune.h")
    Q_MOC_INCLUDE("TrajectoryPoints.h")
    Q_MOC_INCLUDE("VehicleWindFactGroup.h")
    Q_MOC_INCLUDE("VehicleVibrationFactGroup.h")
    Q_MOC_INCLUDE("VehicleTemperatureFactGroup.h")
    Q_MOC_INCLUDE("VehicleClockFactGroup.h")
    Q_MOC_INCLUDE("VehicleSetpointFactGroup.h")
    Q_MOC_INCLUDE("VehicleDistanceSensorFactGroup.h")
    Q_MOC_INCLUDE("VehicleLocalPositionFactGroup.h")
    Q_MOC_INCLUDE("VehicleLocalPositionSetpointFactGroup.h")
    Q_MOC_INCLUDE("VehicleEscStatusFactGroup.h")
    Q_MOC_INCLUDE("VehicleEstimatorStatusFactGroup.h")
    Q_MOC_INCLUDE("VehicleHygrometerFactGroup.h")
    Q_MOC_INCLUDE("VehicleGeneratorFactGroup.h")
    Q_MOC_INCLUDE("VehicleEFIFactGroup.h")

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(bool isOfflineEditingVehicle READ isOfflineEditingVehicle CONSTANT)
    Q_PROPERTY(bool px4Firmware READ px4Firmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool apmFirmware READ apmFirmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool genericFirmware READ genericFirmware CONSTANT)
    Q_PROPERTY(QString firmwareTypeString READ firmwareTypeString NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString vehicleTypeString READ vehicleTypeString NOTIFY vehicleTypeChanged)
    Q_PROPERTY(int firmwareMajorVersion READ firmwareMajorVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareMinorVersion READ firmwareMinorVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwarePatchVersion READ firmwarePatchVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareVersionType READ firmwareVersionType NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString firmwareVersionTypeString READ firmwareVersionTypeString NOTIFY firmwareVersionChanged)
    Q_PROPERTY(int firmwareCustomMajorVersion READ firmwareCustomMajorVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(int firmwareCustomMinorVersion READ firmwareCustomMinorVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(int firmwareCustomPatchVersion READ firmwareCustomPatchVersion NOTIFY firmwareCustomVersionChanged)
    Q_PROPERTY(QString newerFirmwareVersion READ newerFirmwareVersion WRITE setNewerFirmwareVersion
                   NOTIFY newerFirmwareVersionChanged)
    Q_PROPERTY(QString gitHash READ gitHash NOTIFY gitHashChanged)
    Q_PROPERTY(qulonglong vehicleUID READ vehicleUID NOTIFY vehicleUIDChanged)
    Q_PROPERTY(QString vehicleUIDStr READ vehicleUIDStr NOTIFY vehicleUIDChanged)
    Q_PROPERTY(QString sn READ sn NOTIFY snChanged)
    Q_PROPERTY(bool initialConnectComplete READ isInitialConnectComplete NOTIFY initialConnectComplete)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(bool initialPlanRequestComplete READ initialPlanRequestComplete NOTIFY initialPlanRequestCompleteChanged)
    Q_PROPERTY(bool autoDisarm READ autoDisarm NOTIFY autoDisarmChanged)
    Q_PROPERTY(bool haveMRSpeedLimits READ haveMRSpeedLimits NOTIFY haveMRSpeedLimChanged)
    Q_PROPERTY(bool haveFWSpeedLimits READ haveFWSpeedLimits NOTIFY haveFWSpeedLimChanged)
    Q_PROPERTY(bool isROIEnabled READ isROIEnabled NOTIFY isROIEnabledChanged)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate NOTIFY coordinateChanged)
    Q_PROPERTY(uint messagesReceived READ messagesReceived NOTIFY messagesReceivedChanged)
    Q_PROPERTY(uint messagesSent READ messagesSent NOTIFY messagesSentChanged)
    Q_PROPERTY(uint messagesLost READ messagesLost NOTIFY messagesLostChanged)
    Q_PROPERTY(qulonglong mavlinkSentCount READ mavlinkSentCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(qulonglong mavlinkReceivedCount READ mavlinkReceivedCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(qulonglong mavlinkLossCount READ mavlinkLossCount NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(float mavlinkLossPercent READ mavlinkLossPercent NOTIFY mavlinkStatusChanged)
    Q_PROPERTY(ParameterManager *parameterManager READ parameterManager CONSTANT)
    Q_PROPERTY(VehicleLinkManager *vehicleLinkManager READ vehicleLinkManager CONSTANT)
    Q_PROPERTY(QObject *sysStatusSensorInfo READ sysStatusSensorInfo CONSTANT)
    Q_PROPERTY(uint flowImageIndex READ flowImageIndex NOTIFY flowImageIndexChanged)

    // State
    Q_PROPERTY(bool armed READ armed WRITE setArmedShowError NOTIFY armedChanged)
    Q_PROPERTY(QGeoCoordinate armedPosition READ armedPosition NOTIFY armedPositionChanged)
    Q_PROPERTY(QString flightMode READ flightMode WRITE setFlightMode NOTIFY flightModeChanged)
    Q_PROPERTY(QStringList flightModes READ flightModes NOTIFY flightModesChanged)
    Q_PROPERTY(bool flightModeSetAvailable READ flightModeSetAvailable CONSTANT)
    Q_PROPERTY(bool flying READ flying NOTIFY flyingChanged)
    Q_PROPERTY(bool landing READ landing NOTIFY landingChanged)
    Q_PROPERTY(bool vtolInFwdFlight READ vtolInFwdFlight WRITE setVtolInFwdFlight NOTIFY vtolInFwdFlightChanged)
    Q_PROPERTY(int sensorsPresentBits READ sensorsPresentBits NOTIFY sensorsPresentBitsChanged)
    Q_PROPERTY(int sensorsEnabledBits READ sensorsEnabledBits NOTIFY sensorsEnabledBitsChanged)
    Q_PROPERTY(int sensorsHealthBits READ sensorsHealthBits NOTIFY sensorsHealthBitsChanged)
    Q_PROPERTY(int sensorsUnhealthyBits READ sensorsUnhealthyBits NOTIFY sensorsUnhealthyBitsChanged)
    Q_PROPERTY(bool requiresGpsFix READ requiresGpsFix NOTIFY requiresGpsFixChanged)
    Q_PROPERTY(bool readyToFlyAvailable READ readyToFlyAvailable NOTIFY readyToFlyAvailableChanged)
    Q_PROPERTY(bool readyToFly READ readyToFly NOTIFY readyToFlyChanged)
    Q_PROPERTY(bool allSensorsHealthy READ allSensorsHealthy NOTIFY allSensorsHealthyChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition NOTIFY homePositionChanged)
    Q_PROPERTY(QString hobbsMeter READ hobbsMeterString NOTIFY hobbsMeterChanged)
    Q_PROPERTY(int telemetryLRSSI READ telemetryLRSSI NOTIFY telemetryLRSSIChanged)
    Q_PROPERTY(int telemetryRRSSI READ telemetryRRSSI NOTIFY telemetryRRSSIChanged)
    Q_PROPERTY(unsigned int telemetryRXErrors READ telemetryRXErrors NOTIFY telemetryRXErrorsChanged)
    Q_PROPERTY(unsigned int telemetryFixed READ telemetryFixed NOTIFY telemetryFixedChanged)
    Q_PROPERTY(unsigned int telemetryTXBuffer READ telemetryTXBuffer NOTIFY telemetryTXBufferChanged)
    Q_PROPERTY(int telemetryLNoise READ telemetryLNoise NOTIFY telemetryLNoiseChanged)
    Q_PROPERTY(int telemetryRNoise READ telemetryRNoise NOTIFY telemetryRNoiseChanged)
    Q_PROPERTY(int rcRSSI READ rcRSSI NOTIFY rcRSSIChanged)
    Q_PROPERTY(QString prearmError READ prearmError WRITE setPrearmError NOTIFY prearmErrorChanged)
    Q_PROPERTY(QString boardName READ boardName NOTIFY boardNameChanged)
    Q_PROPERTY(FactGroup *gps READ gpsFactGroup CONSTANT)
    Q_PROPERTY(FactGroup *gps2 READ gps2FactGroup CONSTANT)
    Q_PROPERTY(FactGroup *gpsAggregate READ gpsAggregateFactGroup CONSTANT)
    Q_PROPERTY(QmlObjectListModel *batteries READ batteries CONSTANT)
    Q_PROPERTY(GpsTrajectoryPoints *ahrsTrajectoryPoints READ ahrsTrajectoryPoints CONSTANT)

    // Telemetry groups, flight trail, camera trigger points, orbit and autotune
    Q_PROPERTY(VehicleWindFactGroup *wind READ windFactGroup CONSTANT)
    Q_PROPERTY(VehicleVibrationFactGroup *vibration READ vibrationFactGroup CONSTANT)
    Q_PROPERTY(VehicleTemperatureFactGroup *temperature READ temperatureFactGroup CONSTANT)
    Q_PROPERTY(VehicleClockFactGroup *clock READ clockFactGroup CONSTANT)
    Q_PROPERTY(VehicleSetpointFactGroup *setpoint READ setpointFactGroup CONSTANT)
    Q_PROPERTY(VehicleDistanceSensorFactGroup *distanceSensors READ distanceSensorFactGroup CONSTANT)
    Q_PROPERTY(VehicleLocalPositionFactGroup *localPosition READ localPositionFactGroup CONSTANT)
    Q_PROPERTY(VehicleLocalPositionSetpointFactGroup *localPositionSetpoint READ localPositionSetpointFactGroup CONSTANT)
    Q_PROPERTY(VehicleEscStatusFactGroup *escStatus READ escStatusFactGroup CONSTANT)
    Q_PROPERTY(VehicleEstimatorStatusFactGroup *estimatorStatus READ estimatorStatusFactGroup CONSTANT)
    Q_PROPERTY(VehicleHygrometerFactGroup *hygrometer READ hygrometerFactGroup CONSTANT)
    Q_PROPERTY(VehicleGeneratorFactGroup *generator READ generatorFactGroup CONSTANT)
    Q_PROPERTY(VehicleEFIFactGroup *efi READ efiFactGroup CONSTANT)
    Q_PROPERTY(TrajectoryPoints *trajectoryPoints READ trajectoryPoints CONSTANT)
    Q_PROPERTY(QmlObjectListModel *cameraTriggerPoints READ cameraTriggerPoints CONSTANT)
    Q_PROPERTY(QObject *orbitMapCircle READ orbitMapCircle CONSTANT)
    Q_PROPERTY(bool orbitActive READ orbitActive NOTIFY orbitActiveChanged)
    Q_PROPERTY(Autotune *autotune READ autotune CONSTANT)

    // Actions
    Q_PROPERTY(bool guidedMode READ guidedMode WRITE setGuidedMode NOTIFY guidedModeChanged)
    Q_PROPERTY(bool pauseVehicleSupported READ pauseVehicleSupported CONSTANT)
    Q_PROPERTY(bool guidedModeSupported READ guidedModeSupported CONSTANT)
    Q_PROPERTY(bool orbitModeSupported READ orbitModeSupported CONSTANT)
    Q_PROPERTY(bool roiModeSupported READ roiModeSupported CONSTANT)
    Q_PROPERTY(bool takeoffVehicleSupported READ takeoffVehicleSupported CONSTANT)
    Q_PROPERTY(bool guidedTakeoffSupported READ guidedTakeoffSupported CONSTANT)
    Q_PROPERTY(bool changeHeadingSupported READ changeHeadingSupported CONSTANT)
    Q_PROPERTY(QString missionFlightMode READ missionFlightMode CONSTANT)
    Q_PROPERTY(QString pauseFlightMode READ pauseFlightMode CONSTANT)
    Q_PROPERTY(QString rtlFlightMode READ rtlFlightMode CONSTANT)
    Q_PROPERTY(QString smartRTLFlightMode READ smartRTLFlightMode CONSTANT)
    Q_PROPERTY(QString landFlightMode READ landFlightMode CONSTANT)
    Q_PROPERTY(QString takeControlFlightMode READ takeControlFlightMode CONSTANT)
    Q_PROPERTY(QString followFlightMode READ followFlightMode CONSTANT)
    Q_PROPERTY(QString motorDetectionFlightMode READ motorDetectionFlightMode CONSTANT)
    Q_PROPERTY(QString stabilizedFlightMode READ stabilizedFlightMode CONSTANT)
    Q_PROPERTY(QString gotoFlightMode READ gotoFlightMode CONSTANT)

    // Operator control and joystick
    Q_PROPERTY(uint8_t sysidInControl READ sysidInControl NOTIFY gcsControlStatusChanged)
    Q_PROPERTY(bool gcsControlStatusFlags_SystemManager READ gcsControlStatusFlags_SystemManager
                   NOTIFY gcsControlStatusChanged)
    Q_PROPERTY(bool gcsControlStatusFlags_TakeoverAllowed READ gcsControlStatusFlags_TakeoverAllowed
                   NOTIFY gcsControlStatusChanged)
    Q_PROPERTY(bool firstControlStatusReceived READ firstControlStatusReceived NOTIFY gcsControlStatusChanged)
    Q_PROPERTY(bool sendControlRequestAllowed READ sendControlRequestAllowed NOTIFY sendControlRequestAllowedChanged)
    Q_PROPERTY(int requestOperatorControlRemainingMsecs READ requestOperatorControlRemainingMsecs CONSTANT)
    Q_PROPERTY(int operatorControlTakeoverTimeoutMsecs READ operatorControlTakeoverTimeoutMsecs CONSTANT)
    Q_PROPERTY(bool joystickEnabled READ joystickEnabled WRITE setJoystickEnabled NOTIFY joystickEnabledChanged)

    // ---- QML interface: identity, kind, capabilities and presentation
    Q_PROPERTY(QObject *autopilotPlugin READ autopilotPlugin CONSTANT)
    Q_PROPERTY(bool soloFirmware READ soloFirmware WRITE setSoloFirmware NOTIFY soloFirmwareChanged)
    Q_PROPERTY(QString brandImageIndoor READ brandImageIndoor NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString brandImageOutdoor READ brandImageOutdoor NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString vehicleImageOpaque READ vehicleImageOpaque CONSTANT)
    Q_PROPERTY(QString vehicleImageOutline READ vehicleImageOutline CONSTANT)
    Q_PROPERTY(bool airship READ airship NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool fixedWing READ fixedWing NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool multiRotor READ multiRotor NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool helicopter READ helicopter NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool vtol READ vtol NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool rover READ rover NOTIFY vehicleTypeChanged)
    Q_PROPERTY(bool sub READ sub NOTIFY vehicleTypeChanged)
    Q_PROPERTY(float latitude READ latitude NOTIFY coordinateChanged)
    Q_PROPERTY(float longitude READ longitude NOTIFY coordinateChanged)
    Q_PROPERTY(bool inFwdFlight READ inFwdFlight NOTIFY inFwdFlightChanged)
    Q_PROPERTY(bool supportsSmartRTL READ supportsSmartRTL CONSTANT)
    Q_PROPERTY(bool isSimulation READ isSimulation CONSTANT)
    Q_PROPERTY(bool supportsThrottleModeCenterZero READ supportsThrottleModeCenterZero CONSTANT)
    Q_PROPERTY(bool supportsNegativeThrust READ supportsNegativeThrust CONSTANT)
    Q_PROPERTY(bool supportsJSButton READ supportsJSButton CONSTANT)
    Q_PROPERTY(bool supportsRadio READ supportsRadio CONSTANT)
    Q_PROPERTY(bool supportsMotorInterference READ supportsMotorInterference CONSTANT)
    Q_PROPERTY(bool hasGripper READ hasGripper CONSTANT)
    Q_PROPERTY(bool coaxialMotors READ coaxialMotors CONSTANT)
    Q_PROPERTY(bool xConfigMotors READ xConfigMotors CONSTANT)
    Q_PROPERTY(bool supportsTerrainFrame READ supportsTerrainFrame NOTIFY firmwareTypeChanged)
    Q_PROPERTY(int motorCount READ motorCount CONSTANT)

    // ---- QML interface: readiness, signing and status texts
    Q_PROPERTY(CheckList checkListState READ checkListState WRITE setCheckListState NOTIFY checkListStateChanged)
    Q_PROPERTY(HealthAndArmingCheckReport *healthAndArmingCheckReport READ healthAndArmingCheckReport CONSTANT)
    Q_PROPERTY(bool mavlinkSigning READ mavlinkSigning NOTIFY mavlinkSigningChanged)
    Q_PROPERTY(bool messageTypeNone READ messageTypeNone NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeNormal READ messageTypeNormal NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeWarning READ messageTypeWarning NOTIFY messageTypeChanged)
    Q_PROPERTY(bool messageTypeError READ messageTypeError NOTIFY messageTypeChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)
    Q_PROPERTY(QString formattedMessages READ formattedMessages NOTIFY formattedMessagesChanged)

    // ---- QML interface: owned objects of other subsystems, indicators and plan snapshot
    Q_PROPERTY(QObject *cameraManager READ cameraManager NOTIFY cameraManagerChanged)
    Q_PROPERTY(QVariantList staticCameraList READ staticCameraList CONSTANT)
    Q_PROPERTY(QObject *gimbalController READ gimbalController CONSTANT)
    Q_PROPERTY(QObject *actuators READ actuators CONSTANT)
    Q_PROPERTY(MAVLinkLogManager *mavlinkLogManager READ mavlinkLogManager NOTIFY mavlinkLogManagerChanged)
    Q_PROPERTY(QVariant mainStatusIndicatorContentItem READ mainStatusIndicatorContentItem CONSTANT)
    Q_PROPERTY(QVariantList toolIndicators READ toolIndicators NOTIFY toolIndicatorsChanged)
    Q_PROPERTY(QVariantList modeIndicators READ modeIndicators NOTIFY modeIndicatorsChanged)
    Q_PROPERTY(double snapshotProgressPct READ snapshotProgressPct NOTIFY snapshotProgressPctChanged)
    Q_PROPERTY(bool snapshotTransferInProgress READ snapshotTransferInProgress
                   NOTIFY snapshotTransferInProgressChanged)
    Q_PROPERTY(FactGroup *vehicle READ vehicleFactGroup CONSTANT)

public:
    /// A live vehicle, created by the multi-vehicle manager from a heartbeat on link.
    Vehicle(LinkInterface *link, int vehicleId, int defaultComponentId, MAV_AUTOPILOT firmwareType, MAV_TYPE vehicleType,
            QObject *parent = nullptr);
    /// The offline-editing vehicle; firmware type 21 makes it follow the offline-editing settings.
    Vehicle(MAV_AUTOPILOT firmwareType, MAV_TYPE vehicleType, QObject *parent = nullptr);
    ~Vehicle() override;

    static constexpr int offlineEditingFirmwareType = 21;
    static constexpr int offlineEditingVehicleType = 46;
    static constexpr int maxRcChannels = 18;

    /// State of the pre-flight checklist.
    enum CheckList {
        CheckListNotSetup = 0,
        CheckListPassed = 1,
        CheckListFailed = 2,
    };
    Q_ENUM(CheckList)

    enum PIDTuningTelemetryMode {
        ModeDisabled = 0,
        ModeRateAndAttitude = 1,
        ModeVelocityAndPosition = 2,
        ModeAltitudeAndAirspeed = 3,
    };
    Q_ENUM(PIDTuningTelemetryMode)

    // ---- Command queue

    /// How a command ended without a usable acknowledgement.
    enum MavCmdResultFailureCode_t {
        MavCmdResultOnly = 0,       ///< the acknowledgement's result is the outcome
        MavCmdResultNoResponse = 1, ///< no acknowledgement after the last try
        MavCmdResultDuplicate = 2,  ///< the same command to the same component is still queued
        MavCmdResultNotSent = 3,    ///< no link to send on: the command never left
    };
    Q_ENUM(MavCmdResultFailureCode_t)

    typedef void (*MavCmdResultHandler)(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                        MavCmdResultFailureCode_t failureCode);
    typedef void (*MavCmdProgressHandler)(void *progressContext, int compId, const mavlink_command_ack_t &ack);
    /// The caller's handlers of a queued command; any of them may be null.
    struct MavCmdAckHandlerInfo_s
    {
        MavCmdResultHandler onResult = nullptr;
        void *resultContext = nullptr;
        MavCmdProgressHandler onProgress = nullptr;
        void *progressContext = nullptr;
    };

    enum RequestMessageFailureCode {
        RequestMessageOk = 0,
        RequestMessageCommandError = 1,
        RequestMessageCommandNoAck = 2,
        RequestMessageNotReceived = 3,
        RequestMessageDuplicate = 4,
    };
    typedef void (*RequestMessageResultHandler)(void *resultContext, MAV_RESULT commandResult,
                                                RequestMessageFailureCode failureCode, const mavlink_message_t &message);

    static constexpr int mavCommandResponseCheckTimeoutMsecs = 500;
    static constexpr int mavCommandAckTimeoutMsecs = 3000;
    static constexpr int mavCommandAckTimeoutMsecsHighLatency = 120000;
    static constexpr int requestMessageWaitMsecs = 1000;
    static constexpr int sendMessageMultipleIntervalMsecs = 500;
    static constexpr int sendMessageMultipleRetries = 5;
    /// param2 of the MAV_CMD_COMPONENT_ARM_DISARM that disarms at once (param1 0).
    static constexpr float forceDisarmMagic = 21196.0f;

    void sendMavCommand(int compId, MAV_CMD command, bool showError, float param1 = 0, float param2 = 0,
                        float param3 = 0, float param4 = 0, float param5 = 0, float param6 = 0, float param7 = 0);
    void sendMavCommandWithHandler(const MavCmdAckHandlerInfo_s *handlers, int compId, MAV_CMD command, float param1 = 0,
                                   float param2 = 0, float param3 = 0, float param4 = 0, float param5 = 0,
                                   float param6 = 0, float param7 = 0);
    void sendMavCommandInt(int compId, MAV_CMD command, MAV_FRAME frame, bool showError, float param1, float param2,
                           float param3, float param4, double param5, double param6, float param7);
    void sendMavCommandIntWithHandler(const MavCmdAckHandlerInfo_s *handlers, int compId, MAV_CMD command,
                                      MAV_FRAME frame, float param1 = 0, float param2 = 0, float param3 = 0,
                                      float param4 = 0, double param5 = 0, double param6 = 0, float param7 = 0);
    Q_INVOKABLE void sendCommand(int compId, int command, bool showError, double param1 = 0, double param2 = 0,
                                 double param3 = 0, double param4 = 0, double param5 = 0, double param6 = 0,
                                 double param7 = 0);
    /// Asks the component for a message (MAV_CMD_REQUEST_MESSAGE) and hands it to onResult when it arrives.
    void requestMessage(RequestMessageResultHandler onResult, void *resultContext, int compId, int messageId,
                        float param1 = 0, float param2 = 0, float param3 = 0, float param4 = 0, float param5 = 0);
    /// Sends one packed message on link; false when the link is null or not connected. Any thread.
    bool sendMessageOnLinkThreadSafe(LinkInterface *link, mavlink_message_t message);
    /// Asks for a MAVLink data stream at rateHz (REQUEST_DATA_STREAM on the primary link), several times when
    /// sendMultiple is set.
    void requestDataStream(int stream, quint16 rateHz, bool sendMultiple = true);
    /// An exchange with this vehicle (a mission or file transfer, a log download) waits for the vehicle's answer,
    /// or no longer: while any exchange waits, the commands and parameters too, the vehicle's links hand on what
    /// comes at once. An exchange that is destroyed waits no more.
    void setAwaitingReply(const QObject *exchange, bool awaiting);
    /// The number of queued commands waiting for their acknowledgement.
    int pendingCommandCount() const { return int(_mavCommandList.size()); }
    /// True while that command to that component waits in the queue for its acknowledgement.
    bool isMavCommandPending(int targetCompId, MAV_CMD command) const
    {
        return _findCommandEntryIndex(targetCompId, command) != -1;
    }

    // ---- Identity

    int id() const { return _id; }
    int defaultComponentId() const { return _defaultComponentId; }
    bool isOfflineEditingVehicle() const { return _offlineEditingVehicle; }
    int firmwareType() const { return _firmwareType; }
    bool px4Firmware() const { return _firmwareType == MAV_AUTOPILOT_PX4; }
    bool apmFirmware() const { return _firmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA; }
    bool genericFirmware() const { return !px4Firmware() && !apmFirmware(); }
    QString firmwareTypeString() const;
    int vehicleType() const { return _vehicleType; }
    QString vehicleTypeString() const;
    FirmwarePlugin *firmwarePlugin() const { return _firmwarePlugin; }

    int firmwareMajorVersion() const { return _firmwareMajorVersion; }
    int firmwareMinorVersion() const { return _firmwareMinorVersion; }
    int firmwarePatchVersion() const { return _firmwarePatchVersion; }
    int firmwareVersionType() const { return _firmwareVersionType; }
    QString firmwareVersionTypeString() const;
    void setFirmwareVersion(int majorVersion, int minorVersion, int patchVersion,
                            FIRMWARE_VERSION_TYPE versionType = FIRMWARE_VERSION_TYPE_OFFICIAL);
    int firmwareCustomMajorVersion() const { return _firmwareCustomMajorVersion; }
    int firmwareCustomMinorVersion() const { return _firmwareCustomMinorVersion; }
    int firmwareCustomPatchVersion() const { return _firmwareCustomPatchVersion; }
    void setFirmwareCustomVersion(int majorVersion, int minorVersion, int patchVersion);
    QString newerFirmwareVersion() const { return _newerFirmwareVersion; }
    void setNewerFirmwareVersion(const QString &version);
    QString gitHash() const { return _gitHash; }
    void setGitHash(const QString &gitHash);
    qulonglong vehicleUID() const { return _uid; }
    QString vehicleUIDStr() const;
    void setVehicleUID(quint64 uid);
    QString sn() const { return _sn; }
    void setSn(const QString &sn);
    /// True once for a vehicle: the firmware version check runs only the first time.
    bool takeFirmwareVersionCheck();

    // ---- Protocol

    uint64_t capabilityBits() const { return _capabilityBits; }
    bool capabilitiesKnown() const { return _capabilityBitsKnown; }
    /// Stores the capabilities, marks them known and settles the maximum protocol version.
    void setCapabilities(uint64_t capabilityBits);
    int maxProtoVersion() const { return _maxProtoVersion; }
    /// True once a frame of this vehicle arrived as MAVLink 2.
    bool heardMavlink2() const { return _heardMavlink2; }
    /// The vehicle's PROTOCOL_VERSION answer (when it never came: 200 for a vehicle known to speak MAVLink 2,
    /// else 100); settles the maximum protocol version.
    void setProtocolVersionResult(int version);

    // ---- Connection

    bool isInitialConnectComplete() const;
    double loadProgress() const { return _loadProgress; }
    bool initialPlanRequestComplete() const { return _initialPlanRequestComplete; }
    bool systemIdConflict() const { return _systemIdConflict; }
    /// The board identities of the vehicle's links differ (two boards on one system id) or no longer do.
    void updateSystemIdConflict(bool conflict);
    bool isActiveVehicle() const { return _isActiveVehicle; }

    bool autoDisarm();
    bool haveMRSpeedLimits() const { return _haveMRSpeedLimits; }
    bool haveFWSpeedLimits() const { return _haveFWSpeedLimits; }
    bool isROIEnabled() const { return _isROIEnabled; }
    QGeoCoordinate coordinate() const { return _coordinate; }
    double defaultCruiseSpeed() const { return _defaultCruiseSpeed; }
    double defaultHoverSpeed() const { return _defaultHoverSpeed; }

    // ---- Counters

    uint messagesReceived() const { return _messagesReceived; }
    uint messagesSent() const { return _messagesSent; }
    uint messagesLost() const { return _messagesLost; }
    quint64 mavlinkSentCount() const { return _mavlinkSentCount; }
    quint64 mavlinkReceivedCount() const { return _mavlinkReceivedCount; }
    quint64 mavlinkLossCount() const { return _mavlinkLossCount; }
    float mavlinkLossPercent() const { return _mavlinkLossPercent; }
    /// Clears the three counters and the sequence tracking; emits nothing.
    Q_INVOKABLE void resetCounters();
    /// The component the loss count follows: the one of the first HEARTBEAT.
    uint8_t compId() const { return _compID; }

    // ---- Owned objects

    ParameterManager *parameterManager() const { return _parameterManager; }
    VehicleLinkManager *vehicleLinkManager() const { return _vehicleLinkManager; }
    InitialConnectStateMachine *initialConnectStateMachine() const { return _initialConnectStateMachine; }
    StandardModes *standardModes() const { return _standardModes; }
    ComponentInformationManager *compInfoManager() const { return _componentInformationManager; }
    FTPManager *ftpManager() const { return _ftpManager; }
    StatusTextHandler *statusTextHandler() const { return _statusTextHandler; }
    ImageProtocolManager *imageProtocolManager() const { return _imageProtocolManager; }
    QObject *sysStatusSensorInfo() { return &_sysStatusSensorInfo; }
    MAVLinkRateProfile *rateProfile() { return &_rateProfile; }
    uint flowImageIndex() const;
    /// The plan transfer engines (reached by signal and slot names); nullptr when none is built in.
    QObject *missionManager() const { return _missionManager; }
    QObject *geoFenceManager() const { return _geoFenceManager; }
    QObject *rallyPointManager() const { return _rallyPointManager; }
    /// The engine's own answer whether the vehicle supports its plan type; false without one.
    static bool planManagerSupported(QObject *planManager);

    /// The multi-vehicle manager calls it in deletion phase 1, before the vehicle goes.
    void prepareDelete();

    FirmwarePluginInstanceData *firmwarePluginInstanceData() const { return _firmwarePluginInstanceData; }
    /// Takes ownership of the firmware plug-in's per-vehicle data, replacing the one before.
    void setFirmwarePluginInstanceData(FirmwarePluginInstanceData *instanceData);

    // ---- Terrain protocol, obstacle distance and remote ID

    Q_MOC_INCLUDE("TerrainFactGroup.h")
    Q_MOC_INCLUDE("VehicleObjectAvoidance.h")
    Q_MOC_INCLUDE("RemoteIDManager.h")
    Q_PROPERTY(TerrainFactGroup *terrain READ terrainFactGroup CONSTANT)
    Q_PROPERTY(VehicleObjectAvoidance *objectAvoidance READ objectAvoidance CONSTANT)
    Q_PROPERTY(RemoteIDManager *remoteIDManager READ remoteIDManager CONSTANT)
    TerrainFactGroup *terrainFactGroup() const { return _terrainFactGroup; }
    /// Null on the offline-editing vehicle.
    TerrainProtocolHandler *terrainProtocolHandler() const { return _terrainProtocolHandler; }
    VehicleObjectAvoidance *objectAvoidance() const { return _objectAvoidance; }
    RemoteIDManager *remoteIDManager() const { return _remoteIDManager; }

    // ---- Armed state, flight mode and system status

    bool armed() const { return _armed; }
    QGeoCoordinate armedPosition() const { return _armedPosition; }
    QString flightMode() const;
    QStringList flightModes();
    bool flightModeSetAvailable() const;
    uint8_t baseMode() const { return _base_mode; }
    uint32_t customMode() const { return _custom_mode; }
    /// The custom mode the vehicle reports it is going to (CURRENT_MODE), else the heartbeat's.
    uint32_t effectiveCustomMode() const { return _hasIntendedCustomMode ? _intendedCustomMode : _custom_mode; }
    bool flying() const { return _flying; }
    bool landing() const { return _landing; }
    bool vtolInFwdFlight() const { return _vtolInFwdFlight; }
    int sensorsPresentBits() const { return _onboardControlSensorsPresent; }
    int sensorsEnabledBits() const { return _onboardControlSensorsEnabled; }
    int sensorsHealthBits() const { return _onboardControlSensorsHealth; }
    int sensorsUnhealthyBits() const { return _onboardControlSensorsUnhealthy; }
    bool requiresGpsFix() const { return _onboardControlSensorsPresent & MAV_SYS_STATUS_SENSOR_GPS; }
    bool readyToFlyAvailable() const { return _readyToFlyAvailable; }
    bool readyToFly() const { return _readyToFly; }
    bool allSensorsHealthy() const { return _allSensorsHealthy; }
    /// Set by the firmware plug-in where the firmware reports flying by other means.
    void _setFlyingState(bool flying);

    // ---- Position and home

    QGeoCoordinate homePosition() const { return _homePosition; }
    /// The home position read from the vehicle's mission.
    void _storeHomePosition(const QGeoCoordinate &homeCoord);
    QString hobbsMeterString();
    GpsTrajectoryPoints *ahrsTrajectoryPoints() const { return _ahrsTrajectoryPoints; }

    // ---- Telemetry radio, RC input and batteries

    int telemetryLRSSI() const { return _telemetryLRSSI; }
    int telemetryRRSSI() const { return _telemetryRRSSI; }
    unsigned int telemetryRXErrors() const { return _telemetryRXErrors; }
    unsigned int telemetryFixed() const { return _telemetryFixed; }
    unsigned int telemetryTXBuffer() const { return _telemetryTXBuffer; }
    int telemetryLNoise() const { return _telemetryLNoise; }
    int telemetryRNoise() const { return _telemetryRNoise; }
    int rcRSSI() const { return _rcRSSI; }
    VehicleGPSFactGroup *gpsFactGroup() const { return _gpsFactGroup; }
    VehicleGPSFactGroup *gps2FactGroup() const { return _gps2FactGroup; }
    VehicleGPSAggregateFactGroup *gpsAggregateFactGroup() const { return _gpsAggregateFactGroup; }
    QmlObjectListModel *batteries() const { return _batteries; }
    /// Registers a battery group made by VehicleBatteryFactGroup::batteryGroupForId as a child group.
    void _addBatteryFactGroup(VehicleBatteryFactGroup *group, const QString &name);

    // ---- Status texts

    QString prearmError() const { return _prearmError; }
    QString boardName() const { return _boardName; }

    // ---- Arming, flight modes and mission control

    Q_INVOKABLE void setArmed(bool armed, bool showError);
    void setArmedShowError(bool armed) { setArmed(armed, true); }
    Q_INVOKABLE void forceArm();
    /// Asks the gate of what arms the vehicle or moves it somewhere new; false: refused, nothing may be sent
    /// (the vehicle may be gone then). Every path that sends such a command or message asks it.
    bool gateAllows(const VehicleGatedAction &action);
    /// The gated action a command stands for, read as this vehicle's autopilot reads it (the firmware plug-in's
    /// modes and sub-modes, its frame of a COMMAND_LONG, the mission's index base, altitudes against home); none
    /// when it arms nothing and moves nowhere new. commandInt: sent as COMMAND_INT, whose frame holds; param5 and
    /// param6 of a global position in degrees.
    std::optional<VehicleGatedAction> _gatedActionOfCommand(MAV_CMD command, MAV_FRAME frame, bool commandInt,
                                                            double param1, double param2, double param3,
                                                            double param4, double param5, double param6,
                                                            double param7) const;
    /// The gated action of a switch into a flight mode: into the mission mode a mission start, into a take-off
    /// mode (other than the guided one) a take-off; none for the others.
    std::optional<VehicleGatedAction> gatedActionOfFlightMode(const QString &flightMode) const;
    /// Starting (or going on with) the mission from where the vehicle stands in it.
    VehicleGatedAction missionStartAction(VehicleGatedAction::Kind kind = VehicleGatedAction::StartMission) const;
    /// The index, in the vehicle's own mission list, of a plan's item (the plan counts home first).
    int gatedMissionIndexOfPlan(int planSequence) const;
    Q_INVOKABLE void emergencyStop();
    void setFlightMode(const QString &flightMode);
    bool guidedMode() const;
    void setGuidedMode(bool guidedMode);
    Q_INVOKABLE void pauseVehicle();
    Q_INVOKABLE void startMission();
    Q_INVOKABLE void startTakeoff();
    Q_INVOKABLE void setCurrentMissionSequence(int seq);
    /// Shows the failure text of a command's final acknowledgement.
    void showCommandResultError(const mavlink_command_ack_t &ack) const;

    bool pauseVehicleSupported() const;
    bool guidedModeSupported() const;
    bool orbitModeSupported() const;
    bool roiModeSupported() const;
    bool takeoffVehicleSupported() const;
    bool guidedTakeoffSupported() const;
    bool changeHeadingSupported() const;
    QString missionFlightMode() const;
    QString pauseFlightMode() const;
    QString rtlFlightMode() const;
    QString smartRTLFlightMode() const;
    QString landFlightMode() const;
    QString takeControlFlightMode() const;
    QString followFlightMode() const;
    QString motorDetectionFlightMode() const;
    QString stabilizedFlightMode() const;
    QString gotoFlightMode() const;

    // ---- Guided actions

    Q_INVOKABLE void guidedModeTakeoff(double altitudeRelative);
    Q_INVOKABLE void guidedModeLand();
    Q_INVOKABLE void guidedModeRTL(bool smartRTL);
    Q_INVOKABLE void guidedModeGotoLocation(const QGeoCoordinate &gotoCoord, double forwardFlightLoiterRadius);
    Q_INVOKABLE void guidedModeGotoLocation(const QGeoCoordinate &gotoCoord);
    Q_INVOKABLE void guidedModeChangeAltitude(double altitudeChange, bool pauseVehicle);
    Q_INVOKABLE void guidedModeChangeGroundSpeedMetersSecond(double groundspeed);
    Q_INVOKABLE void guidedModeChangeEquivalentAirspeedMetersSecond(double airspeed);
    Q_INVOKABLE void guidedModeChangeHeading(const QGeoCoordinate &headingCoord);
    Q_INVOKABLE void guidedModeOrbit(const QGeoCoordinate &centerCoord, double radius, double amslAltitude);
    Q_INVOKABLE void guidedModeROI(const QGeoCoordinate &centerCoord);
    Q_INVOKABLE void stopGuidedModeROI();
    Q_INVOKABLE void abortLanding(double climbOutAltitude);
    Q_INVOKABLE double minimumTakeoffAltitudeMeters();
    Q_INVOKABLE double maximumHorizontalSpeedMultirotor();
    Q_INVOKABLE double maximumEquivalentAirspeed();
    Q_INVOKABLE double minimumEquivalentAirspeed();

    // ---- Reboot, system id change and link maintenance

    Q_INVOKABLE void rebootVehicle();
    /// Gives the vehicle the system id sysids[i] over the link of configuration indexs[i].
    Q_INVOKABLE void modifySysID(const QList<int> &indexs, const QList<uint8_t> &sysids);
    Q_INVOKABLE void disconnectOnAllLink();
    Q_INVOKABLE void closeVehicle();
    /// Hands the primary link's signing key to the vehicle (a real key only over a USB or loopback link).
    Q_INVOKABLE void sendSetupSigning();
    Q_INVOKABLE void flashBootloader();
    /// After the id parameter is sent, the wait for the reboot; after the reboot, the wait for the disconnect.
    static constexpr int sysIdChangeRebootDelayMsecs = 1000;
    static constexpr int sysIdChangeDisconnectDelayMsecs = 100;

    // ---- Calibration, home position and service commands

    Q_INVOKABLE void startCalibration(int calType);
    Q_INVOKABLE void stopCalibration(bool showError);
    Q_INVOKABLE void sendGripperAction(ZvtMAVLink::GRIPPER_OPTIONS gripperOption);
    void sendGripperCommand(int action);
    Q_INVOKABLE void landingGearDeploy();
    Q_INVOKABLE void landingGearRetract();
    Q_INVOKABLE void motorTest(int motor, int percent, int timeoutSecs, bool showError);
    Q_INVOKABLE void motorInterlock(bool enable);
    Q_INVOKABLE void triggerSimpleCamera();
    Q_INVOKABLE void startRxPair(int rxType, int rxSubType);
    Q_INVOKABLE void beginUavcanConfiguration();
    Q_INVOKABLE void endUavcanConfiguration();
    Q_INVOKABLE void startMavlinkLog();
    Q_INVOKABLE void stopMavlinkLog();
    Q_INVOKABLE void doSetHome(const QGeoCoordinate &coord);
    Q_INVOKABLE void setEstimatorOrigin(const QGeoCoordinate &centerCoord);

    // ---- Operator control

    Q_INVOKABLE void requestOperatorControl(bool allowOverride, int requestTimeoutSecs);
    Q_INVOKABLE void requestOperatorControl(bool allowOverride) { requestOperatorControl(allowOverride, 0); }
    Q_INVOKABLE void startTimerRevertAllowTakeover();
    uint8_t sysidInControl() const { return _sysidInControl; }
    bool gcsControlStatusFlags_SystemManager() const { return _gcsControlStatusFlags_SystemManager; }
    bool gcsControlStatusFlags_TakeoverAllowed() const { return _gcsControlStatusFlags_TakeoverAllowed; }
    bool firstControlStatusReceived() const { return _firstControlStatusReceived; }
    bool sendControlRequestAllowed() const { return _sendControlRequestAllowed; }
    int requestOperatorControlRemainingMsecs() const { return _requestControlTimer.remainingTime(); }
    int operatorControlTakeoverTimeoutMsecs() const { return operatorControlTakeoverTimeoutMsecsValue; }
    static constexpr int operatorControlTakeoverTimeoutMsecsValue = 10000;

    // ---- Message rates, RC parameter mapping and tuning telemetry

    Q_INVOKABLE void requestMessageRate(uint8_t compId, uint16_t msgId, int rateHz);
    Q_INVOKABLE void sendParamMapRC(const QString &paramName, double scale, double centerValue, int tuningID,
                                    double minValue, double maxValue);
    Q_INVOKABLE void clearAllParamMapRC();
    Q_INVOKABLE void setPIDTuningTelemetryMode(PIDTuningTelemetryMode mode);

    // ---- Telemetry groups, flight trail, camera trigger points, orbit and autotune

    VehicleWindFactGroup *windFactGroup() const { return _windFactGroup; }
    VehicleVibrationFactGroup *vibrationFactGroup() const { return _vibrationFactGroup; }
    VehicleTemperatureFactGroup *temperatureFactGroup() const { return _temperatureFactGroup; }
    VehicleClockFactGroup *clockFactGroup() const { return _clockFactGroup; }
    VehicleSetpointFactGroup *setpointFactGroup() const { return _setpointFactGroup; }
    VehicleDistanceSensorFactGroup *distanceSensorFactGroup() const { return _distanceSensorFactGroup; }
    VehicleLocalPositionFactGroup *localPositionFactGroup() const { return _localPositionFactGroup; }
    VehicleLocalPositionSetpointFactGroup *localPositionSetpointFactGroup() const { return _localPositionSetpointFactGroup; }
    VehicleEscStatusFactGroup *escStatusFactGroup() const { return _escStatusFactGroup; }
    VehicleEstimatorStatusFactGroup *estimatorStatusFactGroup() const { return _estimatorStatusFactGroup; }
    VehicleHygrometerFactGroup *hygrometerFactGroup() const { return _hygrometerFactGroup; }
    VehicleGeneratorFactGroup *generatorFactGroup() const { return _generatorFactGroup; }
    VehicleEFIFactGroup *efiFactGroup() const { return _efiFactGroup; }
    VehicleRPMFactGroup *rpmFactGroup() const { return _rpmFactGroup; }
    TrajectoryPoints *trajectoryPoints() const { return _trajectoryPoints; }
    QmlObjectListModel *cameraTriggerPoints() const { return _cameraTriggerPoints; }
    /// The circle of the orbit being flown (see ZvtVehicleHooks::createMapCircle); nullptr without map shapes.
    QObject *orbitMapCircle() const { return _orbitMapCircle; }
    bool orbitActive() const { return _orbitActive; }
    /// Until the orbit is taken as ended without its status messages; -1 while no orbit is shown.
    int orbitTelemetryRemainingMsecs() const { return _orbitTelemetryTimer.remainingTime(); }
    Autotune *autotune() const { return _autotune; }
    static constexpr int orbitTelemetryTimeoutMsecs = 3000;
    static constexpr int csvLogIntervalMsecs = 1000;

    // ---- Joystick

    bool joystickEnabled() const { return _joystickEnabled; }
    void setJoystickEnabled(bool enabled);
    Q_INVOKABLE void saveJoystickSettings();
    /// Packs MANUAL_CONTROL from normalised stick values; any thread.
    void sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust, int buttons);
    Q_INVOKABLE void virtualTabletJoystickValue(double roll, double pitch, double yaw, double thrust);

    // ---- QML interface: identity, kind, capabilities and presentation

    /// The setup plug-in of the vehicle; nullptr for the offline-editing vehicle and when none is built in.
    QObject *autopilotPlugin() const { return _autopilotPlugin; }
    bool soloFirmware() const { return _soloFirmware; }
    void setSoloFirmware(bool soloFirmware);
    QString brandImageIndoor() const;
    QString brandImageOutdoor() const;
    QString vehicleImageOpaque() const;
    QString vehicleImageOutline() const;
    bool airship() const;
    bool fixedWing() const;
    bool multiRotor() const;
    bool helicopter() const;
    /// A VTOL type, or a fixed-wing type whose parameter Q_ENABLE is set.
    bool vtol() const;
    bool rover() const;
    bool sub() const;
    float latitude() const { return static_cast<float>(_coordinate.latitude()); }
    float longitude() const { return static_cast<float>(_coordinate.longitude()); }
    bool inFwdFlight() const { return fixedWing() || _vtolInFwdFlight; }
    bool supportsSmartRTL() const;
    /// The primary link's configuration is a simulation link.
    bool isSimulation() const;
    bool supportsThrottleModeCenterZero() const;
    bool supportsNegativeThrust() const;
    bool supportsJSButton() const;
    bool supportsRadio() const;
    bool supportsMotorInterference() const;
    bool hasGripper() const;
    bool coaxialMotors() const;
    bool xConfigMotors() const;
    bool supportsTerrainFrame() const { return !px4Firmware(); }
    /// Motors of the airframe; a submarine's frame comes from its parameter FRAME_CONFIG.
    int motorCount() const;
    /// The vehicle class's internal name ("MultiRotor", "FixedWing", ...).
    Q_INVOKABLE QString vehicleClassInternalName() const;
    /// The firmware version against "major.minor.patch": 1 newer, -1 older (or a bad text), 0 equal.
    Q_INVOKABLE int versionCompare(const QString &compare) const;
    Q_INVOKABLE int versionCompare(int major, int minor, int patch) const;

    // ---- QML interface: readiness, signing and status texts

    CheckList checkListState() const { return _checkListState; }
    void setCheckListState(CheckList checkListState);
    /// Stores a pre-arm error; a non-empty one is cleared again by the pre-arm error timer.
    void setPrearmError(const QString &prearmError);
    HealthAndArmingCheckReport *healthAndArmingCheckReport() const { return _healthAndArmingCheckReport; }
    bool mavlinkSigning() const { return _mavlinkSigning; }
    bool messageTypeNone() const;
    bool messageTypeNormal() const;
    bool messageTypeWarning() const;
    bool messageTypeError() const;
    int messageCount() const;
    QString formattedMessages() const;
    Q_INVOKABLE void resetAllMessages();
    Q_INVOKABLE void resetErrorLevelMessages();
    Q_INVOKABLE void clearMessages();

    // ---- QML interface: owned objects of other subsystems, indicators and plan snapshot

    /// The camera manager; nullptr when none was made and after releaseCameraManager.
    QObject *cameraManager() const { return _cameraManager; }
    /// Deletes the camera manager, if any, and announces it (first phase of the vehicle's deletion).
    void releaseCameraManager();
    QVariantList staticCameraList() const;
    QObject *gimbalController() const { return _gimbalController; }
    /// The actuator model; nullptr until the actuator metadata arrived.
    QObject *actuators() const { return _actuators; }
    /// Creates the actuator model on first use and hands it the metadata file.
    void loadActuatorMetadata(const QString &file);
    /// Loads the events metadata into the component's event handler, then asks for the pre-arm checks.
    void loadEventsMetadata(uint8_t compid, const QString &metadataJsonFileName);
    /// The event handler of a component, made on first use.
    EventHandler &_componentEventHandler(uint8_t compid);
    /// True when the handler's event definitions have the health and arming check group: the pre-arm texts
    /// then come as events.
    static bool eventsHaveArmingCheckGroup(const EventHandler &handler);
    MAVLinkLogManager *mavlinkLogManager() const { return _mavlinkLogManager; }
    QVariant mainStatusIndicatorContentItem() const;
    QVariantList toolIndicators() const;
    QVariantList modeIndicators() const;
    double snapshotProgressPct() const { return _snapshotProgressPct; }
    void setSnapshotProgressPct(double snapshotProgressPct);
    bool snapshotTransferInProgress() const { return _snapshotTransferInProgress; }
    void setSnapshotTransferInProgress(bool snapshotTransferInProgress);
    /// The vehicle as its own telemetry group.
    FactGroup *vehicleFactGroup() { return this; }
    /// The plan controller's first download of the vehicle's plan is done.
    void markInitialPlanRequestComplete();
    /// Loads the plan file and sends it to this vehicle.
    Q_INVOKABLE void sendPlan(const QString &planFile);

    // ---- Offline-editing vehicle

    /// Only for the offline-editing vehicle (offline parameters); any other vehicle keeps its component.
    void setOfflineEditingDefaultComponentId(int defaultComponentId);
    /// Follows the offline-editing firmware and vehicle class settings, starting with their current values.
    void trackOfflineSettingChanges();
    void stopTrackingOfflineSettingChanges();

    // ---- Relayed messages and the one-aircraft check of the gate

    /// A message relayed unchanged to this vehicle from another vehicle's link: false when it must not go out.
    /// One that arms the vehicle or moves it meets the gate as the vehicle's own command would; one of those kinds
    /// the gate cannot judge is refused. reason says why, when it is given.
    bool gateAllowsRelayedMessage(const mavlink_message_t &message, QString *reason = nullptr);

signals:
    void firmwareTypeChanged();
    void vehicleTypeChanged();
    void firmwareVersionChanged();
    void firmwareCustomVersionChanged();
    void newerFirmwareVersionChanged(const QString &version);
    void gitHashChanged(const QString &gitHash);
    void vehicleUIDChanged();
    void snChanged();
    void capabilitiesKnownChanged(bool capabilitiesKnown);
    void capabilityBitsChanged(uint64_t capabilityBits);
    void requestProtocolVersion(unsigned version);
    void initialConnectComplete();
    void loadProgressChanged(float value);
    void initialPlanRequestCompleteChanged(bool initialPlanRequestComplete);
    void systemIDConflictChanged();
    void autoDisarmChanged();
    void haveMRSpeedLimChanged();
    void haveFWSpeedLimChanged();
    void isROIEnabledChanged();
    void coordinateChanged(const QGeoCoordinate &coordinate);
    void defaultCruiseSpeedChanged(double cruiseSpeed);
    void defaultHoverSpeedChanged(double hoverSpeed);
    void flightModesChanged();
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();
    void flowImageIndexChanged();
    void messageTypeChanged();
    void messageCountChanged(uint32_t newCount);
    void newFormattedMessage(const QString &formattedMessage);
    void textMessageReceived(int sysid, int componentid, int severity, const QString &text, const QString &description);
    /// An event of the "calibration" group, for the sensor calibration pages.
    void calibrationEventReceived(int uasid, int componentid, int severity,
                                  QSharedPointer<events::parser::ParsedEvent> event);

    void messagesReceivedChanged();
    void messagesSentChanged();
    void messagesLostChanged();
    void mavlinkStatusChanged();
    void mavCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);
    void sensorsParametersResetAck(bool success);
    void requestOperatorControlReceived(int sysIdRequestingControl, int allowTakeover, int requestTimeoutSecs);
    void logEntry(uint32_t time_utc, uint32_t size, uint16_t id, uint16_t num_logs, uint16_t last_log_num);
    void logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t *data);
    void mavlinkSerialControl(uint8_t device, uint8_t flags, uint16_t timeout, uint32_t baudrate, QByteArray data);
    void mavlinkMsgIntervalsChanged(uint8_t compid, uint16_t msgId, int32_t rate);
    void mavlinkLogData(Vehicle *vehicle, uint8_t target_system, uint8_t target_component, uint16_t sequence,
                        uint8_t first_message, QByteArray data, bool acked);
    void gcsControlStatusChanged();
    void sendControlRequestAllowedChanged(bool sendControlRequestAllowed);
    /// Every message that passed the vehicle's filters, last in the dispatch.
    void mavlinkMessageReceived(const mavlink_message_t &message);

    void armedChanged(bool armed);
    void armedPositionChanged();
    void flightModeChanged(const QString &flightMode);
    void guidedModeChanged(bool guidedMode);
    void flyingChanged(bool flying);
    void landingChanged(bool landing);
    void vtolInFwdFlightChanged(bool vtolInFwdFlight);
    void sensorsPresentBitsChanged(int sensorsPresentBits);
    void sensorsEnabledBitsChanged(int sensorsEnabledBits);
    void sensorsHealthBitsChanged(int sensorsHealthBits);
    void sensorsUnhealthyBitsChanged(int sensorsUnhealthyBits);
    void requiresGpsFixChanged();
    void readyToFlyAvailableChanged(bool readyToFlyAvailable);
    void readyToFlyChanged(bool readyToFly);
    void allSensorsHealthyChanged(bool allSensorsHealthy);
    void homePositionChanged(const QGeoCoordinate &homePosition);
    void hobbsMeterChanged();
    void telemetryLRSSIChanged(int value);
    void telemetryRRSSIChanged(int value);
    void telemetryRXErrorsChanged(unsigned int value);
    void telemetryFixedChanged(unsigned int value);
    void telemetryTXBufferChanged(unsigned int value);
    void telemetryLNoiseChanged(int value);
    void telemetryRNoiseChanged(int value);
    void rcRSSIChanged(int rcRSSI);
    void remoteControlRSSIChanged(uint8_t rssi);
    void rcChannelsChanged(int channelCount, int pwmValues[Vehicle::maxRcChannels]);
    void prearmErrorChanged(const QString &prearmError);
    void boardNameChanged(const QString &boardName);
    void roiCoordChanged(const QGeoCoordinate &centerCoord);
    void joystickEnabledChanged(bool enabled);
    void orbitActiveChanged(bool orbitActive);

    // QML interface
    void soloFirmwareChanged(bool soloFirmware);
    void inFwdFlightChanged();
    void checkListStateChanged();
    void mavlinkSigningChanged();
    void formattedMessagesChanged();
    void cameraManagerChanged();
    void mavlinkLogManagerChanged();
    void snapshotProgressPctChanged(double snapshotProgressPct);
    void snapshotTransferInProgressChanged(bool snapshotTransferInProgress);
    /// Declared for QML code that names them; nothing emits them.
    void longitudeChanged();
    void currentConfigChanged();

public slots:
    void setVtolInFwdFlight(bool vtolInFwdFlight);
    /// The offline-editing vehicle follows the vehicle class setting with it.
    void _offlineVehicleTypeSettingChanged(const QVariant &value);
    void _offlineFirmwareTypeSettingChanged(const QVariant &value);
    void _offlineCruiseSpeedSettingChanged(const QVariant &value);
    void _offlineHoverSpeedSettingChanged(const QVariant &value);

    /// Every message of every link (MAVLinkProtocol::messageReceived).
    void _mavlinkMessageReceived(LinkInterface *link, mavlink_message_t message);
    void _mavlinkMessageStatus(int uasId, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss,
                               float lossPercent);
    void _sendMavCommandResponseTimeoutCheck();
    void _sendMessageMultipleNext();
    void _parametersReady(bool parametersReady);
    void _sendZvtTimeToVehicle();
    void _gotProgressUpdate(float progressValue);
    void _firstMissionLoadComplete();
    /// Tells the links whether any exchange waits for an answer now.
    void _updateReplyWait();
    void _firstGeoFenceLoadComplete();
    void _firstRallyPointLoadComplete();

private slots:
    void _activeVehicleChanged(Vehicle *vehicle);
    void _onVehicleLinkAdded(LinkInterface *link);
    void _resetSystemIdConflictOnLinkChange();
    void _textMessageReceived(MAV_COMPONENT componentid, MAV_SEVERITY severity, QString text, QString description);
    void _errorMessageReceived(QString message);
    void _missionManagerError(int errorCode, const QString &errorMsg);
    void _geoFenceManagerError(int errorCode, const QString &errorMsg);
    void _rallyPointManagerError(int errorCode, const QString &errorMsg);
    void _updateFlightTime();
    void _announceArmedChanged(bool armed);
    void _handleFlightModeChanged(const QString &flightMode);
    void _updateDistanceHeadingToHome();
    void _updateDistanceToGCS();
    void _updateHomepoint();
    void _updateHeadingToNextWP();
    void _updateMissionItemIndex();
    void _updateAltAboveTerrain();
    void _altitudeAboveTerrainReceived(bool success, QList<double> heights);
    void _doSetHomeTerrainReceived(bool success, QList<double> heights);
    void _updateHobbsMeter();
    void _vehicleParamLoaded(bool ready);
    void _remoteControlRSSIChanged(uint8_t rssi);
    void _prearmErrorTimeout();
    void _activeJoystickChanged();
    void _clearCameraTriggerPoints();
    void _orbitTelemetryTimeout();
    void _appendCsvLine();

private:
    /// Why the system id may stand for two aircraft now; empty while one is heard.
    QString _sourceConflictText() const;
    /// False, told with the reason, while the system id may stand for two aircraft.
    bool _oneSourceAllows();

    struct MavCommandEntry
    {
        int targetComponent = 0;
        bool asCommandInt = false;
        MAV_CMD command = MAV_CMD_ENUM_END;
        MAV_FRAME frame = MAV_FRAME_GLOBAL;
        float param1 = 0;
        float param2 = 0;
        float param3 = 0;
        float param4 = 0;
        double param5 = 0;
        double param6 = 0;
        float param7 = 0;
        bool showError = true;
        MavCmdAckHandlerInfo_s handlers;
        int triesAllowed = 1;
        int tryCount = 0;
        QElapsedTimer sentTimer;
        int ackTimeoutMsecs = mavCommandAckTimeoutMsecs;
        quint64 serial = 0; ///< identifies the entry while the queue changes under a walk
        QPointer<LinkInterface> sentLink; ///< the link of the last send
    };

    /// An acknowledgement still due for a command that no queued entry waits for: a REQUEST_MESSAGE sent straight
    /// on a link or one whose message came first, or a command a forced disarm took the place of. It settles no
    /// other command.
    struct DueAck
    {
        QPointer<LinkInterface> link;
        int compId = 0;
        MAV_CMD command = MAV_CMD_ENUM_END;
        quint64 serial = 0; ///< in the order of the queue's entries
        QElapsedTimer sentTimer;
        int ackTimeoutMsecs = mavCommandAckTimeoutMsecs;
    };

    struct RequestMessageRecord
    {
        Vehicle *vehicle = nullptr;
        int compId = 0;
        int msgId = 0;
        RequestMessageResultHandler onResult = nullptr;
        void *resultContext = nullptr;
        bool commandAcked = false;
        QElapsedTimer messageWaitTimer;
    };

    struct SendMultipleEntry
    {
        mavlink_message_t message;
        int retryCount = 0;
    };

    void _commonInit(LinkInterface *link);
    void _readDefaultSpeeds();
    void _createPlanManagers();
    void _sayOrShow(const QString &text) const;
    QString _vehiclePrefix() const;
    QString _vehicleSpeechPrefix() const { return _vehiclePrefix(); }
    void _setupStateConnections();
    bool _capable(uint32_t capabilities) const;
    void _setArmedFromTelemetry(bool armed);
    bool _arduPilotArmingNotRequired();
    void _sendMissionSetCurrentMessage(int seq);
    static void _setCurrentMissionSequenceResultHandler(void *resultContext, int compId,
                                                        const mavlink_command_ack_t &ack,
                                                        MavCmdResultFailureCode_t failureCode);
    static void _rebootResultHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                     MavCmdResultFailureCode_t failureCode);
    static void _operatorControlResultHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                              MavCmdResultFailureCode_t failureCode);
    static void _requestMessageRateResultHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                                 MavCmdResultFailureCode_t failureCode);
    void _sendSysIdParameter(LinkInterface *link, const char *name, uint8_t sysId);
    void _rebootAfterSysIdChange(const SharedLinkConfigurationPtr &configuration, int newSysId, int oldSysId);
    bool _directLink(LinkInterface *link) const;
    void _setJoystickEnabledWithoutCapture(bool enabled);
    void _captureJoystick();

    // Dispatch
    void _handleHeartbeat(const mavlink_message_t &message);
    void _handleExtendedSysState(const mavlink_message_t &message);
    void _handleCurrentMode(const mavlink_message_t &message);
    void _handleGlobalPositionInt(const mavlink_message_t &message);
    void _handleHomePosition(const mavlink_message_t &message);
    void _handleRadioStatus(const mavlink_message_t &message);
    void _handleRCChannels(const mavlink_message_t &message);
    void _handleBatteryStatus(const mavlink_message_t &message);
    void _handleFenceStatus(const mavlink_message_t &message);
    void _handleLossCount(const mavlink_message_t &message);
    void _handleSysStatus(const mavlink_message_t &message);
    void _handleGpsRawInt(const mavlink_message_t &message);
    void _handleCommandLong(const mavlink_message_t &message);
    void _handleSerialControl(const mavlink_message_t &message);
    void _handleMessageInterval(const mavlink_message_t &message);
    void _handleLoggingData(const mavlink_message_t &message, bool acked);
    void _handleAvailableModesMonitor(const mavlink_message_t &message);
    void _handleControlStatus(const mavlink_message_t &message);
    void _ackMavlinkLogData(uint16_t sequence);

    // High-latency telemetry, camera trigger points, orbit status, ping and the CSV log
    /// The smaller telemetry groups, the flight trail, the trigger point list and the orbit circle.
    void _createTelemetryObjects();
    void _handleHighLatency(const mavlink_message_t &message);
    void _handleHighLatency2(const mavlink_message_t &message);
    /// Stores a new base and custom mode; flightModeChanged when the mode name changes.
    void _updateFlightMode(uint8_t baseMode, uint32_t customMode);
    /// Sets armed without the side effects of arming (high-latency telemetry).
    void _setArmedDirectly(bool armed);
    void _setHighLatencySensorFailures(int failedSensors);
    void _handleCameraFeedback(const mavlink_message_t &message);
    void _handleCameraImageCaptured(const mavlink_message_t &message);
    void _addCameraTriggerPoint(const QGeoCoordinate &coordinate);
    void _handleOrbitExecutionStatus(const mavlink_message_t &message);
    void _handlePing(LinkInterface *link, const mavlink_message_t &message);
    void _openCsvLog();
    void _stopCsvLog(const QString &reason);

    // Command queue
    void _sendMavCommandWorker(bool asCommandInt, bool showError, const MavCmdAckHandlerInfo_s *handlers, int compId,
                               MAV_CMD command, MAV_FRAME frame, float param1, float param2, float param3,
                               float param4, double param5, double param6, float param7);
    void _sendMavCommandFromList(int index);
    int _findCommandEntryIndex(int targetCompId, MAV_CMD command) const;
    void _reportCommandFailure(const MavCommandEntry &entry, MavCmdResultFailureCode_t failureCode);

    void _handleCommandAck(LinkInterface *link, const mavlink_message_t &message);
    bool _takeDueAck(LinkInterface *link, int compId, MAV_CMD command);
    void _keepAckDue(const MavCommandEntry &entry);
    static int _ackTimeoutMsecs(const LinkInterface *link);
    void _showCommandResultError(MAV_CMD command, uint8_t result) const;
    static void _requestMessageCmdResultHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                                                MavCmdResultFailureCode_t failureCode);
    void _waitForMavlinkMessageMessageReceivedHandler(const mavlink_message_t &message);
    /// Fails the first pending request whose message has not come in time; true when one was failed.
    bool _checkRequestMessageTimeouts();
    void _removeRequestMessageInfo(int compId, int msgId);
    void _requestIntervalReadBack(uint8_t compId, uint16_t msgId);
    static void _intervalReadBackResultHandler(void *resultContext, MAV_RESULT commandResult,
                                               RequestMessageFailureCode failureCode, const mavlink_message_t &message);

    // Connection
    void _setMaxProtoVersion(unsigned version);
    void _setMaxProtoVersionFromBothSources();

    // Identity
    int _id = 0;
    int _defaultComponentId = 0;
    bool _offlineEditingVehicle = false;
    int _firmwareType = MAV_AUTOPILOT_GENERIC;
    int _vehicleType = MAV_TYPE_GENERIC;
    FirmwarePlugin *_firmwarePlugin = nullptr;
    int _firmwareMajorVersion = -1;
    int _firmwareMinorVersion = -1;
    int _firmwarePatchVersion = -1;
    int _firmwareVersionType = FIRMWARE_VERSION_TYPE_OFFICIAL;
    int _firmwareCustomMajorVersion = -1;
    int _firmwareCustomMinorVersion = -1;
    int _firmwareCustomPatchVersion = -1;
    QString _newerFirmwareVersion;
    QString _gitHash;
    quint64 _uid = 0;
    QString _sn;
    bool _firmwareVersionChecked = false;

    // Protocol
    int _protocolVersionResult = 0;
    bool _protocolVersionResultKnown = false;
    unsigned _maxProtoVersion = 0;
    bool _heardMavlink2 = false;
    bool _capabilityBitsKnown = false;
    uint64_t _capabilityBits = 0;

    // Connection
    double _loadProgress = 0;
    bool _initialPlanRequestComplete = false;
    bool _systemIdConflict = false;
    bool _isActiveVehicle = false;
    bool _haveMRSpeedLimits = false;
    bool _haveFWSpeedLimits = false;
    bool _isROIEnabled = false;
    QGeoCoordinate _coordinate;
    bool _gpsRawIntMessageAvailable = false;
    bool _globalPositionIntMessageAvailable = false;
    double _defaultCruiseSpeed = 0;
    double _defaultHoverSpeed = 0;
    int _rcRSSI = 255;
    double _rcRSSIstore = 255.0;

    // Armed state, flight mode and system status
    bool _armed = false;
    QGeoCoordinate _armedPosition;
    uint8_t _base_mode = 0;
    uint32_t _custom_mode = 0;
    uint32_t _intendedCustomMode = 0;
    bool _hasIntendedCustomMode = false;
    bool _flying = false;
    bool _landing = false;
    bool _vtolInFwdFlight = false;
    int _onboardControlSensorsPresent = 0;
    int _onboardControlSensorsEnabled = 0;
    int _onboardControlSensorsHealth = 0;
    int _onboardControlSensorsUnhealthy = 0;
    bool _readyToFlyAvailable = false;
    bool _readyToFly = false;
    bool _allSensorsHealthy = false;
    QElapsedTimer _flightTimer;

    // Position and home
    QGeoCoordinate _homePosition;
    QGeoCoordinate _altitudeAboveTerrLastCoord;
    double _altitudeAboveTerrLastRelAlt;
    QPointer<QObject> _altitudeAboveTerrQuery;
    QGeoCoordinate _doSetHomeCoordinate;
    QPointer<QObject> _doSetHomeTerrainQuery;
    GpsTrajectoryPoints *_ahrsTrajectoryPoints = nullptr;

    // Telemetry radio, batteries and fence
    int _telemetryLRSSI = 0;
    int _telemetryRRSSI = 0;
    unsigned int _telemetryRXErrors = 0;
    unsigned int _telemetryFixed = 0;
    unsigned int _telemetryTXBuffer = 0;
    int _telemetryLNoise = 0;
    int _telemetryRNoise = 0;
    QMap<uint8_t, uint8_t> _batteryStateAnnounced;
    qint64 _lastFenceAnnounceMsecs = 0;
    VehicleGPSFactGroup *_gpsFactGroup = nullptr;
    VehicleGPSFactGroup *_gps2FactGroup = nullptr;
    VehicleGPSAggregateFactGroup *_gpsAggregateFactGroup = nullptr;
    QmlObjectListModel *_batteries = nullptr;

    // Status texts
    QString _prearmError;
    QTimer _prearmErrorTimer;
    QMap<QString, QElapsedTimer> _prearmSpokenTimes;
    QMap<uint8_t, EventHandler *> _events;
    void _onParsedEvent(uint8_t compid, std::unique_ptr<events::parser::ParsedEvent> event);
    void _updateHealthAndArmingCheckReport(uint8_t compid);
    QString _boardName;

    // Link maintenance
    FirmwarePluginInstanceData *_firmwarePluginInstanceData = nullptr;

    // Message rates and mission control
    uint16_t _lastSetMsgIntervalMsgId = 0;
    int _pendingMissionSetCurrentSeq = 0;

    // Joystick
    bool _joystickEnabled = false;

    // Counters and loss count
    uint _messagesReceived = 0;
    std::atomic<uint> _messagesSent{0};
    uint _messagesLost = 0;
    bool _messageSeqAnchored = false;
    uint8_t _compID = 0;
    uint8_t _messageSeq = 0;
    quint64 _mavlinkSentCount = 0;
    quint64 _mavlinkReceivedCount = 0;
    quint64 _mavlinkLossCount = 0;
    float _mavlinkLossPercent = 0;
    QHash<QPair<uint8_t, uint16_t>, int> _reportedMessageRates;
    QMap<uint8_t, QSet<uint16_t>> _messageIntervalSkipSet;
    QMap<uint8_t, uint16_t> _pendingIntervalReadBack; ///< component -> message id being read back

    // Ground-station control status
    uint8_t _sysidInControl = 0;
    uint8_t _gcsControlStatusFlags = 0;
    bool _gcsControlStatusFlags_SystemManager = false;
    bool _gcsControlStatusFlags_TakeoverAllowed = false;
    bool _firstControlStatusReceived = false;
    bool _sendControlRequestAllowed = true;
    QTimer _requestControlTimer;
    QTimer _revertAllowTakeoverTimer;

    // Command queue
    QList<MavCommandEntry> _mavCommandList;
    quint64 _nextCommandSerial = 1;
    QList<DueAck> _dueAcks;
    QMap<int, QMap<int, RequestMessageRecord *>> _requestMessageInfoMap;
    QList<SendMultipleEntry> _sendMessageMultipleList;
    int _nextSendMessageMultipleIndex = 0;
    QTimer _mavCommandResponseCheckTimer;
    /// The exchanges that said they wait for an answer.
    QList<QPointer<const QObject>> _replyExchanges;
    QTimer _sendMultipleTimer;
    QTimer _flightTimeUpdater;
    QElapsedTimer _elapsedTimer;

    // Owned
    SysStatusSensorInfo _sysStatusSensorInfo;
    MAVLinkRateProfile _rateProfile;
    QObject *_missionManager = nullptr;
    QObject *_geoFenceManager = nullptr;
    QObject *_rallyPointManager = nullptr;
    StandardModes *_standardModes = nullptr;
    ComponentInformationManager *_componentInformationManager = nullptr;
    InitialConnectStateMachine *_initialConnectStateMachine = nullptr;
    FTPManager *_ftpManager = nullptr;
    VehicleLinkManager *_vehicleLinkManager = nullptr;
    ParameterManager *_parameterManager = nullptr;
    ImageProtocolManager *_imageProtocolManager = nullptr;
    StatusTextHandler *_statusTextHandler = nullptr;

    // QML interface
    QObject *_autopilotPlugin = nullptr;
    QObject *_cameraManager = nullptr;
    QObject *_gimbalController = nullptr;
    QObject *_actuators = nullptr;
    MAVLinkLogManager *_mavlinkLogManager = nullptr;
    HealthAndArmingCheckReport *_healthAndArmingCheckReport = nullptr;
    bool _soloFirmware = false;
    CheckList _checkListState = CheckListNotSetup;
    bool _mavlinkSigning = false;
    double _snapshotProgressPct = 0;
    bool _snapshotTransferInProgress = false;
    QMetaObject::Connection _offlineFirmwareClassConnection;
    QMetaObject::Connection _offlineVehicleClassConnection;
    TerrainFactGroup *_terrainFactGroup = nullptr;
    TerrainProtocolHandler *_terrainProtocolHandler = nullptr;
    VehicleObjectAvoidance *_objectAvoidance = nullptr;
    RemoteIDManager *_remoteIDManager = nullptr;
    // Telemetry groups, flight trail, camera trigger points, orbit, autotune and CSV log
    VehicleWindFactGroup *_windFactGroup = nullptr;
    VehicleVibrationFactGroup *_vibrationFactGroup = nullptr;
    VehicleTemperatureFactGroup *_temperatureFactGroup = nullptr;
    VehicleClockFactGroup *_clockFactGroup = nullptr;
    VehicleSetpointFactGroup *_setpointFactGroup = nullptr;
    VehicleDistanceSensorFactGroup *_distanceSensorFactGroup = nullptr;
    VehicleLocalPositionFactGroup *_localPositionFactGroup = nullptr;
    VehicleLocalPositionSetpointFactGroup *_localPositionSetpointFactGroup = nullptr;
    VehicleEscStatusFactGroup *_escStatusFactGroup = nullptr;
    VehicleEstimatorStatusFactGroup *_estimatorStatusFactGroup = nullptr;
    VehicleHygrometerFactGroup *_hygrometerFactGroup = nullptr;
    VehicleGeneratorFactGroup *_generatorFactGroup = nullptr;
    VehicleEFIFactGroup *_efiFactGroup = nullptr;
    VehicleRPMFactGroup *_rpmFactGroup = nullptr;
    TrajectoryPoints *_trajectoryPoints = nullptr;
    QmlObjectListModel *_cameraTriggerPoints = nullptr;
    QObject *_orbitMapCircle = nullptr;
    bool _orbitActive = false;
    QTimer _orbitTelemetryTimer;
    Autotune *_autotune = nullptr;
    QFile *_csvLogFile = nullptr;
    QList<Fact *> _csvLogFacts;
    bool _csvLogStopped = false;
    QTimer _csvLogTimer;
};
