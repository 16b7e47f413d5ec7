// Vehicle: construction, ownership and identity.
#include "Vehicle.h"

#include "AppSettings.h"
#include "AudioOutput.h"
#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "FirmwarePluginManager.h"
#include "GpsTrajectoryPoints.h"
#include "HealthAndArmingCheckReport.h"
#include "ImageProtocolManager.h"
#include "InitialConnectStateMachine.h"
#include "LogReplayLink.h"
#include "MAVLinkLogManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "SettingsManager.h"
#include "StandardModes.h"
#include "StatusTextHandler.h"
#include "TerrainFactGroup.h"
#include "TerrainProtocolHandler.h"
#include "TrajectoryPoints.h"
#include "VehicleBatteryFactGroup.h"
#include "VehicleGPS2FactGroup.h"
#include "VehicleGPSAggregateFactGroup.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageRouter.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleParameterLink.h"
#include "VideoSettings.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

ZVT_LOGGING_CATEGORY(VehicleLog, "VehicleLog")

namespace {

// A submarine streams its video over UDP: a disabled video source is switched on for it.
void applySubmarineVideoRule(int vehicleType)
{
    if (!ZvtMAVLink::isSub(static_cast<MAV_TYPE>(vehicleType))) {
        return;
    }
    VideoSettings *videoSettings = SettingsManager::instance()->videoSettings();
    if (!videoSettings) {
        return;
    }
    // Only the disabled source is replaced, so a source that was already chosen stays, and its
    // latency setting with it.
    if (videoSettings->videoSource()->rawValue().toString() == QLatin1String(VideoSettings::disabledVideoSourceText)) {
        videoSettings->videoSource()->setRawValue(QString::fromLatin1(VideoSettings::udp264VideoSourceText));
        videoSettings->lowLatencyMode()->setRawValue(true);
    }
}

} // namespace

// Builds a vehicle that is reached over a link. _commonInit creates the managers used further
// down, so the terrain handler, the link, the autopilot plug-in and the connect sequence all have
// to follow it.
Vehicle::Vehicle(LinkInterface *link, int vehicleId, int defaultComponentId, MAV_AUTOPILOT firmwareType,
                 MAV_TYPE vehicleType, QObject *parent)
    : VehicleFactGroup(parent)
    , _id(vehicleId)
    , _defaultComponentId(defaultComponentId)
    , _offlineEditingVehicle(false)
    , _firmwareType(firmwareType)
    , _vehicleType(vehicleType)
    , _altitudeAboveTerrLastRelAlt(qQNaN())
    , _rateProfile([this](int32_t messageId, int32_t intervalUs) {
        // SET_MESSAGE_INTERVAL takes the message id and the interval in microseconds as floats.
        // MAVLink message ids have 24 bits, which a float holds exactly.
        sendMavCommand(_defaultComponentId, MAV_CMD_SET_MESSAGE_INTERVAL, true, float(messageId), float(intervalUs));
    })
{
    _readDefaultSpeeds();

    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this,
                  &Vehicle::_activeVehicleChanged);
    qCDebug(VehicleLog) << "Link started with Mavlink " << (MAVLinkProtocol::instance()->currentVersion() > 199 ? "V2" : "V1");
    VehicleMessageRouter::instance()->addVehicle(this);
    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::mavlinkMessageStatus, this,
                  &Vehicle::_mavlinkMessageStatus);

    _commonInit(link);
    // Has to wait for _commonInit, which creates the _terrainFactGroup passed here.
    _terrainProtocolHandler = new TerrainProtocolHandler(this, _terrainFactGroup, this);

    // _commonInit has already connected vehicleLinkAdded, so _onVehicleLinkAdded can react to this
    // first link too.
    _vehicleLinkManager->_addLink(link);
    // A replayed vehicle's messages carry the times of the log.
    if (auto *replay = qobject_cast<LogReplayLink *>(link)) {
        // The link may be deleted before the vehicle. The guarded pointer then turns null and the
        // time source answers with an invalid QDateTime instead of reading freed memory.
        const QPointer<LogReplayLink> guarded(replay);
        _statusTextHandler->setTimeSource([guarded]() { return guarded ? guarded->recordTime() : QDateTime(); });
    }

    applySubmarineVideoRule(_vehicleType);

    _autopilotPlugin = _firmwarePlugin->autopilotPlugin(this);
    if (_autopilotPlugin) {
        // The plug-in may supply none. One that exists becomes a child of the vehicle, though the
        // destructor deletes it earlier than the other children.
        _autopilotPlugin->setParent(this);
    }

    // A named child, so that its schedule can be read.
    _mavCommandResponseCheckTimer.setParent(this);
    // Both a member and a child: its own destructor takes it off the child list before QObject
    // deletes the children, so it is freed once.
    _mavCommandResponseCheckTimer.setObjectName(QStringLiteral("mavCommandResponseCheckTimer"));
    _mavCommandResponseCheckTimer.setSingleShot(false);
    _mavCommandResponseCheckTimer.setInterval(ZvtTimerScale::ms(mavCommandResponseCheckTimeoutMsecs));
    _mavCommandResponseCheckTimer.start();
    (void)connect(&_mavCommandResponseCheckTimer, &QTimer::timeout, this, &Vehicle::_sendMavCommandResponseTimeoutCheck);

    // Started only now that the link is added and the response timer runs, so commands sent by the
    // sequence have a link to go out on and a timeout check behind them.
    _initialConnectStateMachine->start();

    _firmwarePlugin->prepareVehicle(this);
    // Lets the plug-in adapt the metadata of the vehicle's own facts to the vehicle type. as_const
    // keeps the loop from detaching the shared list.
    for (const QString &factName : std::as_const(_factNames)) {
        _firmwarePlugin->adjustParameterMetaData(static_cast<MAV_TYPE>(_vehicleType), getFact(factName)->metaData());
    }

    _sendMultipleTimer.start(ZvtTimerScale::ms(sendMessageMultipleIntervalMsecs));
    (void)connect(&_sendMultipleTimer, &QTimer::timeout, this, &Vehicle::_sendMessageMultipleNext);
    // Single shot: a start leads to one timeout at most, and starting it again before then puts
    // the timeout off.
    _orbitTelemetryTimer.setSingleShot(true);
    (void)connect(&_orbitTelemetryTimer, &QTimer::timeout, this, &Vehicle::_orbitTelemetryTimeout);
    (void)connect(&_csvLogTimer, &QTimer::timeout, this, &Vehicle::_appendCsvLine);
    _csvLogTimer.start(csvLogIntervalMsecs);
    // Restarts the clock that _commonInit started, so the time spent on construction is not
    // counted.
    _elapsedTimer.start();
}

// Builds the vehicle used for editing without a connection. Nobody will answer questions about
// protocol version or capabilities, so both are preset as known, and there is no link, no connect
// sequence and no command timer.
Vehicle::Vehicle(MAV_AUTOPILOT firmwareType, MAV_TYPE vehicleType, QObject *parent)
    : VehicleFactGroup(parent)
    , _id(0)
    , _defaultComponentId(0)
    , _offlineEditingVehicle(true)
    , _firmwareType(firmwareType)
    , _vehicleType(vehicleType)
    , _protocolVersionResultKnown(true)
    , _maxProtoVersion(200)
    , _capabilityBitsKnown(true)
    , _capabilityBits(MAV_PROTOCOL_CAPABILITY_MISSION_FENCE | MAV_PROTOCOL_CAPABILITY_MISSION_RALLY)
    , _altitudeAboveTerrLastRelAlt(qQNaN())
    , _rateProfile([this](int32_t messageId, int32_t intervalUs) {
        sendMavCommand(_defaultComponentId, MAV_CMD_SET_MESSAGE_INTERVAL, true, float(messageId), float(intervalUs));
    })
{
    _readDefaultSpeeds();

    // Without the settings (a lone vehicle of a test) the vehicle keeps the kinds it was made with.
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    // This one firmware type means that the vehicle follows the settings. It is handled before
    // _commonInit, which picks the firmware plug-in by firmware and vehicle type.
    if (_firmwareType == offlineEditingFirmwareType) {
        trackOfflineSettingChanges();
    }

    _commonInit(nullptr);

    if (appSettings) {
        (void)connect(appSettings->offlineEditingCruiseSpeed(), &Fact::rawValueChanged, this,
                      &Vehicle::_offlineCruiseSpeedSettingChanged);
        (void)connect(appSettings->offlineEditingHoverSpeed(), &Fact::rawValueChanged, this,
                      &Vehicle::_offlineHoverSpeedSettingChanged);
    }

    // Called by hand once, because the preset capability bits lack the terrain bit: the slot adds
    // it for ArduPilot and leaves it off for any other firmware.
    _offlineFirmwareTypeSettingChanged(_firmwareType);

    _firmwarePlugin->prepareVehicle(this);
}

void Vehicle::_readDefaultSpeeds()
{
    // Without settings both speeds keep the values they already have.
    if (AppSettings *appSettings = SettingsManager::instance()->appSettings()) {
        _defaultCruiseSpeed = appSettings->offlineEditingCruiseSpeed()->rawValue().toDouble();
        _defaultHoverSpeed = appSettings->offlineEditingHoverSpeed()->rawValue().toDouble();
    }
}

// Shared by both constructors. The firmware plug-in is chosen first, since autotune, the extra
// fact groups and the camera manager come from it; an object must be created before the connects
// that name it, because connecting a null sender or receiver has no effect.
void Vehicle::_commonInit(LinkInterface *link)
{
    Q_UNUSED(link)

    _firmwarePlugin = FirmwarePluginManager::instance()->firmwarePluginForAutopilot(
        static_cast<MAV_AUTOPILOT>(_firmwareType), static_cast<MAV_TYPE>(_vehicleType));
    (void)connect(_firmwarePlugin, &FirmwarePlugin::toolIndicatorsChanged, this, &Vehicle::toolIndicatorsChanged);
    (void)connect(_firmwarePlugin, &FirmwarePlugin::modeIndicatorsChanged, this, &Vehicle::modeIndicatorsChanged);
    (void)connect(this, &Vehicle::vehicleTypeChanged, this, &Vehicle::inFwdFlightChanged);
    (void)connect(this, &Vehicle::vtolInFwdFlightChanged, this, &Vehicle::inFwdFlightChanged);

    _healthAndArmingCheckReport = new HealthAndArmingCheckReport(this);

    // Unknown until the vehicle reports them: guided actions refuse to work from a made-up altitude.
    altitudeAboveTerr()->setRawValue(qQNaN());
    altitudeRelative()->setRawValue(qQNaN());
    altitudeAMSL()->setRawValue(qQNaN());

    _gpsFactGroup = new VehicleGPSFactGroup(this);
    _gps2FactGroup = new VehicleGPS2FactGroup(this);
    _gpsAggregateFactGroup = new VehicleGPSAggregateFactGroup(this);
    _addFactGroup(_gpsFactGroup, QStringLiteral("gps"));
    _addFactGroup(_gps2FactGroup, QStringLiteral("gps2"));
    _addFactGroup(_gpsAggregateFactGroup, QStringLiteral("gpsAggregate"));
    // The aggregate draws on both receivers, so it is attached once both groups exist.
    _gpsAggregateFactGroup->attachReceivers(_gpsFactGroup, _gps2FactGroup);
    _terrainFactGroup = new TerrainFactGroup(this);
    _addFactGroup(_terrainFactGroup, QStringLiteral("terrain"));
    _createTelemetryObjects();
    _batteries = new QmlObjectListModel(this);
    _ahrsTrajectoryPoints = new GpsTrajectoryPoints(this, this);
    _firmwarePluginInstanceData = new FirmwarePluginInstanceData(this);
    _elapsedTimer.start();

    // The hook may return null, so the connects below are guarded, as they are for the fence and
    // rally managers.
    _missionManager = ZvtVehicleHooks::instance()->createPlanManager(this, MAV_MISSION_TYPE_MISSION);
    // These connects name signals and slots as text: a renamed one still compiles, and the connect
    // fails only at run time. The clearing slots take no argument, so trigger points and trail are
    // emptied whatever the bool of the signal says.
    if (_missionManager) {
        (void)connect(_missionManager, SIGNAL(error(int,QString)), this, SLOT(_missionManagerError(int,QString)));
        (void)connect(_missionManager, SIGNAL(newMissionItemsAvailable(bool)), this, SLOT(_firstMissionLoadComplete()));
        (void)connect(_missionManager, SIGNAL(newMissionItemsAvailable(bool)), this, SLOT(_clearCameraTriggerPoints()));
        (void)connect(_missionManager, SIGNAL(sendComplete(bool)), this, SLOT(_clearCameraTriggerPoints()));
        (void)connect(_missionManager, SIGNAL(newMissionItemsAvailable(bool)), _trajectoryPoints, SLOT(clear()));
        (void)connect(_missionManager, SIGNAL(sendComplete(bool)), _trajectoryPoints, SLOT(clear()));
    }

    _standardModes = new StandardModes(this, this);
    _componentInformationManager = new ComponentInformationManager(this, this);
    _initialConnectStateMachine = new InitialConnectStateMachine(this, this);
    _ftpManager = new FTPManager(this);
    _vehicleLinkManager = new VehicleLinkManager(this);
    (void)connect(_standardModes, &StandardModes::modesUpdated, this, &Vehicle::flightModesChanged);

    _parameterManager = new ParameterManager(new VehicleParameterLink(this), this);
    (void)connect(_parameterManager, &ParameterManager::parametersReadyChanged, this, &Vehicle::_parametersReady);
    (void)connect(_initialConnectStateMachine, &InitialConnectStateMachine::progressUpdate, this,
                  &Vehicle::_gotProgressUpdate);
    (void)connect(_parameterManager, &ParameterManager::loadProgressChanged, this, &Vehicle::_gotProgressUpdate);
    _autotune = _firmwarePlugin->createAutotune(this);

    _geoFenceManager = ZvtVehicleHooks::instance()->createPlanManager(this, MAV_MISSION_TYPE_FENCE);
    // Unlike the mission manager, whose newMissionItemsAvailable marks the first load, the fence
    // and rally managers report it through loadComplete.
    if (_geoFenceManager) {
        (void)connect(_geoFenceManager, SIGNAL(error(int,QString)), this, SLOT(_geoFenceManagerError(int,QString)));
        (void)connect(_geoFenceManager, SIGNAL(loadComplete()), this, SLOT(_firstGeoFenceLoadComplete()));
    }
    _rallyPointManager = ZvtVehicleHooks::instance()->createPlanManager(this, MAV_MISSION_TYPE_RALLY);
    if (_rallyPointManager) {
        (void)connect(_rallyPointManager, SIGNAL(error(int,QString)), this, SLOT(_rallyPointManagerError(int,QString)));
        (void)connect(_rallyPointManager, SIGNAL(loadComplete()), this, SLOT(_firstRallyPointLoadComplete()));
    }

    _imageProtocolManager = new ImageProtocolManager(this);
    (void)connect(_imageProtocolManager, &ImageProtocolManager::flowImageIndexChanged, this,
                  &Vehicle::flowImageIndexChanged);
    (void)connect(_imageProtocolManager, &ImageProtocolManager::imageReady, this, [this](const QImage &image) {
        // mirrored() without arguments flips the image top to bottom. The result is stored under
        // the vehicle's id, so the images of several vehicles stay apart.
        ZvtVehicleHooks::instance()->setVehicleImage(_id, image.mirrored());
    });

    // The vehicle passes the handler's signals on as its own, so listeners need only know the
    // vehicle. One new message raises two of them: newFormattedMessage with the message and
    // formattedMessagesChanged for the whole collection.
    _statusTextHandler = new StatusTextHandler(this);
    (void)connect(_statusTextHandler, &StatusTextHandler::messageTypeChanged, this, &Vehicle::messageTypeChanged);
    (void)connect(_statusTextHandler, &StatusTextHandler::messageCountChanged, this, &Vehicle::messageCountChanged);
    (void)connect(_statusTextHandler, &StatusTextHandler::newFormattedMessage, this, &Vehicle::newFormattedMessage);
    (void)connect(_statusTextHandler, &StatusTextHandler::newFormattedMessage, this, &Vehicle::formattedMessagesChanged);
    (void)connect(_statusTextHandler, &StatusTextHandler::textMessageReceived, this, &Vehicle::_textMessageReceived);
    (void)connect(_statusTextHandler, &StatusTextHandler::newErrorMessage, this, &Vehicle::_errorMessageReceived);

    _mavlinkLogManager = new MAVLinkLogManager(this, this);
    _objectAvoidance = new VehicleObjectAvoidance(this, this);
    _remoteIDManager = new RemoteIDManager(this);
    // Connected by name, as the source is a plain QObject. A switch of the advanced UI is
    // announced as a change of the flight modes, so that whoever lists them reads them again.
    if (QObject *advancedUI = ZvtVehicleHooks::instance()->advancedUISource()) {
        (void)connect(advancedUI, SIGNAL(showAdvancedUIChanged(bool)), this, SIGNAL(flightModesChanged()));
    }

    const QMap<QString, FactGroup *> firmwareGroups = _firmwarePlugin->firmwareFactGroups(this);
    // The map key becomes the name under which the group is added beside the built-in ones.
    for (auto it = firmwareGroups.constBegin(); it != firmwareGroups.constEnd(); ++it) {
        _addFactGroup(it.value(), it.key());
    }

    // Must start from a number, unlike the altitudes above: TrajectoryPoints adds each step to the
    // present value, and a sum that begins with NaN stays NaN.
    flightDistance()->setRawValue(0);
    flightTime()->setRawValue(0);

    // Only set up here, with one tick per second; this method does not start it.
    _flightTimeUpdater.setInterval(1000);
    _flightTimeUpdater.setSingleShot(false);
    (void)connect(&_flightTimeUpdater, &QTimer::timeout, this, &Vehicle::_updateFlightTime);

    applySubmarineVideoRule(_vehicleType);

    _setupStateConnections();
    _activeJoystickChanged();

    _gimbalController = ZvtVehicleHooks::instance()->createGimbalController(this);
    _cameraManager = _firmwarePlugin->createCameraManager(this);

    (void)connect(_vehicleLinkManager, &VehicleLinkManager::vehicleLinkAdded, this, &Vehicle::_onVehicleLinkAdded);
    (void)connect(_vehicleLinkManager, &VehicleLinkManager::linkNamesChanged, this,
                  &Vehicle::_resetSystemIdConflictOnLinkChange);
}

Vehicle::~Vehicle()
{
    qCDebug(VehicleLog) << "~Vehicle" << this;
    // Taken off the router before anything is torn down, so that no message is routed to a
    // half-destroyed vehicle. After prepareDelete this is the second removal.
    VehicleMessageRouter::removeVehicle(this);
    // Deleted by hand while the vehicle and its members are still whole. Left to QObject, children
    // would go only after the Vehicle part is gone. The pointers are set to null so that later
    // teardown code can test them.
    delete _cameraManager;
    _cameraManager = nullptr;
    delete _missionManager;
    _missionManager = nullptr;
    delete _autopilotPlugin;
    _autopilotPlugin = nullptr;
    // The inner maps hold plain pointers and do not free them, so the records are deleted here,
    // map by map.
    for (const QMap<int, RequestMessageRecord *> &records : std::as_const(_requestMessageInfoMap)) {
        qDeleteAll(records);
    }
    _requestMessageInfoMap.clear();
}

void Vehicle::setFirmwarePluginInstanceData(FirmwarePluginInstanceData *instanceData)
{
    // Passing the present object again must do nothing: it would be deleted below and then kept as
    // a dangling pointer.
    if (!instanceData || instanceData == _firmwarePluginInstanceData) {
        return;
    }
    // The vehicle takes ownership and the former object is deleted, so a pointer to it must not be
    // kept across this call.
    instanceData->setParent(this);
    delete _firmwarePluginInstanceData;
    _firmwarePluginInstanceData = instanceData;
}

void Vehicle::_addBatteryFactGroup(VehicleBatteryFactGroup *group, const QString &name)
{
    _addFactGroup(group, name);
}

void Vehicle::prepareDelete()
{
    // A vehicle on its way out takes no more messages: a new vehicle of the same id may already be coming, and
    // its links would become this one's too.
    VehicleMessageRouter::removeVehicle(this);
    (void)disconnect(MAVLinkProtocol::instance(), nullptr, this, nullptr);
    // With these two stopped, neither the check for unanswered commands nor the repeated sending
    // of messages runs while the vehicle waits for its deletion.
    _mavCommandResponseCheckTimer.stop();
    _sendMultipleTimer.stop();
    releaseCameraManager();
}

// ---- Offline-editing settings

void Vehicle::_offlineFirmwareTypeSettingChanged(const QVariant &value)
{
    _firmwareType = value.toInt();
    // The plug-in depends on the firmware, so it is looked up again before the signals go out and
    // listeners already find the new one.
    _firmwarePlugin = FirmwarePluginManager::instance()->firmwarePluginForAutopilot(
        static_cast<MAV_AUTOPILOT>(_firmwareType), static_cast<MAV_TYPE>(_vehicleType));
    if (_firmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA) {
        _capabilityBits |= MAV_PROTOCOL_CAPABILITY_TERRAIN;
    } else {
        // Widened before it is inverted, so that the upper 32 bits of the mask are kept whatever
        // type the enum has. Fence, rally and other bits stay as they are.
        _capabilityBits &= ~static_cast<uint64_t>(MAV_PROTOCOL_CAPABILITY_TERRAIN);
    }
    emit firmwareTypeChanged();
    emit capabilityBitsChanged(_capabilityBits);
}

void Vehicle::_offlineVehicleTypeSettingChanged(const QVariant &value)
{
    _vehicleType = value.toInt();
    // Also raises inFwdFlightChanged, through the connection made in _commonInit.
    emit vehicleTypeChanged();
}

void Vehicle::_offlineCruiseSpeedSettingChanged(const QVariant &value)
{
    _defaultCruiseSpeed = value.toDouble();
    emit defaultCruiseSpeedChanged(_defaultCruiseSpeed);
}

void Vehicle::_offlineHoverSpeedSettingChanged(const QVariant &value)
{
    _defaultHoverSpeed = value.toDouble();
    emit defaultHoverSpeedChanged(_defaultHoverSpeed);
}

// ---- Identity

QString Vehicle::firmwareTypeString() const
{
    // Names the firmware class, not the exact autopilot, so types of one class share a text.
    return ZvtMAVLink::firmwareClassToString(ZvtMAVLink::firmwareClass(static_cast<MAV_AUTOPILOT>(_firmwareType)));
}

QString Vehicle::vehicleTypeString() const
{
    return ZvtMAVLink::mavTypeToString(static_cast<MAV_TYPE>(_vehicleType));
}

QString Vehicle::firmwareVersionTypeString() const
{
    return ZvtMAVLink::firmwareVersionTypeToString(static_cast<FIRMWARE_VERSION_TYPE>(_firmwareVersionType));
}

void Vehicle::setFirmwareVersion(int majorVersion, int minorVersion, int patchVersion, FIRMWARE_VERSION_TYPE versionType)
{
    _firmwareMajorVersion = majorVersion;
    _firmwareMinorVersion = minorVersion;
    _firmwarePatchVersion = patchVersion;
    _firmwareVersionType = versionType;
    // One signal after all four parts are set, so a listener never reads a mix of old and new
    // version.
    emit firmwareVersionChanged();
}

void Vehicle::setFirmwareCustomVersion(int majorVersion, int minorVersion, int patchVersion)
{
    _firmwareCustomMajorVersion = majorVersion;
    _firmwareCustomMinorVersion = minorVersion;
    _firmwareCustomPatchVersion = patchVersion;
    emit firmwareCustomVersionChanged();
}

void Vehicle::setNewerFirmwareVersion(const QString &version)
{
    // Reporting the same version again stays silent.
    if (version != _newerFirmwareVersion) {
        _newerFirmwareVersion = version;
        emit newerFirmwareVersionChanged(version);
    }
}

void Vehicle::setGitHash(const QString &gitHash)
{
    _gitHash = gitHash;
    emit gitHashChanged(_gitHash);
}

void Vehicle::setVehicleUID(quint64 uid)
{
    _uid = uid;
    emit vehicleUIDChanged();
}

QString Vehicle::vehicleUIDStr() const
{
    QStringList bytes;
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first: a uid of 0x0102030405060708 gives 08:07:06:05:04:03:02:01. There are
        // always eight pairs, zeros included.
        bytes << QString::asprintf("%02X", unsigned((_uid >> (8 * i)) & 0xFF));
    }
    return bytes.join(QLatin1Char(':'));
}

void Vehicle::setSn(const QString &sn)
{
    _sn = sn;
    emit snChanged();
}

// Asking also takes the check: the first caller gets true and later ones false, so whoever calls
// this must be ready to do the check at once.
bool Vehicle::takeFirmwareVersionCheck()
{
    if (_firmwareVersionChecked) {
        return false;
    }
    _firmwareVersionChecked = true;
    return true;
}

uint Vehicle::flowImageIndex() const
{
    // Reads 0 as long as _commonInit has not created the manager.
    return _imageProtocolManager ? _imageProtocolManager->flowImageIndex() : 0;
}

// ---- Active vehicle and system id conflict

void Vehicle::_activeVehicleChanged(Vehicle *vehicle)
{
    // Each vehicle receives this signal and compares itself, so the former active vehicle drops
    // its flag by the same call.
    _isActiveVehicle = (vehicle == this);
    if (_isActiveVehicle) {
        qCDebug(VehicleLog) << "Vehicle" << _id << " is the new active vehicle";
        _captureJoystick();
    }
    // Makes up for a conflict found while another vehicle was active, when updateSystemIdConflict
    // opened no dialog.
    if (_isActiveVehicle && _systemIdConflict) {
        ZvtVehicleHooks::instance()->showSystemIdConflictDialog();
    }
}

void Vehicle::updateSystemIdConflict(bool conflict)
{
    // A repeated report of the same state ends here, so the dialog does not open again for each
    // one.
    if (conflict == _systemIdConflict) {
        return;
    }
    _systemIdConflict = conflict;
    emit systemIDConflictChanged();
    // For a vehicle in the background only the flag is set; the dialog waits until
    // _activeVehicleChanged makes it the active one.
    if (conflict && _isActiveVehicle) {
        ZvtVehicleHooks::instance()->showSystemIdConflictDialog();
    }
}

void Vehicle::_resetSystemIdConflictOnLinkChange()
{
    // Clears a conflict, never sets one: once the vehicle is down to one link or none, the flag is
    // dropped. With two or more links it stays.
    if (_systemIdConflict && _vehicleLinkManager->linkNames().size() <= 1) {
        _systemIdConflict = false;
        emit systemIDConflictChanged();
    }
}

void Vehicle::_onVehicleLinkAdded(LinkInterface *link)
{
    // Every link of the vehicle reports its own board identity.
    mavlink_message_t message;
    // Packed by hand for the channel of this very link, because the answer wanted is the one that
    // comes over it. The first parameter of the command is the id of the message asked for.
    mavlink_msg_command_long_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                       static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                       &message, static_cast<uint8_t>(_id), MAV_COMP_ID_AUTOPILOT1,
                                       MAV_CMD_REQUEST_MESSAGE, 0, MAVLINK_MSG_ID_AUTOPILOT_VERSION, 0, 0, 0, 0, 0, 0);
    // An acknowledgement is expected only if the message was really handed over. The entry keeps
    // link, component and command to recognise it by, and a clock started at sending to measure
    // against the timeout of that link.
    if (sendMessageOnLinkThreadSafe(link, message)) {
        QElapsedTimer sent;
        sent.start();
        _dueAcks.append({link, MAV_COMP_ID_AUTOPILOT1, MAV_CMD_REQUEST_MESSAGE, _nextCommandSerial++, sent,
                          _ackTimeoutMsecs(link)});
    }
}

// ---- Plan transfer engines

bool Vehicle::planManagerSupported(QObject *planManager)
{
    // Stays false for a null manager and for one without an invokable method of this name. The
    // call has to be direct, since a queued one cannot bring back a return value.
    bool supported = false;
    if (planManager) {
        (void)QMetaObject::invokeMethod(planManager, "supported", Qt::DirectConnection, Q_RETURN_ARG(bool, supported));
    }
    return supported;
}

// The code is ignored here and in the two handlers below; the user sees only the text.
void Vehicle::_missionManagerError(int /*errorCode*/, const QString &errorMsg)
{
    ZvtAppServices::instance()->showAppMessage(tr("Mission transfer failed. Error: %1").arg(errorMsg));
}

void Vehicle::_geoFenceManagerError(int /*errorCode*/, const QString &errorMsg)
{
    ZvtAppServices::instance()->showAppMessage(tr("GeoFence transfer failed. Error: %1").arg(errorMsg));
}

void Vehicle::_rallyPointManagerError(int /*errorCode*/, const QString &errorMsg)
{
    ZvtAppServices::instance()->showAppMessage(tr("Rally Point transfer failed. Error: %1").arg(errorMsg));
}

// ---- Texts

QString Vehicle::_vehiclePrefix() const
{
    if (MultiVehicleManager::instance()->vehicles()->count() > 1) {
        // Ends in a space so that a text can follow directly, as in "Vehicle 3 ". With a single
        // vehicle the prefix is empty.
        return tr("Vehicle %1 ").arg(_id);
    }
    return QString();
}

void Vehicle::_sayOrShow(const QString &text) const
{
    const QString spoken = text.toLower();
    // Logs the very string handed to the speech output, after the change to lower case.
    qCDebug(VehicleLog) << "say:" << spoken;
    AudioOutput::instance()->say(spoken);
}
