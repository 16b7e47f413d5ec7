/*
 * Lets a test put a vehicle at the far end of a real UDP link: either a socket in the test's own
 * process that speaks MAVLink, or a separate simulator process. The socket peer lives on the Qt
 * event loop: arriving frames are parsed, kept in a growing list, answered where the peer is set
 * to do so and then signalled, while the wait methods scan that list and keep the loop running.
 * The sync methods send a numbered DEBUG frame behind earlier traffic, so that its arrival shows
 * that traffic has passed. Closing a simulated vehicle takes down the link first, then waits for
 * the vehicle to go, then ends the process.
 */
#include "VehicleTestSupport.h"

#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDatagram>
#include <QtTest/QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The peer's socket is bound first because the link's configuration needs its port as the remote
// host. A failure is not reported from here: _link simply stays empty, and the methods that need
// it test for that.
VehicleTestPeer::VehicleTestPeer(const QString &name, bool highLatency, bool dynamic, QObject *parent)
    : QObject(parent)
{
    (void)_socket.bind(QHostAddress::LocalHost, 0);
    (void)connect(&_socket, &QUdpSocket::readyRead, this, &VehicleTestPeer::_readPending);

    auto *config = new UDPConfiguration(name);
    _linkPort = VehicleTest::freePort();
    config->setLocalPort(_linkPort);
    config->setDynamic(dynamic);
    config->setHighLatency(highLatency);
    config->addHost(QStringLiteral("127.0.0.1"), _socket.localPort());
    _config = LinkManager::instance()->_appendConfiguration(config);
    if (!LinkManager::instance()->createConnectedLink(_config, false)) {
        // _config is already set at this point, so the destructor still removes the configuration
        // of a link that could not be made.
        return;
    }
    const SharedLinkInterfacePtr link = _config->sharedLink();
    if (link && QTest::qWaitFor([&link]() { return link->isConnected(); }, 5000)) {
        // Set only once the link is connected. The reference is weak, so the peer does not keep a
        // link alive that the station has dropped.
        _link = link;
    }
}

VehicleTestPeer::~VehicleTestPeer()
{
    // The link must be gone before its configuration is removed. closeLink does nothing when the
    // test has already called it.
    closeLink();
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
    }
}

// Each message goes out as one datagram to the port the station's link is bound to.
void VehicleTestPeer::send(const mavlink_message_t &message)
{
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    (void)_socket.writeDatagram(reinterpret_cast<const char *>(buffer), length, QHostAddress::LocalHost, _linkPort);
}

void VehicleTestPeer::closeLink()
{
    // This strong reference lasts until the method returns, so the weak one in the wait below
    // still resolves, and the wait ends when the manager drops the link and not when the object
    // dies.
    const SharedLinkInterfacePtr link = _link.toStrongRef();
    if (!link) {
        return;
    }
    if (LinkManager::instance()->containsLink(link.get())) {
        link->disconnect();
    }
    const QWeakPointer<LinkInterface> weak = _link;
    // Cleared before the wait, which runs the event loop: code called from there already sees the
    // peer without a link, and a second closeLink returns at once.
    _link.clear();
    (void)QTest::qWaitFor([&weak]() { return !LinkManager::instance()->containsLink(weak.toStrongRef().get()); }, 5000);
}

// Runs from the socket's readyRead, so nothing is received or answered unless the event loop runs.
// All waiting datagrams are drained in one call.
void VehicleTestPeer::_readPending()
{
    while (_socket.hasPendingDatagrams()) {
        const QByteArray data = _socket.receiveDatagram().data();
        for (const char byte : data) {
            mavlink_message_t message;
            // The parser state is kept in members between calls, so a frame is completed byte by
            // byte. Frames with a bad checksum or an unknown message do not give
            // MAVLINK_FRAMING_OK and are left out.
            if (mavlink_frame_char_buffer(&_rxMessage, &_rxStatus, static_cast<uint8_t>(byte), &message, nullptr) ==
                MAVLINK_FRAMING_OK) {
                // Recorded before any answer is sent, and signalled after it: a slot on
                // messageReceived finds the message in the list and the answer already on its way.
                _received.append(message);
                // A negative _commandAnswer means that commands are left without an answer. Any
                // other value is the result code sent back for each one.
                if (_commandAnswer >= 0 && message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
                    mavlink_command_long_t command;
                    mavlink_msg_command_long_decode(&message, &command);
                    // The addresses are swapped: the answer comes from the system and component
                    // the command was meant for, and goes to the one that sent it.
                    send(VehicleTest::commandAck(command.command, uint8_t(_commandAnswer), command.target_system,
                                                 command.target_component, message.sysid, message.compid));
                } else if (_answerParameters && message.msgid == MAVLINK_MSG_ID_PARAM_REQUEST_LIST) {
                    // A one-parameter table, so that the vehicle's parameters become ready.
                    mavlink_param_request_list_t request;
                    mavlink_msg_param_request_list_decode(&message, &request);
                    mavlink_param_value_t value{};
                    value.param_value = 1;
                    // One parameter in all, at index 0, so this single reply completes the list.
                    value.param_count = 1;
                    value.param_index = 0;
                    value.param_type = MAV_PARAM_TYPE_REAL32;
                    // strncpy fills the rest of the field with zeros. A name of the field's full
                    // length would have no terminator, which the protocol allows.
                    std::strncpy(value.param_id, "TEST_PARAM", sizeof(value.param_id));
                    // Component 0 addresses all components and cannot be a sender, so the
                    // autopilot answers in its place. The file and plan answers below do the same.
                    const uint8_t compid = request.target_component == 0 ? MAV_COMP_ID_AUTOPILOT1 : request.target_component;
                    send(VehicleTest::pack(MAVLINK_MSG_ID_PARAM_VALUE, value, request.target_system, compid));
                } else if (_answerParameters && message.msgid == MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL) {
                    // No files: the packed parameter file of an ArduPilot vehicle is not found, so that its
                    // parameters come by the list request at once.
                    mavlink_file_transfer_protocol_t request;
                    mavlink_msg_file_transfer_protocol_decode(&message, &request);
                    mavlink_file_transfer_protocol_t reply{};
                    // The sequence number is little-endian in the first two bytes, and a reply
                    // carries the request's number plus one. Bytes 255 and 0 give 256, sent back
                    // as 0 and 1; 65535 wraps to 0.
                    const uint16_t seq = uint16_t(request.payload[0] | (request.payload[1] << 8)) + 1;
                    reply.payload[0] = uint8_t(seq & 0xff);
                    reply.payload[1] = uint8_t(seq >> 8);
                    // The session number is returned unchanged, and byte 5 names the operation
                    // being refused, so that the station can match the reply to its request.
                    reply.payload[2] = request.payload[2];
                    reply.payload[3] = 129; // NAK
                    // The data is one byte long: the error code, which stands at offset 12, just
                    // behind the header.
                    reply.payload[4] = 1;
                    reply.payload[5] = request.payload[3];
                    reply.payload[12] = 10; // file not found
                    reply.target_system = message.sysid;
                    reply.target_component = message.compid;
                    send(VehicleTest::pack(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, reply, request.target_system,
                                           request.target_component == 0 ? MAV_COMP_ID_AUTOPILOT1 : request.target_component));
                } else if (_answerPlans && message.msgid == MAVLINK_MSG_ID_MISSION_REQUEST_LIST) {
                    mavlink_mission_request_list_t request;
                    mavlink_msg_mission_request_list_decode(&message, &request);
                    // The count stays 0, so each plan is reported as empty and no items are asked
                    // for. The plan type is copied from the request, since mission, fence and
                    // rally points are asked for one by one.
                    mavlink_mission_count_t count{};
                    count.target_system = uint8_t(message.sysid);
                    count.target_component = uint8_t(message.compid);
                    count.mission_type = request.mission_type;
                    send(VehicleTest::pack(MAVLINK_MSG_ID_MISSION_COUNT, count, request.target_system,
                                           request.target_component == 0 ? MAV_COMP_ID_AUTOPILOT1 : request.target_component));
                } else if (_commandAnswer >= 0 && message.msgid == MAVLINK_MSG_ID_COMMAND_INT) {
                    mavlink_command_int_t command;
                    mavlink_msg_command_int_decode(&message, &command);
                    send(VehicleTest::commandAck(command.command, uint8_t(_commandAnswer), command.target_system,
                                                 command.target_component, message.sysid, message.compid));
                }
                emit messageReceived(message);
            }
        }
    }
}

// Returns copies in the order of arrival, taken from everything received since the peer was made.
QList<mavlink_message_t> VehicleTestPeer::received(uint32_t msgid) const
{
    QList<mavlink_message_t> messages;
    for (const mavlink_message_t &message : _received) {
        if (message.msgid == msgid) {
            messages.append(message);
        }
    }
    return messages;
}

// Looks first at what has already arrived, starting at index from. Pass an earlier size of the
// list to leave out older messages.
std::optional<mavlink_message_t> VehicleTestPeer::waitFor(const std::function<bool(const mavlink_message_t &)> &match,
                                                          int timeoutMs, int from)
{
    QDeadlineTimer deadline(ZvtTest::scaledMs(timeoutMs));
    int next = from;
    while (true) {
        // next keeps its place between rounds, so each message is tested once. The deadline is
        // checked after the scan, so even an expired one allows a full look at the list.
        for (; next < _received.size(); ++next) {
            if (match(_received.at(next))) {
                return _received.at(next);
            }
        }
        if (deadline.hasExpired()) {
            return std::nullopt;
        }
        // Runs the event loop, which lets _readPending add messages. A plain sleep would never see
        // any.
        QTest::qWait(5);
    }
}

// A negative param1 accepts any value. COMMAND_INT messages are not looked at, even with the same
// command number.
std::optional<mavlink_command_long_t> VehicleTestPeer::waitForCommand(int command, int param1, int timeoutMs, int from)
{
    const auto message = waitFor(
        [command, param1](const mavlink_message_t &candidate) {
            if (candidate.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
                return false;
            }
            mavlink_command_long_t commandLong;
            mavlink_msg_command_long_decode(&candidate, &commandLong);
            // The parameter is a float and is cut to an integer first, so 1.9 matches 1.
            return commandLong.command == command && (param1 < 0 || int(commandLong.param1) == param1);
        },
        timeoutMs, from);
    if (!message) {
        return std::nullopt;
    }
    mavlink_command_long_t commandLong;
    mavlink_msg_command_long_decode(&*message, &commandLong);
    return commandLong;
}

namespace {

// The marker of a sync: a DEBUG frame of the station's identity that nothing else sends, with this index and a
// serial number, written on the link from the station's side.
constexpr uint8_t kSyncMarkerIndex = 0xA5;

uint32_t writeSyncMarker(LinkInterface *link)
{
    // Counts from 1 for the whole process and for all links, so a late marker of an earlier sync
    // is not taken for a new one.
    static uint32_t s_serial = 0;
    const uint32_t serial = ++s_serial;
    mavlink_debug_t marker{};
    marker.time_boot_ms = serial;
    marker.ind = kSyncMarkerIndex;
    // Carries the station's system number 255 but is packed here and written straight to the link,
    // without going through a Vehicle.
    const mavlink_message_t message = VehicleTest::pack(MAVLINK_MSG_ID_DEBUG, marker, 255, MAV_COMP_ID_MISSIONPLANNER);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    link->writeBytesThreadSafe(reinterpret_cast<const char *>(buffer), length);
    return serial;
}

} // namespace

// True once the marker has come through the link to this peer, behind what the station had written
// to it before. False when there is no link or the time runs out.
bool VehicleTestPeer::sync(int timeoutMs)
{
    const SharedLinkInterfacePtr link = _link.toStrongRef();
    if (!link) {
        return false;
    }
    const int from = int(_received.size());
    const uint32_t serial = writeSyncMarker(link.get());
    return bool(waitFor(
        [serial](const mavlink_message_t &candidate) {
            // The serial alone would not do: nextMarker counts from 1 as well, and its DEBUG
            // frames carry index 0.
            return candidate.msgid == MAVLINK_MSG_ID_DEBUG && mavlink_msg_debug_get_ind(&candidate) == kSyncMarkerIndex &&
                   mavlink_msg_debug_get_time_boot_ms(&candidate) == serial;
        },
        timeoutMs, from));
}

namespace VehicleTest {

void prepareEnvironment()
{
    SettingsTest::useTemporaryHome();
    // Temporary telemetry logs go to the system temporary directory: a private one for the test.
    static QTemporaryDir tempDir;
    // tempDir is static because a QTemporaryDir deletes its directory when destroyed, while TMPDIR
    // goes on pointing into it until the process ends.
    const QString tmp = tempDir.path() + QStringLiteral("/tmp");
    (void)QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
}

void initStation()
{
    SettingsManager::instance()->init();
    // Switched off after the settings exist and before the protocol and the vehicle manager start,
    // so that no vehicle appears with saving still on.
    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(false);
    MAVLinkProtocol::instance()->init();
    MultiVehicleManager::instance()->init();
}

// The two parts are scaled separately: productMs is time spent in the program's own timers and
// follows their scale, while roomMs is slack for the machine and follows the scale of the tests'
// waits.
int protocolDeadline(int productMs, int roomMs)
{
    return ZvtTimerScale::ms(productMs) + ZvtTest::scaledMs(roomMs);
}

namespace {

// A port handed out stays this process's for its whole life: a lock on a file per port, held open, keeps every other
// test program on the machine (of any build tree) from being handed it too. Between the pick and the link's bind the
// port is free, and a station's link shares its port (ShareAddress): two stations would both bind it, and one would
// take the other's datagrams. False when another process holds the port.
bool reservePort(quint16 port)
{
    static const QString directory = QStringLiteral("/tmp/zvt-test-ports");
    static const bool made = QDir().mkpath(directory)
                             && QFile::setPermissions(directory, QFileDevice::Permissions(0x7777));
    Q_UNUSED(made);
    const QByteArray path = QFile::encodeName(QStringLiteral("%1/%2").arg(directory).arg(port));
    // flock needs no write access, so reading is enough. O_CLOEXEC keeps the descriptor out of
    // started processes such as the simulator, which would otherwise hold the lock after the test
    // has ended.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // No lock to be had: the probe alone decides, as before.
        return true;
    }
    // Does not wait for the holder. Each open has a lock of its own, so a port this process has
    // handed out before is refused here too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Kept open: the lock goes with the process.
    return true;
}

} // namespace

quint16 freePort()
{
    // Below the kernel's range for unbound sockets: a name lookup's socket of any program takes its port from there,
    // and may take this one between the pick and the link's bind, which then fails. Exclusive, so that a port
    // another test's station already listens on is not picked.
    quint16 ephemeralStart = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        const uint start = bounds.value(0).toUInt();
        // A start of 2048 or less, or an unreadable file that gives 0, leaves the default in
        // place. That keeps more than a thousand ports between 1024 and the start, so the random
        // range below is never empty.
        if (start > 2048 && start <= 65535) {
            ephemeralStart = quint16(start);
        }
    }
    // With the default start of 32768 this gives 20768, and picks fall between 20768 and 32767.
    const quint16 low = quint16(qMax(1024, ephemeralStart - 12000));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = quint16(low + QRandomGenerator::global()->bounded(ephemeralStart - low));
        QUdpSocket probe;
        // The probe comes first, so no lock is taken for a port already in use. The probe socket
        // closes on return, which frees the port for the link, while the lock stays.
        if (probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress) && reservePort(port)) {
            return port;
        }
    }
    // After a hundred refused picks the kernel chooses a port from its own range.
    QUdpSocket probe;
    (void)probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

// Builds a complete frame from any message struct. The msgid must be in the dialect's table, and
// payload must point to that message's full struct, since its maximum length is copied whatever
// type was passed.
mavlink_message_t pack(uint32_t msgid, const void *payload, uint8_t sysid, uint8_t compid, int seq, bool mavlink1)
{
    static uint8_t s_seq = 0;
    const mavlink_msg_entry_t *entry = mavlink_get_msg_entry(msgid);
    mavlink_status_t status{};
    // A negative seq takes the next number of one counter shared by all senders in the process,
    // which wraps from 255 to 0. Passing a number lets a test make gaps or repeats.
    status.current_tx_seq = seq < 0 ? s_seq++ : static_cast<uint8_t>(seq);
    if (mavlink1) {
        // MAVLink 1 frames carry just the base fields, of min_msg_len bytes. MAVLink 2 frames may
        // hold extension fields and lose their trailing zeros.
        status.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    }
    mavlink_message_t message{};
    message.msgid = msgid;
    memcpy(_MAV_PAYLOAD_NON_CONST(&message), payload, entry->max_msg_len);
    (void)mavlink_finalize_message_buffer(&message, sysid, compid, &status, entry->min_msg_len, entry->max_msg_len,
                                          entry->crc_extra);
    return message;
}

// The mode fields stay zero, so the vehicle shows itself as disarmed and in standby.
mavlink_message_t heartbeat(uint8_t sysid, uint8_t compid, uint8_t type, uint8_t autopilot, int seq)
{
    mavlink_heartbeat_t heartbeat{};
    heartbeat.type = type;
    heartbeat.autopilot = autopilot;
    heartbeat.system_status = MAV_STATE_STANDBY;
    heartbeat.mavlink_version = 3;
    return pack(MAVLINK_MSG_ID_HEARTBEAT, static_cast<const void *>(&heartbeat), sysid, compid, seq);
}

// sysid and compid name the one that answers, and the target fields name the one that gave the
// command.
mavlink_message_t commandAck(uint16_t command, uint8_t result, uint8_t sysid, uint8_t compid, uint8_t targetSystem,
                             uint8_t targetComponent, uint8_t progress)
{
    mavlink_command_ack_t ack{};
    ack.command = command;
    ack.result = result;
    ack.progress = progress;
    ack.target_system = targetSystem;
    ack.target_component = targetComponent;
    return pack(MAVLINK_MSG_ID_COMMAND_ACK, static_cast<const void *>(&ack), sysid, compid);
}

// Sends a single heartbeat from component 1 and waits for the station to make the vehicle from it.
// Null when none appears in time.
Vehicle *connectVehicle(VehicleTestPeer *peer, int vehicleId, uint8_t autopilot, uint8_t type)
{
    peer->send(heartbeat(static_cast<uint8_t>(vehicleId), 1, type, autopilot));
    return waitForVehicle(vehicleId);
}

// Counts each COMMAND_LONG frame, so a command that was sent again counts again.
int countCommands(const QList<mavlink_message_t> &messages, int command)
{
    int count = 0;
    for (const mavlink_message_t &message : messages) {
        if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
            mavlink_command_long_t commandLong;
            mavlink_msg_command_long_decode(&message, &commandLong);
            count += commandLong.command == command ? 1 : 0;
        }
    }
    return count;
}

// Runs the event loop while it polls, since the vehicle is made from messages handled there.
// Returns null when the time runs out.
Vehicle *waitForVehicle(int vehicleId, int timeoutMs)
{
    Vehicle *vehicle = nullptr;
    (void)QTest::qWaitFor(
        [&vehicle, vehicleId]() {
            vehicle = MultiVehicleManager::instance()->getVehicleById(vehicleId);
            return vehicle != nullptr;
        },
        ZvtTest::scaledMs(timeoutMs));
    return vehicle;
}

// Needs both lists empty, so any link another peer still holds open makes this fail.
bool waitForNoVehicles(int timeoutMs)
{
    return QTest::qWaitFor(
        []() {
            return MultiVehicleManager::instance()->vehicles()->count() == 0 && LinkManager::instance()->links().isEmpty();
        },
        ZvtTest::scaledMs(timeoutMs));
}

} // namespace VehicleTest

SharedLinkConfigurationPtr VehicleTest::connectSimVehicle(ZvtSimVehicle &sim, const QStringList &options,
                                                          const QString &linkName)
{
    // The station's link binds its port before the simulated vehicle starts: while the vehicle's process started,
    // another test could be handed the free port and take the vehicle's datagrams.
    auto *config = new UDPConfiguration(linkName);
    config->setLocalPort(freePort());
    SharedLinkConfigurationPtr shared = connectLink(config);
    if (!shared) {
        qWarning() << "the station's link did not open";
        return {};
    }
    if (!sim.start(QStringList{"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(config->localPort())}
                   + options)) {
        qWarning() << "simulated vehicle did not start" << sim.standardError();
        if (LinkInterface *link = shared->link()) {
            link->disconnect();
        }
        LinkManager::instance()->removeConfiguration(shared.get());
        return {};
    }
    // The vehicle picks its own port when it starts, so the station can be told where to send only
    // now. Until then the vehicle reaches the station through the port given as its target.
    config->addHost(QStringLiteral("127.0.0.1"), sim.port());
    return shared;
}

// The configuration passes to the shared pointer, so the caller must not delete it, not even when
// an empty pointer comes back.
SharedLinkConfigurationPtr VehicleTest::connectLink(LinkConfiguration *config)
{
    config->setDynamic(true);
    SharedLinkConfigurationPtr shared = LinkManager::instance()->_appendConfiguration(config);
    if (!LinkManager::instance()->createConnectedLink(shared, false)) {
        LinkManager::instance()->removeConfiguration(shared.get());
        return {};
    }
    return shared;
}

// Returns the index just after the marker in the simulator's list, or -1 on failure. With 12
// messages before the call and the marker third after them, at index 14, the result is 15: what
// the station wrote earlier lies below it and later messages start there.
int VehicleTest::syncSimVehicle(ZvtSimVehicle &sim, LinkInterface *link, int timeoutMs)
{
    if (!link) {
        return -1;
    }
    const int from = sim.receivedCount();
    const uint32_t serial = writeSyncMarker(link);
    const auto isMarker = [serial](const ZvtSimVehicle::Message &m) {
        return m.sysid == 255 && int(m.number(QStringLiteral("ind"))) == kSyncMarkerIndex &&
               uint32_t(m.number(QStringLiteral("time_boot_ms"))) == serial;
    };
    if (!sim.waitForMessage(QStringLiteral("DEBUG"), ZvtTest::scaledMs(timeoutMs), isMarker, from)) {
        return -1;
    }
    // waitForMessage gives the message but not its place, so the list is searched again from the
    // same start. The name is tested here because isMarker looks at the fields only.
    for (int i = from; i < sim.receivedCount(); ++i) {
        const ZvtSimVehicle::Message &m = sim.received().at(i);
        if (m.name == QLatin1String("DEBUG") && isMarker(m)) {
            return i + 1;
        }
    }
    return -1;
}

// Sets both references to null, so it may be called again, or after a start that got only halfway.
bool VehicleTest::closeSimVehicle(SharedLinkConfigurationPtr &config, ZvtSimVehicle *&sim, int vehicleId)
{
    if (config) {
        if (LinkInterface *link = config->link()) {
            link->disconnect();
        }
        LinkManager::instance()->removeConfiguration(config.get());
        config.reset();
    }
    // The link is closed by now, so the vehicle's further messages cannot bring it back. A
    // negative id waits for all vehicles and links to go, any other for that one vehicle, which
    // suits tests that keep others.
    const bool noVehicles = vehicleId < 0 ? waitForNoVehicles()
                                          : QTest::qWaitFor([vehicleId]() {
                                                return !MultiVehicleManager::instance()->getVehicleById(vehicleId);
                                            }, ZvtTest::scaledMs(5000));
    if (sim) {
        (void)sim->stop();
        delete sim;
        sim = nullptr;
    }
    // Returned only after the process is stopped and deleted, so a wait that timed out does not
    // leave a simulator running.
    return noVehicles;
}

namespace {

uint32_t nextMarker()
{
    static uint32_t marker = 0;
    return ++marker;
}

// Sends a DEBUG frame numbered marker from the station to the vehicle over link.
bool sendMarker(Vehicle *vehicle, LinkInterface *link, uint32_t marker)
{
    if (!link) {
        return false;
    }
    // Packed on the link's own channel, so its sequence number follows those of the station's
    // other frames there. Index and value are 0, unlike the marker of writeSyncMarker.
    mavlink_message_t message;
    (void)mavlink_msg_debug_pack_chan(MAVLinkProtocol::getSystemId(), MAV_COMP_ID_MISSIONPLANNER, link->mavlinkChannel(),
                                      &message, marker, 0, 0);
    return vehicle->sendMessageOnLinkThreadSafe(link, message);
}

} // namespace

// Unlike sync, the marker goes through the vehicle's own send path, so it follows the messages the
// vehicle has sent that way. A missing link or a refused send returns false without waiting.
bool VehicleTestPeer::syncFrom(Vehicle *vehicle, int timeoutMs)
{
    const uint32_t marker = nextMarker();
    const int from = int(_received.size());
    return sendMarker(vehicle, link(), marker)
           && waitFor(
                  [marker](const mavlink_message_t &message) {
                      return message.msgid == MAVLINK_MSG_ID_DEBUG && mavlink_msg_debug_get_time_boot_ms(&message) == marker;
                  },
                  ZvtTest::scaledMs(timeoutMs), from)
                  .has_value();
}

bool VehicleTest::syncFromSimVehicle(ZvtSimVehicle &sim, Vehicle *vehicle, int timeoutMs)
{
    const uint32_t marker = nextMarker();
    bool seen = false;
    // Connected before the marker is sent, so its arrival cannot be missed. seen stays true once
    // set, whatever messages come after.
    const QMetaObject::Connection connection = QObject::connect(
        vehicle, &Vehicle::mavlinkMessageReceived, vehicle, [&seen, marker](const mavlink_message_t &message) {
            seen = seen
                   || (message.msgid == MAVLINK_MSG_ID_DEBUG && mavlink_msg_debug_get_time_boot_ms(&message) == marker);
        });
    // The cast is needed because a JSON value has no constructor for an unsigned 32-bit number,
    // and the call would be ambiguous.
    const bool ok = sim.send(QStringLiteral("DEBUG"), QJsonObject{{"time_boot_ms", qint64(marker)}, {"ind", 0}, {"value", 0}})
                    && QTest::qWaitFor([&seen]() { return seen; }, ZvtTest::scaledMs(timeoutMs));
    // Must happen before the return, also after a timeout: the lambda holds a reference to the
    // local seen.
    QObject::disconnect(connection);
    return ok;
}

bool VehicleTest::syncToSimVehicle(ZvtSimVehicle &sim, Vehicle *vehicle, int timeoutMs)
{
    const uint32_t marker = nextMarker();
    // The marker takes the primary link, so it says nothing about messages still under way on
    // another link of the vehicle.
    if (!sendMarker(vehicle, vehicle->vehicleLinkManager()->primaryLink().get(), marker)) {
        return false;
    }
    return sim
        .waitForMessage(QStringLiteral("DEBUG"), ZvtTest::scaledMs(timeoutMs),
                        [marker](const ZvtSimVehicle::Message &m) { return m.number(QStringLiteral("time_boot_ms")) == marker; })
        .has_value();
}
