#pragma once

#include "CanardBlockPool.h"

#include <cstddef>
#include <cstdint>

// One classic CAN 2.0B frame: the identifier with its flag bits, up to 8 data bytes.
struct CanFrame
{
    static constexpr uint32_t extendedFlag = 1u << 31;
    static constexpr uint32_t remoteFlag = 1u << 30;
    static constexpr uint32_t errorFlag = 1u << 29;
    static constexpr uint32_t extendedIdMask = 0x1FFFFFFFu;
    static constexpr uint32_t standardIdMask = 0x7FFu;

    uint32_t id = 0;
    uint8_t data[8] = {};
    uint8_t dataLength = 0;
    uint8_t interfaceId = 0;
};

enum class CanardTransferKind : uint8_t { Response = 0, Request = 1, Broadcast = 2 };

// A received transfer, valid during the receive callback only. A single-frame transfer has its payload in the head;
// a multi-frame one 5 bytes in the head, then the chain's 24-byte blocks, then the rest in the tail.
struct DroneCanTransfer
{
    uint64_t timestampUsec = 0;
    const uint8_t *payloadHead = nullptr;
    const CanardPayloadBlock *payloadChain = nullptr;
    const uint8_t *payloadTail = nullptr;
    uint16_t payloadLength = 0;
    uint16_t dataTypeId = 0;
    CanardTransferKind kind = CanardTransferKind::Broadcast;
    uint8_t transferId = 0;
    uint8_t priority = 0;
    uint8_t sourceNodeId = 0;
};

class CanardNode;

// Whether a transfer of this type, kind and source is wanted; when it is, the 64-bit data type signature.
using CanardAcceptCallback = bool (*)(const CanardNode &node, uint64_t *signature, uint16_t dataTypeId,
                                      CanardTransferKind kind, uint8_t sourceNodeId);
using CanardReceiveCallback = void (*)(CanardNode &node, const DroneCanTransfer &transfer);

// The DroneCAN (UAVCAN v0) transport of one interface: a transmit queue in CAN arbitration order, reassembly of
// received transfers with CRC checks, all in one fixed arena. No thread, no timer, no heap.
class CanardNode
{
public:
    enum Error : int16_t {
        InvalidArgument = -2,
        OutOfMemory = -3,
        NodeIdNotSet = -4,
        IncompatibleFrame = -10,
        WrongAddress = -11,
        NotWanted = -12,
        MissedStart = -13,
        WrongToggle = -14,
        UnexpectedTransferId = -15,
        ShortFrame = -16,
        BadCrc = -17,
    };

    static constexpr uint8_t broadcastNodeId = 0;
    static constexpr uint8_t maxNodeId = 127;
    static constexpr uint64_t transferTimeoutUsec = 2000000;

    void init(void *arena, size_t arenaSize, CanardReceiveCallback onReceive, CanardAcceptCallback shouldAccept,
              void *owner);
    void *owner() const { return _owner; }

    uint8_t localNodeId() const { return _nodeId; }
    /// Takes the id only while none is set and only in 1..127.
    void setLocalNodeId(uint8_t id);

    /// Queues a message transfer: the number of frames queued, or an error.
    int16_t broadcast(uint64_t signature, uint16_t dataTypeId, uint8_t *transferId, uint8_t priority,
                      const uint8_t *payload, uint16_t length);
    /// Queues a request or a response: the number of frames queued, or an error.
    int16_t sendServiceTransfer(uint8_t destinationNodeId, uint64_t signature, uint8_t dataTypeId, uint8_t *transferId,
                                uint8_t priority, CanardTransferKind kind, const uint8_t *payload, uint16_t length);

    const CanFrame *peekTxFrame() const;
    void popTxFrame();

    /// 0 or an error.
    int16_t processRxFrame(const CanFrame &frame, uint64_t timestampUsec);

    const CanardBlockPool &pool() const { return _pool; }
    /// The receive states and the payload blocks they hold, counted by walking them.
    uint16_t receiveStateCount() const;
    uint16_t storedPayloadBlocks() const;

    /// CRC-16-CCITT-FALSE steps (poly 0x1021, no reflection, no final XOR); start from 0xFFFF.
    static uint16_t crcAdd(uint16_t crc, const uint8_t *bytes, size_t length);
    /// The signature's 8 bytes, least significant first.
    static uint16_t crcAddSignature(uint16_t crc, uint64_t signature);

private:
    struct TxItem;
    struct ReceiveState;

    int16_t _enqueue(uint32_t identifier, uint8_t transferId, uint16_t crc, const uint8_t *payload, uint16_t length);
    void _pushTx(TxItem *item);
    ReceiveState *_state(uint32_t descriptor, bool create);
    ReceiveState *_fromRef(uint32_t ref) const;
    uint32_t _toRef(const void *block) const;
    CanardPayloadBlock *_chain(const ReceiveState &state) const;
    bool _store(ReceiveState &state, const uint8_t *bytes, uint8_t length);
    void _freePayload(ReceiveState &state);
    void _prepareNext(ReceiveState &state);

    uint8_t _nodeId = 0;
    CanardBlockPool _pool;
    uint32_t _states = 0;
    TxItem *_txQueue = nullptr;
    CanardReceiveCallback _onReceive = nullptr;
    CanardAcceptCallback _shouldAccept = nullptr;
    void *_owner = nullptr;
};

namespace DroneCanBits {
/// Reads bitLength (1..64) bits from bitOffset in the DroneCAN serialisation into value (sign-extended when
/// isSigned): the number of bits read (0 past the end, value 0) or an error.
int16_t readBits(const DroneCanTransfer &transfer, uint32_t bitOffset, uint8_t bitLength, bool isSigned,
                 uint64_t *value);
/// Writes bitLength bits of value (0 or 1: a boolean; above 64: 64) into buffer from bitOffset.
void writeBits(uint8_t *buffer, uint32_t bitOffset, uint8_t bitLength, uint64_t value);
} // namespace DroneCanBits
