/*
 * Turns autopilot heartbeats into Vehicle objects and keeps the vehicle list, the active vehicle
 * and the outgoing MAVLink version of the links in step. After init() has connected the protocol
 * signals, _vehicleHeartbeatInfo adds vehicles, and a vehicle's allLinksRemoved signal starts its
 * deletion. A deletion or a change of the active vehicle runs in two phases joined by a short
 * timer: the first lowers the availability flags, the second swaps the pointer and raises them
 * again. Both paths consult _deletingVehicles, so a vehicle on its way out is not made active. A
 * wait for a rebooted vehicle ends in the same heartbeat handler.
 */
#include "MultiVehicleManager.h"

#include "APMMavlinkStreamRateSettings.h"
#include "Autotune.h"
#include "Fact.h"
#include "FactPanelController.h"
#include "FirmwareUpgradeSettings.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "SettingsManager.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleObjectAvoidance.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(MultiVehicleManagerLog, "zvt.vehicle.multivehiclemanager")

MultiVehicleManager::MultiVehicleManager()
    : QObject(QCoreApplication::instance())
{
    // The timers are members, yet get a parent so that they follow the manager if it is moved to
    // another thread. They are destroyed before the QObject base and leave its child list then, so
    // they are not deleted twice.
    _gcsHeartbeatTimer.setParent(this);
    _autoReconnectAttemptTimer.setParent(this);
    _autoReconnectTimeoutTimer.setParent(this);
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    // The probes are stored outside this object and may be called after it is gone. The guarded
    // pointer then reads as null and both probes answer false.
    QPointer<MultiVehicleManager> self(this);
    LogReplayLink::setActiveVehicleProbe([self]() { return self && self->activeVehicle(); });
    // Shutting the links down waits for the vehicles to go.
    LinkManager::setVehiclesPresentProbe([self]() { return self && self->vehicles()->count() > 0; });
}

MultiVehicleManager *MultiVehicleManager::instance()
{
    // The lock covers the creation only, not later calls on the manager. It is not recursive, so
    // nothing the constructor runs may call instance().
    static QMutex mutex;
    static QPointer<MultiVehicleManager> s_instance;
    QMutexLocker locker(&mutex);
    // The application object is the parent and deletes the manager. The guarded pointer becomes
    // null at that moment instead of dangling, and it also means that a QCoreApplication has to
    // exist before the first call.
    if (!s_instance) {
        s_instance = new MultiVehicleManager();
    }
    return s_instance;
}

void MultiVehicleManager::registerQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    (void)qmlRegisterUncreatableType<MultiVehicleManager>("Zavolta.MultiVehicleManager", 1, 0, "MultiVehicleManager", reason);
    (void)qmlRegisterUncreatableType<Vehicle>("Zavolta.Vehicle", 1, 0, "Vehicle", reason);
    (void)qmlRegisterUncreatableType<VehicleLinkManager>("Zavolta.Vehicle", 1, 0, "VehicleLinkManager", reason);
    (void)qmlRegisterUncreatableType<Autotune>("Zavolta.Vehicle", 1, 0, "Autotune", reason);
    (void)qmlRegisterUncreatableType<RemoteIDManager>("Zavolta.Vehicle", 1, 0, "RemoteIDManager", reason);
    (void)qmlRegisterUncreatableType<TrajectoryPoints>("Zavolta.FlightMap", 1, 0, "TrajectoryPoints", reason);
    (void)qmlRegisterUncreatableType<VehicleObjectAvoidance>("Zavolta.Vehicle", 1, 0, "VehicleObjectAvoidance", reason);
    (void)qRegisterMetaType<Vehicle::MavCmdResultFailureCode_t>("Vehicle::MavCmdResultFailureCode_t");
}

void MultiVehicleManager::init()
{
    // A second run would connect the signals again, and each heartbeat or timeout would then be
    // handled twice.
    if (_initialized) {
        return;
    }
    _initialized = true;

    // Setup pages reach the parameters of the active vehicle, else of the offline-editing one.
    FactPanelController::setParameterManagerProvider([this]() -> ParameterManager * {
        Vehicle *vehicle = activeVehicle() ? activeVehicle() : offlineEditingVehicle();
        return vehicle ? vehicle->parameterManager() : nullptr;
    });
    (void)offlineEditingVehicle();

    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo, this,
                  &MultiVehicleManager::_vehicleHeartbeatInfo);
    // A version change of every link is narrowed again for the links of older vehicles.
    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::outboundVersionChanged, this,
                  &MultiVehicleManager::_applyLinkProtocolVersions);

    _gcsHeartbeatTimer.setInterval(gcsHeartbeatRateMSecs);
    // A coarse timer may beat up to 50 ms off its second.
    _gcsHeartbeatTimer.setTimerType(Qt::PreciseTimer);
    _gcsHeartbeatTimer.setSingleShot(false);
    (void)connect(&_gcsHeartbeatTimer, &QTimer::timeout, this, &MultiVehicleManager::_sendGCSHeartbeat);
    // The first timeout comes one full interval after this call. A vehicle found earlier does not
    // wait for it, because _vehicleHeartbeatInfo sends a heartbeat itself.
    _gcsHeartbeatTimer.start();

    _autoReconnectAttemptTimer.setInterval(ZvtTimerScale::ms(autoReconnectAttemptMSecs));
    _autoReconnectAttemptTimer.setSingleShot(false);
    (void)connect(&_autoReconnectAttemptTimer, &QTimer::timeout, this, &MultiVehicleManager::_attemptAutoReconnect);
    // A configuration the user removed is not reconnected after a reboot.
    (void)connect(LinkManager::instance(), &LinkManager::linkConfigurationRemoved, this, [this](LinkConfiguration *config) {
        (void)_reconnectLinkConfigs.removeIf([config](const SharedLinkConfigurationPtr &c) { return c.get() == config; });
        // With two links awaited and one configuration removed, the attempts go on for the other.
        // Only when the last one goes is there nothing left to open, and the wait ends along with
        // its dialog.
        if (_reconnectInProgress && _reconnectLinkConfigs.isEmpty()) {
            _stopAutoReconnect(false);
        }
    });
    _autoReconnectTimeoutTimer.setInterval(ZvtTimerScale::ms(autoReconnectTimeoutMSecs));
    _autoReconnectTimeoutTimer.setSingleShot(true);
    (void)connect(&_autoReconnectTimeoutTimer, &QTimer::timeout, this, &MultiVehicleManager::_handleAutoReconnectTimeout);

    // With the last vehicle gone the telemetry log of the session is finished.
    (void)connect(this, &MultiVehicleManager::vehicleRemoved, MAVLinkProtocol::instance(),
                  [this]() { MAVLinkProtocol::instance()->setVehicleCount(int(vehicles()->count())); });
    // A stream rate the user sets goes to the active vehicle.
    if (APMMavlinkStreamRateSettings *rates = SettingsManager::instance()->apmMavlinkStreamRateSettings()) {
        (void)connect(rates, &APMMavlinkStreamRateSettings::streamRateChanged, this, [this](int stream, int rateHz) {
            // The other vehicles keep their rates, and with no active vehicle the change is not
            // sent from here.
            if (_activeVehicle) {
                _activeVehicle->requestDataStream(stream, static_cast<quint16>(rateHz), true);
            }
        });
    }
}

// ---- Lists

Vehicle *MultiVehicleManager::offlineEditingVehicle()
{
    // Made on first use and owned through the parent. It is not put into vehicles(), so
    // getVehicleById does not find it and it does not count as a connected vehicle.
    if (!_offlineEditingVehicle) {
        _offlineEditingVehicle = new Vehicle(static_cast<MAV_AUTOPILOT>(Vehicle::offlineEditingFirmwareType),
                                             static_cast<MAV_TYPE>(Vehicle::offlineEditingVehicleType), this);
    }
    return _offlineEditingVehicle;
}

QmlObjectListModel *MultiVehicleManager::vehicles()
{
    // The list is created on demand, so the constructor's probes and QML may ask for it before
    // init(). Its address then stays the same, as the CONSTANT property promises.
    if (!_vehicles) {
        _vehicles = new QmlObjectListModel(this);
    }
    return _vehicles;
}

QmlObjectListModel *MultiVehicleManager::selectedVehicles()
{
    if (!_selectedVehicles) {
        _selectedVehicles = new QmlObjectListModel(this);
    }
    return _selectedVehicles;
}

Vehicle *MultiVehicleManager::getVehicleById(int vehicleId) const
{
    // This method is const and cannot call vehicles(), which may create the list. A list that does
    // not exist yet is treated like an empty one.
    if (!_vehicles) {
        return nullptr;
    }
    for (int i = 0; i < _vehicles->count(); ++i) {
        auto *vehicle = _vehicles->value<Vehicle *>(i);
        if (vehicle && vehicle->id() == vehicleId) {
            return vehicle;
        }
    }
    return nullptr;
}

void MultiVehicleManager::selectVehicle(int vehicleId)
{
    Vehicle *vehicle = getVehicleById(vehicleId);
    // Only connected vehicles can be selected; an unknown id changes nothing.
    if (!vehicle) {
        return;
    }
    QmlObjectListModel *selected = selectedVehicles();
    for (int i = 0; i < selected->count(); ++i) {
        // An id enters the selection once, which lets deselectVehicle stop at its first match. The
        // entries are used without a null check because _deleteVehiclePhase1 takes a vehicle out
        // of the selection before the object is deleted.
        if (selected->value<Vehicle *>(i)->id() == vehicleId) {
            return;
        }
    }
    selected->append(vehicle);
}

void MultiVehicleManager::deselectVehicle(int vehicleId)
{
    QmlObjectListModel *selected = selectedVehicles();
    for (int i = 0; i < selected->count(); ++i) {
        if (selected->value<Vehicle *>(i)->id() == vehicleId) {
            (void)selected->removeAt(i);
            // Leaving at once also matters because the removal has shifted the indexes the loop
            // runs over.
            return;
        }
    }
}

void MultiVehicleManager::deselectAllVehicles()
{
    selectedVehicles()->clear();
}

// ---- New vehicles

void MultiVehicleManager::_vehicleHeartbeatInfo(LinkInterface *link, int vehicleId, int componentId,
                                                int vehicleFirmwareType, int vehicleType)
{
    // The name is only for the log. The link may be null here, since the check that rejects a null
    // link comes further down.
    const QString linkName = link && link->linkConfiguration() ? link->linkConfiguration()->name() : QString();
    if (componentId != MAV_COMP_ID_AUTOPILOT1) {
        qCDebug(MultiVehicleManagerLog)
            << "Ignoring heartbeat from unknown component port:vehicleId:componentId:fwType:vehicleType" << linkName
            << vehicleId << componentId << vehicleFirmwareType << vehicleType;
        return;
    }
    // A generic type from ArduPilot is treated as a quadrotor, and the new vehicle is built with
    // that type. Ground stations, onboard controllers, gimbals and ADS-B receivers send heartbeats
    // too, but are not vehicles.
    if (vehicleType == MAV_TYPE_GENERIC && vehicleFirmwareType == MAV_AUTOPILOT_ARDUPILOTMEGA) {
        vehicleType = MAV_TYPE_QUADROTOR;
    } else if (vehicleType == MAV_TYPE_GCS || vehicleType == MAV_TYPE_ONBOARD_CONTROLLER ||
               vehicleType == MAV_TYPE_GIMBAL || vehicleType == MAV_TYPE_ADSB) {
        return;
    }
    // With multi-vehicle support off, the first vehicle holds the only place. The place is free
    // again as soon as deletion phase 1 has taken that vehicle off the list.
    if (vehicles()->count() > 0 && !ZvtVehicleHooks::instance()->multiVehicleEnabled()) {
        return;
    }
    // The regular heartbeats of a known vehicle end here. Id 0 is the MAVLink broadcast address,
    // so it cannot name a single vehicle.
    if (getVehicleById(vehicleId) || vehicleId == 0) {
        return;
    }
    // A heartbeat read before its link went down (the link a reboot closes, say) makes no vehicle: it would go at
    // once with the link, and would end the wait for the vehicle to come back.
    if (!link || !link->isConnected()) {
        qCDebug(MultiVehicleManagerLog) << "Ignoring heartbeat on a link that is not connected" << linkName << vehicleId;
        return;
    }

    bool makeActive = false;
    // The id has to be compared before _stopAutoReconnect, which resets it to -1. The result is
    // kept in makeActive and used at the end, when the vehicle exists.
    if (_reconnectInProgress && vehicleId == _reconnectVehicleId) {
        makeActive = true;
        _stopAutoReconnect(false);
    }

    qCDebug(MultiVehicleManagerLog) << "Adding new vehicle link:vehicleId:componentId:vehicleFirmwareType:vehicleType "
                                    << linkName << vehicleId << componentId << vehicleFirmwareType << vehicleType;

    // The clash only causes a warning; the vehicle is still created.
    if (vehicleId == MAVLinkProtocol::getSystemId()) {
        ZvtAppServices::instance()->showAppMessage(
            tr("Warning: A vehicle is using the same system id as %1: %2").arg(QCoreApplication::applicationName()).arg(vehicleId));
    }

    // The signals are connected before the vehicle is listed and announced, so a link loss or
    // parameter change triggered by a vehicleAdded handler is already handled.
    auto *vehicle = new Vehicle(link, vehicleId, MAV_COMP_ID_AUTOPILOT1, static_cast<MAV_AUTOPILOT>(vehicleFirmwareType),
                                static_cast<MAV_TYPE>(vehicleType), this);
    (void)connect(vehicle, &Vehicle::requestProtocolVersion, this, &MultiVehicleManager::_requestProtocolVersion);
    (void)connect(vehicle->vehicleLinkManager(), &VehicleLinkManager::allLinksRemoved, this,
                  &MultiVehicleManager::_deleteVehiclePhase1);
    (void)connect(vehicle->vehicleLinkManager(), &VehicleLinkManager::linkNamesChanged, this,
                  &MultiVehicleManager::_applyLinkProtocolVersions);
    (void)connect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
                  &MultiVehicleManager::_vehicleParametersReadyChanged);

    // The vehicle is listed before vehicleAdded is emitted, so handlers of that signal can find it
    // by its id.
    vehicles()->append(vehicle);

    // The new vehicle hears the station at once instead of waiting up to a second for the next
    // timeout.
    _sendGCSHeartbeat();

    if (FirmwareUpgradeSettings *firmwareSettings = SettingsManager::instance()->firmwareUpgradeSettings()) {
        firmwareSettings->defaultFirmwareType()->setRawValue(vehicleFirmwareType);
    }

    emit vehicleAdded(vehicle);

    // The first vehicle becomes active by itself. If vehicle 1 is connected and vehicle 2 appears,
    // the count is 2 and vehicle 1 stays active, unless vehicle 2 is the one awaited after a
    // reboot.
    if (vehicles()->count() <= 1 || makeActive) {
        setActiveVehicle(vehicle);
    }
}

// ---- The station's heartbeat

void MultiVehicleManager::_sendGCSHeartbeat()
{
    MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings();
    // The setting is read on each call, so switching the heartbeat off works at the next timeout
    // without stopping the timer.
    if (!mavlinkSettings || !mavlinkSettings->sendGCSHeartbeat()->rawValue().toBool()) {
        return;
    }
    // The local list holds shared pointers, so each link stays alive through the loop even if it
    // is dropped from the LinkManager meanwhile.
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    for (const SharedLinkInterfacePtr &link : links) {
        // Packing needs the link's MAVLink channel, and a link without a connection could not
        // carry the message.
        if (!link->isConnected() || !link->mavlinkChannelIsSet()) {
            continue;
        }
        if (link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) {
            continue;
        }
        mavlink_message_t message;
        // The channel supplies the sequence number and the choice between MAVLink 1 and 2. That is
        // how the flag set in _applyLinkProtocolVersions reaches this message.
        mavlink_msg_heartbeat_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                        static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                        &message, MAV_TYPE_GCS, MAV_AUTOPILOT_INVALID, MAV_MODE_MANUAL_ARMED, 0,
                                        MAV_STATE_ACTIVE);
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
        link->writeBytesThreadSafe(reinterpret_cast<const char *>(buffer), length);
    }
}

// ---- Active vehicle

void MultiVehicleManager::_setActiveVehicleAvailable(bool available)
{
    if (available != _activeVehicleAvailable) {
        _activeVehicleAvailable = available;
        emit activeVehicleAvailableChanged(available);
    }
}

void MultiVehicleManager::_setParameterReadyVehicleAvailable(bool available)
{
    if (available != _parameterReadyVehicleAvailable) {
        _parameterReadyVehicleAvailable = available;
        emit parameterReadyVehicleAvailableChanged(available);
    }
}

void MultiVehicleManager::_makeAvailable(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // This method only raises the flags and relies on the first phase having lowered them. QML
    // learns of an available vehicle before it learns that the parameters are ready.
    _setActiveVehicleAvailable(true);
    if (vehicle->parameterManager()->parametersReady()) {
        _setParameterReadyVehicleAvailable(true);
    }
}

void MultiVehicleManager::setActiveVehicle(Vehicle *vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "setActiveVehicle" << vehicle;
    if (vehicle == _activeVehicle) {
        return;
    }
    // Without an active vehicle there is nothing to withdraw from QML, and the flags are left
    // alone.
    if (_activeVehicle) {
        _setActiveVehicleAvailable(false);
        _setParameterReadyVehicleAvailable(false);
    }
    const QPointer<Vehicle> next(vehicle);
    // The flag wasNull tells a deliberate change to no vehicle from a vehicle that was deleted
    // during the delay; the guarded pointer is null in both cases. The manager is the timer's
    // context, so nothing runs after its destruction.
    QTimer::singleShot(phaseDelayMSecs, this, [this, next, wasNull = vehicle == nullptr]() {
        // A vehicle deleted within the delay is not made active.
        if (next || wasNull) {
            _setActiveVehiclePhase2(next);
        }
    });
}

void MultiVehicleManager::_setActiveVehiclePhase2(Vehicle *vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "_setActiveVehiclePhase2" << vehicle;
    // A vehicle that went away within the delay is not made active: the first remaining one is.
    if (vehicle && _deletingVehicles.contains(vehicle)) {
        vehicle = vehicles()->count() > 0 ? vehicles()->value<Vehicle *>(0) : nullptr;
    }
    // A deletion that finished within the delay may already have made the same vehicle active; the
    // signal is then not repeated.
    if (vehicle != _activeVehicle) {
        _activeVehicle = vehicle;
        emit activeVehicleChanged(vehicle);
    }
    // Needed even if the pointer did not change, because phase 1 may have lowered the flags. For a
    // null vehicle they stay down.
    _makeAvailable(vehicle);
}

void MultiVehicleManager::_vehicleParametersReadyChanged(bool parametersReady)
{
    // The sender identifies the vehicle, so this slot works only when reached through a signal.
    // Readiness of a vehicle that is not active is ignored here and read by _makeAvailable once
    // that vehicle becomes active.
    auto *parameterManager = qobject_cast<ParameterManager *>(sender());
    if (!parameterManager || !_activeVehicle || _activeVehicle->parameterManager() != parameterManager) {
        return;
    }
    _setParameterReadyVehicleAvailable(parametersReady);
}

// ---- Deletion

void MultiVehicleManager::_deleteVehiclePhase1(Vehicle *vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "_deleteVehiclePhase1" << vehicle;
    ZvtVehicleHooks::instance()->removeVehicleTempPlansInSync(vehicle);

    const int index = vehicles()->indexOf(vehicle);
    // A second call for the same vehicle ends here, since the first one has already taken it off
    // the list.
    if (index < 0) {
        qCWarning(MultiVehicleManagerLog) << "Vehicle not found in map!";
        return;
    }
    (void)vehicles()->removeAt(index);
    // From here until phase 2 the vehicle is off the list but still exists, and _activeVehicle may
    // still point to it.
    _deletingVehicles.append(vehicle);
    deselectVehicle(vehicle->id());

    // Whichever vehicle goes, QML first sees no vehicle available; phase 2 makes the first one active.
    _setActiveVehicleAvailable(false);
    _setParameterReadyVehicleAvailable(false);
    // The list is already shorter at this point, so the telemetry handler connected in init()
    // reads a count of 0 when the last vehicle goes. The object is still valid for the handlers.
    emit vehicleRemoved(vehicle);
    vehicle->prepareDelete();

    const QPointer<Vehicle> deleted(vehicle);
    // If something else destroyed the vehicle during the delay, its old address is only compared
    // and removed from _deletingVehicles, not dereferenced.
    QTimer::singleShot(phaseDelayMSecs, this, [this, deleted, vehicle]() {
        if (deleted) {
            _deleteVehiclePhase2(deleted);
        } else {
            (void)_deletingVehicles.removeAll(vehicle);
        }
    });
}

void MultiVehicleManager::_deleteVehiclePhase2(Vehicle *vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "_deleteVehiclePhase2" << vehicle;
    // The list is in creation order. With vehicles 1, 2 and 3, deleting 1 makes 2 the first entry
    // and so the active one; deleting the last vehicle leaves null.
    Vehicle *newActive = vehicles()->count() > 0 ? vehicles()->value<Vehicle *>(0) : nullptr;
    if (newActive != _activeVehicle) {
        _activeVehicle = newActive;
        emit activeVehicleChanged(newActive);
    }
    // If the active vehicle stays the same, this is what raises the flags again that phase 1
    // lowered.
    _makeAvailable(newActive);
    (void)_deletingVehicles.removeAll(vehicle);
    // The object goes only when control is back in the event loop, after the handlers of
    // activeVehicleChanged have let go of it.
    vehicle->deleteLater();
    // The vehicle that left may have been the one holding a shared link at MAVLink 1. The
    // remaining vehicles now decide.
    _applyLinkProtocolVersions();
}

// ---- Protocol version

void MultiVehicleManager::_requestProtocolVersion(unsigned version)
{
    // The requested version is applied to the protocol as a whole only while no vehicle is listed.
    // Otherwise the argument is not used, and each link is worked out from the versions its
    // vehicles report.
    if (vehicles()->count() == 0) {
        if (version != unsigned(MAVLinkProtocol::instance()->currentVersion())) {
            MAVLinkProtocol::instance()->setVersion(version);
        }
        return;
    }
    _applyLinkProtocolVersions();
}

void MultiVehicleManager::_applyLinkProtocolVersions()
{
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    for (const SharedLinkInterfacePtr &link : links) {
        if (!link->mavlinkChannelIsSet()) {
            continue;
        }
        // Zero means that no version is known yet, so it must not take part in the minimum.
        unsigned version = 0;
        for (int i = 0; i < vehicles()->count(); ++i) {
            auto *vehicle = vehicles()->value<Vehicle *>(i);
            const unsigned vehicleVersion = static_cast<unsigned>(vehicle->maxProtoVersion());
            if (vehicleVersion == 0 || !vehicle->vehicleLinkManager()->containsLink(link.get())) {
                continue;
            }
            // The lowest version wins, because the link's channel has one output format. Vehicles
            // reporting 200 and 100 on one link give 100, which is below 200 and selects MAVLink
            // 1.
            version = version == 0 ? vehicleVersion : qMin(version, vehicleVersion);
        }
        if (version == 0) {
            continue; // no vehicle on the link knows its version yet
        }
        // This points to the live state of the channel, so the flag takes effect for messages
        // packed on it from now on.
        mavlink_status_t *status = mavlink_get_channel_status(link->mavlinkChannel());
        const bool mavlink1 = version < 200;
        // Compared before the flag is written, so that only a real change is logged.
        if (mavlink1 != bool(status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1)) {
            qCDebug(MultiVehicleManagerLog) << "Link" << (link->linkConfiguration() ? link->linkConfiguration()->name() : QString())
                                            << "sends MAVLink" << (mavlink1 ? 1 : 2);
        }
        if (mavlink1) {
            status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        } else {
            status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        }
    }
}

// ---- Automatic reconnection

QString MultiVehicleManager::reconnectDialogTitle() const
{
    return _reconnectTimedOut ? tr("Reconnect Failed") : tr("Wait for reconnect");
}

QString MultiVehicleManager::reconnectDialogMessage() const
{
    return _reconnectTimedOut ? tr("Vehicle reconnection timed out, please check.")
                              : tr("Waiting for the vehicle to restart, it will connect automatically once done.");
}

void MultiVehicleManager::startAutoReconnect(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // Only the configurations and the id are kept, not the vehicle itself, which is deleted when
    // the reboot takes its links down.
    const QList<SharedLinkConfigurationPtr> configs = vehicle->vehicleLinkManager()->linkConfigurations();
    if (configs.isEmpty()) {
        return;
    }
    // An earlier wait is ended first. Done after the assignments below, this call would clear the
    // new configurations and the id.
    _stopAutoReconnect(false);
    _reconnectLinkConfigs = configs;
    _reconnectVehicleId = vehicle->id();
    _reconnectInProgress = true;
    _reconnectTimedOut = false;
    // The first attempt comes one interval after the start, not at once. With 3 s between attempts
    // and a limit of 120 s there is time for about 40 of them.
    _autoReconnectAttemptTimer.start(ZvtTimerScale::ms(autoReconnectAttemptMSecs));
    _autoReconnectTimeoutTimer.start(ZvtTimerScale::ms(autoReconnectTimeoutMSecs));
    emit reconnectStateChanged();
}

void MultiVehicleManager::_attemptAutoReconnect()
{
    if (!_reconnectInProgress) {
        return;
    }
    LinkManager *linkManager = LinkManager::instance();
    for (SharedLinkConfigurationPtr &config : _reconnectLinkConfigs) {
        const SharedLinkInterfacePtr link = config->sharedLink();
        // An open and connected link is left alone. Its connection does not end the wait; only a
        // heartbeat from the awaited id does.
        if (link && linkManager->containsLink(link.get())) {
            // A link that has not connected since the last attempt (its port was taken, say) would stay open and
            // unconnected for ever: it is closed, and the next attempt opens it afresh.
            if (!link->isConnected()) {
                qCDebug(MultiVehicleManagerLog) << "_attemptAutoReconnect closes unconnected" << config->name();
                link->disconnect();
            }
            continue;
        }
        qCDebug(MultiVehicleManagerLog) << "_attemptAutoReconnect" << config->name();
        (void)linkManager->createConnectedLink(config, false);
    }
}

void MultiVehicleManager::_handleAutoReconnectTimeout()
{
    _autoReconnectAttemptTimer.stop();
    _autoReconnectTimeoutTimer.stop();
    // Clearing this flag while setting the timed-out one keeps the dialog visible, now with its
    // failure text, until cancelAutoReconnect or a new wait. A vehicle that returns later is added
    // like a newly found one.
    _reconnectInProgress = false;
    _reconnectTimedOut = true;
    emit reconnectStateChanged();
}

void MultiVehicleManager::cancelAutoReconnect()
{
    _stopAutoReconnect(false);
}

void MultiVehicleManager::_stopAutoReconnect(bool timedOut)
{
    // Visibility depends on the two flags changed below, so it has to be read first.
    const bool wasVisible = reconnectDialogVisible();
    _autoReconnectAttemptTimer.stop();
    _autoReconnectTimeoutTimer.stop();
    _reconnectInProgress = false;
    _reconnectTimedOut = timedOut;
    if (!timedOut) {
        _reconnectVehicleId = -1;
        _reconnectLinkConfigs.clear();
    }
    // Stopping when nothing was shown stays silent, for example at the start of a first wait.
    if (wasVisible != reconnectDialogVisible() || timedOut) {
        emit reconnectStateChanged();
    }
}
