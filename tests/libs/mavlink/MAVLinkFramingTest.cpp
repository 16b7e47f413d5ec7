// Framing of the generated library on its own: every message round-trips as MAVLink 1 and 2, payload
// truncation and zero-fill, sequence numbers per channel, MAVLink 2 signing, SHA-256 and the checksum,
// and the program-owned channel status store.

#include "MAVLinkLib.h"

#include "MAVLinkTestValues.h"

#include <QtCore/QCryptographicHash>
#include <QtTest/QtTest>

using namespace MAVLinkTest;

namespace {

// Frames are built on one channel and parsed on another, so the sender's flags, sequence numbers
// and signing do not mix with the receiver's parser state. roundTrip also builds on channel 0.
enum : uint8_t { SendChannel = 1, ReceiveChannel = 2 };

// Puts a channel back to its starting state. The blank status clears flags, counters, sequence
// numbers and the signing pointers; the channel must be one the store has a record for, as the
// returned pointer is written through.
void resetChannel(uint8_t channel)
{
    *mavlink_get_channel_status(channel) = mavlink_status_t{};
    // Run after the assignment, this leaves the parser idle, the state parseStateMarksFrameStart
    // expects after a reset.
    mavlink_reset_channel_status(channel);
}

// Each call uses up a sequence number of the channel and, when signing is attached, a time stamp.
// Tests set customMode to tell one frame from another after parsing.
mavlink_message_t heartbeat(uint8_t channel, uint32_t customMode = 7)
{
    mavlink_message_t msg;
    mavlink_msg_heartbeat_pack_chan(1, 1, channel, &msg, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 0, customMode, MAV_STATE_ACTIVE);
    return msg;
}

// Signing state for one end of a link: the key, clock and link id, and the table of streams heard.
// A channel only points to these two members, so the object must stay in place for as long as the
// channel is used.
struct Signing
{
    mavlink_signing_t signing{};
    mavlink_signing_streams_t streams{};

    Signing(uint8_t key, uint64_t timestamp, uint8_t linkId = 1)
    {
        signing.flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
        signing.link_id = linkId;
        signing.timestamp = timestamp;
        // The whole key is one repeated byte, so two ends share a key exactly when they are built
        // with the same number.
        memset(signing.secret_key, key, sizeof(signing.secret_key));
    }
    // Replaces whatever signing the channel had, the stream table included. The pointers are
    // cleared when init() resets the channels before the next test, by which time a Signing local
    // to the last test is gone.
    void attach(uint8_t channel)
    {
        mavlink_status_t *status = mavlink_get_channel_status(channel);
        status->signing = &signing;
        status->signing_streams = &streams;
    }
};

// Lets unsigned frames through by message id alone; unsignedFramesWhileSigning installs it as the
// receiver's callback.
bool acceptRadioStatus(const mavlink_status_t *, uint32_t msgid)
{
    return msgid == MAVLINK_MSG_ID_RADIO_STATUS;
}

} // namespace

// The tests share the program's channel store, and init() restores it before every test and every
// data row, so no test depends on flags, counters or signing set by an earlier one.
class MAVLinkFramingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void frameLayout();
    void truncatedPayloadIsZeroFilled();
    void mavlink1LeavesOutExtensions();
    void mavlink1CannotCarryLargeIds();
    void sequenceNumbersPerChannel();
    void programStoreServesEveryChannel();
    void channelWithoutStatus();
    void unknownIncompatibilityFlagDropsFrame();
    void parseStateMarksFrameStart();
    void payloadInOneCall();
    void signedFramesVerify();
    void signingTimestamps();
    void newStreamMustBeRecent();
    void streamTableFull();
    void unsignedFramesWhileSigning();
    void checksumCheckValue();
    void sha256_data();
    void sha256();
};

void MAVLinkFramingTest::init()
{
    for (uint8_t c = 0; c < MAVLINK_COMM_NUM_BUFFERS; c++) resetChannel(c);
}

void MAVLinkFramingTest::roundTrip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("mavlink1");
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    for (int i = 0; i < count; i++) {
        QTest::addRow("v2/%s", table[i].name) << i << false;
        // MAVLink 1 has one byte for the id, so messages from 256 up get only the MAVLink 2 row.
        if (table[i].msgid < 256) QTest::addRow("v1/%s", table[i].name) << i << true;
    }
}

// Builds a frame in two ways, parses it, decodes it in two ways and serializes it again; every
// pair of results must agree.
void MAVLinkFramingTest::roundTrip()
{
    QFETCH(int, index);
    QFETCH(bool, mavlink1);
    const mavlink_message_info_t &info = mavlink_get_message_info_table(nullptr)[index];
    const mavlink_test_thunk_t &t = mavlink_test_thunks[index];
    if (mavlink1) {
        // pack() names no channel and builds on channel 0, so the MAVLink 1 flag is needed there
        // as well as on SendChannel; otherwise the two frames would differ in version.
        mavlink_get_channel_status(MAVLINK_COMM_0)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        mavlink_get_channel_status(SendChannel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    }
    const QByteArray values = randomStruct(info, info.msgid + 11);

    // pack (channel 0) and encode_chan build the same frame.
    mavlink_message_t packed, encoded;
    // The frames can be compared byte for byte only because both channels were just reset and so
    // give out sequence number 0.
    const uint16_t packedLength = t.pack(42, 43, &packed, values.constData());
    const uint16_t encodedLength = t.encode_chan(42, 43, SendChannel, &encoded, values.constData());
    QCOMPARE(packedLength, encodedLength);
    const QByteArray frame = frameBytes(encoded);
    QCOMPARE(frameBytes(packed), frame);
    QCOMPARE(frame.size(), int(encodedLength));
    QCOMPARE(mavlink_msg_get_send_buffer_length(&encoded), encodedLength);
    QCOMPARE(uint8_t(frame.at(0)), mavlink1 ? uint8_t(MAVLINK_STX_MAVLINK1) : uint8_t(MAVLINK_STX));

    const auto frames = parseAll(ReceiveChannel, frame);
    QCOMPARE(frames.size(), size_t(1));
    const mavlink_message_t &msg = frames.front();
    QCOMPARE(msg.msgid, info.msgid);
    QCOMPARE(int(msg.sysid), 42);
    QCOMPARE(int(msg.compid), 43);
    QCOMPARE(bool(mavlink_get_channel_status(ReceiveChannel)->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), mavlink1);

    // The buffers start as 0x55 bytes, so a field that decoding leaves unwritten does not pass for
    // a correct zero.
    QByteArray decoded(t.struct_size, '\x55'), viaGetters(t.struct_size, '\x55');
    t.decode(&msg, decoded.data());
    t.get_fields(&msg, viaGetters.data());
    // The last argument is false for MAVLink 1, whose frames do not carry the extension fields.
    const QJsonObject expected = canonical(info, values.constData(), !mavlink1);
    QStringList diff = differences(expected, canonical(info, decoded.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1String("; "))));
    diff = differences(expected, canonical(info, viaGetters.constData()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1String("; "))));
    // Serializing the received message must give back the bytes that came in, sequence number and
    // checksum included.
    QCOMPARE(frameBytes(msg), frame);
}

// Checks the bytes on the wire against literals, so an error made alike in packing and parsing,
// which a round trip would not show, is found here.
void MAVLinkFramingTest::frameLayout()
{
    mavlink_message_t msg;
    mavlink_msg_command_long_pack_chan(3, 4, SendChannel, &msg, 1, 2, MAV_CMD_REQUEST_MESSAGE, 0, 1, 0, 0, 0, 0, 0, 0);
    const QByteArray v2 = frameBytes(msg);
    // STX, length, incompat, compat, seq, sysid, compid, msgid (3 bytes, little-endian), payload, checksum.
    QCOMPARE(int(msg.len), 32); // confirmation, the last field, is 0 and cut
    // Read in order: fd, length 0x20 = 32, both flag bytes 0, sequence 0, system 3, component 4,
    // then id 0x4c = 76 with its two higher bytes 0.
    QCOMPARE(v2.left(10).toHex(), QByteArray("fd200000000304" "4c0000"));
    QCOMPARE(v2.size(), MAVLINK_NUM_HEADER_BYTES + msg.len + 2);
    // The checksum leaves out the start marker: 9 remaining header bytes plus 32 of payload. The
    // CRC extra is added last and is not in the frame; the result goes out low byte first.
    uint16_t crc = crc_calculate(reinterpret_cast<const uint8_t *>(v2.constData()) + 1, uint16_t(9 + msg.len));
    crc_accumulate(MAVLINK_MSG_ID_COMMAND_LONG_CRC, &crc);
    QCOMPARE(uint8_t(v2.at(v2.size() - 2)), uint8_t(crc & 0xFF));
    QCOMPARE(uint8_t(v2.at(v2.size() - 1)), uint8_t(crc >> 8));

    mavlink_get_channel_status(SendChannel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_msg_command_long_pack_chan(3, 4, SendChannel, &msg, 1, 2, MAV_CMD_REQUEST_MESSAGE, 0, 1, 0, 0, 0, 0, 0, 0);
    const QByteArray v1 = frameBytes(msg);
    // The length is 0x21 = 33 because MAVLink 1 does not cut trailing zeros, and the sequence is 1
    // because this is the second frame built on the channel.
    QCOMPARE(v1.left(6).toHex(), QByteArray("fe21010304" "4c"));
    QCOMPARE(v1.size(), 6 + MAVLINK_MSG_ID_COMMAND_LONG_LEN + 2);
}

void MAVLinkFramingTest::truncatedPayloadIsZeroFilled()
{
    // A full ATTITUDE frame, then one whose trailing fields are zero: the second arrives truncated and
    // must not show values left over from the first in the same receive buffer.
    mavlink_message_t msg;
    mavlink_msg_attitude_pack_chan(1, 1, SendChannel, &msg, 1000, 0.5f, 0.25f, 0.125f, 1.0f, 2.0f, 3.0f);
    // Nothing is cut, as the last payload byte is the high byte of 3.0f, which is not zero.
    QCOMPARE(int(msg.len), MAVLINK_MSG_ID_ATTITUDE_LEN);
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(msg)).size(), size_t(1));
    mavlink_msg_attitude_pack_chan(1, 1, SendChannel, &msg, 1000, 0.5f, 0, 0, 0, 0, 0);
    // Four bytes of time and four of roll remain. The cut stops there because the high byte of
    // 0.5f (0x3F000000) comes last in little-endian order and is not zero.
    QCOMPARE(int(msg.len), 8);
    const auto frames = parseAll(ReceiveChannel, frameBytes(msg));
    QCOMPARE(frames.size(), size_t(1));
    mavlink_attitude_t attitude;
    mavlink_msg_attitude_decode(&frames.front(), &attitude);
    QCOMPARE(attitude.time_boot_ms, 1000u);
    QCOMPARE(attitude.roll, 0.5f);
    QCOMPARE(attitude.pitch, 0.0f);
    QCOMPARE(attitude.yawspeed, 0.0f);
    // The getter reads the payload directly, so the zero-fill has to be in the received message
    // itself, not just in what decode writes.
    QCOMPARE(mavlink_msg_attitude_get_yaw(&frames.front()), 0.0f);

    // An all-zero payload keeps one byte.
    mavlink_msg_attitude_pack_chan(1, 1, SendChannel, &msg, 0, 0, 0, 0, 0, 0, 0);
    QCOMPARE(int(msg.len), 1);
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(msg)).size(), size_t(1));
}

// The sender passes id 77 and chunk 3, both extension fields; the receiver must read them as 0,
// not as leftovers.
void MAVLinkFramingTest::mavlink1LeavesOutExtensions()
{
    mavlink_get_channel_status(SendChannel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_message_t msg;
    mavlink_msg_statustext_pack_chan(1, 1, SendChannel, &msg, MAV_SEVERITY_INFO, "hello", 77, 3);
    // 51 bytes although most of the text is zero: a MAVLink 1 payload keeps its full base length.
    QCOMPARE(int(msg.len), MAVLINK_MSG_ID_STATUSTEXT_MIN_LEN);
    const auto frames = parseAll(ReceiveChannel, frameBytes(msg));
    QCOMPARE(frames.size(), size_t(1));
    mavlink_statustext_t text;
    mavlink_msg_statustext_decode(&frames.front(), &text);
    QCOMPARE(QByteArray(text.text), QByteArray("hello"));
    QCOMPARE(int(text.id), 0);
    QCOMPARE(int(text.chunk_seq), 0);
}

// PROTOCOL_VERSION has id 300. Cut to 8 bits it would become 44, which is MISSION_COUNT, so
// falling back to MAVLink 2 keeps the receiver from reading it as another message.
void MAVLinkFramingTest::mavlink1CannotCarryLargeIds()
{
    // MAVLink 1 has 8 bits for the id: larger ids go out as MAVLink 2 even on a MAVLink 1 channel.
    mavlink_get_channel_status(SendChannel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_message_t msg;
    mavlink_msg_protocol_version_pack_chan(1, 1, SendChannel, &msg, 200, 100, 200, nullptr, nullptr);
    QCOMPARE(int(msg.magic), MAVLINK_STX);
    const auto frames = parseAll(ReceiveChannel, frameBytes(msg));
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(frames.front().msgid, uint32_t(MAVLINK_MSG_ID_PROTOCOL_VERSION));
}

void MAVLinkFramingTest::sequenceNumbersPerChannel()
{
    // Starting at 254 shows the 8-bit counter wrapping from 255 to 0, while channel 4 counts 0, 1
    // on its own in between.
    mavlink_get_channel_status(3)->current_tx_seq = 254;
    QCOMPARE(int(heartbeat(3).seq), 254);
    QCOMPARE(int(heartbeat(4).seq), 0);
    QCOMPARE(int(heartbeat(3).seq), 255);
    QCOMPARE(int(heartbeat(3).seq), 0);
    QCOMPARE(int(heartbeat(4).seq), 1);
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(heartbeat(4))).size(), size_t(1));
    // The frame just parsed was the third from channel 4, so it carried sequence 2; the receiver
    // keeps the number of the last frame received.
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->current_rx_seq), 2);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->packet_rx_success_count), 1);
}

// Sixteen parsers are fed in turn, one byte each, with odd channels getting frame a and even ones
// b. State shared between two channels would mix the frames and spoil the checksums or the custom
// modes.
void MAVLinkFramingTest::programStoreServesEveryChannel()
{
    // The library takes every channel's state from the program's store: parsing on one channel leaves
    // the others alone, and a frame split across calls completes on its channel.
    const QByteArray a = frameBytes(heartbeat(SendChannel, 1));
    // Both frames have the same length, since a HEARTBEAT ends in its non-zero version byte and is
    // not cut; the loop below relies on this when it indexes both by the size of a.
    const QByteArray b = frameBytes(heartbeat(SendChannel, 2));
    size_t got[16] = {};
    for (int i = 0; i < a.size(); i++) {
        for (uint8_t c = 0; c < 16; c++) {
            mavlink_message_t msg;
            mavlink_status_t status;
            const QByteArray &frame = (c % 2) ? a : b;
            if (mavlink_parse_char(c, uint8_t(frame.at(i)), &msg, &status) == MAVLINK_FRAMING_OK) {
                got[c]++;
                QCOMPARE(mavlink_msg_heartbeat_get_custom_mode(&msg), (c % 2) ? 1u : 2u);
            }
        }
    }
    // Exactly one frame for each channel: neither lost nor reported twice.
    for (uint8_t c = 0; c < 16; c++) QCOMPARE(got[c], size_t(1));
}

// Valid channels are 0 to 15, so 16 is the first without a record and the library has to cope with
// a null status in both directions.
void MAVLinkFramingTest::channelWithoutStatus()
{
    // The store has no record for channel 16: nothing is parsed there, and a frame packed for it is
    // still well formed (MAVLink 2, sequence 0, unsigned).
    QVERIFY(mavlink_get_channel_status(16) == nullptr);
    const QByteArray frame = frameBytes(heartbeat(ReceiveChannel));
    for (char c : frame) {
        mavlink_message_t msg;
        mavlink_status_t status;
        QCOMPARE(int(mavlink_parse_char(16, uint8_t(c), &msg, &status)), int(MAVLINK_FRAMING_INCOMPLETE));
    }
    mavlink_message_t msg = heartbeat(16);
    QCOMPARE(int(msg.magic), MAVLINK_STX);
    QCOMPARE(int(msg.seq), 0);
    // The frame built without a channel record also has a valid checksum, as a normal channel
    // accepts it.
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(msg)).size(), size_t(1));
}

void MAVLinkFramingTest::unknownIncompatibilityFlagDropsFrame()
{
    QByteArray frame = frameBytes(heartbeat(SendChannel));
    // Byte 2 holds the incompatibility flags, and 0x02 is a flag this library does not know. A
    // receiver must not interpret such a frame, since the flag may change its layout.
    frame[2] = char(0x02);
    // The second frame follows directly, so the parser must be ready for a new start marker once
    // it has given up on the first.
    const auto frames = parseAll(ReceiveChannel, frame + frameBytes(heartbeat(SendChannel, 9)));
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(mavlink_msg_heartbeat_get_custom_mode(&frames.front()), 9u);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->packet_rx_drop_count), 1);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->parse_error), 1);
}

// Steps through the first parser states. A byte that is no start marker leaves the parser idle; a
// marker and then a length byte each move it on by one state.
void MAVLinkFramingTest::parseStateMarksFrameStart()
{
    mavlink_message_t msg;
    mavlink_status_t status;
    mavlink_parse_char(ReceiveChannel, 0x00, &msg, &status);
    QCOMPARE(int(status.parse_state), int(MAVLINK_PARSE_STATE_IDLE));
    mavlink_parse_char(ReceiveChannel, MAVLINK_STX, &msg, &status);
    QCOMPARE(int(status.parse_state), int(MAVLINK_PARSE_STATE_GOT_STX));
    mavlink_parse_char(ReceiveChannel, 9, &msg, &status);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->parse_state), int(MAVLINK_PARSE_STATE_GOT_LENGTH));
    // Abandons the half-read frame. Without this the next frame's bytes would be taken as the
    // header and payload of the open one.
    mavlink_reset_channel_status(ReceiveChannel);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->parse_state), int(MAVLINK_PARSE_STATE_IDLE));
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(heartbeat(SendChannel))).size(), size_t(1));
}

// Payload bytes fed a stretch at a time leave the parser as byte by byte: the same state after each stretch, the
// same results and frames. Outside a payload the parser takes no bytes that way.
void MAVLinkFramingTest::payloadInOneCall()
{
    mavlink_message_t msg;
    uint8_t data[MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN];
    // The multiplication wraps at 256 to vary the bytes. The last one, 252 * 13, gives 204 and not
    // 0, so nothing is cut and the payload reaches the full 2 + 253 = 255 bytes.
    for (size_t i = 0; i < sizeof(data); i++) data[i] = uint8_t(i * 13);
    mavlink_msg_encapsulated_data_pack_chan(1, 1, SendChannel, &msg, 7, data);
    QCOMPARE(int(msg.len), MAVLINK_MAX_PAYLOAD_LEN);
    const QByteArray longest = frameBytes(msg);
    QByteArray damaged = longest;
    // Index 100 lies in the payload, behind the 10 header bytes, so the frame keeps its length and
    // fails only at the checksum.
    damaged[100] = char(damaged[100] ^ 0x10);
    mavlink_get_channel_status(SendChannel)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_msg_attitude_pack_chan(1, 1, SendChannel, &msg, 1000, 0.5f, 0.25f, 0.125f, 1.0f, 2.0f, 3.0f);
    const QByteArray mavlink1 = frameBytes(msg);
    QCOMPARE(uint8_t(mavlink1[0]), uint8_t(MAVLINK_STX_MAVLINK1));
    // Back to MAVLink 2 before signing, as MAVLink 1 frames have no signature. The cast is needed
    // because ~ yields an int.
    mavlink_get_channel_status(SendChannel)->flags &= uint8_t(~MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    Signing sender(0xA5, 1000);
    sender.attach(SendChannel);
    const QByteArray signedFrame = frameBytes(heartbeat(SendChannel));
    // Between frames, bytes that begin none; last, a frame cut within its payload.
    const QByteArray stream = QByteArray("\x00\x55", 2) + longest + damaged + mavlink1 + signedFrame + longest.left(200);

    // A stretch of 1 is the smallest step, and 300 is more than any payload, so there a whole
    // payload may be taken in one call; the others split payloads at uneven places.
    for (const size_t stretch : {size_t(1), size_t(2), size_t(7), size_t(64), size_t(300)}) {
        // Both parsers work on local buffers instead of channels. Their status has no signing
        // attached, so the signed frame is accepted without its signature being checked.
        mavlink_message_t bytewise = {}, stretched = {};
        mavlink_status_t bytewiseStatus = {}, stretchedStatus = {};
        const auto *bytes = reinterpret_cast<const uint8_t *>(stream.constData());
        const auto size = size_t(stream.size());
        int frames = 0;
        for (size_t i = 0; i < size;) {
            // Returns how many bytes it took, 0 when the parser is not inside a payload; the loop
            // then gives that one byte to the ordinary parser instead.
            const size_t taken = mavlink_frame_payload_buffer(&stretched, &stretchedStatus, bytes + i, qMin(stretch, size - i));
            if (taken > 0) {
                QVERIFY(taken <= stretch);
                // The byte-by-byte parser catches up on the same bytes. None of them may complete
                // a frame, since the checksum is still to come after the payload.
                for (size_t k = 0; k < taken; k++) {
                    QCOMPARE(int(mavlink_frame_char_buffer(&bytewise, &bytewiseStatus, bytes[i + k], nullptr, nullptr)),
                             int(MAVLINK_FRAMING_INCOMPLETE));
                }
                i += taken;
            } else {
                const uint8_t result = mavlink_frame_char_buffer(&stretched, &stretchedStatus, bytes[i], nullptr, nullptr);
                QCOMPARE(int(result), int(mavlink_frame_char_buffer(&bytewise, &bytewiseStatus, bytes[i], nullptr, nullptr)));
                if (result == MAVLINK_FRAMING_OK) {
                    frames++;
                    QCOMPARE(QByteArray(_MAV_PAYLOAD(&stretched), stretched.len), QByteArray(_MAV_PAYLOAD(&bytewise), bytewise.len));
                    QCOMPARE(stretched.checksum, bytewise.checksum);
                }
                i++;
            }
            // At this point both parsers have consumed the same bytes, so their states can be
            // compared after every stretch and not only at the end.
            QCOMPARE(int(stretchedStatus.parse_state), int(bytewiseStatus.parse_state));
            QCOMPARE(int(stretchedStatus.packet_idx), int(bytewiseStatus.packet_idx));
            QCOMPARE(int(stretchedStatus.msg_received), int(bytewiseStatus.msg_received));
            QCOMPARE(int(stretchedStatus.parse_error), int(bytewiseStatus.parse_error));
        }
        // The longest, the MAVLink 1 and the signed frame; the damaged one is rejected and the
        // last is incomplete.
        QCOMPARE(frames, 3);
        // The cut frame supplied 10 header bytes and 190 of its 255 payload bytes, so the parser
        // is still waiting within the payload.
        QCOMPARE(int(stretchedStatus.parse_state), int(MAVLINK_PARSE_STATE_GOT_MSGID3));
    }
}

void MAVLinkFramingTest::signedFramesVerify()
{
    Signing sender(0xA5, 1000, 7), receiver(0xA5, 0);
    sender.attach(SendChannel);
    receiver.attach(ReceiveChannel);
    const mavlink_message_t msg = heartbeat(SendChannel);
    QVERIFY(msg.incompat_flags & MAVLINK_IFLAG_SIGNED);
    const QByteArray frame = frameBytes(msg);
    // 10 header bytes, 9 of payload, 2 of checksum and 13 of signature block make 34.
    QCOMPARE(frame.size(), MAVLINK_NUM_HEADER_BYTES + msg.len + 2 + MAVLINK_SIGNATURE_BLOCK_LEN);
    // The signature block is 1 byte of link id, 6 of time stamp and 6 of signature, so the link id
    // stands 13 bytes from the end.
    QCOMPARE(int(uint8_t(frame.at(frame.size() - 13))), 7);

    // The signature is SHA-256 of key, frame up to the checksum, link id and time stamp, cut to 48 bits.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray(32, char(0xA5)));
    // Only the 6 signature bytes are left out; unlike the checksum, the signature also covers the
    // start marker.
    hash.addData(frame.left(frame.size() - 6));
    QCOMPARE(frame.right(6), hash.result().left(6));

    const auto frames = parseAll(ReceiveChannel, frame);
    QCOMPARE(frames.size(), size_t(1));
    QVERIFY(mavlink_get_channel_status(ReceiveChannel)->flags & MAVLINK_STATUS_FLAG_IN_SIGNED);
    QCOMPARE(frameBytes(frames.front()), frame);
    // Receiving a newer time stamp moves the receiver's own clock forward.
    QCOMPARE(receiver.signing.timestamp, uint64_t(1000));

    // A receiver with another key and an empty stream table: the frame is well formed, so only its
    // signature can be the reason for the refusal, and it counts as one parse error.
    Signing other(0x5A, 0);
    other.attach(ReceiveChannel);
    QCOMPARE(parseAll(ReceiveChannel, frameBytes(heartbeat(SendChannel))).size(), size_t(0));
    QVERIFY(mavlink_get_channel_status(ReceiveChannel)->flags & MAVLINK_STATUS_FLAG_IN_BADSIG);
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->parse_error), 1);
}

// A frame carries the current time stamp and the clock then moves on by one, so no two frames from
// this sender share a stamp.
void MAVLinkFramingTest::signingTimestamps()
{
    Signing sender(1, 0x0000123456789ABCULL, 2);
    sender.attach(SendChannel);
    uint64_t previous = 0;
    for (int i = 0; i < 3; i++) {
        const mavlink_message_t msg = heartbeat(SendChannel);
        uint64_t stamp = 0;
        // Byte 0 of the signature block is the link id; the six time stamp bytes follow, lowest
        // first.
        for (int b = 0; b < 6; b++) stamp |= uint64_t(msg.signature[1 + b]) << (8 * b);
        if (i == 0) QCOMPARE(stamp, 0x0000123456789ABCULL);
        else QCOMPARE(stamp, previous + 1);
        previous = stamp;
    }
    // Without the sign-outgoing flag frames go out unsigned.
    sender.signing.flags = 0;
    QVERIFY(!(heartbeat(SendChannel).incompat_flags & MAVLINK_IFLAG_SIGNED));
}

void MAVLinkFramingTest::newStreamMustBeRecent()
{
    // A stream heard for the first time may lie at most one minute behind the receiver's time stamp.
    const uint64_t now = 5'000'000'000ULL;
    // Time stamps count in units of 10 microseconds, so one minute is 6,000,000. This sender is 59
    // seconds behind, the second one 61.
    Signing sender(3, now - 5'900'000);
    sender.attach(SendChannel);
    const QByteArray recent = frameBytes(heartbeat(SendChannel));
    sender.signing.timestamp = now - 6'100'000;
    // A new link id makes the stale frame a stream of its own; under the old id it would be judged
    // by that stream's last stamp and not by the one-minute rule.
    sender.signing.link_id = 9;
    const QByteArray stale = frameBytes(heartbeat(SendChannel));

    Signing receiver(3, now);
    receiver.attach(ReceiveChannel);
    QCOMPARE(parseAll(ReceiveChannel, recent).size(), size_t(1));
    QCOMPARE(parseAll(ReceiveChannel, stale).size(), size_t(0));
    // The refused stream must not take a place in the table.
    QCOMPARE(int(receiver.streams.num_signing_streams), 1);
}

void MAVLinkFramingTest::streamTableFull()
{
    Signing sender(4, 100), receiver(4, 0);
    receiver.attach(ReceiveChannel);
    sender.attach(SendChannel);
    // The loop runs once more than the table has places. Every link id opens a new stream, so each
    // frame is accepted until the table is full, and the last one is refused.
    for (int i = 0; i <= MAVLINK_MAX_SIGNING_STREAMS; i++) {
        sender.signing.link_id = uint8_t(i);
        const size_t expected = i < MAVLINK_MAX_SIGNING_STREAMS ? 1 : 0;
        QCOMPARE(parseAll(ReceiveChannel, frameBytes(heartbeat(SendChannel))).size(), expected);
    }
    QCOMPARE(int(receiver.streams.num_signing_streams), MAVLINK_MAX_SIGNING_STREAMS);
}

// The frames are unsigned because SendChannel has no signing attached. A receiver that has signing
// drops them unless its callback admits the message.
void MAVLinkFramingTest::unsignedFramesWhileSigning()
{
    Signing receiver(6, 0);
    receiver.attach(ReceiveChannel);
    mavlink_message_t radio;
    mavlink_msg_radio_status_pack_chan(1, 1, SendChannel, &radio, 200, 190, 80, 10, 12, 0, 0);
    const QByteArray unsignedHeartbeat = frameBytes(heartbeat(SendChannel));
    const QByteArray unsignedRadio = frameBytes(radio);

    QCOMPARE(parseAll(ReceiveChannel, unsignedHeartbeat + unsignedRadio).size(), size_t(0));
    receiver.signing.accept_unsigned_callback = acceptRadioStatus;
    const auto frames = parseAll(ReceiveChannel, unsignedHeartbeat + unsignedRadio);
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(frames.front().msgid, uint32_t(MAVLINK_MSG_ID_RADIO_STATUS));
    // The count runs over both calls: two frames dropped without the callback, then the heartbeat
    // once more.
    QCOMPARE(int(mavlink_get_channel_status(ReceiveChannel)->packet_rx_drop_count), 3);
}

void MAVLinkFramingTest::checksumCheckValue()
{
    const char text[] = "123456789";
    // The digits 1 to 9 are the customary check input for CRC algorithms. The length 9 leaves out
    // the string's terminating zero.
    QCOMPARE(crc_calculate(reinterpret_cast<const uint8_t *>(text), 9), uint16_t(0x6F91));
}

// The lengths sit around the 64-byte block of SHA-256, whose padding needs at least 9 bytes: 55
// still fits in one block, 56 needs a second, and 64 fills a block and leaves the padding to the
// next.
void MAVLinkFramingTest::sha256_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    QTest::newRow("55 bytes") << QByteArray(55, 'x');
    QTest::newRow("56 bytes") << QByteArray(56, 'x');
    QTest::newRow("64 bytes") << QByteArray(64, 'y');
    QTest::newRow("300 bytes") << QByteArray(300, '\xfd');
    QTest::newRow("one million") << QByteArray(1000000, 'a');
}

// Qt's implementation supplies the expected digest. Chunks of 7 and 63 bytes do not line up with
// the 64-byte block, so partly filled blocks must carry over between updates.
void MAVLinkFramingTest::sha256()
{
    QFETCH(QByteArray, data);
    const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    // Whole and in uneven chunks.
    for (int chunk : {int(data.size()) + 1, 7, 63}) {
        mavlink_sha256_ctx ctx;
        mavlink_sha256_init(&ctx);
        // For empty data the loop body does not run, so the digest comes from init and final
        // alone.
        for (qsizetype at = 0; at < data.size(); at += chunk)
            mavlink_sha256_update(&ctx, data.constData() + at, uint32_t(qMin<qsizetype>(chunk, data.size() - at)));
        uint8_t digest[32];
        mavlink_sha256_final_32(&ctx, digest);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest), 32).toHex(), expected.toHex());
    }
}

QTEST_GUILESS_MAIN(MAVLinkFramingTest)
#include "MAVLinkFramingTest.moc"
