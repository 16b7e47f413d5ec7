/*
 * Sends MAVLink frames over UDP and checks what the protocol singleton makes of them: parsed
 * messages, loss counts, version changes, forwarding and telemetry log files. A test creates links
 * with _createLink(), builds frames with _frame() and sends them from one shared socket; results
 * come back through signals, so tests wait on spies before they look. The singleton, the settings,
 * the temporary folder and the log folder are shared by the tests. init() resets settings and
 * empties both folders before a test; cleanup() closes the log, disconnects the links and restores
 * the protocol version after it.
 */
#include "AppSettings.h"
#include "CommsTestSupport.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UDPConfiguration.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The test's own temporary directory, and the folder inside it that TMPDIR points at.
QString s_privateRoot;
// Set once in main() before the tests run; init() checks that the temporary path in use is this
// folder before it deletes anything.
QString s_privateTemp;

// Removes path with its content, but only a directory inside root: never the system's temporary directory or
// anything else outside the test's own folders.
bool removeInside(const QString &path, const QString &root)
{
    // canonicalFilePath() resolves symbolic links and dots, and gives an empty string for a path
    // that doesn't exist. A missing folder is therefore refused, so callers must know that the
    // path exists.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // The added slash makes the match end at a whole folder name: with root /t/ab, the path /t/abc
    // is refused. The root itself is refused too.
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty()
        || !canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'))) {
        qWarning() << "refusing to remove" << path << "outside" << root;
        return false;
    }
    return QDir(canonicalPath).removeRecursively();
}

} // namespace

// The endpoint behind real UDP links on 127.0.0.1: frames are sent from sockets of the test, as a vehicle
// would send them.
class MAVLinkProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lossStatistics_data();
    void lossStatistics();
    void lossIsPerLink();
    void statusEvery31Frames();
    void badInput_data();
    void badInput();
    void splitFrame();
    void versionSwitch();
    void heartbeatInfo();
    void forwarding();
    void telemetryLog();
    void telemetryLogNotArmed_data();
    void telemetryLogNotArmed();
    void telemetryLogNamesWithinOneSecond();
    void telemetryLogKeptWhenSaveFails();
    void orphanedLogs();
    void replayIsNotLogged();
    void sentBytesWithoutSigningKey();

private:
    // A null link means that creation failed, so the tests check it before use.
    struct TestLink {
        SharedLinkInterfacePtr link;
        quint16 port = 0;
    };

    TestLink _createLink(const QString &name, bool forwarding = false, quint16 forwardTo = 0);
    void _send(const TestLink &link, const QByteArray &bytes);
    static QByteArray _frame(uint8_t sysid, uint8_t compid, uint8_t seq, bool mavlink1 = false, uint8_t baseMode = 0,
                             uint32_t msgid = MAVLINK_MSG_ID_HEARTBEAT);
    static QByteArray _setupSigningFrame(uint8_t seq);
    static qsizetype _receivedSize(const QSignalSpy &chunks);
    void _finishLog();
    QString _telemetryDir() const;

    QUdpSocket _vehicle;
    // Holds shared pointers to the links, so that cleanup() can disconnect them whatever way the
    // test ended.
    QList<TestLink> _links;
};

void MAVLinkProtocolTest::initTestCase()
{
    QVERIFY(_vehicle.bind(QHostAddress::LocalHost, 0));
    MAVLinkProtocol::instance()->init();
}

// Tests change these settings freely, so each one begins with the same values: saving on, unarmed
// logs not saved, forwarding off.
void MAVLinkProtocolTest::init()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(true);
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(false);
    SettingsManager::instance()->mavlinkSettings()->forwardMavlink()->setRawValue(false);
    // The temporary logs go to the private folder TMPDIR points at; it starts empty for every test.
    QVERIFY(!QDir::tempPath().isEmpty());
    // Checked before anything is removed: it holds only if TMPDIR took effect.
    QCOMPARE(QDir::tempPath(), QFileInfo(s_privateTemp).canonicalFilePath());
    // Removing and remaking the folder empties it; the root above it stays.
    QVERIFY(removeInside(s_privateTemp, s_privateRoot));
    QVERIFY(QDir().mkpath(s_privateTemp));
    // Never an empty path: QDir("") is the current directory.
    QVERIFY(!_telemetryDir().isEmpty());
    // removeInside() refuses a path that doesn't exist, and the log folder may be missing, so its
    // existence is tested first.
    if (QFileInfo::exists(_telemetryDir())) {
        QVERIFY(removeInside(_telemetryDir(), SettingsTest::homePath()));
    }
    QVERIFY(QDir().mkpath(_telemetryDir()));
}

void MAVLinkProtocolTest::cleanup()
{
    // The log is closed while the links are still up, so the next test doesn't begin with one
    // open.
    _finishLog();
    for (const TestLink &link : std::as_const(_links)) {
        link.link->disconnect();
    }
    // Disconnecting may finish only in the event loop, so this waits until the manager's list is
    // empty; only then are the test's own references dropped.
    QTRY_COMPARE(LinkManager::instance()->links().count(), 0);
    _links.clear();
    MAVLinkProtocol::instance()->setReplayActive(false);
    // A link whose first frame is MAVLink 2 switches the whole singleton to 200, and
    // versionSwitch() relies on starting from 100.
    MAVLinkProtocol::instance()->setVersion(100);
}

QString MAVLinkProtocolTest::_telemetryDir() const
{
    return SettingsManager::instance()->appSettings()->telemetrySavePath();
}

MAVLinkProtocolTest::TestLink MAVLinkProtocolTest::_createLink(const QString &name, bool forwarding, quint16 forwardTo)
{
    // The port stays held until the link has bound it: no other test can take the number in between.
    QUdpSocket holder;
    if (!CommsTest::holdUdpPort(holder)) {
        return {};
    }
    const quint16 port = holder.localPort();
    auto *config = new UDPConfiguration(name);
    config->setLocalPort(port);
    config->setDynamic(true);
    if (forwarding) {
        config->setForwarding(true);
        config->addHost(QStringLiteral("127.0.0.1"), forwardTo);
    }
    SharedLinkConfigurationPtr shared = LinkManager::instance()->_appendConfiguration(config);
    if (!LinkManager::instance()->createConnectedLink(shared, false)) {
        return {};
    }
    TestLink link{LinkManager::instance()->sharedLinkInterfacePointerForLink(shared->link()), port};
    // Noted before the wait, so cleanup() also disconnects a link that never came up.
    _links << link;
    // A datagram sent to a port that isn't bound yet is lost, so the test may send only once the
    // link is connected.
    if (!QTest::qWaitFor([&link]() { return link.link->isConnected(); }, 10000)) {
        return {};
    }
    return link;
}

// One call is one datagram: frames joined by the caller travel together, and two calls give two
// datagrams.
void MAVLinkProtocolTest::_send(const TestLink &link, const QByteArray &bytes)
{
    _vehicle.writeDatagram(bytes, QHostAddress::LocalHost, link.port);
}

// Knows the heartbeat and the two high latency messages; any other msgid gives a SYSTEM_TIME
// frame, not the message asked for. baseMode counts only for heartbeats.
QByteArray MAVLinkProtocolTest::_frame(uint8_t sysid, uint8_t compid, uint8_t seq, bool mavlink1, uint8_t baseMode,
                                       uint32_t msgid)
{
    // Packed on channel 0, which no live link uses; the sequence number is set before finalising.
    mavlink_status_t *status = mavlink_get_channel_status(0);
    status->current_tx_seq = seq;
    if (mavlink1) {
        status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    } else {
        status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    }
    mavlink_message_t message;
    if (msgid == MAVLINK_MSG_ID_HEARTBEAT) {
        mavlink_msg_heartbeat_pack_chan(sysid, compid, 0, &message, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, baseMode, 0,
                                        MAV_STATE_ACTIVE);
    } else if (msgid == MAVLINK_MSG_ID_HIGH_LATENCY2) {
        mavlink_high_latency2_t hl = {};
        hl.type = MAV_TYPE_FIXED_WING;
        hl.autopilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
        mavlink_msg_high_latency2_encode_chan(sysid, compid, 0, &message, &hl);
    } else if (msgid == MAVLINK_MSG_ID_HIGH_LATENCY) {
        mavlink_high_latency_t hl = {};
        mavlink_msg_high_latency_encode_chan(sysid, compid, 0, &message, &hl);
    } else {
        mavlink_msg_system_time_pack_chan(sysid, compid, 0, &message, 1234, 5678);
    }
    // Channel 0 is left in MAVLink 2 form, because _setupSigningFrame() packs on it without
    // setting the flag.
    status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    return QByteArray(reinterpret_cast<const char *>(buffer), mavlink_msg_to_send_buffer(buffer, &message));
}

// The message id is 256, which doesn't fit the one-byte id of MAVLink 1, so channel 0 has to be in
// version 2 form here.
QByteArray MAVLinkProtocolTest::_setupSigningFrame(uint8_t seq)
{
    mavlink_get_channel_status(0)->current_tx_seq = seq;
    // The first four bytes form a pattern that telemetryLog() looks for in the saved file; finding
    // it would mean that a key was logged.
    const uint8_t key[32] = {0x5e, 0xc7, 0x01, 0x02};
    mavlink_message_t message;
    mavlink_msg_setup_signing_pack_chan(1, 1, 0, &message, 255, 190, key, 777);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    return QByteArray(reinterpret_cast<const char *>(buffer), mavlink_msg_to_send_buffer(buffer, &message));
}

// Adds up the byte argument of the recorded bytesReceived signals, so the total is right however
// the bytes were divided into chunks.
qsizetype MAVLinkProtocolTest::_receivedSize(const QSignalSpy &chunks)
{
    qsizetype size = 0;
    for (const QList<QVariant> &args : chunks) {
        size += args.at(1).toByteArray().size();
    }
    return size;
}

// Callers look for the saved file right after this call, so they depend on the log being closed
// and saved by the time it returns.
void MAVLinkProtocolTest::_finishLog()
{
    // No vehicle is left: the vehicle manager's count finishes the log.
    MAVLinkProtocol::instance()->setVehicleCount(0);
}

// The loss is the sequence number less the expected one, modulo 256. After 10, 11 is expected: 13
// gives 2, and a second 10 gives -1, so 255. After 250, 2 gives 2 - 251 = -249, so 7: the numbers
// 251 to 255, 0 and 1.
void MAVLinkProtocolTest::lossStatistics_data()
{
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<int>("lost");

    QTest::newRow("first frame counts nothing") << QList<int>{200} << 0;
    QTest::newRow("consecutive") << QList<int>{1, 2, 3, 4} << 0;
    QTest::newRow("wrap 255 to 0") << QList<int>{254, 255, 0, 1} << 0;
    QTest::newRow("10 then 13") << QList<int>{10, 13} << 2;
    QTest::newRow("repeat counts 255") << QList<int>{10, 10} << 255;
    QTest::newRow("gap across wrap") << QList<int>{250, 2} << 7;
}

// The status signal comes with each 31st frame, so the sequence is filled up to exactly 31 frames
// to get one signal.
void MAVLinkProtocolTest::lossStatistics()
{
    QFETCH(QList<int>, sequence);
    QFETCH(int, lost);

    const TestLink link = _createLink(QStringLiteral("loss"));
    QVERIFY(link.link);
    QSignalSpy status(MAVLinkProtocol::instance(), &MAVLinkProtocol::mavlinkMessageStatus);
    QByteArray bytes;
    for (const int seq : sequence) {
        bytes += _frame(1, 1, seq, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    }
    // Fill up to the 31st frame with first frames of other senders, which count nothing.
    for (int i = sequence.size(); i < 31; i++) {
        // The component id differs in each round, 104 to 130 after a sequence of four, so each
        // filler is the first frame of a new sender.
        bytes += _frame(2, 100 + i, 77, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    }
    _send(link, bytes);
    QVERIFY(status.wait(5000));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status[0][2].value<uint64_t>(), uint64_t(31));
    QCOMPARE(status[0][3].value<uint64_t>(), uint64_t(lost));
    // Argument 1 is received plus lost: the repeated frame gives 31 + 255 = 286.
    QCOMPARE(status[0][1].value<uint64_t>(), uint64_t(31 + lost));
}

void MAVLinkProtocolTest::lossIsPerLink()
{
    // The same vehicle heard on two links: each link keeps its own sequence tracking.
    const TestLink a = _createLink(QStringLiteral("a"));
    QVERIFY(a.link);
    const TestLink b = _createLink(QStringLiteral("b"));
    QVERIFY(b.link);
    QSignalSpy status(MAVLinkProtocol::instance(), &MAVLinkProtocol::mavlinkMessageStatus);
    QByteArray bytes;
    for (int i = 0; i < 31; i++) {
        bytes += _frame(1, 1, i, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    }
    _send(a, bytes);
    QVERIFY(status.wait(5000));
    // Sent only after the first status has arrived, so the two results keep their order. With
    // shared tracking, sequence 0 after 30 would count as (0 - 31) modulo 256 = 225 lost frames.
    _send(b, bytes);
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 2, 5000);
    QCOMPARE(status[0][3].value<uint64_t>(), uint64_t(0));
    QCOMPARE(status[1][3].value<uint64_t>(), uint64_t(0));
}

// 93 frames are 3 * 31, so three signals, and the count in the third is the running total, not the
// last 31.
void MAVLinkProtocolTest::statusEvery31Frames()
{
    const TestLink link = _createLink(QStringLiteral("status"));
    QVERIFY(link.link);
    QSignalSpy status(MAVLinkProtocol::instance(), &MAVLinkProtocol::mavlinkMessageStatus);
    QSignalSpy messages(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QByteArray bytes;
    for (int i = 0; i < 93; i++) {
        bytes += _frame(9, 1, i, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    }
    _send(link, bytes);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 93, 5000);
    QCOMPARE(status.count(), 3);
    QCOMPARE(status[2][0].toInt(), 9);
    QCOMPARE(status[2][2].value<uint64_t>(), uint64_t(93));
    // In order, one message per frame.
    for (int i = 0; i < 93; i++) {
        QCOMPARE(int(messages[i][1].value<mavlink_message_t>().seq), i);
    }
}

void MAVLinkProtocolTest::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("messages");

    const QByteArray good = _frame(3, 1, 5, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    QByteArray badCrc = good;
    // The last byte of an unsigned frame belongs to the checksum.
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 0x55);
    QByteArray badPayload = good;
    // The MAVLink 2 header takes bytes 0 to 9, so index 12 is the third payload byte; the checksum
    // no longer fits.
    badPayload[12] = char(badPayload[12] ^ 0x01);
    QByteArray garbage;
    for (int i = 0; i < 2000; i++) {
        // The factor is odd, so the low byte runs through all 256 values, both start markers among
        // them. They are replaced below so that no frame can begin in the garbage.
        garbage += char((i * 7919) & 0xff);
    }
    garbage.replace(char(0xfd), char(0x00)).replace(char(0xfe), char(0x00));

    QTest::newRow("garbage") << garbage << 0;
    QTest::newRow("bad crc") << badCrc << 0;
    QTest::newRow("flipped payload bit") << badPayload << 0;
    // Without its last 3 bytes the frame has lost the checksum and one payload byte, and the
    // parser is left waiting for them.
    QTest::newRow("truncated") << good.left(good.size() - 3) << 0;
    QTest::newRow("garbage, bad crc, then good") << garbage + badCrc + good << 1;
    // A marker read as a length means 253 bytes; the parser has to get out of that and still find
    // the good frame.
    QTest::newRow("start markers only") << QByteArray(300, char(0xfd)) + good << 1;
}

// Bad bytes have to vanish without a message and without blocking the parser. The frames in the
// rows use component 1 and the markers component 2, so the two can be told apart.
void MAVLinkProtocolTest::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, messages);

    const TestLink link = _createLink(QStringLiteral("bad"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QSignalSpy chunks(link.link.get(), &LinkInterface::bytesReceived);
    _send(link, bytes);
    // The endpoint has parsed every byte once the link has handed them on.
    QTRY_COMPARE_WITH_TIMEOUT(_receivedSize(chunks), bytes.size(), 10000);
    // A good frame after it proves the parser recovered.
    const QByteArray marker = _frame(3, 2, 0, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    // A cut frame may swell over the first marker: markers are sent until one comes through.
    const auto markerSeen = [&received]() {
        return !received.isEmpty() && received.last()[1].value<mavlink_message_t>().compid == 2;
    };
    // After the truncated row the parser can take the first 3 bytes of a marker for the missing
    // ones, fail the checksum and lose that marker; a later one gets through.
    for (int i = 0; i < 3 && !markerSeen(); i++) {
        _send(link, marker);
        (void)QTest::qWaitFor(markerSeen, 5000);
    }
    QVERIFY(markerSeen());
    int others = 0;
    for (const QList<QVariant> &args : std::as_const(received)) {
        others += args[1].value<mavlink_message_t>().compid != 2 ? 1 : 0;
    }
    QCOMPARE(others, messages);
}

void MAVLinkProtocolTest::splitFrame()
{
    // A frame split across two chunks is emitted when its last byte arrives.
    const TestLink link = _createLink(QStringLiteral("split"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QSignalSpy chunks(link.link.get(), &LinkInterface::bytesReceived);
    const QByteArray frame = _frame(6, 1, 42, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    // 7 bytes are less than the 10-byte header, so the parser has to keep its state between
    // chunks.
    _send(link, frame.left(7));
    // Parsed once the link has handed the chunk on: nothing is emitted for half a frame.
    QVERIFY(chunks.wait(10000));
    QCOMPARE(received.count(), 0);
    _send(link, frame.mid(7));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(int(received[0][1].value<mavlink_message_t>().seq), 42);
}

// Versions are given as 100 and 200. A set OUT_MAVLINK1 flag means that the channel sends version
// 1.
void MAVLinkProtocolTest::versionSwitch()
{
    QCOMPARE(MAVLinkProtocol::instance()->currentVersion(), 100);
    const TestLink v1 = _createLink(QStringLiteral("v1"));
    QVERIFY(v1.link);
    const TestLink other = _createLink(QStringLiteral("other"));
    QVERIFY(other.link);
    QVERIFY(mavlink_get_channel_status(other.link->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1);

    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    // First frame MAVLink 1: no switch, even with MAVLink 2 after it.
    _send(v1, _frame(4, 1, 0, true) + _frame(4, 1, 1, false));
    // The counts here are totals over the test: 2 frames from v1, then 3 with the one from v2.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    QCOMPARE(MAVLinkProtocol::instance()->currentVersion(), 100);

    // A link whose first frame is MAVLink 2 switches every link.
    const TestLink v2 = _createLink(QStringLiteral("v2"));
    QVERIFY(v2.link);
    _send(v2, _frame(5, 1, 0, false));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 5000);
    QCOMPARE(MAVLinkProtocol::instance()->currentVersion(), 200);
    // This link has received nothing itself, so its flag shows that the switch reached the other
    // links.
    QVERIFY(!(mavlink_get_channel_status(other.link->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1));
    QVERIFY(!(mavlink_get_channel_status(v1.link->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1));

    // A later link takes the version in use.
    const TestLink later = _createLink(QStringLiteral("later"));
    QVERIFY(later.link);
    QVERIFY(!(mavlink_get_channel_status(later.link->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1));
}

void MAVLinkProtocolTest::heartbeatInfo()
{
    const TestLink link = _createLink(QStringLiteral("heartbeats"));
    QVERIFY(link.link);
    QSignalSpy info(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    // Four frames but three signals: SYSTEM_TIME doesn't count as a heartbeat.
    _send(link, _frame(7, 1, 0) + _frame(8, 2, 0, false, 0, MAVLINK_MSG_ID_HIGH_LATENCY) +
                    _frame(9, 3, 0, false, 0, MAVLINK_MSG_ID_HIGH_LATENCY2) + _frame(9, 3, 1, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME));
    QTRY_COMPARE_WITH_TIMEOUT(info.count(), 3, 5000);
    QCOMPARE(info[0][0].value<LinkInterface *>(), link.link.get());
    QCOMPARE((QList<int>{info[0][1].toInt(), info[0][2].toInt(), info[0][3].toInt(), info[0][4].toInt()}),
             (QList<int>{7, 1, MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR}));
    // HIGH_LATENCY carries neither autopilot nor vehicle type, so 0 is expected for both.
    QCOMPARE((QList<int>{info[1][1].toInt(), info[1][2].toInt(), info[1][3].toInt(), info[1][4].toInt()}),
             (QList<int>{8, 2, 0, 0}));
    QCOMPARE((QList<int>{info[2][1].toInt(), info[2][2].toInt(), info[2][3].toInt(), info[2][4].toInt()}),
             (QList<int>{9, 3, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_FIXED_WING}));
}

void MAVLinkProtocolTest::forwarding()
{
    QUdpSocket target;
    QVERIFY(target.bind(QHostAddress::LocalHost, 0));
    SettingsManager::instance()->mavlinkSettings()->forwardMavlink()->setRawValue(true);
    const TestLink forward = _createLink(QString::fromLatin1(LinkManager::forwardingLinkName), true, target.localPort());
    QVERIFY(forward.link);
    const TestLink vehicle = _createLink(QStringLiteral("vehicle"));
    QVERIFY(vehicle.link);
    // The manager has to recognise the link created above as its forwarding link before any frame
    // is sent.
    QVERIFY(LinkManager::instance()->forwardingLink());

    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    const QList<QByteArray> frames{_frame(1, 1, 0), _frame(1, 1, 1, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME), _frame(1, 1, 2, true), _setupSigningFrame(3),
                                   _frame(1, 1, 4, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME)};
    _send(vehicle, frames.join());
    // A frame arriving on the forwarding link itself is not sent back.
    _send(forward, _frame(1, 1, 5, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME));
    // Five frames from the vehicle and one from the forwarding link. They come over two links, so
    // their order isn't fixed, and only the presence of the signing message is checked.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 6, 5000);
    QStringList ids;
    for (const QList<QVariant> &args : std::as_const(received)) {
        ids << QString::number(args[1].value<mavlink_message_t>().msgid);
    }
    QVERIFY2(ids.contains(QString::number(MAVLINK_MSG_ID_SETUP_SIGNING)), qPrintable(ids.join(' ')));

    // Every frame above has been handled: one more from the vehicle, forwarded after anything they caused,
    // closes what reaches the target.
    const QByteArray marker = _frame(1, 1, 6, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    _send(vehicle, marker);
    QByteArray forwarded;
    const QDeadlineTimer deadline(10000);
    // UDP gives no end of stream, so the marker ends the loop, with 10 s as the limit.
    while (!forwarded.endsWith(marker) && !deadline.hasExpired()) {
        if (target.waitForReadyRead(100)) {
            while (target.hasPendingDatagrams()) {
                QByteArray datagram(target.pendingDatagramSize(), '\0');
                target.readDatagram(datagram.data(), datagram.size());
                forwarded += datagram;
            }
        }
        // waitForReadyRead() serves only the target socket; the event loop must run as well for
        // objects of this thread to go on working.
        QCoreApplication::processEvents();
    }
    // frames[3], the signing setup, and sequence 5 from the forwarding link are left out;
    // frames[2] is MAVLink 1 and must pass unchanged.
    const QByteArray expected = frames[0] + frames[1] + frames[2] + frames[4] + marker;
    QCOMPARE(forwarded.toHex(), expected.toHex());
}

// Follows one log from the heartbeat that opens it through the temporary file and the saved file
// to an outside reader and a replay.
void MAVLinkProtocolTest::telemetryLog()
{
    const TestLink link = _createLink(QStringLiteral("log"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    const QByteArray before = _frame(1, 1, 0, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    const QByteArray opening = _frame(1, 1, 1);
    // Everything from the heartbeat that opens the log on.
    QList<QByteArray> logged;
    // Index 3 is the armed heartbeat; with saving of unarmed logs off, the file is kept only
    // because of it. Sequence 5 is missing here, as that number goes to the signing frame.
    logged << opening << _frame(1, 1, 2, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME) << _frame(1, 1, 3, true)
           << _frame(1, 1, 4, false, MAV_MODE_FLAG_SAFETY_ARMED) << _frame(1, 1, 6, false, 0, MAVLINK_MSG_ID_SYSTEM_TIME);
    _send(link, before + opening);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    const QString tempPath = MAVLinkProtocol::instance()->tempLogPath();
    QVERIFY(!tempPath.isEmpty());
    QCOMPARE(QFileInfo(tempPath).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QFileInfo(tempPath).fileName().contains(QRegularExpression(QStringLiteral("^FlightData\\d{6}\\.mavlink$"))));

    _send(link, logged[1] + logged[2] + logged[3]);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 5, 5000);
    // Later records need a later time (a log whose last record is not later than its first is refused): the
    // clock moves on to the next millisecond first.
    const qint64 loggedAtMs = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(QTest::qWaitFor([loggedAtMs]() { return QDateTime::currentMSecsSinceEpoch() > loggedAtMs; }, 5000));
    _send(link, _setupSigningFrame(5) + logged[4]);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 7, 5000);
    _finishLog();
    QVERIFY(!QFile::exists(tempPath));

    const QStringList saved = QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files);
    QCOMPARE(saved.count(), 1);
    QVERIFY2(saved[0].contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.tlog$"))),
             qPrintable(saved[0]));
    const QString path = QDir(_telemetryDir()).absoluteFilePath(saved[0]);

    // Records: 8-byte big-endian microseconds, then the frame exactly as it arrived.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    qsizetype offset = 0;
    const quint64 nowUs = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000;
    for (const QByteArray &frame : logged) {
        QVERIFY(offset + 8 + frame.size() <= contents.size());
        const quint64 us = qFromBigEndian<quint64>(contents.constData() + offset);
        // The stamps come in whole milliseconds, so as microseconds they are multiples of 1000.
        QCOMPARE(us % 1000, quint64(0));
        QVERIFY(us <= nowUs && us > nowUs - 60000000ull);
        QCOMPARE(contents.mid(offset + 8, frame.size()).toHex(), frame.toHex());
        offset += 8 + frame.size();
    }
    // The expected records must fill the file exactly; one record more, such as the signing frame,
    // would leave bytes over.
    QCOMPARE(offset, contents.size());
    QVERIFY(!contents.contains(QByteArray("\x5e\xc7\x01\x02", 4)));

    // node-mavlink's tlog splitter reads the same frames back.
    QByteArray out, err;
    QCOMPARE(ZvtTest::runNode(QStringLiteral("mavlink-tlog.js"), {path}, &out, &err), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // The script prints one JSON line for each frame and a summary line at the end.
    QCOMPARE(lines.size(), logged.size() + 1);
    const QList<int> seqs{1, 2, 3, 4, 6};
    for (int i = 0; i < logged.size(); i++) {
        const QJsonObject packet = QJsonDocument::fromJson(lines[i]).object();
        QCOMPARE(packet.value(QStringLiteral("seq")).toInt(), seqs[i]);
        QCOMPARE(packet.value(QStringLiteral("sysid")).toInt(), 1);
    }
    const QJsonObject summary = QJsonDocument::fromJson(lines.last()).object().value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("invalid")).toInt(), 0);

    // The log made here replays into the endpoint frame for frame, and the replay itself is not logged.
    received.clear();
    LogReplayLink *replay = LinkManager::instance()->startLogReplay(path);
    QVERIFY(replay);
    QSignalSpy atEnd(replay, &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), logged.size(), 5000);
    for (int i = 0; i < logged.size(); i++) {
        QCOMPARE(received[i][0].value<LinkInterface *>(), static_cast<LinkInterface *>(replay));
        QCOMPARE(int(received[i][1].value<mavlink_message_t>().seq), seqs[i]);
    }
    // The replayed heartbeats, one of them armed, would open a new log if they came from a live
    // link.
    QVERIFY(MAVLinkProtocol::instance()->tempLogPath().isEmpty());
    LinkManager::instance()->closeLogReplay(replay);
}

// Saving off wins over both other values; otherwise a log is saved if it holds an armed heartbeat
// or if unarmed logs are wanted.
void MAVLinkProtocolTest::telemetryLogNotArmed_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("saveNotArmed");
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("saved");

    QTest::newRow("armed") << true << false << true << 1;
    QTest::newRow("not armed") << false << false << true << 0;
    QTest::newRow("not armed, save anyway") << false << true << true << 1;
    QTest::newRow("saving off") << true << true << false << 0;
}

void MAVLinkProtocolTest::telemetryLogNotArmed()
{
    QFETCH(bool, armed);
    QFETCH(bool, saveNotArmed);
    QFETCH(bool, save);
    QFETCH(int, saved);

    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(save);
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(saveNotArmed);
    const TestLink link = _createLink(QStringLiteral("armed"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    _send(link, _frame(1, 1, 0) + _frame(1, 1, 1, false, armed ? MAV_MODE_FLAG_SAFETY_ARMED : 0));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    // Read before the log is finished, because the path is needed afterwards to see that the file
    // is gone.
    const QString tempPath = MAVLinkProtocol::instance()->tempLogPath();
    _finishLog();
    QCOMPARE(QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files).count(), saved);
    QVERIFY(!QFile::exists(tempPath)); // saved or discarded by the user's settings
}

void MAVLinkProtocolTest::telemetryLogNamesWithinOneSecond()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(true);
    const TestLink link = _createLink(QStringLiteral("names"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    for (int i = 0; i < 3; i++) {
        // Each round opens a new log with its first heartbeat, since _finishLog() closed the one
        // before.
        _send(link, _frame(1, 1, 2 * i) + _frame(1, 1, 2 * i + 1));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2 * (i + 1), 5000);
        _finishLog();
    }
    QStringList names = QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files, QDir::Name);
    QCOMPARE(names.count(), 3);
    // Within one second (usually): the first without counter, then .1, .2; across a second the stems differ.
    const QString stem = names[0].left(19);
    for (const QString &name : names) {
        QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d(\\.\\d)?\\.tlog$"))),
                 qPrintable(name));
    }
    // Sorted by name, digits come before letters, so the plain name, made first, is last in the
    // list.
    if (names.filter(stem).count() == 3) {
        QCOMPARE(names, (QStringList{stem + ".1.tlog", stem + ".2.tlog", stem + ".tlog"}));
    }
}

void MAVLinkProtocolTest::telemetryLogKeptWhenSaveFails()
{
    const TestLink link = _createLink(QStringLiteral("kept"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QVERIFY(!_telemetryDir().isEmpty());
    // Without the folder the save fails, although the armed heartbeat would have the log saved.
    QVERIFY(removeInside(_telemetryDir(), SettingsTest::homePath()));
    _send(link, _frame(1, 1, 0) + _frame(1, 1, 1, false, MAV_MODE_FLAG_SAFETY_ARMED));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    const QString tempPath = MAVLinkProtocol::instance()->tempLogPath();
    QVERIFY(!tempPath.isEmpty());
    _finishLog();
    // Not saved, so not deleted: it waits as an orphan for the next start.
    QVERIFY(QFile::exists(tempPath));
    // More than one 8-byte time stamp, so frame data was kept as well.
    QVERIFY(QFileInfo(tempPath).size() > 8);

    QVERIFY(QDir().mkpath(_telemetryDir()));
    // With the folder back, the search for leftover logs saves the file and removes the temporary
    // one.
    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QVERIFY(!QFile::exists(tempPath));
    QCOMPARE(QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files).count(), 1);
}

void MAVLinkProtocolTest::orphanedLogs()
{
    // Logs an earlier run left behind, owner-only as the station makes them: saved without asking (even with
    // saving off); empty ones removed.
    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(false);
    const QDir temp(QDir::tempPath());
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile full(temp.absoluteFilePath(QStringLiteral("FlightData123456.mavlink")));
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly));
    full.write(QByteArray(8, '\0') + _frame(1, 1, 0));
    full.close();
    QFile empty(temp.absoluteFilePath(QStringLiteral("FlightData654321.mavlink")));
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly));
    empty.close();
    // The name doesn't have the form FlightData, six digits and .mavlink, so the search must leave
    // this file alone.
    QFile other(temp.absoluteFilePath(QStringLiteral("unrelated.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QVERIFY(!full.exists());
    QVERIFY(!empty.exists());
    QVERIFY(other.exists());
    const QStringList saved = QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files);
    QCOMPARE(saved.count(), 1);
    // The size shows that the stamp and the frame were both saved.
    QCOMPARE(QFileInfo(QDir(_telemetryDir()).absoluteFilePath(saved[0])).size(), qint64(8 + _frame(1, 1, 0).size()));

    // Discarding on the user's request removes them.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly));
    full.write("x");
    full.close();
    // Unlike checkForLostLogFiles(), this removes a log that has content without saving it.
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    QVERIFY(!full.exists());
}

// Unarmed logs are set to be saved, so a missing file can't be put down to the unarmed rule. The
// messages themselves still come through.
void MAVLinkProtocolTest::replayIsNotLogged()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(true);
    const TestLink link = _createLink(QStringLiteral("replay"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    MAVLinkProtocol::instance()->setReplayActive(true);
    _send(link, _frame(1, 1, 0) + _frame(1, 1, 1));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    QVERIFY(MAVLinkProtocol::instance()->tempLogPath().isEmpty());
    MAVLinkProtocol::instance()->setReplayActive(false);
    _finishLog();
    QCOMPARE(QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files).count(), 0);
}

void MAVLinkProtocolTest::sentBytesWithoutSigningKey()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(true);
    const TestLink link = _createLink(QStringLiteral("sent"));
    QVERIFY(link.link);
    QSignalSpy received(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    const QByteArray heartbeat = _frame(1, 1, 0);
    // Opens the log that logSentBytes() then adds to.
    _send(link, heartbeat);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);

    const QByteArray gcs = _frame(255, 190, 9);
    MAVLinkProtocol::instance()->logSentBytes(link.link.get(), gcs);
    MAVLinkProtocol::instance()->logSentBytes(link.link.get(), _setupSigningFrame(10));
    // The signing frame in the middle is cut out and the rest stays one record with a single
    // stamp. The call before, with nothing but a signing frame, adds no record.
    MAVLinkProtocol::instance()->logSentBytes(link.link.get(), gcs + _setupSigningFrame(11) + gcs);
    _finishLog();

    const QStringList saved = QDir(_telemetryDir()).entryList({QStringLiteral("*.tlog")}, QDir::Files);
    QCOMPARE(saved.count(), 1);
    QFile file(QDir(_telemetryDir()).absoluteFilePath(saved[0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The heartbeat that opened the log, then what was sent.
    const qsizetype sent = 8 + heartbeat.size();
    // Heartbeat frames have 21 bytes here: 29 for the first record, 29 for the second and 8 + 42
    // for the joined one, 108 in all.
    QCOMPARE(contents.size(), sent + qsizetype(8 + gcs.size() + 8 + 2 * gcs.size()));
    QCOMPARE(contents.mid(8, heartbeat.size()), heartbeat);
    QCOMPARE(contents.mid(sent + 8, gcs.size()), gcs);
    QCOMPARE(contents.mid(sent + 8 + gcs.size() + 8), gcs + gcs);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // Temporary logs go to the system temporary directory: a private one for this test, which init() empties.
    // Without it the test does not run at all, so that nothing else is ever emptied.
    QTemporaryDir tempDir;
    // A folder below the temporary one, because removeInside() refuses the root itself and init()
    // has to remove and remake this one.
    const QString privateTemp = tempDir.path() + QStringLiteral("/tmp");
    if (!tempDir.isValid() || !QDir().mkpath(privateTemp)) {
        qCritical("no private temporary directory: %s", qPrintable(tempDir.errorString()));
        return 1;
    }
    s_privateRoot = tempDir.path();
    s_privateTemp = privateTemp;
    // Set before the application and the settings start up, so that they already see the private
    // folder.
    qputenv("TMPDIR", QFile::encodeName(privateTemp));
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    MAVLinkProtocolTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MAVLinkProtocolTest.moc"
