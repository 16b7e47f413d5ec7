// The simulated vehicle against plain sockets and the station's MAVLink library: what it sends, how it answers
// commands and requests, its record of what it received, and its fault options.
#include "MAVLinkLib.h"
#include "ZvtSimVehicle.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

#include <cstring>
#include <functional>
#include <optional>

// One status per MAVLink channel, zeroed at program start. The library's pack_chan functions take
// the outgoing sequence number from here, so all wires, which pack on MAVLINK_COMM_0, share one
// running count across the whole test program.
static mavlink_status_t s_channelStatus[MAVLINK_COMM_NUM_BUFFERS];

// The MAVLink library calls this to find a channel's state, so the name and signature must match
// its declaration. A channel past the end of the table yields null.
mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
{
    return chan < MAVLINK_COMM_NUM_BUFFERS ? &s_channelStatus[chan] : nullptr;
}

namespace {

// The sender ids in each frame a Wire packs. The tests expect acks to be addressed to them and the
// vehicle's record to show them.
constexpr uint8_t kGcsSystem = 255;
constexpr uint8_t kGcsComponent = 190;

// The station's side of one link: a UDP socket (sending to the vehicle's port, or only receiving) or a TCP
// connection, with every frame it received parsed by the station's MAVLink library.
class Wire : public QObject
{
    Q_OBJECT

public:
    using Filter = std::function<bool(const mavlink_message_t &)>;

    // Datagrams are read only while an event loop runs, which is what _wait() provides. A test
    // that merely looks at received() without waiting sees no new frames.
    Wire() { connect(&_udp, &QUdpSocket::readyRead, this, &Wire::_readUdp); }

    // Port 0 lets the system pick a free port, so tests do not collide. Must come before the
    // vehicle is given this port as its target; when the vehicle listens instead, it gives the
    // wire a port that answers can come back to.
    quint16 bindUdp()
    {
        _udp.bind(QHostAddress::LocalHost, 0);
        return _udp.localPort();
    }
    // Needed before send() on a UDP wire that talks to a listening vehicle. A wire that only
    // receives leaves the port at 0.
    void sendTo(quint16 port) { _target = port; }

    // From this call on, send() uses the TCP socket and no longer the UDP one. Returns false when
    // the connection is not up within timeoutMs.
    bool connectTcp(quint16 port, int timeoutMs = 5000)
    {
        _tcp = new QTcpSocket(this);
        connect(_tcp, &QTcpSocket::readyRead, this, [this] { _parse(_tcp->readAll()); });
        // Wakes _wait() when the peer closes the connection, since no further frame would arrive
        // to do so.
        connect(_tcp, &QTcpSocket::disconnected, this, &Wire::changed);
        _tcp->connectToHost(QHostAddress::LocalHost, port);
        return _tcp->waitForConnected(timeoutMs);
    }
    QTcpSocket *tcp() const { return _tcp; }

    void send(const mavlink_message_t &message)
    {
        QByteArray bytes(MAVLINK_MAX_PACKET_LEN, Qt::Uninitialized);
        // The buffer starts at the largest size a packet can have and is cut to the length the
        // library actually wrote, so no uninitialized bytes go out.
        bytes.resize(mavlink_msg_to_send_buffer(reinterpret_cast<uint8_t *>(bytes.data()), &message));
        if (_tcp) _tcp->write(bytes);
        else _udp.writeDatagram(bytes, QHostAddress::LocalHost, _target);
    }

    void heartbeat()
    {
        mavlink_message_t m;
        mavlink_msg_heartbeat_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, MAV_TYPE_GCS,
                                        MAV_AUTOPILOT_INVALID, 192, 0, MAV_STATE_ACTIVE);
        send(m);
    }

    // Parameters 3 to 7 are sent as zero. The confirmation count is how a test marks a repeated
    // try of the same command, and the target component defaults to 1.
    void commandLong(uint8_t system, uint16_t command, float p1 = 0, float p2 = 0, uint8_t confirmation = 0,
                     uint8_t component = 1)
    {
        mavlink_message_t m;
        mavlink_msg_command_long_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, system, component, command,
                                           confirmation, p1, p2, 0, 0, 0, 0, 0);
        send(m);
    }

    const QList<mavlink_message_t> &received() const { return _received; }
    // Also serves as a bookmark: frames are only appended, so a count taken before an action is
    // the index of the first frame that arrives after it. Pass it as `from` to waitFor() or all()
    // to leave out older frames.
    int count() const { return int(_received.size()); }

    // Looks only at what has already arrived and does not wait. An empty filter accepts each frame
    // of the id.
    QList<mavlink_message_t> all(uint32_t msgid, const Filter &filter = {}, int from = 0) const
    {
        QList<mavlink_message_t> result;
        for (int i = from; i < _received.size(); ++i) {
            if (_received.at(i).msgid == msgid && (!filter || filter(_received.at(i)))) result.append(_received.at(i));
        }
        return result;
    }

    // The first frame of this id (and filter) at index `from` or later, waiting for it up to timeoutMs.
    std::optional<mavlink_message_t> waitFor(uint32_t msgid, int timeoutMs, const Filter &filter = {}, int from = 0)
    {
        std::optional<mavlink_message_t> found;
        // Kept outside the lambda so that each wake-up goes on where the last one stopped. Frames
        // already received are looked at first, so an answer that came in during an earlier wait
        // is still found.
        int next = from;
        _wait([&] {
            for (; next < _received.size(); ++next) {
                if (_received.at(next).msgid == msgid && (!filter || filter(_received.at(next)))) {
                    found = _received.at(next);
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        return found;
    }

    // Waits until `count` frames of this id have arrived in all.
    bool waitForCount(uint32_t msgid, int count, int timeoutMs)
    {
        // Counts from the start of the wire's life, not from the call, so the numbers the tests
        // pass are running totals.
        return _wait([&] { return all(msgid).size() >= count; }, timeoutMs);
    }

    // True when no frame at all arrives within ms.
    bool staysQuiet(int ms)
    {
        // Frames received earlier do not count; only growth from this point ends the quiet.
        const int before = count();
        _wait([&] { return count() > before; }, ms);
        return count() == before;
    }

    // True when, after at most `inFlight` more frames, none arrives within ms.
    bool fallsQuiet(int inFlight, int ms)
    {
        // Each round is a fresh quiet window that an arriving frame cuts short. With inFlight 3
        // and ms 500 there are up to four windows, so a link that stopped passes within about two
        // seconds, while one still sending every 50 ms uses up all four in about 200 ms and fails.
        for (int i = 0; i <= inFlight; ++i) {
            if (staysQuiet(ms)) return true;
        }
        return false;
    }

    // The disconnected signal, forwarded as changed(), ends the wait early. Without a TCP socket
    // the condition cannot hold and the call runs to its timeout.
    bool waitForDisconnect(int timeoutMs)
    {
        return _wait([&] { return _tcp && _tcp->state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

signals:
    // Emitted after each batch of bytes, even if it completed no frame, and on a TCP disconnect.
    // It means "check your condition again", not "a frame has arrived".
    void changed();

private:
    void _readUdp()
    {
        while (_udp.hasPendingDatagrams()) _parse(_udp.receiveDatagram().data());
    }

    // Fed one datagram or one chunk of the TCP stream at a time. A frame split over two chunks is
    // still put together, because the parser state lives in members between calls.
    void _parse(const QByteArray &bytes)
    {
        for (const char c : bytes) {
            mavlink_message_t message;
            // Only frames with a correct checksum for a message the library knows come out as
            // MAVLINK_FRAMING_OK. A damaged frame is left out of the list, so a test notices it as
            // a missing one.
            if (mavlink_frame_char_buffer(&_rx, &_status, uint8_t(c), &message, nullptr) == MAVLINK_FRAMING_OK)
                _received.append(message);
        }
        emit changed();
    }

    // Runs the event loop until done() holds or the time is up. The condition is tested before the
    // first wait, so one that is already met returns true at once, even with a timeout of 0. The
    // whole event loop runs meanwhile, so other wires receive too.
    bool _wait(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            // Taken anew on each round, so frames that do not satisfy the condition cannot stretch
            // the total wait. After the deadline fires, done() gets one last look before the call
            // gives up.
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0) return false;
            QEventLoop loop;
            QTimer deadline;
            deadline.setSingleShot(true);
            connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            // The loop is the connection's receiver, so Qt drops the connection when the loop goes
            // out of scope at the end of the round.
            connect(this, &Wire::changed, &loop, &QEventLoop::quit);
            deadline.start(int(left));
            loop.exec();
        }
        return true;
    }

    QUdpSocket _udp;
    // Null until connectTcp(), and that is what makes send() choose UDP. The socket is a child of
    // the wire and goes with it.
    QTcpSocket *_tcp = nullptr;
    quint16 _target = 0;
    // The frame being assembled and the parser state belong to the wire and are apart from the
    // channel table above, so several wires can receive at once without mixing their bytes.
    mavlink_message_t _rx{};
    mavlink_status_t _status{};
    // In order of arrival and never cleared, which keeps indices taken from count() valid.
    QList<mavlink_message_t> _received;
};

// The getter reads the command from a fixed place in the payload, so use this filter only together
// with the COMMAND_ACK id.
Wire::Filter ackOf(uint16_t command)
{
    return [command](const mavlink_message_t &m) { return mavlink_msg_command_ack_get_command(&m) == command; };
}

// The "host:port" text the vehicle takes for --udp-target. Its record names a peer in the same
// form, so this also builds the expected value there.
QString target(quint16 port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each one starts its own vehicles and wires
// on ports the system hands out, so the tests share no state except the sequence count of the
// packing channel.
class SimVehicleTest : public QObject
{
    Q_OBJECT

private slots:
    // Not a test: by its _data suffix Qt Test takes it as the source of rows for the test below.
    void heartbeatCarriesIdsAndFlavour_data();
    void heartbeatCarriesIdsAndFlavour();
    void twoVehiclesRunAtOnce();
    void commandsAreAnsweredAsConfigured();
    void requestedMessagesAreAnswered();
    void autopilotVersionCanStayUnanswered();
    void recordKeepsTheWireOrder();
    void parametersInBothEncodings();
    void silenceAndResumePerLink();
    void lossWithASeedDropsTheConfiguredFraction();
    void delayAndReordering();
    void rebootDropsTheConnectionAndComesBack();
};

// The rows also pin down defaults. Where an option is left out, the expected columns hold the
// vehicle's own value: PX4 as autopilot, system 1, component 1, and a custom mode of 0x10000 for
// PX4 or 0 for ArduPilot.
void SimVehicleTest::heartbeatCarriesIdsAndFlavour_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("customMode");

    const int px4 = MAV_AUTOPILOT_PX4;
    const int ardupilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    QTest::newRow("px4 quadrotor over udp")
        << "udp" << QStringList{"--sysid", "42"} << 42 << 1 << px4 << int(MAV_TYPE_QUADROTOR) << 0x10000;
    QTest::newRow("ardupilot plane over tcp")
        << "tcp" << QStringList{"--autopilot", "ardupilot", "--type", "fixedwing", "--sysid", "7", "--custom-mode", "10"}
        << 7 << 1 << ardupilot << int(MAV_TYPE_FIXED_WING) << 10;
    QTest::newRow("px4 vtol, component 2")
        << "udp" << QStringList{"--type", "vtol", "--sysid", "200", "--compid", "2"} << 200 << 2 << px4
        << int(MAV_TYPE_VTOL_FIXEDROTOR) << 0x10000;
    // Gives the autopilot by its MAVLink number instead of its name, and leaves system id and
    // custom mode to the defaults.
    QTest::newRow("ardupilot sub over tcp")
        << "tcp" << QStringList{"--autopilot", "3", "--type", "sub"} << 1 << 1 << ardupilot << int(MAV_TYPE_SUBMARINE) << 0;
}

void SimVehicleTest::heartbeatCarriesIdsAndFlavour()
{
    QFETCH(QString, transport);
    QFETCH(QStringList, options);
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(int, customMode);

    Wire wire;
    ZvtSimVehicle sim;
    // Started before the vehicle boots and sends its first heartbeat.
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (transport == QLatin1String("udp")) {
        // Over UDP the vehicle sends first, so the receiving port must exist before it starts.
        // Over TCP the order is reversed: the vehicle has to listen before the wire can connect.
        const quint16 port = wire.bindUdp();
        QVERIFY(sim.start(QStringList{"--udp-target", target(port), "--rate", "0"} + options));
    } else {
        // With port 0 the vehicle chooses one itself, and sim.port() tells which.
        QVERIFY(sim.start(QStringList{"--tcp", "0", "--rate", "0"} + options));
        QVERIFY(sim.port() != 0);
        QVERIFY(wire.connectTcp(sim.port()));
    }
    QCOMPARE(sim.readyInfo().value("sysid").toInt(), sysid);

    const auto heartbeat = wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000);
    QVERIFY(heartbeat);
    QCOMPARE(int(heartbeat->sysid), sysid);
    QCOMPARE(int(heartbeat->compid), compid);
    mavlink_heartbeat_t hb;
    mavlink_msg_heartbeat_decode(&*heartbeat, &hb);
    QCOMPARE(int(hb.autopilot), autopilot);
    QCOMPARE(int(hb.type), type);
    QCOMPARE(int(hb.custom_mode), customMode);
    // The same in each row: a fresh vehicle is disarmed. The armed flag is 128, which 81 does not
    // contain, and that agrees with the standby state checked next.
    QCOMPARE(int(hb.base_mode), 81);
    QCOMPARE(int(hb.system_status), int(MAV_STATE_STANDBY));
    QCOMPARE(int(hb.mavlink_version), 3);

    // The next one comes unasked, a period after the boot at the earliest (a timer may run out a twentieth early).
    QVERIFY(wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000, {}, wire.count()));
    // With a period of 1000 ms, a timer a twentieth early fires after 950 ms. The clock started
    // before the vehicle did, so its start-up time can only add to the figure.
    QVERIFY2(sinceStart.elapsed() >= 950, qPrintable(QString::number(sinceStart.elapsed())));
    QVERIFY(sim.stop());
}

// Both vehicles send to one socket, and the system id in each frame is what tells them apart.
void SimVehicleTest::twoVehiclesRunAtOnce()
{
    Wire wire;
    const quint16 port = wire.bindUdp();
    ZvtSimVehicle first;
    ZvtSimVehicle second;
    QVERIFY(first.start({"--udp-target", target(port), "--sysid", "1", "--rate", "0"}));
    QVERIFY(second.start({"--udp-target", target(port), "--sysid", "2", "--autopilot", "ardupilot", "--rate", "0"}));
    QVERIFY(first.port() != second.port());
    const auto from = [](int sysid) { return [sysid](const mavlink_message_t &m) { return m.sysid == sysid; }; };
    QVERIFY(wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000, from(1)));
    // Searches from the first frame again, so a heartbeat the second vehicle sent while the test
    // waited for the first still counts.
    const auto other = wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000, from(2));
    QVERIFY(other);
    QCOMPARE(int(mavlink_msg_heartbeat_get_autopilot(&*other)), int(MAV_AUTOPILOT_ARDUPILOTMEGA));
}

void SimVehicleTest::commandsAreAnsweredAsConfigured()
{
    ZvtSimVehicle sim;
    // The options name commands in three ways: without the prefix, with it, and by number. 246 is
    // the reboot command and 176 is DO_SET_MODE, both sent below. Periodic heartbeats are off, so
    // the one asked for near the end is the only one.
    QVERIFY(sim.start({"--udp", "0", "--sysid", "3", "--heartbeat-rate", "0", "--rate", "0",
                       "--command", "COMPONENT_ARM_DISARM=drop=2",
                       "--command", "MAV_CMD_PREFLIGHT_CALIBRATION=progress=2,interval=50",
                       "--command", "246=denied",
                       "--command", "176=never"}));
    Wire wire;
    wire.bindUdp();
    wire.sendTo(sim.port());

    // The first two tries go unanswered, the third is accepted, and the vehicle is armed.
    for (uint8_t confirmation = 0; confirmation < 3; ++confirmation)
        wire.commandLong(3, MAV_CMD_COMPONENT_ARM_DISARM, 1, 0, confirmation);
    const auto armed = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000, ackOf(MAV_CMD_COMPONENT_ARM_DISARM));
    QVERIFY(armed);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&*armed)), int(MAV_RESULT_ACCEPTED));
    // The ack must name the sender of the command as its target, so that a station among several
    // can tell whose command was answered.
    QCOMPARE(int(mavlink_msg_command_ack_get_target_system(&*armed)), int(kGcsSystem));
    QCOMPARE(int(mavlink_msg_command_ack_get_target_component(&*armed)), int(kGcsComponent));
    QCOMPARE(int(armed->sysid), 3);

    // IN_PROGRESS twice, then the result.
    wire.commandLong(3, MAV_CMD_PREFLIGHT_CALIBRATION, 1);
    // A running total: one ack from arming, two reports of progress and one final result.
    QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_COMMAND_ACK, 4, 5000));
    const QList<mavlink_message_t> calibration = wire.all(MAVLINK_MSG_ID_COMMAND_ACK, ackOf(MAV_CMD_PREFLIGHT_CALIBRATION));
    QCOMPARE(calibration.size(), 3);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&calibration[0])), int(MAV_RESULT_IN_PROGRESS));
    // Two reports before the result split the work into thirds: 1/3 gives 33 and 2/3 gives 67
    // after rounding.
    QCOMPARE(int(mavlink_msg_command_ack_get_progress(&calibration[0])), 33);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&calibration[1])), int(MAV_RESULT_IN_PROGRESS));
    QCOMPARE(int(mavlink_msg_command_ack_get_progress(&calibration[1])), 67);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&calibration[2])), int(MAV_RESULT_ACCEPTED));

    wire.commandLong(3, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1);
    const auto denied = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000, ackOf(MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN));
    QVERIFY(denied);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&*denied)), int(MAV_RESULT_DENIED));

    // A command for another system is not answered; nor is one configured "never". A later command that is
    // answered shows that nothing else is coming: the vehicle answers in order.
    wire.commandLong(4, MAV_CMD_NAV_TAKEOFF);
    // Configured as "never", so no ack may come. The COMMAND_INT below goes out after it and
    // serves as the marker.
    wire.commandLong(3, MAV_CMD_DO_SET_MODE, 1, 4);
    mavlink_message_t commandInt;
    // COMMAND_INT carries latitude and longitude as integers in units of 1e-7 degrees, so
    // 465190000 stands for 46.519 degrees.
    mavlink_msg_command_int_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &commandInt, 3, 1, MAV_FRAME_GLOBAL,
                                      MAV_CMD_DO_REPOSITION, 0, 0, -1, 0, 0, 0, 465190000, 65660000, 420);
    wire.send(commandInt);
    const auto reposition = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000, ackOf(MAV_CMD_DO_REPOSITION));
    QVERIFY(reposition);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&*reposition)), int(MAV_RESULT_ACCEPTED));
    QVERIFY(wire.all(MAVLINK_MSG_ID_COMMAND_ACK, ackOf(MAV_CMD_DO_SET_MODE)).isEmpty());
    QVERIFY(wire.all(MAVLINK_MSG_ID_COMMAND_ACK, ackOf(MAV_CMD_NAV_TAKEOFF)).isEmpty());
    // Still one: the two tries that were to be dropped have not been answered late either.
    QCOMPARE(wire.all(MAVLINK_MSG_ID_COMMAND_ACK, ackOf(MAV_CMD_COMPONENT_ARM_DISARM)).size(), 1);

    // The arm command took effect: the next heartbeat says armed and active.
    QVERIFY(sim.command("heartbeat"));
    // Searching from the first frame is right only because periodic heartbeats are off. Otherwise
    // one sent before arming would match first.
    const auto heartbeat = wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000);
    QVERIFY(heartbeat);
    QVERIFY(mavlink_msg_heartbeat_get_base_mode(&*heartbeat) & MAV_MODE_FLAG_SAFETY_ARMED);
    QCOMPARE(int(mavlink_msg_heartbeat_get_system_status(&*heartbeat)), int(MAV_STATE_ACTIVE));

    // The record holds all three arm commands, with their confirmation counts.
    const QList<ZvtSimVehicle::Message> arms = [&] {
        QList<ZvtSimVehicle::Message> list;
        for (const auto &m : sim.received("COMMAND_LONG"))
            if (int(m.number("command")) == MAV_CMD_COMPONENT_ARM_DISARM) list.append(m);
        return list;
    }();
    QCOMPARE(arms.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(arms[i].number("confirmation"), double(i));
    QCOMPARE(sim.received("COMMAND_INT").size(), 1);
    // A float could not hold this value: near it floats lie 32 apart, and 465190000 falls halfway
    // between two of them. An exact match shows that the coordinate kept its full precision on the
    // way into the record.
    QCOMPARE(sim.received("COMMAND_INT").first().number("x"), 465190000.0);
    QVERIFY(sim.stop());
}

void SimVehicleTest::requestedMessagesAreAnswered()
{
    ZvtSimVehicle sim;
    // CURRENT_MODE is set to be answered before its ack and its own periodic sending is turned
    // off, so the order check further down sees only frames that were asked for.
    QVERIFY(sim.start({"--udp", "0", "--heartbeat-rate", "0", "--rate", "0", "--capabilities", "MISSION_INT|MAVLINK2",
                       "--flight-sw-version", "1.2.3-255", "--uid2", "0102030405060708090a0b0c0d0e0f101112",
                       "--request-message", "CURRENT_MODE=before-ack", "--set", "currentModeRate=0"}));
    Wire wire;
    wire.bindUdp();
    wire.sendTo(sim.port());

    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
    const auto version = wire.waitFor(MAVLINK_MSG_ID_AUTOPILOT_VERSION, 5000);
    QVERIFY(version);
    // No wait is needed: without "before-ack" the ack goes out ahead of the message, so it is here
    // once the version is.
    const auto ack = wire.all(MAVLINK_MSG_ID_COMMAND_ACK, ackOf(MAV_CMD_REQUEST_MESSAGE));
    QCOMPARE(ack.size(), 1);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&ack[0])), int(MAV_RESULT_ACCEPTED));
    mavlink_autopilot_version_t av;
    mavlink_msg_autopilot_version_decode(&*version, &av);
    QCOMPARE(quint64(av.capabilities), quint64(MAV_PROTOCOL_CAPABILITY_MISSION_INT | MAV_PROTOCOL_CAPABILITY_MAVLINK2));
    // One byte for each part of the version, the major number on top: 1, 2, 3 and 255 give 01 02
    // 03 ff.
    QCOMPARE(quint32(av.flight_sw_version), quint32(0x010203ff));
    QCOMPARE(int(av.uid2[0]), 1);
    // The option holds 18 bytes, 01 to 12 in hex. Checking the first and the last shows that the
    // order and the full length survive.
    QCOMPARE(int(av.uid2[17]), 0x12);
    QCOMPARE(int(version->sysid), 1);

    // Not in node-mavlink: defined by the vehicle, checked here by the station's own library (CRC extra included).
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_PROTOCOL_VERSION);
    const auto protocol = wire.waitFor(MAVLINK_MSG_ID_PROTOCOL_VERSION, 5000);
    QVERIFY(protocol);
    QCOMPARE(int(mavlink_msg_protocol_version_get_version(&*protocol)), 200);
    QCOMPARE(int(mavlink_msg_protocol_version_get_min_version(&*protocol)), 100);

    // Standard modes: the second mode of the PX4 list, and all of them with index 0.
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AVAILABLE_MODES, 2);
    // The second parameter of the request picks the mode, counted from 1.
    const auto mode = wire.waitFor(MAVLINK_MSG_ID_AVAILABLE_MODES, 5000);
    QVERIFY(mode);
    mavlink_available_modes_t am;
    mavlink_msg_available_modes_decode(&*mode, &am);
    QCOMPARE(int(am.mode_index), 2);
    QCOMPARE(int(am.number_modes), 10);
    QCOMPARE(int(am.standard_mode), int(MAV_STANDARD_MODE_ALTITUDE_HOLD));
    // The bookmark for the out-of-range check below, so that only acks from here on are looked at.
    const int before = wire.count();
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AVAILABLE_MODES, 0);
    // One mode from the single request and ten from the request for all of them.
    QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_AVAILABLE_MODES, 11, 5000));
    // One past the ten modes there are. The request has to be denied instead of being accepted
    // with nothing to follow.
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AVAILABLE_MODES, 11);
    const auto outOfRange = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000,
        [](const mavlink_message_t &m) { return mavlink_msg_command_ack_get_result(&m) != MAV_RESULT_ACCEPTED; }, before);
    QVERIFY(outOfRange);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&*outOfRange)), int(MAV_RESULT_DENIED));

    // "before-ack": the message comes first.
    const int start = wire.count();
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_CURRENT_MODE);
    QVERIFY(wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000, {}, start));
    // The order is read off by position, which works because the denied ack above was the last
    // answer still due. If the ack had come first, this check would end the test before the next
    // line reads an entry that might not exist.
    QCOMPARE(wire.received().at(start).msgid, uint32_t(MAVLINK_MSG_ID_CURRENT_MODE));
    QCOMPARE(wire.received().at(start + 1).msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_ACK));

    // Nobody provides component metadata.
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_COMPONENT_METADATA);
    const auto unsupported = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000,
        [](const mavlink_message_t &m) { return mavlink_msg_command_ack_get_result(&m) == MAV_RESULT_UNSUPPORTED; });
    QVERIFY(unsupported);
    QVERIFY(sim.stop());
}

// The request left unanswered goes out first. Since the vehicle answers in order, the home
// position arriving shows that nothing more is coming for the version request.
void SimVehicleTest::autopilotVersionCanStayUnanswered()
{
    ZvtSimVehicle sim;
    QVERIFY(sim.start({"--udp", "0", "--autopilot", "ardupilot", "--heartbeat-rate", "0", "--rate", "0",
                       "--no-autopilot-version"}));
    Wire wire;
    wire.bindUdp();
    wire.sendTo(sim.port());
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_HOME_POSITION);
    QVERIFY(wire.waitFor(MAVLINK_MSG_ID_HOME_POSITION, 5000));
    // Two requests, one ack: the option holds back the ack as well as the message. The record
    // still shows both, so the request was received and not lost.
    QCOMPARE(wire.all(MAVLINK_MSG_ID_COMMAND_ACK).size(), 1);
    QVERIFY(wire.all(MAVLINK_MSG_ID_AUTOPILOT_VERSION).isEmpty());
    QCOMPARE(sim.received("COMMAND_LONG").size(), 2);
}

void SimVehicleTest::recordKeepsTheWireOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logFile = dir.filePath("received.jsonl");
    ZvtSimVehicle sim;
    QVERIFY(sim.start({"--udp", "0", "--heartbeat-rate", "0", "--rate", "0", "--log", logFile}));
    Wire wire;
    // Kept to compare with the peer address in each record entry.
    const quint16 own = wire.bindUdp();
    wire.sendTo(sim.port());

    wire.heartbeat();
    mavlink_message_t m;
    // Index -1 asks for the parameter by name.
    mavlink_msg_param_request_read_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1, "NAV_SPEED", -1);
    wire.send(m);
    wire.commandLong(1, MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AUTOPILOT_VERSION);
    mavlink_msg_mission_request_list_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1, MAV_MISSION_TYPE_FENCE);
    wire.send(m);
    mavlink_msg_param_request_list_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 0);
    wire.send(m);

    // Waiting for the last message sent is enough, as the four before it must already be in the
    // record if the order is kept.
    QVERIFY(sim.waitForMessage("PARAM_REQUEST_LIST", 5000));
    const QStringList expected{"HEARTBEAT", "PARAM_REQUEST_READ", "COMMAND_LONG", "MISSION_REQUEST_LIST", "PARAM_REQUEST_LIST"};
    QStringList names;
    for (const auto &r : sim.received()) names << r.name;
    QCOMPARE(names, expected);
    for (int i = 0; i < sim.receivedCount(); ++i) {
        const auto &r = sim.received().at(i);
        // Entries are numbered from 1 while the list counts from 0.
        QCOMPARE(r.n, qint64(i + 1));
        QCOMPARE(r.sysid, int(kGcsSystem));
        QCOMPARE(r.compid, int(kGcsComponent));
        QCOMPARE(r.link, QString("udp0"));
        QCOMPARE(r.peer, target(own));
        if (i > 0) {
            // Sequence numbers are one byte and wrap: after 255 comes (255 + 1) & 255 = 0. Only
            // the step is checked, not the starting value, because earlier tests have already
            // moved the shared count on.
            QCOMPARE(r.seq, (sim.received().at(i - 1).seq + 1) & 255);
            QVERIFY(r.t >= sim.received().at(i - 1).t);
        }
    }
    QCOMPARE(sim.received().at(1).text("param_id"), QString("NAV_SPEED"));
    QCOMPARE(sim.received().at(1).number("param_index"), -1.0);
    // The requested message id travels in a float parameter, so it comes back from the record as a
    // number.
    QCOMPARE(sim.received().at(2).number("param1"), double(MAVLINK_MSG_ID_AUTOPILOT_VERSION));
    QCOMPARE(sim.received().at(3).number("mission_type"), double(MAV_MISSION_TYPE_FENCE));

    // The answers came back in the same order; the fence list is empty.
    const auto fence = wire.waitFor(MAVLINK_MSG_ID_MISSION_COUNT, 5000);
    QVERIFY(fence);
    QCOMPARE(int(mavlink_msg_mission_count_get_count(&*fence)), 0);
    QCOMPARE(int(mavlink_msg_mission_count_get_mission_type(&*fence)), int(MAV_MISSION_TYPE_FENCE));

    // The file holds the same lines.
    QVERIFY(sim.stop());
    // Read after stop(), when the vehicle no longer writes to it.
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList fromFile;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Each line is one JSON object. Splitting at the newlines leaves an empty piece after the
        // last one, which is skipped.
        if (!line.isEmpty()) fromFile << QJsonDocument::fromJson(line).object().value("name").toString();
    }
    QCOMPARE(fromFile, expected);
}

void SimVehicleTest::parametersInBothEncodings()
{
    // PX4: byte-wise values, the hash first.
    {
        ZvtSimVehicle sim;
        QVERIFY(sim.start({"--udp", "0", "--heartbeat-rate", "0", "--rate", "0", "--param", "EXTRA_GAIN=0.25"}));
        Wire wire;
        wire.bindUdp();
        wire.sendTo(sim.port());
        mavlink_message_t m;
        mavlink_msg_param_request_list_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 0);
        wire.send(m);
        // The hash entry and seven parameters: six built in and the one added with --param.
        QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_PARAM_VALUE, 8, 5000));
        const auto values = wire.all(MAVLINK_MSG_ID_PARAM_VALUE);
        mavlink_param_value_t hash;
        mavlink_msg_param_value_decode(&values[0], &hash);
        QCOMPARE(QByteArray(hash.param_id, 11), QByteArray("_HASH_CHECK"));
        // The hash is no member of the table: its index is 65535, and the count of 7 leaves it
        // out.
        QCOMPARE(int(hash.param_index), 65535);
        QCOMPARE(int(hash.param_type), int(MAV_PARAM_TYPE_UINT32));
        QCOMPARE(int(hash.param_count), 7);
        for (int i = 1; i < 8; ++i) {
            mavlink_param_value_t v;
            mavlink_msg_param_value_decode(&values[i], &v);
            // The hash takes position 0 of the answers, so parameter index i - 1 sits at position
            // i. The entry at position 5 below is therefore index 4.
            QCOMPARE(int(v.param_index), i - 1);
            QCOMPARE(int(v.param_count), 7);
        }
        mavlink_param_value_t failsafe;
        mavlink_msg_param_value_decode(&values[5], &failsafe);
        QCOMPARE(QByteArray(failsafe.param_id), QByteArray("FAILSAFE_ACT"));
        int32_t bits;
        // The float field only carries the four bytes of the integer. They have to be copied out,
        // since the bits of -1 read as a float are NaN, which equals nothing.
        memcpy(&bits, &failsafe.param_value, 4);
        QCOMPARE(bits, -1);
        mavlink_param_value_t trim;
        mavlink_msg_param_value_decode(&values[2], &trim);
        // An 8-bit value occupies just the first byte of the field, so only that byte is read, as
        // signed.
        QCOMPARE(int(int8_t(reinterpret_cast<const uint8_t *>(&trim.param_value)[0])), -3);
        mavlink_param_value_t gain;
        mavlink_msg_param_value_decode(&values[7], &gain);
        QCOMPARE(QByteArray(gain.param_id), QByteArray("EXTRA_GAIN"));
        QCOMPARE(gain.param_value, 0.25f);

        // A byte-wise write of -5 is echoed.
        const int from = wire.count();
        float minusFive;
        const int32_t five = -5;
        // The bits of -5 are a NaN pattern as well; copying them keeps the value intact where a
        // cast would send the float -5.0.
        memcpy(&minusFive, &five, 4);
        mavlink_msg_param_set_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1, "FAILSAFE_ACT", minusFive,
                                        MAV_PARAM_TYPE_INT32);
        wire.send(m);
        // The list above already delivered this parameter, so the search starts at the bookmark to
        // find the echo.
        const auto echo = wire.waitFor(MAVLINK_MSG_ID_PARAM_VALUE, 5000, {}, from);
        QVERIFY(echo);
        mavlink_param_value_t e;
        mavlink_msg_param_value_decode(&*echo, &e);
        memcpy(&bits, &e.param_value, 4);
        QCOMPARE(bits, -5);
        QCOMPARE(int(e.param_index), 4);
        // Asks the vehicle for its table, which shows that the write was stored and not merely
        // echoed.
        const auto table = sim.control("params").value("result").toArray();
        QCOMPARE(table.at(4).toObject().value("value").toInt(), -5);
        QVERIFY(sim.stop());
    }
    // ArduPilot over TCP: values cast to float, no hash, reads by index.
    {
        ZvtSimVehicle sim;
        QVERIFY(sim.start({"--tcp", "0", "--autopilot", "ardupilot", "--heartbeat-rate", "0", "--rate", "0"}));
        Wire wire;
        QVERIFY(wire.connectTcp(sim.port()));
        mavlink_message_t m;
        mavlink_msg_param_request_list_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1);
        wire.send(m);
        // The same six built-in parameters, without a hash in front, so position and index agree
        // here.
        QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_PARAM_VALUE, 6, 5000));
        const auto values = wire.all(MAVLINK_MSG_ID_PARAM_VALUE);
        mavlink_param_value_t cells;
        mavlink_msg_param_value_decode(&values[0], &cells);
        QCOMPARE(QByteArray(cells.param_id), QByteArray("BAT_CELLS"));
        QCOMPARE(cells.param_value, 4.0f);
        // In this encoding -1 arrives as the plain float -1.0 and can be compared directly,
        // although the parameter is an integer.
        QCOMPARE(mavlink_msg_param_value_get_param_value(&values[4]), -1.0f);
        QCOMPARE(mavlink_msg_param_value_get_param_value(&values[1]), -3.0f);

        mavlink_msg_param_set_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1, "RTL_ALT_M", 45.0f,
                                        MAV_PARAM_TYPE_INT16);
        wire.send(m);
        // Index 2 instead of -1 selects by position. It is the parameter just written, so the read
        // must return the new value.
        mavlink_msg_param_request_read_pack_chan(kGcsSystem, kGcsComponent, MAVLINK_COMM_0, &m, 1, 1, "", 2);
        wire.send(m);
        // A running total again: six from the list, the echo of the write at position 6 and the
        // answer to the read at position 7.
        QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_PARAM_VALUE, 8, 5000));
        const auto after = wire.all(MAVLINK_MSG_ID_PARAM_VALUE);
        QCOMPARE(mavlink_msg_param_value_get_param_value(&after[6]), 45.0f);
        QCOMPARE(mavlink_msg_param_value_get_param_value(&after[7]), 45.0f);
        QCOMPARE(int(mavlink_msg_param_value_get_param_index(&after[7])), 2);
        QVERIFY(sim.stop());
    }
}

void SimVehicleTest::silenceAndResumePerLink()
{
    Wire udp;
    const quint16 port = udp.bindUdp();
    ZvtSimVehicle sim;
    // One vehicle with two links that carry the same telemetry. The links are named by kind and
    // number, udp0 and tcp0.
    QVERIFY(sim.start({"--udp-target", target(port), "--tcp", "0", "--rate", "20", "--telemetry", "ATTITUDE"}));
    QCOMPARE(sim.port("udp0"), sim.port(0));
    Wire tcp;
    QVERIFY(tcp.connectTcp(sim.port("tcp0")));
    QVERIFY(udp.waitFor(MAVLINK_MSG_ID_ATTITUDE, 5000));
    QVERIFY(tcp.waitFor(MAVLINK_MSG_ID_ATTITUDE, 5000));

    // Only the UDP link goes quiet; what was under way when the command was taken may still come in.
    QVERIFY(sim.silence("udp0"));
    // Taken after the command, so the growth checked below happened while UDP was silent.
    const int tcpBefore = tcp.count();
    // At 20 frames a second one is due every 50 ms, so half a second of quiet is about ten frames
    // missing and no mere pause.
    QVERIFY(udp.fallsQuiet(3, 500));
    QVERIFY(tcp.count() > tcpBefore);

    QVERIFY(sim.silence());
    QVERIFY(tcp.fallsQuiet(3, 500));
    // Telemetry held back by silence is counted as suppressed, apart from frames dropped by the
    // loss option. runLoss() depends on that distinction.
    QVERIFY(sim.stats().value("sent").toObject().value("ATTITUDE").toObject().value("suppressed").toInt() > 0);

    QVERIFY(sim.resume());
    // The count is taken as the call is made, so only a frame from after the resume can satisfy
    // it.
    QVERIFY(udp.waitFor(MAVLINK_MSG_ID_ATTITUDE, 2000, {}, udp.count()));
    QVERIFY(tcp.waitFor(MAVLINK_MSG_ID_ATTITUDE, 2000, {}, tcp.count()));

    // A message put on the wire by the test, on one link only.
    const int udpBefore = udp.count();
    QVERIFY(sim.send("STATUSTEXT", {{"severity", 4}, {"text", "battery low"}}, {{"link", "tcp0"}}));
    const auto text = tcp.waitFor(MAVLINK_MSG_ID_STATUSTEXT, 5000);
    QVERIFY(text);
    mavlink_statustext_t st;
    mavlink_msg_statustext_decode(&*text, &st);
    QCOMPARE(QByteArray(st.text), QByteArray("battery low"));
    QCOMPARE(int(st.severity), 4);
    // Telemetry runs on both links again, so the absence of the text on UDP is due to the link
    // option and not to a silent link.
    QVERIFY(udp.all(MAVLINK_MSG_ID_STATUSTEXT, {}, udpBefore).isEmpty());
    QVERIFY(sim.stop());
}

// The MAVLink sequence numbers of the ATTITUDE frames a vehicle with this seed lets through, the vehicle's
// counts of attempted and dropped frames, and what arrived.
struct LossRun
{
    // In order of arrival; a number missing between two neighbours is a dropped frame.
    QList<int> seqs;
    // Without the suppressed frames, so that it counts just those that were exposed to the loss
    // option.
    int attempted = 0;
    int dropped = 0;
    int written = 0;
};

// Plays one vehicle until `frames` have arrived and returns the tally. QVERIFY returns without a
// value and cannot be used here, so a failed start gives an empty run, which the callers' size
// checks turn into a failure.
static LossRun runLoss(int seed, int frames)
{
    LossRun run;
    Wire wire;
    const quint16 port = wire.bindUdp();
    ZvtSimVehicle sim;
    // Heartbeats and modes are switched off because each frame sent takes a sequence number. Other
    // messages in between would look like gaps in the ATTITUDE numbers.
    if (!sim.start({"--udp-target", target(port), "--heartbeat-rate", "0", "--modes", "none", "--rate", "250",
                    "--telemetry", "ATTITUDE", "--loss", "0.25", "--loss-messages", "ATTITUDE", "--seed",
                    QString::number(seed)}))
        return run;
    // With a quarter lost, about 187 of the 250 frames a second arrive, so 400 take a little over
    // two seconds. A timeout is not reported here; the caller sees it as too few frames.
    wire.waitForCount(MAVLINK_MSG_ID_ATTITUDE, frames, 20000);
    // Stops the counters before they are read, and the quiet period after it lets frames under way
    // arrive. Otherwise the vehicle could have written more than the wire has received.
    sim.silence();
    wire.fallsQuiet(10, 200);
    const QJsonObject attitude = sim.stats().value("sent").toObject().value("ATTITUDE").toObject();
    // Telemetry goes on being attempted during the silence. If 600 were attempted and 60 of them
    // suppressed, 540 were exposed to loss, and the fraction must be taken from those.
    run.attempted = attitude.value("attempted").toInt() - attitude.value("suppressed").toInt();
    run.dropped = attitude.value("dropped").toInt();
    run.written = attitude.value("written").toInt();
    for (const auto &m : wire.all(MAVLINK_MSG_ID_ATTITUDE)) run.seqs << m.seq;
    sim.stop();
    return run;
}

void SimVehicleTest::lossWithASeedDropsTheConfiguredFraction()
{
    const LossRun run = runLoss(11, 400);
    QVERIFY(run.seqs.size() >= 400);
    // Everything written must have arrived. A frame lost on the way would otherwise appear as a
    // gap that the vehicle did not count as a drop.
    QCOMPARE(run.seqs.size(), run.written);
    const double fraction = double(run.dropped) / run.attempted;
    // The configured 0.25, give or take 0.05. Some 530 attempts are needed for 400 arrivals, and
    // the fixed seed keeps the result from varying by chance.
    QVERIFY2(fraction > 0.2 && fraction < 0.3, qPrintable(QString::number(fraction)));

    // Dropped frames still took their sequence numbers: the gaps add up to the drops.
    int gaps = run.seqs.first();
    // Numbering starts at 0 at boot, so the first number received equals the drops before it. The
    // mask handles the wrap: from 254 to 1 gives (1 - 254 - 1) & 255 = 2, the missing 255 and 0.
    for (int i = 1; i < run.seqs.size(); ++i) gaps += (run.seqs[i] - run.seqs[i - 1] - 1) & 255;
    QCOMPARE(gaps, run.dropped);

    // The same seed drops the same frames.
    const LossRun again = runLoss(11, 200);
    QVERIFY(again.seqs.size() >= 200);
    // The two runs end at different lengths, so only the first 150 arrivals are compared, which
    // both are sure to have.
    QCOMPARE(again.seqs.mid(0, 150), run.seqs.mid(0, 150));
}

void SimVehicleTest::delayAndReordering()
{
    {
        ZvtSimVehicle sim;
        QVERIFY(sim.start({"--udp", "0", "--heartbeat-rate", "0", "--rate", "0", "--delay", "300"}));
        Wire wire;
        wire.bindUdp();
        wire.sendTo(sim.port());
        QElapsedTimer timer;
        // Started before the command is sent, so the measured time covers the whole delay. The
        // check allows 10 ms less than the configured 300 for the accuracy of timers.
        timer.start();
        wire.commandLong(1, MAV_CMD_NAV_LAND);
        QVERIFY(wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000));
        QVERIFY2(timer.elapsed() >= 290, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(sim.stop());
    }
    {
        Wire wire;
        const quint16 port = wire.bindUdp();
        ZvtSimVehicle sim;
        QVERIFY(sim.start({"--udp-target", target(port), "--heartbeat-rate", "0", "--rate", "100", "--telemetry",
                           "ATTITUDE", "--reorder", "0.3", "--seed", "5"}));
        QVERIFY(wire.waitForCount(MAVLINK_MSG_ID_ATTITUDE, 100, 10000));
        const auto frames = wire.all(MAVLINK_MSG_ID_ATTITUDE);
        int backwards = 0;
        QSet<int> seen;
        for (int i = 0; i < frames.size(); ++i) {
            seen.insert(frames[i].seq);
            // The step modulo 256 tells the direction: from 5 to 3 gives 254, more than 128, so
            // backwards; from 255 to 0 gives 1, an ordinary step forward across the wrap.
            if (i > 0 && ((frames[i].seq - frames[i - 1].seq) & 255) > 128) ++backwards;
        }
        QVERIFY(backwards > 5);
        // No number may come twice: reordering must move frames, not repeat them. This holds only
        // while fewer than 256 frames are compared, since the one-byte numbers start over after
        // that.
        QCOMPARE(seen.size(), frames.size());
        QVERIFY(sim.stop());
    }
}

void SimVehicleTest::rebootDropsTheConnectionAndComesBack()
{
    ZvtSimVehicle sim;
    QVERIFY(sim.start({"--tcp", "0", "--rate", "0", "--reboot-time", "300"}));
    Wire wire;
    QVERIFY(wire.connectTcp(sim.port()));
    QVERIFY(sim.waitForEvent("peer", 5000));
    QVERIFY(wire.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000));
    // A bookmark in the event list, so the boot event from the start of the vehicle cannot pass
    // for the one after the reboot.
    const int events = int(sim.events().size());
    wire.commandLong(1, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, 1);
    // The ack has to reach the station before the vehicle closes the connection, or the station
    // could not tell an accepted reboot from a lost link.
    const auto ack = wire.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, 5000);
    QVERIFY(ack);
    QCOMPARE(int(mavlink_msg_command_ack_get_result(&*ack)), int(MAV_RESULT_ACCEPTED));
    QVERIFY(wire.waitForDisconnect(5000));
    QVERIFY(sim.waitForEvent("down", 5000, events));
    // Searches from the same bookmark as "down", so an event that already came during the previous
    // wait is found too.
    QVERIFY(sim.waitForEvent("boot", 5000, events));

    // A new wire has an empty list and a fresh parser, so the heartbeat found below can only come
    // from the rebooted vehicle.
    Wire again;
    QVERIFY(again.connectTcp(sim.port()));
    const auto heartbeat = again.waitFor(MAVLINK_MSG_ID_HEARTBEAT, 5000);
    QVERIFY(heartbeat);
    // Counters start again at boot; the first heartbeat went out before the connection was back.
    QVERIFY(heartbeat->seq <= 1);
    QVERIFY(sim.stop());
}

// Provides a main() with a core application, which sockets, timers and event loops need, but
// without a GUI. The moc output is included below because the classes with Q_OBJECT are defined in
// this source file.
QTEST_GUILESS_MAIN(SimVehicleTest)
#include "SimVehicleTest.moc"
