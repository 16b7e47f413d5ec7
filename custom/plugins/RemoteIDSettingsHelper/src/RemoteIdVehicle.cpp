#include "RemoteIdVehicle.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteIDSettings.h"
#include "RemoteIdVehicleConstants.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QRegularExpression>

ZVT_LOGGING_CATEGORY(RemoteIdVehicleLog, "gcs.plugins.remoteIDSettingsHelper.remoteIdVehicle")

namespace {

constexpr int ridRegionCN = 2;
const QString ridModuleNode = QStringLiteral("net.telkaro.vexa.gb");

bool ridUnlocked(const QVariant &options)
{
    return (options.toUInt() & RemoteIdVehicle::unlockedBit) != 0;
}

} // namespace

RemoteIdVehicle::RemoteIdVehicle(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _watchParameters();
    _timeoutTimer.setSingleShot(true);
    _timeoutTimer.setInterval(ZvtTimerScale::ms(writeTimeoutMs));
    (void)connect(&_timeoutTimer, &QTimer::timeout, this, &RemoteIdVehicle::onDIDWriteTimeout);
}

void RemoteIdVehicle::setRunning(bool running)
{
    if (_running != running) {
        _running = running;
        emit runningChanged();
    }
}

void RemoteIdVehicle::setIsAPM(bool isAPM)
{
    if (_isAPM != isAPM) {
        _isAPM = isAPM;
        emit firmwareTypeChanged();
    }
}

void RemoteIdVehicle::setIsPX4(bool isPX4)
{
    if (_isPX4 != isPX4) {
        _isPX4 = isPX4;
        emit firmwareTypeChanged();
    }
}

void RemoteIdVehicle::_setState(RIDState state)
{
    if (_state != state) {
        _state = state;
        emit stateChanged();
    }
}

Fact *RemoteIdVehicle::_parameter(const QString &name) const
{
    if (!_vehicle || !_vehicle->parameterManager()->parameterExists(-1, name)) {
        return nullptr;
    }
    return _vehicle->parameterManager()->getParameter(-1, name);
}

bool RemoteIdVehicle::_regionCN() const
{
    SettingsManager *settings = SettingsManager::instance();
    Fact *region = settings ? settings->remoteIDSettings()->region() : nullptr;
    return region && region->rawValue().toInt() == ridRegionCN;
}

void RemoteIdVehicle::_watchParameters()
{
    if (!_vehicle) {
        qCWarning(RemoteIdVehicleLog) << "could not listen DID_OPTIONS, vehicle is nil";
        return;
    }
    if (Fact *options = _parameter(RemoteIdVehicleConstants::didOptionsParameter)) {
        if (!ridUnlocked(options->rawValue())) {
            _setState(RID_Configured);
            return;
        }
        _setState(RID_Unconfigured);
        (void)connect(options, &Fact::vehicleUpdated, this, &RemoteIdVehicle::onDIDOptionsUpdated, Qt::UniqueConnection);
        return;
    }
    if (_parameter(RemoteIdVehicleConstants::didEnableParameter)) {
        (void)connect(_vehicle->parameterManager(), &ParameterManager::factAdded, this,
                      &RemoteIdVehicle::onVehicleFactAdded, Qt::UniqueConnection);
    }
}

void RemoteIdVehicle::onVehicleFactAdded(int, Fact *fact)
{
    auto *manager = qobject_cast<ParameterManager *>(sender());
    if (!manager || !fact || fact->name() != RemoteIdVehicleConstants::didOptionsParameter) {
        return;
    }
    (void)disconnect(manager, &ParameterManager::factAdded, this, &RemoteIdVehicle::onVehicleFactAdded);
    _watchParameters();
}

void RemoteIdVehicle::onDIDOptionsUpdated(const QVariant &value)
{
    auto *options = qobject_cast<Fact *>(sender());
    if (!options || ridUnlocked(value)) {
        return;
    }
    _setState(RID_Configured);
    (void)disconnect(options, &Fact::vehicleUpdated, this, &RemoteIdVehicle::onDIDOptionsUpdated);
}

void RemoteIdVehicle::onDIDOptionsRefreshReq()
{
    if (_parameter(RemoteIdVehicleConstants::didOptionsParameter)) {
        _vehicle->parameterManager()->refreshParameter(-1, RemoteIdVehicleConstants::didOptionsParameter);
    }
}

bool RemoteIdVehicle::didEnabled() const
{
    if (!_isAPM) {
        return false;
    }
    const Fact *enable = _parameter(RemoteIdVehicleConstants::didEnableParameter);
    return enable && enable->rawValue().toInt() != 0;
}

bool RemoteIdVehicle::saveToVehicleChecked() const
{
    if (!_isAPM) {
        return false;
    }
    const Fact *options = _parameter(RemoteIdVehicleConstants::didOptionsParameter);
    return options && ridUnlocked(options->rawValue());
}

bool RemoteIdVehicle::writeRemoteId(const QString &basicId, uint idType, uint uaType, bool toVehicle, bool toRID)
{
    if (_running) {
        return false;
    }
    const QString failed = tr("Transmission failed");
    if (_state == RID_NotSupported) {
        ZvtAppServices::instance()->showAppMessage(
            tr("The Flight controller can only transmit data after enabling the parameter \u200C'DID_ENABLED'\u200C and "
               "reboot,  Please verify these prerequisites."),
            failed);
        return false;
    }
    const bool cn = _regionCN();
    DroneCANMonitor *monitor = DroneCan::instance() ? DroneCan::instance()->monitor(_vehicle) : nullptr;
    if (cn && monitor && !monitor->isFindedTargetDevice()) {
        ZvtAppServices::instance()->showAppMessage(tr("The intelligent controller failed to locate an available RID module."),
                                                   failed);
        return false;
    }
    if (toRID && _isAPM) {
        _writeModule(basicId);
    }
    if (!toVehicle) {
        _timeoutTimer.start();
        return true;
    }
    const Fact *options = _parameter(RemoteIdVehicleConstants::didOptionsParameter);
    if (_isAPM && options && ridUnlocked(options->rawValue())) {
        if (!sendBasicId(basicId, idType, uaType)) {
            return false;
        }
        _timeoutTimer.start();
        return true;
    }
    ZvtAppServices::instance()->showAppMessage(cn ? tr("The intelligent controller locked,the UPIC/SN cannot be written.")
                                                  : tr("The intelligent controller locked,the Basic ID cannot be written."),
                                               failed);
    return false;
}

void RemoteIdVehicle::_writeModule(const QString &basicId)
{
    DroneCANMonitor *monitor = DroneCan::instance() ? DroneCan::instance()->monitor(_vehicle) : nullptr;
    if (!monitor || !monitor->isFindedTargetDevice() || !monitor->findedTargetNames().contains(ridModuleNode)) {
        return;
    }
    DroneCANManager *manager = monitor->droneCANManager();
    if (!manager || !monitor->isParameterReady()) {
        return;
    }
    RemoteIDSettings *settings = SettingsManager::instance()->remoteIDSettings();
    manager->start(true);
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("UPIC"), basicId},
        {QStringLiteral("UAS_CATEGORY"), settings->categoryCN()->rawValue().toUInt()},
        {QStringLiteral("UAS_CLASS"), settings->classCN()->rawValue().toUInt()},
    };
    for (const auto &value : values) {
        if (DroneCanFact *fact = manager->getFact(value.first)) {
            (void)fact->setValue(value.second, true);
        }
    }
    manager->saveAllParameters();
    const QPointer<DroneCANManager> guarded(manager);
    QTimer::singleShot(ZvtTimerScale::ms(moduleForwardingMs), this, [guarded]() {
        if (guarded) {
            guarded->start(false);
        }
    });
}

QByteArray RemoteIdVehicle::uasIdField(const QString &basicId)
{
    QByteArray field = basicId.toLocal8Bit().left(MAVLINK_MSG_OPEN_DRONE_ID_BASIC_ID_FIELD_UAS_ID_LEN);
    field.append(MAVLINK_MSG_OPEN_DRONE_ID_BASIC_ID_FIELD_UAS_ID_LEN - field.size(), '\0');
    return field;
}

bool RemoteIdVehicle::sendBasicId(const QString &basicId, uint idType, uint uaType)
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
    if (!link) {
        return false;
    }
    (void)connect(_vehicle, &Vehicle::textMessageReceived, this, &RemoteIdVehicle::onTextMessageReceived,
                  Qt::UniqueConnection);
    const QByteArray uasId = uasIdField(basicId);
    mavlink_message_t message;
    mavlink_msg_open_drone_id_basic_id_pack_chan(
        static_cast<uint8_t>(MAVLinkProtocol::getSystemId()), static_cast<uint8_t>(basicIdComponent),
        static_cast<uint8_t>(link->mavlinkChannel()), &message, static_cast<uint8_t>(_vehicle->id()),
        static_cast<uint8_t>(_vehicle->defaultComponentId()),
        reinterpret_cast<const uint8_t *>(RemoteIdVehicleConstants::zeroIdOrMac.constData()), static_cast<uint8_t>(idType),
        static_cast<uint8_t>(uaType), reinterpret_cast<const uint8_t *>(uasId.constData()));
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    setRunning(true);
    return true;
}

void RemoteIdVehicle::onTextMessageReceived(int, int, int, const QString &text, const QString &)
{
    static const QRegularExpression locked(QStringLiteral("OpenDroneID: ID is locked as (\\S+)"));
    if (!locked.match(text).hasMatch()) {
        return;
    }
    (void)disconnect(_vehicle, &Vehicle::textMessageReceived, this, &RemoteIdVehicle::onTextMessageReceived);
    _timeoutTimer.stop();
    _setState(RID_Configured);
    Rebooter *rebooter = RebootManager::instance() ? RebootManager::instance()->getRebooter(_vehicle) : nullptr;
    if (rebooter && _running) {
        rebooter->showRebootMessage(_regionCN() ? tr("Reboot Flight controller to Apply UPIC/SN")
                                                : tr("Reboot Flight controller to Apply UAS ID"),
                                    tr("Transmission Successful"));
    }
    setRunning(false);
    emit basicIdConfigured();
}

void RemoteIdVehicle::onDIDWriteTimeout()
{
    if (_vehicle) {
        (void)disconnect(_vehicle, &Vehicle::textMessageReceived, this, &RemoteIdVehicle::onTextMessageReceived);
    }
    _timeoutTimer.stop();
    Rebooter *rebooter = RebootManager::instance() ? RebootManager::instance()->getRebooter(_vehicle) : nullptr;
    if (rebooter && _running) {
        rebooter->showRebootMessage(tr("Write response timeout. Write status is unconfirmed, and subsequent attempts are "
                                       "blocked. Please reboot the flight controller and verify configuration."),
                                    tr("Transmission timeout"));
    }
    _setState(RID_Configured);
    setRunning(false);
    emit writeTimeout();
}
