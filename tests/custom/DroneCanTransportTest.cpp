// The DroneCAN transport: frames of a send, the transmit queue's order and memory, the transfer-id counters, the
// reception rules (restart, missed start, toggle, transfer id, CRC), the node id and the bit reader and writer.
// CRC vectors come from python3-crcmod (crc-ccitt-false).
#include "CanardNode.h"
#include "DroneCanTestFrames.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <vector>

using namespace DroneCanTestFrames;

namespace {

// Seeds the CRC of multi-frame transfers on both sides: the tests pass it when sending and when
// building expected frames, and Harness::shouldAccept hands the same value to the receiving node.
// If the two differed, multi-frame transfers would end in BadCrc. Single frames carry no CRC, so a
// send with signature 0 works for them.
constexpr uint64_t kSignature = 0xA7B622F939D1A4D5ULL; // GetSet
// The highest id a node takes; localNodeId() below shows 128 being ignored.
constexpr uint8_t kLocal = 127;

// A node over its own arena that takes every transfer it is offered (or none) and keeps their payloads.
struct Harness
{
    // The node keeps its queue and receive states in this memory, so the arena has to live as long
    // as the node and must not be shared between nodes.
    alignas(8) uint8_t arena[2048];
    CanardNode node;
    // Read on each offer through node.owner(), so a test may change it after construction and
    // before it feeds frames.
    bool accept = true;
    QList<QByteArray> payloads;
    // Copies kept for their ids and kind. The payload pointers inside belong to the node or the
    // received frame and must not be followed after the callback, which is why the bytes are saved
    // separately in payloads.
    QList<DroneCanTransfer> transfers;

    explicit Harness(size_t arenaSize = sizeof arena)
    {
        // The node stores this pointer as its owner and the static callbacks cast it back, so a
        // Harness must stay at the address where it was built.
        node.init(arena, arenaSize, &Harness::received, &Harness::shouldAccept, this);
        node.setLocalNodeId(kLocal);
    }

    // Answers with one signature whatever the data type or source. It is written even when the
    // transfer is refused; the return value alone decides, and false makes processRxFrame report
    // NotWanted.
    static bool shouldAccept(const CanardNode &node, uint64_t *signature, uint16_t, CanardTransferKind, uint8_t)
    {
        *signature = kSignature;
        return static_cast<Harness *>(node.owner())->accept;
    }

    // Runs inside processRxFrame once a transfer is complete. The bytes have to be copied here,
    // because the payload's memory goes back to the pool afterwards.
    static void received(CanardNode &node, const DroneCanTransfer &transfer)
    {
        auto *self = static_cast<Harness *>(node.owner());
        QByteArray bytes;
        // Goes through readBits instead of a plain copy, so the loop needs no knowledge of how the
        // node stores a payload that came in several frames. Byte i starts at bit i * 8, for
        // example byte 3 at bit 24.
        for (uint32_t i = 0; i < transfer.payloadLength; ++i) {
            uint64_t value = 0;
            DroneCanBits::readBits(transfer, i * 8, 8, false, &value);
            bytes.append(char(value));
        }
        self->payloads << bytes;
        self->transfers << transfer;
    }

    // Plays the part of the CAN driver: takes frames in the order the queue offers them until
    // peekTxFrame returns null.
    QList<CanFrame> drain()
    {
        QList<CanFrame> frames;
        while (const CanFrame *frame = node.peekTxFrame()) {
            // The copy comes before the pop, since popping gives the frame's memory back to the
            // pool.
            frames << *frame;
            node.popTxFrame();
        }
        return frames;
    }
};

// Only the used data bytes, so the last byte of the result is the tail byte and padding never
// enters a comparison.
QByteArray bytesOf(const CanFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data), frame.dataLength);
}

// Neighbouring bytes differ, so lost, doubled or swapped bytes show up in a comparison. The values
// wrap at 256: byte 240 is 0x00, and a payload of 300 starts to repeat at byte 256.
QByteArray counting(int length)
{
    QByteArray bytes;
    for (int i = 0; i < length; ++i) {
        bytes.append(char(0x10 + i));
    }
    return bytes;
}

// A service request of type 11 at the lowest priority, as a remote node 20 would send it.
uint32_t requestTo(uint8_t destination, uint8_t source = 20)
{
    return serviceId(31, 11, true, destination, source);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test builds its own node or buffer, so no queue, counter or receive state
// passes from one row to the next.
class DroneCanTransportTest : public QObject
{
    Q_OBJECT

private slots:
    void crcVectors();
    void sendFrames_data();
    void sendFrames();
    void sendOutOfMemory();
    void queueOrder();
    void transferIds();
    void sendRefusals_data();
    void sendRefusals();
    void receive_data();
    void receive();
    void multiFrameReassembly_data();
    void multiFrameReassembly();
    void localNodeId();
    void bits_data();
    void bits();
};

// Checks the node's CRC against an independent implementation, so an error shared by the node and
// the header's crc() would still be noticed. It needs python3 with crcmod at run time; a failing
// script fails the test through its exit code.
void DroneCanTransportTest::crcVectors()
{
    // "123456789" is the customary check input for CRCs, with the result 0x29B1 (10673) for this
    // variant. The last input has the shape of a real transfer: signature bytes, then payload.
    const QList<QByteArray> inputs = {QByteArray("123456789"), QByteArray(), QByteArray(1, '\0'),
                                      QByteArray(300, '\xA5'), signatureBytes(kSignature) + counting(40)};
    QStringList hex;
    for (const QByteArray &input : inputs) {
        hex << QString::fromLatin1(input.toHex());
    }
    QByteArray out;
    const QString script = QStringLiteral("import sys, crcmod.predefined as p\n"
                                          "f = p.mkCrcFun('crc-ccitt-false')\n"
                                          "for a in sys.argv[1:]: print(f(bytes.fromhex(a)))\n");
    // With -c, sys.argv[0] is "-c" itself, so the hex strings start at index 1, and the script
    // prints one decimal CRC per line.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + hex, &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // Guards the loop below, which indexes lines by the position of the input.
    QCOMPARE(lines.size(), inputs.size());
    for (int i = 0; i < inputs.size(); ++i) {
        const auto *data = reinterpret_cast<const uint8_t *>(inputs[i].constData());
        QCOMPARE(int(CanardNode::crcAdd(0xFFFF, data, size_t(inputs[i].size()))), lines[i].toInt());
    }
    // The signature's bytes least significant first.
    QCOMPARE(CanardNode::crcAddSignature(0xFFFF, kSignature), crc(signatureBytes(kSignature)));
}

void DroneCanTransportTest::sendFrames_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<QByteArray>>("frames"); // the data bytes of each frame, tail byte last

    // The largest payload for a single frame: 7 bytes and the tail fill the 8 data bytes, and no
    // CRC is sent.
    const QByteArray seven = counting(7);
    QTest::newRow("7 bytes: one frame of 8") << 7 << QList<QByteArray>{seven + tail(true, true, false, 0)};
    QTest::newRow("empty: the tail alone") << 0 << QList<QByteArray>{QByteArray(1, tail(true, true, false, 0))};
    // One byte more forces a multi-frame transfer. 2 CRC bytes and 8 payload bytes make 10, split
    // into 7 and 3; the tails are 0x80 (start) and 0x60 (end with toggle set).
    const QByteArray eight = counting(8);
    const uint16_t crc8 = crc(eight, crc(signatureBytes(kSignature)));
    QTest::newRow("8 bytes: CRC, 5 bytes; 3 bytes")
        << 8
        << QList<QByteArray>{QByteArray(1, char(crc8 & 0xFF)) + char(crc8 >> 8) + eight.left(5) + tail(true, false, false, 0),
                             eight.mid(5) + tail(false, true, true, 0)};
    // Despite the variable's name the payload is 19 bytes. With the CRC that is 21 = 3 * 7, so the
    // last frame is exactly full and no further frame may follow. The tails are 0x80, 0x20 and
    // 0x40.
    const QByteArray twenty = counting(19);
    const uint16_t crc20 = crc(twenty, crc(signatureBytes(kSignature)));
    QTest::newRow("19 bytes: three frames, toggling")
        << 19
        << QList<QByteArray>{QByteArray(1, char(crc20 & 0xFF)) + char(crc20 >> 8) + twenty.left(5) + tail(true, false, false, 0),
                             twenty.mid(5, 7) + tail(false, false, true, 0), twenty.mid(12) + tail(false, true, false, 0)};
}

void DroneCanTransportTest::sendFrames()
{
    QFETCH(int, length);
    QFETCH(QList<QByteArray>, frames);
    Harness h;
    // The expected tails are built with transfer id 0, so the counter has to start there.
    uint8_t tid = 0;
    const QByteArray payload = counting(length);
    const int16_t result = h.node.sendServiceTransfer(42, kSignature, 11, &tid, 30, CanardTransferKind::Request,
                                                      reinterpret_cast<const uint8_t *>(payload.constData()),
                                                      uint16_t(length));
    // A successful send returns the number of frames queued, and each queued frame holds one block
    // of the pool.
    QCOMPARE(int(result), int(frames.size()));
    QCOMPARE(int(h.node.pool().used()), int(frames.size()));
    const QList<CanFrame> sent = h.drain();
    QCOMPARE(sent.size(), frames.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(bytesOf(sent[i]).toHex(), frames[i].toHex());
        // All frames of a transfer share one identifier; only the tail byte tells them apart.
        QCOMPARE(sent[i].id, serviceId(30, 11, true, 42, kLocal) | CanFrame::extendedFlag);
    }
    QCOMPARE(int(h.node.pool().used()), 0);
}

void DroneCanTransportTest::sendOutOfMemory()
{
    Harness h;
    uint8_t tid = 0;
    const uint8_t byte = 1;
    // Leaves exactly one block free. Each of these broadcasts fits one frame and takes one block,
    // so the loop ends; a send that does not return 1 fails the test at once.
    while (h.node.pool().available() > 1) {
        QCOMPARE(int(h.node.broadcast(0, 341, &tid, 31, &byte, 1)), 1);
    }
    const int queued = h.node.pool().used();
    // 9 bytes and the CRC make 11, which needs two frames while one block is left. The first frame
    // would still fit, so this shows that a transfer is queued whole or not at all.
    const QByteArray nine = counting(9);
    const uint8_t before = tid;
    QCOMPARE(int(h.node.broadcast(kSignature, 341, &tid, 0, reinterpret_cast<const uint8_t *>(nine.constData()), 9)),
             int(CanardNode::OutOfMemory));
    // A refused send must not use up a transfer id, or the receiver would see a gap.
    QCOMPARE(int(tid), int(before));
    QCOMPARE(int(h.node.pool().used()), queued);
    // Nothing of the refused transfer is in the queue: it would have left first (priority 0).
    QCOMPARE(h.node.peekTxFrame()->dataLength, uint8_t(2));
    QCOMPARE(h.drain().size(), queued);
    QCOMPARE(int(h.node.pool().used()), 0);
}

// The queue is sorted by identifier, lowest first, as on the bus, and frames with equal
// identifiers keep the order in which they were sent. That second rule is what keeps the frames of
// one transfer in sequence.
void DroneCanTransportTest::queueOrder()
{
    Harness h;
    uint8_t tid = 0;
    const uint8_t a = 0xA, b = 0xB, c = 0xC, d = 0xD;
    h.node.broadcast(0, 341, &tid, 31, &a, 1);
    h.node.broadcast(0, 341, &tid, 31, &b, 1);
    h.node.broadcast(0, 341, &tid, 24, &c, 1);
    h.node.broadcast(0, 100, &tid, 31, &d, 1); // lower data type id: a lower identifier at equal priority
    // Sent as A, B, C, D, they leave as C (priority 24), D (type 100 before 341), then A and B,
    // whose identifiers are equal.
    const QList<CanFrame> frames = h.drain();
    QCOMPARE(frames.size(), 4);
    QCOMPARE(int(frames[0].data[0]), 0xC);
    QCOMPARE(int(frames[1].data[0]), 0xD);
    QCOMPARE(int(frames[2].data[0]), 0xA);
    QCOMPARE(int(frames[3].data[0]), 0xB);
}

// A transfer id has 5 bits. Requests and broadcasts use the counter's value and then advance it,
// 31 being followed by 0.
void DroneCanTransportTest::transferIds()
{
    Harness h;
    uint8_t request = 30, response = 7, message = 31;
    const uint8_t byte = 0;
    QCOMPARE(int(h.node.sendServiceTransfer(5, kSignature, 11, &request, 31, CanardTransferKind::Request, &byte, 1)), 1);
    QCOMPARE(int(request), 31);
    QCOMPARE(int(h.node.sendServiceTransfer(5, kSignature, 11, &request, 31, CanardTransferKind::Request, &byte, 1)), 1);
    QCOMPARE(int(request), 0);
    // A response leaves the counter alone: it has to carry the id of the request it answers, so 7
    // stays 7.
    QCOMPARE(int(h.node.sendServiceTransfer(5, kSignature, 11, &response, 31, CanardTransferKind::Response, &byte, 1)), 1);
    QCOMPARE(int(response), 7);
    QCOMPARE(int(h.node.broadcast(0, 341, &message, 24, &byte, 1)), 1);
    QCOMPARE(int(message), 0);
    const QList<CanFrame> frames = h.drain();
    // Each frame carries the counter's value before the send. The message (priority 24) leaves first, then the
    // response, whose clear request bit wins over the requests.
    QCOMPARE(frames[0].data[1] & 31, 31);
    // With a payload of one byte the tail is data[1], and the mask 31 removes the start, end and
    // toggle bits. The two requests have equal identifiers, so they follow in send order with 30
    // and 31.
    QCOMPARE(frames[1].data[1] & 31, 7);
    QCOMPARE(frames[2].data[1] & 31, 30);
    QCOMPARE(frames[3].data[1] & 31, 31);
    QCOMPARE(frames[0].id, messageId(24, 341, kLocal) | CanFrame::extendedFlag);
}

// Each row breaks one rule, except the last, which succeeds and so shows that the limit for
// anonymous messages lies between types 3 and 4.
void DroneCanTransportTest::sendRefusals_data()
{
    QTest::addColumn<bool>("anonymous");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("dataTypeId");
    QTest::addColumn<bool>("nullCounter");
    QTest::addColumn<int>("result");
    QTest::newRow("priority 32") << false << false << 32 << 1 << 341 << false << int(CanardNode::InvalidArgument);
    QTest::newRow("no counter") << false << true << 31 << 1 << 11 << true << int(CanardNode::InvalidArgument);
    QTest::newRow("anonymous service") << true << true << 31 << 1 << 11 << false << int(CanardNode::NodeIdNotSet);
    // An anonymous message must fit a single frame, at most 7 bytes. Type 1 is allowed, so the
    // length alone causes the refusal.
    QTest::newRow("anonymous, 8 bytes") << true << false << 31 << 8 << 1 << false << int(CanardNode::NodeIdNotSet);
    // An anonymous identifier has two bits for the type, bits 8 and 9; type 4 would reach bit 10,
    // where the discriminator starts.
    QTest::newRow("anonymous, type 4") << true << false << 31 << 1 << 4 << false << int(CanardNode::InvalidArgument);
    QTest::newRow("anonymous, type 3") << true << false << 31 << 1 << 3 << false << 1;
}

void DroneCanTransportTest::sendRefusals()
{
    QFETCH(bool, anonymous);
    QFETCH(bool, service);
    QFETCH(int, priority);
    QFETCH(int, length);
    QFETCH(int, dataTypeId);
    QFETCH(bool, nullCounter);
    QFETCH(int, result);
    alignas(8) uint8_t arena[512];
    CanardNode node;
    // The callbacks may be null here because this node only sends and is never given a frame.
    node.init(arena, sizeof arena, nullptr, nullptr, nullptr);
    if (!anonymous) {
        node.setLocalNodeId(9);
    }
    uint8_t tid = 0;
    const QByteArray payload = counting(length);
    const auto *data = reinterpret_cast<const uint8_t *>(payload.constData());
    const int16_t sent = service ? node.sendServiceTransfer(3, kSignature, uint8_t(dataTypeId), nullCounter ? nullptr : &tid,
                                                            uint8_t(priority), CanardTransferKind::Request, data, uint16_t(length))
                                 : node.broadcast(kSignature, uint16_t(dataTypeId), nullCounter ? nullptr : &tid,
                                                  uint8_t(priority), data, uint16_t(length));
    QCOMPARE(int(sent), result);
    // On success the result is also the number of blocks in use; a refusal must leave the pool as
    // it was.
    QCOMPARE(int(node.pool().used()), result > 0 ? result : 0);
    if (result > 0 && anonymous) {
        // Discriminator from the payload's CRC, source 0.
        const uint32_t discriminator = crc(payload) & 0x7FFE;
        QCOMPARE(node.peekTxFrame()->id, (uint32_t(priority) << 24 | discriminator << 9 | uint32_t(dataTypeId) << 8)
                                             | CanFrame::extendedFlag);
    }
}

void DroneCanTransportTest::receive_data()
{
    // Frames in order with their time (µs), each with its expected result; then the payloads delivered.
    QTest::addColumn<QList<CanFrame>>("frames");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<QByteArray>>("delivered");
    QTest::addColumn<bool>("accept");

    const uint32_t id = requestTo(kLocal);
    const QByteArray p = counting(12);
    // 12 bytes and the CRC make 14, so exactly two full frames; the rows below combine or damage
    // them.
    const QList<CanFrame> two = transfer(id, kSignature, p, 3);
    const CanFrame single = frame(id, QByteArray("ab") + tail(true, true, false, 3));

    QTest::newRow("single frame") << QList<CanFrame>{single} << QList<qint64>{1000} << QList<int>{0}
                                  << QList<QByteArray>{"ab"} << true;
    QTest::newRow("multi-frame") << two << QList<qint64>{1000, 2000} << QList<int>{0, 0} << QList<QByteArray>{p} << true;
    // Both frames carry transfer id 3. The node does not filter out a repeated single-frame
    // transfer, so a handler may see the same request twice.
    QTest::newRow("repeated single frame is delivered again")
        << QList<CanFrame>{single, single} << QList<qint64>{1000, 2000} << QList<int>{0, 0} << QList<QByteArray>{"ab", "ab"}
        << true;
    // Flips one bit in the high CRC byte. The first frame is still accepted, since the CRC can
    // only be checked when the last one is in.
    QTest::newRow("bad CRC") << transfer(id, kSignature, p, 3, 0x0100) << QList<qint64>{1000, 2000}
                             << QList<int>{0, int(CanardNode::BadCrc)} << QList<QByteArray>{} << true;
    // A frame without the start bit and with no transfer under way. The result depends on the
    // acceptance callback: MissedStart if the transfer is wanted, NotWanted if not, as the next
    // row shows.
    QTest::newRow("missed start: wanted") << QList<CanFrame>{two[1]} << QList<qint64>{1000}
                                          << QList<int>{int(CanardNode::MissedStart)} << QList<QByteArray>{} << true;
    QTest::newRow("missed start: not wanted") << QList<CanFrame>{two[1]} << QList<qint64>{1000}
                                              << QList<int>{int(CanardNode::NotWanted)} << QList<QByteArray>{} << false;
    QTest::newRow("start not wanted") << QList<CanFrame>{single} << QList<qint64>{1000}
                                      << QList<int>{int(CanardNode::NotWanted)} << QList<QByteArray>{} << false;
    // 0x20 is the toggle bit of the tail. The second frame should have it set, so flipping it
    // makes the frame look like a repeat of the first phase.
    CanFrame wrongToggle = two[1];
    wrongToggle.data[wrongToggle.dataLength - 1] ^= 0x20;
    QTest::newRow("wrong toggle") << QList<CanFrame>{two[0], wrongToggle} << QList<qint64>{1000, 2000}
                                  << QList<int>{0, int(CanardNode::WrongToggle)} << QList<QByteArray>{} << true;
    // Puts id 4 in place of 3 and keeps the flag bits, so only the id is at odds with the transfer
    // under way.
    CanFrame wrongId = two[1];
    wrongId.data[wrongId.dataLength - 1] = uint8_t((wrongId.data[wrongId.dataLength - 1] & ~31) | 4);
    QTest::newRow("unexpected transfer id") << QList<CanFrame>{two[0], wrongId} << QList<qint64>{1000, 2000}
                                            << QList<int>{0, int(CanardNode::UnexpectedTransferId)} << QList<QByteArray>{}
                                            << true;
    // The gap is 2001000 µs. The node has given up the first frame by then and treats the second
    // as one whose start was never seen.
    QTest::newRow("last frame after 2 s: missed start")
        << two << QList<qint64>{1000, 2002000} << QList<int>{0, int(CanardNode::MissedStart)} << QList<QByteArray>{} << true;
    // The start with id 5 drops the unfinished transfer 3 without an error, and only the new
    // payload is delivered.
    const QList<CanFrame> ahead = transfer(id, kSignature, p, 5);
    QTest::newRow("a start two ahead begins a new transfer")
        << QList<CanFrame>{two[0], ahead[0], ahead[1]} << QList<qint64>{1000, 2000, 3000} << QList<int>{0, 0, 0}
        << QList<QByteArray>{p} << true;
    // The start of a multi-frame transfer with just 2 bytes before the tail would hold the CRC and
    // no payload.
    QTest::newRow("short first frame") << QList<CanFrame>{frame(id, QByteArray("xy") + tail(true, false, false, 3))}
                                       << QList<qint64>{1000} << QList<int>{int(CanardNode::ShortFrame)}
                                       << QList<QByteArray>{} << true;
    QTest::newRow("wrong address") << QList<CanFrame>{frame(requestTo(5), QByteArray("a") + tail(true, true, false, 0))}
                                   << QList<qint64>{1000} << QList<int>{int(CanardNode::WrongAddress)}
                                   << QList<QByteArray>{} << true;
    // These four must be rejected before their content is used: a standard identifier, a remote
    // frame, a frame too short to have a tail byte, and a length above the 8 data bytes of a CAN
    // frame.
    CanFrame standard = single;
    standard.id &= ~CanFrame::extendedFlag;
    CanFrame remote = single;
    remote.id |= CanFrame::remoteFlag;
    CanFrame empty = single;
    empty.dataLength = 0;
    CanFrame tooLong = single;
    tooLong.dataLength = 9;
    QTest::newRow("incompatible frames") << QList<CanFrame>{standard, remote, empty, tooLong}
                                         << QList<qint64>{1000, 1000, 1000, 1000}
                                         << QList<int>(4, int(CanardNode::IncompatibleFrame)) << QList<QByteArray>{}
                                         << true;
    // A broadcast has no destination, so the address check does not apply. The status is 56 bits,
    // 7 bytes, and just fits a single frame.
    QTest::newRow("broadcast") << QList<CanFrame>{frame(messageId(16, 341, 33), nodeStatus(5, 0, 0, 0, 0) + tail(true, true, false, 0))}
                               << QList<qint64>{1000} << QList<int>{0} << QList<QByteArray>{nodeStatus(5, 0, 0, 0, 0)}
                               << true;
}

void DroneCanTransportTest::receive()
{
    QFETCH(QList<CanFrame>, frames);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, results);
    QFETCH(QList<QByteArray>, delivered);
    QFETCH(bool, accept);
    // One node takes all frames of the row, so each result depends on the state left by the frames
    // before it.
    Harness h;
    h.accept = accept;
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(int(h.node.processRxFrame(frames[i], uint64_t(times[i]))), results[i]);
    }
    QCOMPARE(h.payloads, delivered);
    // Only receive states stay in use; stored payload is back in the pool.
    QVERIFY(h.node.pool().used() <= 2);
}

void DroneCanTransportTest::multiFrameReassembly_data()
{
    QTest::addColumn<int>("length");
    // 8 is the shortest multi-frame payload. 12, 26 and 54 give 14, 28 and 56 bytes with the CRC
    // and so fill the last frame, while the others leave it partly filled. 300 needs 44 frames,
    // all queued in the sender's pool before the first is drained.
    for (const int length : {8, 9, 12, 26, 29, 30, 53, 54, 100, 300}) {
        QTest::addRow("%d bytes", length) << length;
    }
}

void DroneCanTransportTest::multiFrameReassembly()
{
    // The station's own frames, received back: every length comes out as it went in, the pool empty after.
    QFETCH(int, length);
    Harness sender;
    Harness receiver;
    const QByteArray payload = counting(length);
    // The transfer carries 9, the value before the send, which the receiver must report; the
    // counter itself moves on.
    uint8_t tid = 9;
    QVERIFY(sender.node.sendServiceTransfer(kLocal, kSignature, 11, &tid, 31, CanardTransferKind::Request,
                                            reinterpret_cast<const uint8_t *>(payload.constData()), uint16_t(length)) > 0);
    uint64_t time = 100;
    // Frames are 100 µs apart, far below the gap at which the node gives up a transfer.
    for (const CanFrame &f : sender.drain()) {
        QCOMPARE(int(receiver.node.processRxFrame(f, time += 100)), 0);
    }
    QCOMPARE(receiver.payloads, QList<QByteArray>{payload});
    QCOMPARE(int(receiver.transfers.first().transferId), 9);
    // Both nodes have the same id, so the receiver also takes a request whose source equals its
    // own id.
    QCOMPARE(int(receiver.transfers.first().sourceNodeId), int(kLocal));
    QCOMPARE(receiver.transfers.first().kind, CanardTransferKind::Request);
    QCOMPARE(int(receiver.node.pool().used()), 1); // the receive state
}

void DroneCanTransportTest::localNodeId()
{
    alignas(8) uint8_t arena[256];
    CanardNode node;
    node.init(arena, sizeof arena, nullptr, nullptr, nullptr);
    // 0 and 128 are ignored and leave the node anonymous. The first valid id then stays for good,
    // so the later 5 changes nothing.
    node.setLocalNodeId(0);
    QCOMPARE(int(node.localNodeId()), 0);
    node.setLocalNodeId(128);
    QCOMPARE(int(node.localNodeId()), 0);
    node.setLocalNodeId(127);
    QCOMPARE(int(node.localNodeId()), 127);
    node.setLocalNodeId(5);
    QCOMPARE(int(node.localNodeId()), 127);
    // 256 bytes of arena give 8 blocks, 32 bytes for each.
    QCOMPARE(int(node.pool().capacity()), 8);
}

void DroneCanTransportTest::bits_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("readCount");
    QTest::addColumn<quint64>("readValue");
    // The low byte goes first, then the remaining 5 bits at the top of the next byte: 0x1ABC
    // becomes BC D0. The next row's 3 bits at offset 13 are the ones left free in that second
    // byte.
    QTest::newRow("13 bits at 0") << 0 << 13 << false << quint64(0x1ABC) << 13 << quint64(0x1ABC);
    QTest::newRow("3 bits at 13") << 13 << 3 << false << quint64(5) << 3 << quint64(5);
    // The value has ones above bit 12 that must not spill into neighbouring bits. Reading takes
    // 0x1FFE and extends its sign back to -2.
    QTest::newRow("signed 13 bits, -2") << 3 << 13 << true << quint64(-2) << 13 << quint64(-2);
    // Not byte-aligned, so the 64 bits spread over 9 bytes.
    QTest::newRow("64 bits at 5") << 5 << 64 << true << quint64(-1234567890123LL) << 64 << quint64(-1234567890123LL);
    QTest::newRow("32 bits at 20") << 20 << 32 << false << quint64(0xDEADBEEF) << 32 << quint64(0xDEADBEEF);
    QTest::newRow("boolean") << 7 << 1 << false << quint64(9) << 1 << quint64(1);
    QTest::newRow("past the end") << 120 << 8 << false << quint64(0xFF) << 0 << quint64(0);
    // The buffer has 96 bits, so only 4 of the 8 exist; the row before starts beyond the end and
    // reads none.
    QTest::newRow("partly past the end") << 92 << 8 << false << quint64(0xFF) << 4 << quint64(0xF0);
}

void DroneCanTransportTest::bits()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    QFETCH(bool, isSigned);
    QFETCH(quint64, value);
    QFETCH(int, readCount);
    QFETCH(quint64, readValue);
    uint8_t buffer[12] = {};
    // Only fields that fit are written. For the others the buffer is filled with ones, so bits
    // really read come back as 1 and missing ones as 0.
    if (offset + length <= 96) {
        DroneCanBits::writeBits(buffer, uint32_t(offset), uint8_t(length), value);
        // The same bits as the test's own writer puts there.
        const QByteArray expected = BitWriter().bits(offset, 0).bits(length, length == 1 ? (value != 0) : value).result();
        // Compares up to the last byte the field touches; the zeros before the offset also show
        // that writeBits leaves earlier bits alone.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), expected.size()).toHex(), expected.toHex());
    } else {
        std::fill(std::begin(buffer), std::end(buffer), 0xFF);
    }
    DroneCanTransfer transfer;
    transfer.payloadHead = buffer;
    transfer.payloadLength = sizeof buffer;
    // Starts at a value no row expects, so a read that leaves its output untouched is noticed even
    // when it returns 0 bits.
    uint64_t read = 77;
    // A signed read of a single bit is refused, as the last check shows, so the flag is dropped
    // for length 1.
    QCOMPARE(int(DroneCanBits::readBits(transfer, uint32_t(offset), uint8_t(length), isSigned && length > 1, &read)),
             readCount);
    // Bits past the end stay 0: of a partial read, the bits read are the high ones of the byte.
    QCOMPARE(read, readValue);
    uint64_t ignored = 0;
    // Valid lengths are 1 to 64, and a signed field needs at least 2 bits.
    QCOMPARE(int(DroneCanBits::readBits(transfer, 0, 0, false, &ignored)), int(CanardNode::InvalidArgument));
    QCOMPARE(int(DroneCanBits::readBits(transfer, 0, 65, false, &ignored)), int(CanardNode::InvalidArgument));
    QCOMPARE(int(DroneCanBits::readBits(transfer, 0, 1, true, &ignored)), int(CanardNode::InvalidArgument));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(DroneCanTransportTest)

#include "DroneCanTransportTest.moc"
