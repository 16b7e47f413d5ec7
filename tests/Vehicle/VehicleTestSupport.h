#pragma once

#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtNetwork/QUdpSocket>

#include <functional>
#include <optional>
#include <type_traits>

class UDPConfiguration;
class Vehicle;
class ZvtSimVehicle;

// A vehicle's side of a UDP link on 127.0.0.1: a socket of the test that sends MAVLink frames to a link made
// by the link manager and parses every frame the station writes to it.
class VehicleTestPeer : public QObject
{
    Q_OBJECT

public:
    /// highLatency marks the link's configuration; dynamic false makes it a saved configuration.
    explicit VehicleTestPeer(const QString &name = QStringLiteral("VehicleTestLink"), bool highLatency = false,
                             bool dynamic = true, QObject *parent = nullptr);
    ~VehicleTestPeer() override;

    bool isOpen() const { return !_link.isNull(); }
    LinkInterface *link() const { return _link.toStrongRef().get(); }
    SharedLinkConfigurationPtr configuration() const { return _config; }

    /// Writes one frame to the link, as the vehicle.
    void send(const mavlink_message_t &message);
    /// Closes the link from the station's side and waits until it has gone.
    void closeLink();

    /// Answers every COMMAND_LONG from now on with MAV_RESULT_UNSUPPORTED, so that a connection sequence
    /// runs through at once.
    void setRefuseCommands(bool refuse) { _commandAnswer = refuse ? MAV_RESULT_UNSUPPORTED : -1; }
    /// Answers every COMMAND_LONG and COMMAND_INT from now on with this result; -1 answers none.
    void setCommandAnswer(int result) { _commandAnswer = result; }

    /// Answers PARAM_REQUEST_LIST with a one-parameter table (on by default).
    void setAnswerParameters(bool answer) { _answerParameters = answer; }
    /// Answers MISSION_REQUEST_LIST with an empty plan of the type asked for (off by default: the station's plan
    /// requests then fail once their retries are spent, with a message).
    void setAnswerPlans(bool answer) { _answerPlans = answer; }

    /// Frames the station wrote to the link so far, in order.
    const QList<mavlink_message_t> &received() const { return _received; }
    void clearReceived() { _received.clear(); }
    /// The received frames with this message id.
    QList<mavlink_message_t> received(uint32_t msgid) const;
    /// Waits until a frame (already received or new) satisfies match; returns it, or nothing at the deadline.
    std::optional<mavlink_message_t> waitFor(const std::function<bool(const mavlink_message_t &)> &match,
                                             int timeoutMs = 5000, int from = 0);
    /// Waits for a COMMAND_LONG with this command (and, unless negative, this param1).
    std::optional<mavlink_command_long_t> waitForCommand(int command, int param1 = -1, int timeoutMs = 5000,
                                                         int from = 0);
    /// Waits until the peer has received every frame the vehicle sent on this link before the call (a marker
    /// frame the vehicle sends after them, see VehicleTest::syncToSimVehicle).
    bool syncFrom(Vehicle *vehicle, int timeoutMs = 5000);
    /// Writes a marker frame from the station's side of the link and waits until it has come back here: every
    /// frame the station wrote to the link before it is in received() then.
    bool sync(int timeoutMs = 5000);

signals:
    void messageReceived(const mavlink_message_t &message);

private slots:
    void _readPending();

private:
    QUdpSocket _socket;
    quint16 _linkPort = 0;
    SharedLinkConfigurationPtr _config;
    QWeakPointer<LinkInterface> _link;
    mavlink_message_t _rxMessage{};
    mavlink_status_t _rxStatus{};
    QList<mavlink_message_t> _received;
    int _commandAnswer = -1;
    bool _answerParameters = true;
    bool _answerPlans = false;
};

namespace VehicleTest {

/// Before the application object: a private home and a private temporary directory.
void prepareEnvironment();
/// After it: the settings (telemetry logs not saved), the MAVLink endpoint and the vehicle manager.
void initStation();

/// A free UDP port on 127.0.0.1, which no other test program on the machine is handed while this one runs.
quint16 freePort();

/// A deadline for a wait that a protocol timer of productMs milliseconds paces: the timer as this process runs
/// it (ZvtTimerScale) and roomMs more for a busy machine (stretched in the sanitizer build).
int protocolDeadline(int productMs, int roomMs = 5000);

/// A frame of the message with id msgid from sysid/compid, packed from its payload struct with a private
/// status (no channel of the station is touched). seq < 0 takes the next sequence number of this process.
mavlink_message_t pack(uint32_t msgid, const void *payload, uint8_t sysid = 1, uint8_t compid = 1, int seq = -1,
                       bool mavlink1 = false);
template <typename T, typename = std::enable_if_t<!std::is_pointer_v<T>>>
mavlink_message_t pack(uint32_t msgid, const T &payload, uint8_t sysid = 1, uint8_t compid = 1, int seq = -1)
{
    return pack(msgid, static_cast<const void *>(&payload), sysid, compid, seq);
}

mavlink_message_t heartbeat(uint8_t sysid = 1, uint8_t compid = 1, uint8_t type = MAV_TYPE_QUADROTOR,
                            uint8_t autopilot = MAV_AUTOPILOT_PX4, int seq = -1);
mavlink_message_t commandAck(uint16_t command, uint8_t result, uint8_t sysid = 1, uint8_t compid = 1,
                             uint8_t targetSystem = 255, uint8_t targetComponent = 190, uint8_t progress = 0);

/// Sends the vehicle's first heartbeat on the peer's link and returns the vehicle it makes.
Vehicle *connectVehicle(VehicleTestPeer *peer, int vehicleId = 1, uint8_t autopilot = MAV_AUTOPILOT_PX4,
                        uint8_t type = MAV_TYPE_QUADROTOR);
/// The number of COMMAND_LONG frames with this command among messages.
int countCommands(const QList<mavlink_message_t> &messages, int command);

/// The vehicle manager's vehicle of that id, waiting up to timeoutMs for it to appear.
Vehicle *waitForVehicle(int vehicleId, int timeoutMs = 5000);
/// Waits until the vehicle manager holds no vehicle and the link manager no link.
bool waitForNoVehicles(int timeoutMs = 5000);

/// Starts the simulated vehicle with these options on UDP towards a free port of the station, and opens the
/// station's dynamic link (named linkName) to it. The link's configuration, or null when either failed.
SharedLinkConfigurationPtr connectSimVehicle(ZvtSimVehicle &sim, const QStringList &options,
                                             const QString &linkName = QStringLiteral("SimLink"));
/// Adds the configuration to the link manager as a dynamic one and opens its link; the shared configuration, or
/// null (and the configuration removed) when the link did not open.
SharedLinkConfigurationPtr connectLink(LinkConfiguration *config);
/// Writes a marker frame from the station's side of link to the simulated vehicle and waits until the vehicle's
/// record has it: every frame the station wrote to the link before is in the record before it. Returns the
/// index in the record after the marker, or -1.
int syncSimVehicle(ZvtSimVehicle &sim, LinkInterface *link, int timeoutMs = 5000);
/// Disconnects and removes the link, waits until no vehicle is left (or, with a vehicleId, until that vehicle is
/// gone, where the station keeps links of its own), then stops and deletes the simulated vehicle; either may be
/// null. False when the vehicle stayed.
bool closeSimVehicle(SharedLinkConfigurationPtr &config, ZvtSimVehicle *&sim, int vehicleId = -1);

/// Barriers on the link to the simulated vehicle, for a test that checks that something did not happen: frames
/// travel in order, so once a marker has arrived everything sent before it has. Markers are DEBUG frames with a
/// number of their own; the send path must not lose or reorder them.
/// The vehicle has handled every frame the simulated vehicle sent before this call.
bool syncFromSimVehicle(ZvtSimVehicle &sim, Vehicle *vehicle, int timeoutMs = 5000);
/// The simulated vehicle has received every frame the station sent to the vehicle before this call.
bool syncToSimVehicle(ZvtSimVehicle &sim, Vehicle *vehicle, int timeoutMs = 5000);

} // namespace VehicleTest

// The main function of a vehicle test: the tests' application object, the outside hosts on this machine and an
// initialised station.
#define ZVT_VEHICLE_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char *argv[])                                                                               \
    {                                                                                                              \
        VehicleTest::prepareEnvironment();                                                                         \
        ZvtTestApplication app(argc, argv);                                                                        \
        const ZvtLocalServices services;                                                                           \
        VehicleTest::initStation();                                                                                \
        TestClass test;                                                                                            \
        ZvtTest::endAtOnceAfterListing(argc, argv);                                                                \
        return ZvtTest::exec(&test, argc, argv);                                                                   \
    }
