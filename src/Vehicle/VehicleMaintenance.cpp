// Vehicle: reboot, system id change, signing key hand-over, boot loader and dropping the links.
#include "Vehicle.h"

#include "LinkConfiguration.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MultiVehicleManager.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"

#include <QtNetwork/QHostAddress>

#include <algorithm>
#include <cstring>

namespace {

// Handed over as the last argument of the flash command in flashBootloader.
constexpr float kFlashBootloaderMagic = 290876.0f;
// modifySysID writes to each of these names in turn without first asking which one the vehicle
// has, so one change sends three parameter messages per link.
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
    // Only a log replay stops here. Without a primary link the command is still handed on, and a
    // failure to send it comes back through _rebootResultHandler.
    const SharedLinkInterfacePtr link = _vehicleLinkManager->primaryLink();
    if (link && link->isLogReplay()) {
        qCDebug(VehicleLog) << QStringLiteral("日志回放不允许重启");
        return;
    }
    // Runs before the command is sent, so the hook has been called even when the reboot is refused
    // afterwards.
    ZvtVehicleHooks::instance()->vehicleRebooting(this);

    MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = &Vehicle::_rebootResultHandler;
    handlers.resultContext = this;
    sendMavCommandWithHandler(&handlers, _defaultComponentId, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1.0f);
}

// A plain callback without an object of its own: rebootVehicle passes the vehicle as
// resultContext. The result in ack is read only together with MavCmdResultOnly; the other codes
// stand for a command that got no usable answer.
void Vehicle::_rebootResultHandler(void *resultContext, int /*compId*/, const mavlink_command_ack_t &ack,
                                   MavCmdResultFailureCode_t failureCode)
{
    auto *vehicle = static_cast<Vehicle *>(resultContext);
    // An autopilot often restarts before it answers: no answer counts as the reboot under way.
    const bool accepted = failureCode == MavCmdResultOnly && ack.result == MAV_RESULT_ACCEPTED;
    if (accepted || failureCode == MavCmdResultNoResponse) {
        // Comes before the close, while the vehicle still holds its links: closeVehicle releases
        // them all and reports that none is left.
        MultiVehicleManager::instance()->startAutoReconnect(vehicle);
        vehicle->_vehicleLinkManager->closeVehicle();
        return;
    }
    // Reached only on failure, where the links stay as they are. A refusal with MAV_RESULT_DENIED
    // arrives as MavCmdResultOnly and is logged as error(2).
    switch (failureCode) {
    case MavCmdResultNotSent:
        qCDebug(VehicleLog) << "MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN failed: not sent, no link";
        break;
    case MavCmdResultDuplicate:
        qCDebug(VehicleLog) << "MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN failed: duplicate command";
        break;
    case MavCmdResultOnly:
        qCDebug(VehicleLog) << QStringLiteral("MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN error(%1)").arg(ack.result);
        break;
    // Cannot occur here, since the branch above has already returned for it.
    case MavCmdResultNoResponse:
        break;
    }
    ZvtAppServices::instance()->showAppMessage(tr("Vehicle reboot failed."));
}

// ---- System id change

void Vehicle::modifySysID(const QList<int> &indexs, const QList<uint8_t> &sysids)
{
    qCDebug(VehicleLog) << "modifySysID" << indexs << sysids;
    // The two lists are pairs: sysids[i] is the new id for the link at position indexs[i]. Lists
    // of different length change nothing at all.
    if (indexs.isEmpty() || indexs.size() != sysids.size()) {
        return;
    }
    // Fetched once, so the positions keep their meaning for the whole loop.
    const QList<SharedLinkConfigurationPtr> configurations = _vehicleLinkManager->linkConfigurations();
    for (int i = 0; i < indexs.size(); ++i) {
        const int index = indexs.at(i);
        // A bad position or a configuration without a live link skips only its own pair; the
        // others still go ahead.
        if (index < 0 || index >= configurations.size() || !configurations.at(index)->link()) {
            continue;
        }
        const SharedLinkConfigurationPtr configuration = configurations.at(index);
        // The source is 8 bits wide, so 255 is the upper limit by type and only 0, the MAVLink
        // broadcast id, is left to reject.
        const int newSysId = sysids.at(i);
        if (newSysId < 1) {
            ZvtAppServices::instance()->showAppMessage(tr("System id must be between 1 and 255."));
            continue;
        }
        LinkInterface *link = configuration->link();
        for (const char *name : kSysIdParameterNames) {
            qCDebug(VehicleLog) << QStringLiteral("设置飞机System id 链路：") << configuration->name() << "parameName:"
                                << name << QStringLiteral("旧System ID:") << _id << QStringLiteral("新System ID:")
                                << newSysId;
            _sendSysIdParameter(link, name, uint8_t(newSysId));
        }
        // Copied now because _id may differ by the time the timer fires. The lambda holds the
        // shared configuration, not the raw link, which may be gone by then; with this as context
        // the call is dropped if the vehicle is destroyed first.
        const int oldSysId = _id;
        QTimer::singleShot(ZvtTimerScale::ms(sysIdChangeRebootDelayMsecs), this, [this, configuration, newSysId, oldSysId]() {
            _rebootAfterSysIdChange(configuration, newSysId, oldSysId);
        });
    }
}

void Vehicle::_sendSysIdParameter(LinkInterface *link, const char *name, uint8_t sysId)
{
    // Zero-filled, and qstrncpy keeps the last byte for the terminator, so a name may have up to
    // 15 characters in this 16-byte field.
    char paramId[MAVLINK_MSG_PARAM_SET_FIELD_PARAM_ID_LEN] = {};
    qstrncpy(paramId, name, sizeof(paramId));
    // An 8-bit parameter travels byte-wise: the value in the first byte, zero in the others.
    const uint8_t bytes[sizeof(float)] = {sysId, 0, 0, 0};
    // Copying the bytes avoids a numeric conversion: id 5 travels as 05 00 00 00, not as the bit
    // pattern of 5.0f.
    float value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    mavlink_message_t message;
    mavlink_msg_param_set_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                    static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                    &message, static_cast<uint8_t>(_id), static_cast<uint8_t>(_defaultComponentId),
                                    paramId, value, MAV_PARAM_TYPE_UINT8);
    (void)sendMessageOnLinkThreadSafe(link, message);
}

void Vehicle::_rebootAfterSysIdChange(const SharedLinkConfigurationPtr &configuration, int newSysId, int oldSysId)
{
    // Looked up again, as the link may have closed during the delay.
    LinkInterface *link = configuration->link();
    if (!link) {
        return;
    }
    if (configuration->isSimulation()) {
        // A simulator takes the new id when it is started again.
        link->disconnect();
        qCDebug(VehicleLog) << QStringLiteral("断开链路：") << configuration->name();
        return;
    }
    // Under the new id, and under the old one for a vehicle that takes it only after the restart.
    for (const int sysId : {newSysId, oldSysId}) {
        qCDebug(VehicleLog) << QStringLiteral("设置飞机System id 重启飞机 链路：") << configuration->name() << sysId;
        // Packed and sent directly on this link, so no result handler runs and no automatic
        // reconnect starts. Changing 1 to 7 sends one reboot to 7, then one to 1.
        mavlink_message_t message;
        mavlink_msg_command_long_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                           static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                           link->mavlinkChannel(), &message, static_cast<uint8_t>(sysId),
                                           static_cast<uint8_t>(_defaultComponentId), MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN,
                                           0, 1.0f, 0, 0, 0, 0, 0, 0);
        (void)sendMessageOnLinkThreadSafe(link, message);
    }
    // The delay gives the reboot commands time to leave before the link closes.
    QTimer::singleShot(ZvtTimerScale::ms(sysIdChangeDisconnectDelayMsecs), this, [configuration]() {
        if (LinkInterface *remaining = configuration->link()) {
            remaining->disconnect();
            qCDebug(VehicleLog) << QStringLiteral("断开链路：") << configuration->name();
        }
    });
}

// ---- Links

void Vehicle::disconnectOnAllLink()
{
    // Walks a returned list, so links dropping out of the manager during disconnect do not disturb
    // the loop.
    for (const SharedLinkConfigurationPtr &configuration : _vehicleLinkManager->linkConfigurations()) {
        if (LinkInterface *link = configuration->link()) {
            link->disconnect();
        }
    }
}

// Leaves the links to the manager to release, whereas disconnectOnAllLink disconnects each one
// itself.
void Vehicle::closeVehicle()
{
    _vehicleLinkManager->closeVehicle();
}

// Decides whether sendSetupSigning may send a real key. The link must not be null; a missing
// configuration or an unlisted type counts as not direct.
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
        // all_of is true for an empty list, hence the separate check. A single remote target among
        // loopback ones makes the result false.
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
    mavlink_setup_signing_t setupSigning;
    // Fills the struct, which starts uninitialised, before its key bytes are read below.
    MAVLinkSigning::createSetupSigning(static_cast<mavlink_channel_t>(link->mavlinkChannel()), static_cast<uint8_t>(_id),
                                       static_cast<uint8_t>(_defaultComponentId), setupSigning);
    // Zero bytes turn signing off on the vehicle and go on any link; a real key crosses the link in clear
    // text, so only where nobody else can listen.
    const bool noKey = std::all_of(std::begin(setupSigning.secret_key), std::end(setupSigning.secret_key),
                                   [](uint8_t byte) { return byte == 0; });
    // Tests the same link object the message is sent on, so a change of primary link in between
    // cannot redirect the key.
    if (!noKey && !_directLink(link.get())) {
        ZvtAppServices::instance()->showAppMessage(
            tr("The signing key is only sent over a USB or local link."));
        return;
    }
    mavlink_message_t message;
    // Packed once and sent twice: MAVLink defines no acknowledgement for this message, so a lost
    // copy would go unnoticed.
    mavlink_msg_setup_signing_encode_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                          static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                          link->mavlinkChannel(), &message, &setupSigning);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
    (void)sendMessageOnLinkThreadSafe(link.get(), message);
}

void Vehicle::flashBootloader()
{
    // Any other firmware is left alone, without a message to the user.
    if (!apmFirmware()) {
        return;
    }
    sendMavCommand(_defaultComponentId, MAV_CMD_FLASH_BOOTLOADER, true, 0, 0, 0, 0, kFlashBootloaderMagic);
}
