// Bad input for the station's DroneCAN node: mutated frame sequences through the transport (every transfer then
// decoded as each data type), with every block of the arena accounted for after each sequence; and GetSet answers
// whose name or string is too long, dropped with a debug line.
#include "BadInputRunner.h"
#include "CanFrameLinkInterface.h"
#include "CanardInterface.h"
#include "DroneCanCodec.h"
#include "DroneCanTestFrames.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>

using namespace DroneCanTestFrames;

namespace {

constexpr int kFrameBytes = 13; // identifier (4, little-endian), length, 8 data bytes

// Turns frames into the flat byte string that the runner mutates. All 8 data bytes are written
// whatever the length says, so each frame takes 13 bytes and a changed length byte does not shift
// the frames behind it.
QByteArray serialised(const QList<CanFrame> &frames)
{
    QByteArray bytes;
    for (const CanFrame &f : frames) {
        for (int i = 0; i < 4; ++i) {
            // The low byte goes first: an identifier of 0x12345678 is stored as 78 56 34 12.
            bytes.append(char(f.id >> (8 * i)));
        }
        bytes.append(char(f.dataLength));
        bytes.append(reinterpret_cast<const char *>(f.data), 8);
    }
    return bytes;
}

// The inverse of serialised() for input of any size. An incomplete record at the end is dropped,
// so 30 bytes give two frames and the last 4 bytes are ignored; fewer than 13 bytes give an empty
// list.
QList<CanFrame> parsed(const QByteArray &bytes)
{
    QList<CanFrame> frames;
    for (int offset = 0; offset + kFrameBytes <= bytes.size(); offset += kFrameBytes) {
        CanFrame f;
        for (int i = 0; i < 4; ++i) {
            // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more
            // would otherwise be sign-extended and set the higher bits of the identifier too.
            f.id |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
        }
        f.dataLength = uint8_t(bytes[offset + 4]); // may be above 8: the transport refuses it
        std::memcpy(f.data, bytes.constData() + offset + 5, 8);
        frames << f;
    }
    return frames;
}

// Decodes every transfer as every type, and counts them.
struct Decoder
{
    // The node takes its blocks from this memory, so it has to live as long as the node does.
    alignas(8) uint8_t arena[2048];
    CanardNode node;
    int transfers = 0;

    Decoder()
    {
        // The node keeps the address of this object as its owner, and received() casts it back, so
        // a Decoder must stay where it was built.
        node.init(arena, sizeof arena, &Decoder::received, &Decoder::accept, this);
        // The service frames of the seed are addressed to node 127.
        node.setLocalNodeId(127);
    }
    // Accepts every data type, so that frames with a mutated type id get as far as the decoders.
    // The signature is part of the checksum of multi-frame transfers, so each type other than
    // GetNodeInfo is checked as if it were GetSet. Single-frame transfers carry no checksum.
    static bool accept(const CanardNode &, uint64_t *signature, uint16_t id, CanardTransferKind, uint8_t)
    {
        *signature = id == DroneCanCodec::getNodeInfo.id ? DroneCanCodec::getNodeInfo.signature
                                                          : DroneCanCodec::getSet.signature;
        return true;
    }
    // Gives the transfer to each decoder whatever its type is, so the decoders also meet payloads
    // of the wrong shape and length. Their results do not matter here; they only have to cope with
    // the input.
    static void received(CanardNode &node, const DroneCanTransfer &transfer)
    {
        auto *self = static_cast<Decoder *>(node.owner());
        ++self->transfers;
        DroneCanCodec::NodeStatus status;
        (void)DroneCanCodec::decodeNodeStatus(transfer, &status);
        DroneCanCodec::GetNodeInfoResponse info;
        (void)DroneCanCodec::decodeGetNodeInfoResponse(transfer, &info);
        DroneCanCodec::GetSetResponse response;
        (void)DroneCanCodec::decodeGetSetResponse(transfer, &response);
        // Reads 64 bits at offsets up to 64 bits beyond the payload's end. The step of 61 shifts
        // the alignment within a byte each time. With 7 bytes the limit is 120, so the reads start
        // at bit 0, which already runs past the 56 bits present, and at bit 61, which lies wholly
        // behind them.
        for (uint32_t bit = 0; bit < uint32_t(transfer.payloadLength) * 8 + 64; bit += 61) {
            uint64_t value = 0;
            (void)DroneCanBits::readBits(transfer, bit, 64, true, &value);
        }
    }
};

// Gives the node something to send to, without a link. The test looks only at what the node
// receives.
class NullDriver : public CanFrameLinkInterface
{
public:
    int writeCanFrame(const CanFrame *) override { return 0; }
};

} // namespace

class DroneCanBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void mutatedFrames();
    void oversizedAnswers_data();
    void oversizedAnswers();
};

// Feeds mutations of a valid sequence to the transport and compares the blocks in use with those
// the node can account for. A block lost on some error path shows up as a difference.
void DroneCanBadInputTest::mutatedFrames()
{
    const uint32_t response = serviceId(16, 11, false, 127, 30);
    QList<CanFrame> frames;
    // The seed mixes a single-frame broadcast, multi-frame answers and a second sender, node 31,
    // so that mutations reach the different paths of reassembly. The broadcast's 7 bytes fit one
    // frame, which has no checksum, so its signature can be 0.
    frames << transfer(messageId(16, 341, 30), 0, nodeStatus(100, 0, 0, 0, 0), 0);
    frames << transfer(serviceId(16, 1, false, 127, 30), DroneCanCodec::getNodeInfo.signature,
                       nodeInfo("net.telkaro.vexa-pro"), 1);
    frames << transfer(response, DroneCanCodec::getSet.signature, getSetInteger("BRD_SERIAL_NUM", -5), 2);
    // Four zero bytes are four empty unions, and the rest is the name: 200 bytes, well above the
    // 92 that are allowed.
    frames << transfer(response, DroneCanCodec::getSet.signature, QByteArray(4, '\0') + QByteArray(200, 'n'), 3);
    frames << transfer(serviceId(16, 11, false, 127, 31), DroneCanCodec::getSet.signature, getSetInteger("A", 7), 0);
    const QByteArray seed = serialised(frames);

    ZvtTest::BadInputRunner runner(QStringLiteral("dronecan frames"), 2000);
    const QString failure = runner.runMutations(seed, 3000, 2101, [](const QByteArray &input, bool &accepted) {
        // A new decoder for each input keeps one input's leftovers from the next, so a failure
        // depends on that input alone.
        Decoder decoder;
        uint64_t time = 1000000;
        for (const CanFrame &f : parsed(input)) {
            (void)decoder.node.processRxFrame(f, time += 1000);
        }
        const CanardNode &node = decoder.node;
        // Unfinished transfers may still hold blocks when the input ends, so the count is not
        // expected to be zero. Each block in use must belong to a receive state or to a stored
        // payload.
        const int accounted = node.receiveStateCount() + node.storedPayloadBlocks();
        if (node.pool().used() != accounted) {
            return QStringLiteral("%1 blocks in use, %2 accounted for").arg(node.pool().used()).arg(accounted);
        }
        accepted = decoder.transfers > 0;
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The rows lie on both sides of the two limits, 92 bytes for a name and 128 for a string value.
// Four zero bytes stand for four empty unions. A leading 4 is the tag of a string, followed by its
// length byte, the text, three empty unions and the name S.
void DroneCanBadInputTest::oversizedAnswers_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("used");
    QTest::newRow("name of 92: used") << QByteArray(4, '\0') + QByteArray(92, 'n') << true;
    QTest::newRow("name of 93: dropped") << QByteArray(4, '\0') + QByteArray(93, 'n') << false;
    QTest::newRow("string of 129: dropped")
        << QByteArray(1, '\4') + char(129) + QByteArray(129, 's') + QByteArray(3, '\0') + "S" << false;
    QTest::newRow("string of 128: used") << QByteArray(1, '\4') + char(128) + QByteArray(128, 's') + QByteArray(3, '\0') + "S"
                                         << true;
}

void DroneCanBadInputTest::oversizedAnswers()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, used);
    // The dropped answer shows only as a debug line, which has to be switched on to be seen.
    QLoggingCategory::setFilterRules(QStringLiteral("gcs.plugins.dronecan.canardinterface.debug=true"));
    // Declared before the node, so that it is destroyed after it: the node is given its address.
    NullDriver driver;
    CanardInterface node;
    node.init(&driver);
    QSignalSpy values(&node, &CanardInterface::receiveParamValue);
    if (!used) {
        // This is also a check: Qt Test fails the function when an announced message never comes.
        // The 30 is the sender's id in the frames below.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Dropped a GetSet answer of node 30")));
    }
    for (const CanFrame &f : transfer(serviceId(16, 11, false, 127, 30), DroneCanCodec::getSet.signature, payload, 0)) {
        node.receiveFrame(f);
    }
    QCOMPARE(values.count(), used ? 1 : 0);
    // Once the answer is handled, used or dropped, its payload blocks must be back in the pool,
    // leaving only the receive states.
    QCOMPARE(int(node.node().pool().used()), int(node.node().receiveStateCount()));
    QLoggingCategory::setFilterRules(QString());
}

QTEST_GUILESS_MAIN(DroneCanBadInputTest)

#include "DroneCanBadInputTest.moc"
