#pragma once

#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkRateProfile.h"
#include "SysStatusSensorInfo.h"
#include "VehicleFactGroup.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(VehicleLog)

class ComponentInformationManager;
class FirmwarePlugin;
class FTPManager;
class ImageProtocolManager;
class InitialConnectStateMachine;
class ParameterManager;
class StandardModes;
class StatusTextHandler;
class VehicleLinkManager;

// One vehicle: its identity, its per-vehicle managers and telemetry, and its message handling and command
// queue. The vehicle is its own telemetry group (VehicleFactGroup); a live vehicle is made from a heartbeat,
// the one offline-editing vehicle stands in for a vehicle while a plan is edited without a connection.
class Vehicle : public VehicleFactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("ParameterManager.h")
    Q_MOC_INCLUDE("VehicleLinkManager.h")

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(bool isOfflineEditingVehicle READ isOfflineEditingVehicle CONSTANT)
    Q_PROPERTY(bool px4Firmware READ px4Firmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool apmFirmware READ apmFirmware NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool genericFirmware READ genericFirmware CONSTANT)
    Q_PROPERTY(QString firmwareTypeString READ firmwareTypeString NOTIFY firmwareTypeChanged)
    Q_PROPERTY(int vehicleType READ vehicleType NOTIFY vehicleTypeChanged)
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
    Q_PROPERTY(double defaultCruiseSpeed READ defaultCruiseSpeed NOTIFY defaultCruiseSpeedChanged)
    Q_PROPERTY(double defaultHoverSpeed READ defaultHoverSpeed NOTIFY defaultHoverSpeedChanged)

public:
    /// A live vehicle, created by the multi-vehicle manager from a heartbeat on link.
    Vehicle(LinkInterface *link, int vehicleId, int defaultComponentId, MAV_AUTOPILOT firmwareType, MAV_TYPE vehicleType,
            QObject *parent = nullptr);
    /// The offline-editing vehicle; firmware type 21 makes it follow the offline-editing settings.
    Vehicle(MAV_AUTOPILOT firmwareType, MAV_TYPE vehicleType, QObject *parent = nullptr);
    ~Vehicle() override;

    static constexpr int offlineEditingFirmwareType = 21;
    static constexpr int offlineEditingVehicleType = 46;

    // ---- Command queue

    /// How a command ended without a usable acknowledgement.
    enum MavCmdResultFailureCode_t {
        MavCmdResultOnly = 0,       ///< the acknowledgement's result is the outcome
        MavCmdResultNoResponse = 1, ///< no acknowledgement after the last try, or no link to send on
        MavCmdResultDuplicate = 2,  ///< the same command to the same component is still queued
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
    /// The number of queued commands waiting for their acknowledgement.
    int pendingCommandCount() const { return int(_mavCommandList.size()); }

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
    /// The vehicle's PROTOCOL_VERSION answer (100 when it never came); settles the maximum protocol version.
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

public slots:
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

private:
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

    // Dispatch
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

    // Command queue
    void _sendMavCommandWorker(bool asCommandInt, bool showError, const MavCmdAckHandlerInfo_s *handlers, int compId,
                               MAV_CMD command, MAV_FRAME frame, float param1, float param2, float param3,
                               float param4, double param5, double param6, float param7);
    void _sendMavCommandFromList(int index);
    int _findCommandEntryIndex(int targetCompId, MAV_CMD command) const;
    void _reportCommandFailure(const MavCommandEntry &entry, MavCmdResultFailureCode_t failureCode);
    void _handleCommandAck(const mavlink_message_t &message);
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

    // Command queue
    QList<MavCommandEntry> _mavCommandList;
    quint64 _nextCommandSerial = 1;
    QMap<int, QMap<int, RequestMessageRecord *>> _requestMessageInfoMap;
    QList<SendMultipleEntry> _sendMessageMultipleList;
    int _nextSendMessageMultipleIndex = 0;
    QTimer _mavCommandResponseCheckTimer;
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
};
