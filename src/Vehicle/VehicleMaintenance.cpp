// Vehicle: reboot, system id change, signing key hand-over, boot loader and dropping the links.
#include "Vehicle.h"

#include "Fact.h"
#include "LinkConfiguration.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtNetwork/QHostAddress>

#include <algorithm>

namespace {

constexpr float kFlashBootloaderMagic = 290876.0f;
const char *const kSysIdParameterNames[] = {"SYSID_THISMAV", "MAV_SYSID", "MAV_SYS_ID"};

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// ---- Reboot

void Vehicle::rebootVehicle()
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (link && link->isLogReplay()) {
        qCDebug(VehicleLog) << QStringLiteral("日志回放不允许重启");
        return;
    }
    ZvtVehicleHooks::instance()->vehicleRebooting(this);

    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Vehicle::_rebootResultHandler;
    handlers.resultContext = this;
    sendMavCommandWithHandler(&handlers, _defaultComponentId, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1.0f);
}

void Vehicle::_rebootResultHandler(void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                                   MavCmdResultFailureCode_t failureCode)
{
    auto *vehicle = static_cast<Vehicle *>(resultContext);
    if (failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED) {
        MultiVehicleManager::instance()->startAutoReconnect(vehicle);
        vehicle->_vehicleLinkManager->closeVehicle();
        return;
    }
    switch (failureCode) {
    case MavCmdResultNoResponse:
        // Without an answer nothing tells that the vehicle restarts: it stays.
        qCDebug(VehicleLog) << "MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN failed: no response";
        ZvtAppServices::instance()->showAppMessage(tr("Vehicle did not respond to reboot command."));
        return;
    case MavCmdResultDuplicate:
        qCDebug(VehicleLog) << "MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN failed: duplicate command";
        break;
    case MavCmdResultOnly:
        qCDebug(VehicleLog) << QStringLiteral("MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN error(%1)").arg(ack.result);
        break;
    }
    ZvtAppServices::instance()->showAppMessage(tr("Vehicle reboot failed."));
}

// ---- System id change

void Vehicle::modifySysID(const QList<int> &indexs, const QList<uint8_t> &sysids)
{
    qCDebug(VehicleLog) << "modifySysID" << indexs << sysids;
    if (indexs.isEmpty() || indexs.size() != sysids.size()) {
        return;
    }
    if (_sysIdChangeTimer.isActive()) {
        ZvtAppServices::instance()->showAppMessage(tr("A system id change is already waiting for the vehicle."));
        return;
    }

    // The parameter store writes on the vehicle's own link, so one new id serves every chosen link.
    const QList<SharedLinkConfigurationPtr> configurations = _vehicleLinkManager->linkConfigurations();
    int newSysId = -1;
    for (int i = 0; i < indexs.size(); ++i) {
        const int index = indexs.at(i);
        if (index < 0 || index >= configurations.size() || !configurations.at(index)->link()) {
            continue;
        }
        if (newSysId == -1) {
            newSysId = sysids.at(i);
        } else if (newSysId != sysids.at(i)) {
            qCWarning(VehicleLog) << "modifySysID: a vehicle takes one system id; ignoring" << sysids.at(i);
        }
    }
    if (newSysId == -1) {
        return;
    }
    if (newSysId < 1 || newSysId > 255) {
        ZvtAppServices::instance()->showAppMessage(tr("System id must be between 1 and 255."));
        return;
    }

    QString parameterName;
    for (const char *name : kSysIdParameterNames) {
        if (_parameterManager->parameterExists(_defaultComponentId, QString::fromLatin1(name))) {
            parameterName = QString::fromLatin1(name);
            break;
        }
    }
    if (parameterName.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(tr("The vehicle has no system id parameter."));
        return;
    }

    Fact *fact = _parameterManager->getParameter(_defaultComponentId, parameterName);
    qCDebug(VehicleLog) << "modifySysID" << parameterName << "old" << _id << "new" << newSysId;

    // The vehicle's PARAM_VALUE of the parameter confirms the write; the store has taken it by then.
    _sysIdChangeConnection = connect(this, &Vehicle::mavlinkMessageReceived, this,
                                     [this, fact, parameterName, newSysId](const mavlink_message_t &message) {
        if (message.msgid != MAVLINK_MSG_ID_PARAM_VALUE) {
            return;
        }
        mavlink_param_value_t value;
        mavlink_msg_param_value_decode(&message, &value);
        char id[sizeof(value.param_id) + 1] = {};
        memcpy(id, value.param_id, sizeof(value.param_id));
        if (parameterName != QString::fromLatin1(id)) {
            return;
        }
        _sysIdChangeTimer.stop();
        (void)disconnect(_sysIdChangeConnection);
        if (fact->rawValue().toInt() != newSysId) {
            ZvtAppServices::instance()->showAppMessage(tr("The vehicle did not take the new system id."));
            return;
        }
        _rebootAfterSysIdChange(newSysId);
    });
    _sysIdChangeTimer.setSingleShot(true);
    _sysIdChangeTimer.start(ZvtTimerScale::ms(sysIdChangeConfirmTimeoutMsecs));
    fact->setRawValue(newSysId);
}

void Vehicle::_sysIdChangeTimeout()
{
    (void)disconnect(_sysIdChangeConnection);
    ZvtAppServices::instance()->showAppMessage(tr("The vehicle did not confirm the new system id."));
}

void Vehicle::_rebootAfterSysIdChange(int newSysId)
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "_rebootAfterSysIdChange: primary link gone!";
        return;
    }
    if (link->linkConfiguration() && link->linkConfiguration()->isSimulation()) {
        // A simulator takes the new id when it is started again.
        qCDebug(VehicleLog) << "system id" << newSysId << "set, disconnecting simulation link";
        link->disconnect();
        return;
    }
    qCDebug(VehicleLog) << "system id" << newSysId << "set, rebooting the vehicle";
    // The vehicle comes back under its new id, as a new vehicle.
    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = [](void *resultContext, int, const mavlink_command_ack_t &ack, MavCmdResultFailureCode_t failureCode) {
        auto *vehicle = static_cast<Vehicle *>(resultContext);
        if (failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED) {
            vehicle->_vehicleLinkManager->closeVehicle();
        } else {
            ZvtAppServices::instance()->showAppMessage(
                tr("The new system id is set; reboot the vehicle to use it."));
        }
    };
    handlers.resultContext = this;
    sendMavCommandWithHandler(&handlers, _defaultComponentId, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1.0f);
}

// ---- Links

void Vehicle::disconnectOnAllLink()
{
    for (const SharedLinkConfigurationPtr &configuration : _vehicleLinkManager->linkConfigurations()) {
        if (LinkInterface *link = configuration->link()) {
            link->disconnect();
        }
    }
}

void Vehicle::closeVehicle()
{
    _vehicleLinkManager->closeVehicle();
}

bool Vehicle::_directLink(LinkInterface *link) const
{
    const SharedLinkConfigurationPtr configuration = link->linkConfiguration();
    if (!configuration) {
        return false;
    }
    switch (configuration->type()) {
    case LinkConfiguration::TypeSerial:
        return true;
    case LinkConfiguration::TypeTcp: {
        const auto *tcp = qobject_cast<const TCPConfiguration *>(configuration.get());
        return tcp && isLoopbackHost(tcp->host());
    }
    case LinkConfiguration::TypeUdp: {
        const auto *udp = qobject_cast<const UDPConfiguration *>(configuration.get());
        if (!udp) {
            return false;
        }
        const QList<SharedUDPClientPtr> targets = udp->targetHosts();
        return !targets.isEmpty() && std::all_of(targets.cbegin(), targets.cend(), [](const SharedUDPClientPtr &target) {
            return target->address.isLoopback();
        });
    }
    default:
        return false;
    }
}

void Vehicle::sendSetupSigning()
{
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << Q_FUNC_INFO << "Primary Link Gone!";
        return;
    }
    // The key crosses the link in clear text: only where nobody else can listen.
    if (!_directLink(link.get())) {
        ZvtAppServices::instance()->showAppMessage(
            tr("The signing key is only sent over a USB or local link."));
        return;
    }
    mavlink_setup_signing_t setupSigning;
    MAVLinkSigning::createSetupSigning(static_cast<mavlink_channel_t>(link->mavlinkChannel()), static_cast<uint8_t>(_id),
                                       static_cast<uint8_t>(_defaultComponentId), setupSigning);
    const bool noKey = std::all_of(std::begin(setupSigning.secret_key), std::end(setupSigning.secret_key),
                                   [](uint8_t byte) { return byte == 0; });
    if (noKey) {
        ZvtAppServices::instance()->showAppMessage(tr("No signing key is set for this link."));
        return;
    }
    mavlink_message_t message;
    mavlink_msg_setup_signing_encode_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                          static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                          link->mavlinkChannel(), &message, &setupSigning);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::flashBootloader()
{
    if (!apmFirmware()) {
        return;
    }
    sendMavCommand(_defaultComponentId, MAV_CMD_FLASH_BOOTLOADER, true, 0, 0, 0, 0, kFlashBootloaderMagic);
}
