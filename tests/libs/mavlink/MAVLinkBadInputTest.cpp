// Hostile input for the parser: random bytes, truncated frames, bad checksums, lengths beyond the
// message, unknown ids. Nothing crashes or reads past a buffer (this test also runs under AddressSanitizer
// and UBSan), no corrupted frame is accepted, errors are counted, and the parser finds the next good frame.
// It uses the library's own channel store (no program hooks).

#include "MAVLinkTestValues.h"

#include <QtTest/QtTest>

#include <memory>

using namespace MAVLinkTest;

namespace {

constexpr uint8_t kChannel = 5;
constexpr uint8_t kSendChannel = 15;

mavlink_status_t *status() { return mavlink_get_channel_status(kChannel); }

// A HEARTBEAT frame without any start-marker byte after its first: after it the parser cannot be
// inside a frame that started in it, so a run of them shows when the parser has found its way again.
QByteArray cleanFrame(uint32_t &seed)
{
    for (;;) {
        mavlink_message_t msg;
        mavlink_msg_heartbeat_pack_chan(1, 1, kSendChannel, &msg, 2, 12, 0, seed++, 4);
        const QByteArray frame = frameBytes(msg);
        if (!frame.mid(1).contains(char(MAVLINK_STX)) && !frame.mid(1).contains(char(MAVLINK_STX_MAVLINK1)))
            return frame;
    }
}

struct Outcome
{
    std::vector<QByteArray> accepted;
    int rejected = 0;  // bytes that completed a bad frame
};

// Feeds bytes one by one; every accepted frame is decoded through its generated functions into
// buffers of exactly the structure's size.
Outcome feed(const QByteArray &bytes)
{
    Outcome outcome;
    for (char c : bytes) {
        mavlink_message_t msg;
        mavlink_status_t copy;
        const uint8_t result = mavlink_parse_char(kChannel, uint8_t(c), &msg, &copy);
        if (copy.msg_received == MAVLINK_FRAMING_BAD_CRC || copy.msg_received == MAVLINK_FRAMING_BAD_SIGNATURE)
            outcome.rejected++;
        if (result != MAVLINK_FRAMING_OK) continue;
        outcome.accepted.push_back(frameBytes(msg));
        if (const mavlink_test_thunk_t *t = thunk(msg.msgid)) {
            auto decoded = std::make_unique<uint8_t[]>(t->struct_size);
            auto fields = std::make_unique<uint8_t[]>(t->struct_size);
            t->decode(&msg, decoded.get());
            t->get_fields(&msg, fields.get());
            if (memcmp(decoded.get(), fields.get(), t->struct_size) != 0) qFatal("decode and getters disagree");
        }
    }
    return outcome;
}

// Good frames of many messages, MAVLink 1 and 2.
QList<QByteArray> sampleFrames()
{
    QList<QByteArray> frames;
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    mavlink_status_t sender{};
    for (uint16_t i = 0; i < count; i++) {
        const QByteArray values = randomStruct(table[i], i);
        mavlink_message_t msg;
        mavlink_test_thunks[i].encode_chan(1, 1, kSendChannel, &msg, values.constData());
        sender.flags = (i % 3 == 0 && table[i].msgid < 256) ? MAVLINK_STATUS_FLAG_OUT_MAVLINK1 : 0;
        mavlink_finalize_message_buffer(&msg, 3, 4, &sender, table[i].min_length, table[i].max_length, table[i].crc_extra);
        frames << frameBytes(msg);
    }
    return frames;
}

QByteArray v2Frame(uint32_t msgid, const QByteArray &payload, uint8_t crcExtra)
{
    QByteArray frame;
    frame += char(MAVLINK_STX);
    frame += char(payload.size());
    frame += QByteArray("\x00\x00\x01\x02\x03", 5);
    frame += char(msgid & 0xFF);
    frame += char((msgid >> 8) & 0xFF);
    frame += char((msgid >> 16) & 0xFF);
    frame += payload;
    uint16_t crc = crc_calculate(reinterpret_cast<const uint8_t *>(frame.constData()) + 1, uint16_t(frame.size() - 1));
    crc_accumulate(crcExtra, &crc);
    frame += char(crc & 0xFF);
    frame += char(crc >> 8);
    return frame;
}

} // namespace

class MAVLinkBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void libraryStoreHasSixteenChannels();
    void randomBytes();
    void truncatedFrames_data();
    void truncatedFrames();
    void changedBytes_data();
    void changedBytes();
    void lengthBeyondMessage_data();
    void lengthBeyondMessage();
    void frameLongerThanStream();
    void unknownMessageIds_data();
    void unknownMessageIds();
    void mutatedFrames();

private:
    void _expectRecovery(const QByteArray &bad, int expectedRejected);
};

void MAVLinkBadInputTest::init()
{
    *status() = mavlink_status_t{};
    mavlink_reset_channel_status(kChannel);
}

void MAVLinkBadInputTest::libraryStoreHasSixteenChannels()
{
    for (uint8_t c = 0; c < MAVLINK_COMM_NUM_BUFFERS; c++) {
        QVERIFY(mavlink_get_channel_status(c));
        QVERIFY(mavlink_get_channel_buffer(c));
        if (c) QVERIFY(mavlink_get_channel_status(c) != mavlink_get_channel_status(uint8_t(c - 1)));
    }
    QVERIFY(!mavlink_get_channel_status(MAVLINK_COMM_NUM_BUFFERS));
    QVERIFY(!mavlink_get_channel_buffer(255));
    mavlink_message_t msg;
    mavlink_status_t copy;
    QCOMPARE(int(mavlink_parse_char(200, MAVLINK_STX, &msg, &copy)), 0);
}

// After bad input, a run of clean frames: all those that start after the longest frame the bad input
// could have opened (280 bytes) parse, and nothing but clean frames is accepted.
void MAVLinkBadInputTest::_expectRecovery(const QByteArray &bad, int expectedRejected)
{
    uint32_t seed = 1000;
    QList<QByteArray> clean;
    QByteArray stream = bad;
    qsizetype mustParseFrom = bad.size() + MAVLINK_MAX_PACKET_LEN;
    int mustParse = 0;
    for (int i = 0; i < 24; i++) {
        clean << cleanFrame(seed);
        if (stream.size() >= mustParseFrom) mustParse++;
        stream += clean.last();
    }
    const Outcome outcome = feed(stream);
    int cleanAccepted = 0;
    for (const QByteArray &frame : outcome.accepted) {
        if (clean.contains(frame)) cleanAccepted++;
    }
    QVERIFY2(cleanAccepted >= mustParse, qPrintable(QStringLiteral("%1 of %2").arg(cleanAccepted).arg(mustParse)));
    QVERIFY(!outcome.accepted.empty() && outcome.accepted.back() == clean.last());
    if (expectedRejected >= 0) {
        QCOMPARE(outcome.rejected, expectedRejected);
        QCOMPARE(int(status()->packet_rx_drop_count), expectedRejected);
        QCOMPARE(int(status()->parse_error), expectedRejected);
    }
}

void MAVLinkBadInputTest::randomBytes()
{
    Random random(77);
    QByteArray noise(1 << 18, '\0');
    for (char &c : noise) c = char(random.next() >> 24);
    // Start markers are rare in uniform noise; make them common so the parser opens many frames.
    for (qsizetype i = 0; i < noise.size(); i += 1 + random.next() % 40)
        noise[i] = char((random.next() & 1) ? MAVLINK_STX : MAVLINK_STX_MAVLINK1);
    const Outcome outcome = feed(noise);
    QVERIFY(outcome.rejected > 1000);
    // Frames with unknown incompatibility flags are dropped before they complete: counted, not reported.
    QVERIFY(int(status()->packet_rx_drop_count) >= outcome.rejected);
    QCOMPARE(status()->parse_error, uint8_t(status()->packet_rx_drop_count));
    *status() = mavlink_status_t{};
    _expectRecovery(noise.right(600), -1);
}

void MAVLinkBadInputTest::truncatedFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("length");
    const QList<QByteArray> frames = sampleFrames();
    for (qsizetype i = 0; i < frames.size(); i += 37) {
        const QByteArray &frame = frames.at(i);
        for (int cut : {1, 2, 6, 10, int(frame.size()) / 2, int(frame.size()) - 1})
            if (cut > 0 && cut < frame.size()) QTest::addRow("frame %d cut at %d", int(i), cut) << frame << cut;
    }
}

void MAVLinkBadInputTest::truncatedFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, length);
    _expectRecovery(frame.left(length), -1);
    QVERIFY(status()->packet_rx_drop_count >= 1 || length < 3);
}

void MAVLinkBadInputTest::changedBytes_data()
{
    // One changed byte that keeps the frame's length: exactly this frame is rejected.
    QTest::addColumn<QByteArray>("frame");
    uint32_t seed = 5;
    const QByteArray good = cleanFrame(seed);
    for (int at = 3; at < good.size(); at++) {  // v2: past STX, length and incompatibility flags
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x10);
        QTest::addRow("byte %d", at) << bad;
    }
}

void MAVLinkBadInputTest::changedBytes()
{
    QFETCH(QByteArray, frame);
    _expectRecovery(frame, 1);
}

void MAVLinkBadInputTest::lengthBeyondMessage_data()
{
    // A well-formed frame whose payload is longer than its message: accepted (newer senders may add
    // fields), decoded from the message's own part.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("mavlink1");
    QByteArray payload(255, '\x11');
    QTest::newRow("v2, 255 bytes") << v2Frame(MAVLINK_MSG_ID_HEARTBEAT, payload, MAVLINK_MSG_ID_HEARTBEAT_CRC) << false;
    QTest::newRow("v2, 10 bytes") << v2Frame(MAVLINK_MSG_ID_HEARTBEAT, payload.left(10), MAVLINK_MSG_ID_HEARTBEAT_CRC) << false;
    QByteArray v1 = QByteArray("\xfe\xff\x00\x01\x02\x00", 6) + payload;
    uint16_t crc = crc_calculate(reinterpret_cast<const uint8_t *>(v1.constData()) + 1, uint16_t(v1.size() - 1));
    crc_accumulate(MAVLINK_MSG_ID_HEARTBEAT_CRC, &crc);
    v1 += char(crc & 0xFF);
    v1 += char(crc >> 8);
    QTest::newRow("v1, 255 bytes") << v1 << true;
}

void MAVLinkBadInputTest::lengthBeyondMessage()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, mavlink1);
    const Outcome outcome = feed(frame);
    QCOMPARE(outcome.accepted.size(), size_t(1));
    QCOMPARE(outcome.accepted.front(), frame);
    QCOMPARE(bool(status()->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), mavlink1);
    mavlink_message_t msg = *mavlink_get_channel_buffer(kChannel);
    auto heartbeat = std::make_unique<mavlink_heartbeat_t>();
    mavlink_msg_heartbeat_decode(&msg, heartbeat.get());
    QCOMPARE(heartbeat->custom_mode, 0x11111111u);
    QCOMPARE(int(heartbeat->mavlink_version), 0x11);
}

void MAVLinkBadInputTest::frameLongerThanStream()
{
    // A length byte promising more than ever comes: the parser waits, takes the next frames as payload,
    // rejects the whole and finds the frames after.
    QByteArray bad = QByteArray("\xfd\xf0\x00\x00\x01\x01\x01\x00\x00\x00", 10) + QByteArray(30, '\x22');
    _expectRecovery(bad, -1);
    QVERIFY(status()->packet_rx_drop_count >= 1);
}

void MAVLinkBadInputTest::unknownMessageIds_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("id 3") << v2Frame(3, QByteArray(8, '\x01'), 0);
    QTest::newRow("id 77777") << v2Frame(77777, QByteArray(20, '\x02'), 0);
    QTest::newRow("id 16777215") << v2Frame(0xFFFFFF, QByteArray(1, '\x03'), 0);
    QTest::newRow("empty payload") << v2Frame(0x123456, QByteArray(), 0);
}

void MAVLinkBadInputTest::unknownMessageIds()
{
    // Without a CRC extra a frame cannot be checked: dropped and counted, like a bad checksum.
    QFETCH(QByteArray, frame);
    _expectRecovery(frame, 1);
}

void MAVLinkBadInputTest::mutatedFrames()
{
    // Good frames of every message with random damage: changed, dropped and repeated bytes, cuts, noise.
    const QList<QByteArray> frames = sampleFrames();
    Random random(4242);
    QByteArray stream;
    int intact = 0;
    for (int round = 0; round < 20000; round++) {
        QByteArray frame = frames.at(random.next() % frames.size());
        switch (random.next() % 6) {
        case 0: intact++; break;
        case 1: frame[random.next() % frame.size()] = char(random.next()); break;
        case 2: frame.remove(random.next() % frame.size(), 1); break;
        case 3: frame.insert(random.next() % frame.size(), frame.at(random.next() % frame.size())); break;
        case 4: frame.truncate(random.next() % frame.size()); break;
        default: for (int i = 0; i < 5; i++) frame.append(char(random.next())); break;
        }
        stream += frame;
    }
    const Outcome outcome = feed(stream);
    // What is accepted are the intact frames; a damaged frame passes only if its checksum matches by chance
    // (1 in 65536), and then it is still a frame of a known message that decodes within its buffers.
    int intactFound = 0, damagedAccepted = 0;
    for (const QByteArray &frame : outcome.accepted) {
        QVERIFY(frame.size() <= MAVLINK_MAX_PACKET_LEN);
        if (frames.contains(frame)) intactFound++;
        else damagedAccepted++;
    }
    QVERIFY2(intactFound > intact / 2, qPrintable(QStringLiteral("%1 of %2").arg(intactFound).arg(intact)));
    QVERIFY(damagedAccepted <= 2);
    QVERIFY(outcome.rejected > 1000);
}

QTEST_GUILESS_MAIN(MAVLinkBadInputTest)
#include "MAVLinkBadInputTest.moc"
