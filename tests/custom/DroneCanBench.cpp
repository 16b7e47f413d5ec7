// The DroneCAN transport over a long mixed frame sequence: reception (NodeStatus from 12 nodes, multi-frame
// GetNodeInfo and GetSet answers, frames for other nodes, unwanted types, broken transfers) and transmit-queue
// insertion of transfers of mixed priority and length. Not a test: run by hand, see the README.
#include "CanardNode.h"
#include "DroneCanCodec.h"
#include "DroneCanTestFrames.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>

#include <chrono>
#include <cstdio>

using namespace DroneCanTestFrames;

namespace {

struct Node
{
    // The node's block pool. It is part of the object because the node uses it for as long as it
    // runs.
    alignas(8) uint8_t arena[2048];
    CanardNode node;
    long transfers = 0;

    Node()
    {
        // The address of this object goes along as the owner that received() casts back, so a Node
        // must not be moved after construction.
        node.init(arena, sizeof arena, &Node::received, &Node::accept, this);
        node.setLocalNodeId(127);
    }
    // Wants NodeStatus among the broadcasts, and GetNodeInfo and GetSet among the services.
    // Returning false makes the node refuse the frame, as happens with the type 1030 broadcasts in
    // the sequence. The signature is written in either case and counts only when the answer is
    // true.
    static bool accept(const CanardNode &, uint64_t *signature, uint16_t id, CanardTransferKind kind, uint8_t)
    {
        if (kind == CanardTransferKind::Broadcast) {
            *signature = DroneCanCodec::nodeStatus.signature;
            return id == DroneCanCodec::nodeStatus.id;
        }
        *signature = id == DroneCanCodec::getNodeInfo.id ? DroneCanCodec::getNodeInfo.signature : DroneCanCodec::getSet.signature;
        return id == DroneCanCodec::getNodeInfo.id || id == DroneCanCodec::getSet.id;
    }
    // Decodes by type, as a real receiver would, so the reception time measured in main() includes
    // the decoding.
    static void received(CanardNode &node, const DroneCanTransfer &transfer)
    {
        auto *self = static_cast<Node *>(node.owner());
        ++self->transfers;
        if (transfer.dataTypeId == DroneCanCodec::getSet.id) {
            DroneCanCodec::GetSetResponse response;
            (void)DroneCanCodec::decodeGetSetResponse(transfer, &response);
        } else if (transfer.dataTypeId == DroneCanCodec::getNodeInfo.id) {
            DroneCanCodec::GetNodeInfoResponse info;
            (void)DroneCanCodec::decodeGetNodeInfoResponse(transfer, &info);
        } else {
            DroneCanCodec::NodeStatus status;
            (void)DroneCanCodec::decodeNodeStatus(transfer, &status);
        }
    }
};

// Builds the sequence from a fixed seed, so each run with the same count receives the same frames
// and the timings can be compared. The frames of a transfer stay together; transfers from
// different nodes are not interleaved.
QList<CanFrame> mixedSequence(int count)
{
    QRandomGenerator random(2101);
    QList<CanFrame> frames;
    // Whole transfers are appended, so the list can end somewhat above the count; the extra room
    // is for that.
    frames.reserve(count + 16);
    uint8_t tid[128] = {};
    while (frames.size() < count) {
        // The share of each kind is a share of transfers, not of frames: 50 percent NodeStatus, 15
        // GetNodeInfo, 20 GetSet, 7 for another node, 4 unwanted and 4 broken. Multi-frame kinds
        // therefore make up a larger part of the frames.
        const int kind = random.bounded(100);
        const uint8_t source = uint8_t(1 + random.bounded(12));
        // Each source has one counter for all its transfers. The mask keeps the 5 bits of a
        // transfer id, so 31 is followed by 0. The counter's own overflow from 255 to 0 fits in,
        // as 256 is a multiple of 32.
        const uint8_t t = tid[source]++ & 31;
        if (kind < 50) {
            frames += transfer(messageId(16, 341, source), 0, nodeStatus(uint32_t(random.bounded(100000)), 0, 0, 0, 0), t);
        } else if (kind < 65) {
            frames += transfer(serviceId(16, 1, false, 127, source), DroneCanCodec::getNodeInfo.signature,
                               nodeInfo(QByteArray("org.example.node-") + QByteArray::number(source)), t);
        } else if (kind < 85) {
            frames += transfer(serviceId(16, 11, false, 127, source), DroneCanCodec::getSet.signature,
                               getSetInteger(QByteArray("PARAM_") + QByteArray::number(random.bounded(500)),
                                             random.bounded(1000000)),
                               t);
        } else if (kind < 92) {
            // Addressed to node 55 while the receiver is node 127, so these frames measure how
            // quickly foreign traffic is turned away.
            frames += transfer(serviceId(16, 11, false, 55, source), DroneCanCodec::getSet.signature,
                               getSetInteger("OTHER", 1), t); // for another node
        } else if (kind < 96) {
            frames += transfer(messageId(16, 1030, source), 0, QByteArray(20, 'x'), t); // not wanted
        } else {
            QList<CanFrame> broken = transfer(serviceId(16, 11, false, 127, source), DroneCanCodec::getSet.signature,
                                              getSetInteger("BROKEN_NAME", 3), t);
            // There is a second frame to take out because the name alone, 11 bytes, is longer than
            // the 7 payload bytes a frame can carry.
            broken.removeAt(1); // a lost middle frame
            frames += broken;
        }
    }
    return frames;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

// Measures the two directions separately: first the receiver over a prepared list of frames, then
// the sender's queue. Each part has a node of its own, so neither finds the other's blocks in its
// pool.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"frames", "frames in the received sequence", "n", "2000000"});
    parser.addOption({"transfers", "transfers queued for sending", "n", "1000000"});
    parser.process(app);
    const int frameCount = parser.value("frames").toInt();
    const int transferCount = parser.value("transfers").toInt();

    // Built before the clock starts, so that making the frames is not part of the measured time.
    const QList<CanFrame> frames = mixedSequence(frameCount);
    Node receiver;
    uint64_t time = 1000000;
    long refused = 0;
    long codes[18] = {};
    const auto rxStart = std::chrono::steady_clock::now();
    for (const CanFrame &f : frames) {
        // The clock is simulated and moves on by 100 for each frame, so the timestamps do not
        // depend on how fast the machine is.
        const int16_t result = receiver.node.processRxFrame(f, time += 100);
        refused += result < 0;
        // A result of 0 is counted in codes[0] and a refusal of -n in codes[n]; the table has room
        // for refusals from -1 to -17.
        codes[-result] += 1;
    }
    const double rx = seconds(std::chrono::steady_clock::now() - rxStart);
    std::printf("processRxFrame: %lld frames, %ld transfers, %ld refused: %.2f s, %.2f M frames/s, %.0f ns/frame\n",
                static_cast<long long>(frames.size()), receiver.transfers, refused, rx, double(frames.size()) / rx / 1e6,
                rx * 1e9 / double(frames.size()));

    // Starts at 1 because index 0 holds the accepted frames.
    for (int i = 1; i < 18; ++i) {
        if (codes[i]) {
            std::printf("  refused with %d: %ld frames\n", -i, codes[i]);
        }
    }
    // Sending: transfers of 1 to 60 bytes at random priorities, the queue drained whenever it runs low on blocks.
    QRandomGenerator random(4242);
    QByteArray payload(60, 'p');
    Node sender;
    uint8_t tid = 0;
    long queued = 0;
    long drained = 0;
    // Collects only the time spent inside the send calls. Choosing random values and draining the
    // queue fall outside the two clock readings.
    std::chrono::steady_clock::duration queueTime{};
    for (int i = 0; i < transferCount; ++i) {
        const uint16_t length = uint16_t(1 + random.bounded(60));
        const uint8_t priority = uint8_t(random.bounded(32));
        const bool request = random.bounded(2) == 0;
        const auto start = std::chrono::steady_clock::now();
        // Half of the transfers on average are requests to nodes 1 to 120 and the others are
        // broadcasts, with priorities from 0 to 31, so new frames have to be sorted in at
        // different places of the queue.
        int16_t result = request ? sender.node.sendServiceTransfer(uint8_t(1 + random.bounded(120)),
                                                                   DroneCanCodec::getSet.signature, 11, &tid, priority,
                                                                   CanardTransferKind::Request,
                                                                   reinterpret_cast<const uint8_t *>(payload.constData()), length)
                                 : sender.node.broadcast(DroneCanCodec::nodeStatus.signature, 341, &tid, priority,
                                                         reinterpret_cast<const uint8_t *>(payload.constData()), length);
        queueTime += std::chrono::steady_clock::now() - start;
        // A positive result is the number of frames queued; anything else adds nothing to the
        // total.
        if (result > 0) {
            queued += result;
        }
        // The longest transfer has 60 bytes and a 2-byte checksum. At 7 bytes a frame, 62 bytes
        // need 9 frames, so 12 free blocks are enough for the next transfer. Draining down to the
        // last frame then lets the queue grow long again.
        if (sender.node.pool().available() < 12) {
            while (sender.node.peekTxFrame()) {
                sender.node.popTxFrame();
                ++drained;
            }
        }
    }
    const double tx = seconds(queueTime);
    // The sender receives nothing, so its blocks hold only queued frames and the pool's peak gives
    // the longest queue.
    std::printf("transmit queue: %d transfers, %ld frames queued (queue up to %d frames): %.2f s, %.2f M frames/s, "
                "%.0f ns/frame\n",
                transferCount, queued, int(sender.node.pool().peak()), tx, double(queued) / tx / 1e6,
                tx * 1e9 / double(queued));
    return 0;
}
