#include "CanardNode.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kHeadSize = 5;
constexpr uint16_t kMaxStoredLength = 1023; // the 10 bits of the state's length field
constexpr uint8_t kTailStart = 0x80;
constexpr uint8_t kTailEnd = 0x40;
constexpr uint8_t kTailToggle = 0x20;

uint8_t nextTransferId(uint8_t id)
{
    return uint8_t((id + 1) & 31);
}

uint8_t distance(uint8_t a, uint8_t b)
{
    return uint8_t((a - b) & 31);
}

// True when frame identifier a wins CAN arbitration against b.
bool beats(uint32_t a, uint32_t b)
{
    const bool aExt = a & CanFrame::extendedFlag;
    const bool bExt = b & CanFrame::extendedFlag;
    const uint32_t aId = a & CanFrame::extendedIdMask;
    const uint32_t bId = b & CanFrame::extendedIdMask;
    if (aExt != bExt) {
        const uint32_t aBase = aExt ? aId >> 18 : aId & CanFrame::standardIdMask;
        const uint32_t bBase = bExt ? bId >> 18 : bId & CanFrame::standardIdMask;
        return aBase != bBase ? aBase < bBase : bExt;
    }
    const bool aRtr = a & CanFrame::remoteFlag;
    const bool bRtr = b & CanFrame::remoteFlag;
    if (aId == bId && aRtr != bRtr) {
        return bRtr;
    }
    return aId < bId;
}

} // namespace

struct CanardNode::TxItem
{
    TxItem *next;
    CanFrame frame;
};

// One block: references are arena offsets plus one (0 for none).
struct CanardNode::ReceiveState
{
    uint32_t nextRef;
    uint32_t chainRef;
    uint64_t timestampUsec;
    uint32_t descriptor;
    uint32_t packed; // CRC bits 0-15, stored length 16-25, transfer id 26-30, toggle 31
    uint16_t receivedCrc;
    uint8_t interfaceId;
    uint8_t head[kHeadSize];

    uint16_t crc() const { return uint16_t(packed & 0xFFFF); }
    uint16_t length() const { return uint16_t((packed >> 16) & 0x3FF); }
    uint8_t transferId() const { return uint8_t((packed >> 26) & 31); }
    uint8_t toggle() const { return uint8_t(packed >> 31); }
    void setCrc(uint16_t v) { packed = (packed & ~0xFFFFu) | v; }
    void setLength(uint16_t v) { packed = (packed & ~(0x3FFu << 16)) | (uint32_t(v & 0x3FF) << 16); }
    void setTransferId(uint8_t v) { packed = (packed & ~(31u << 26)) | (uint32_t(v & 31) << 26); }
    void setToggle(uint8_t v) { packed = (packed & ~(1u << 31)) | (uint32_t(v & 1) << 31); }
};

void CanardNode::init(void *arena, size_t arenaSize, CanardReceiveCallback onReceive, CanardAcceptCallback shouldAccept,
                      void *owner)
{
    static_assert(sizeof(TxItem) <= CanardBlockPool::blockSize);
    static_assert(sizeof(ReceiveState) <= CanardBlockPool::blockSize);
    _pool.init(arena, arenaSize);
    _nodeId = 0;
    _states = 0;
    _txQueue = nullptr;
    _onReceive = onReceive;
    _shouldAccept = shouldAccept;
    _owner = owner;
}

void CanardNode::setLocalNodeId(uint8_t id)
{
    if (_nodeId == 0 && id >= 1 && id <= maxNodeId) {
        _nodeId = id;
    }
}

uint16_t CanardNode::crcAdd(uint16_t crc, const uint8_t *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        }
    }
    return crc;
}

uint16_t CanardNode::crcAddSignature(uint16_t crc, uint64_t signature)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(signature >> (8 * i));
    }
    return crcAdd(crc, bytes, 8);
}

// ---- sending

int16_t CanardNode::broadcast(uint64_t signature, uint16_t dataTypeId, uint8_t *transferId, uint8_t priority,
                              const uint8_t *payload, uint16_t length)
{
    if (!transferId || priority > 31 || (!payload && length > 0)) {
        return InvalidArgument;
    }
    uint32_t identifier = 0;
    uint16_t crc = 0xFFFF;
    if (_nodeId != 0) {
        identifier = uint32_t(priority) << 24 | uint32_t(dataTypeId) << 8 | _nodeId;
        crc = crcAddSignature(crc, signature);
        crc = crcAdd(crc, payload, length);
    } else {
        if (length > 7) {
            return NodeIdNotSet;
        }
        if (dataTypeId > 3) {
            return InvalidArgument;
        }
        const uint16_t discriminator = crcAdd(0xFFFF, payload, length) & 0x7FFE;
        identifier = uint32_t(priority) << 24 | uint32_t(discriminator) << 9 | uint32_t(dataTypeId) << 8;
    }
    const int16_t frames = _enqueue(identifier, *transferId, crc, payload, length);
    if (frames > 0) {
        *transferId = nextTransferId(*transferId);
    }
    return frames;
}

int16_t CanardNode::sendServiceTransfer(uint8_t destinationNodeId, uint64_t signature, uint8_t dataTypeId,
                                        uint8_t *transferId, uint8_t priority, CanardTransferKind kind,
                                        const uint8_t *payload, uint16_t length)
{
    if (!transferId || priority > 31 || (!payload && length > 0)) {
        return InvalidArgument;
    }
    // A destination outside the 7 node-id bits, or a kind that is no service kind, would corrupt the identifier.
    if (destinationNodeId > maxNodeId || kind == CanardTransferKind::Broadcast) {
        return InvalidArgument;
    }
    if (_nodeId == 0) {
        return NodeIdNotSet;
    }
    const bool request = kind == CanardTransferKind::Request;
    const uint32_t identifier = uint32_t(priority) << 24 | uint32_t(dataTypeId) << 16 | uint32_t(request) << 15
                                | uint32_t(destinationNodeId) << 8 | 0x80 | _nodeId;
    uint16_t crc = crcAddSignature(0xFFFF, signature);
    crc = crcAdd(crc, payload, length);
    const int16_t frames = _enqueue(identifier, *transferId, crc, payload, length);
    if (frames > 0 && request) {
        *transferId = nextTransferId(*transferId);
    }
    return frames;
}

int16_t CanardNode::_enqueue(uint32_t identifier, uint8_t transferId, uint16_t crc, const uint8_t *payload,
                             uint16_t length)
{
    transferId &= 31;
    identifier |= CanFrame::extendedFlag;
    if (length <= 7) {
        auto *item = static_cast<TxItem *>(_pool.allocate());
        if (!item) {
            return OutOfMemory;
        }
        item->next = nullptr;
        item->frame = CanFrame{};
        item->frame.id = identifier;
        if (length > 0) {
            std::memcpy(item->frame.data, payload, length);
        }
        item->frame.data[length] = uint8_t(kTailStart | kTailEnd | transferId);
        item->frame.dataLength = uint8_t(length + 1);
        _pushTx(item);
        return 1;
    }
    const int frames = (length + 2 + 6) / 7;
    if (_pool.available() < frames) {
        return OutOfMemory;
    }
    uint16_t offset = 0;
    uint8_t toggle = 0;
    for (int n = 0; n < frames; ++n) {
        auto *item = static_cast<TxItem *>(_pool.allocate());
        item->next = nullptr;
        item->frame = CanFrame{};
        item->frame.id = identifier;
        uint8_t i = 0;
        if (n == 0) {
            item->frame.data[i++] = uint8_t(crc & 0xFF);
            item->frame.data[i++] = uint8_t(crc >> 8);
        }
        while (i < 7 && offset < length) {
            item->frame.data[i++] = payload[offset++];
        }
        const bool last = offset >= length;
        item->frame.data[i++] = uint8_t((n == 0 ? kTailStart : 0) | (last ? kTailEnd : 0) | (toggle ? kTailToggle : 0)
                                        | transferId);
        item->frame.dataLength = i;
        toggle ^= 1;
        _pushTx(item);
    }
    return int16_t(frames);
}

void CanardNode::_pushTx(TxItem *item)
{
    TxItem **link = &_txQueue;
    while (*link && !beats(item->frame.id, (*link)->frame.id)) {
        link = &(*link)->next;
    }
    item->next = *link;
    *link = item;
}

const CanFrame *CanardNode::peekTxFrame() const
{
    return _txQueue ? &_txQueue->frame : nullptr;
}

void CanardNode::popTxFrame()
{
    if (TxItem *item = _txQueue) {
        _txQueue = item->next;
        _pool.release(item);
    }
}

// ---- receiving

uint32_t CanardNode::_toRef(const void *block) const
{
    return block ? uint32_t(static_cast<const uint8_t *>(block) - _pool.base()) + 1 : 0;
}

CanardNode::ReceiveState *CanardNode::_fromRef(uint32_t ref) const
{
    return ref ? reinterpret_cast<ReceiveState *>(_pool.base() + ref - 1) : nullptr;
}

CanardPayloadBlock *CanardNode::_chain(const ReceiveState &state) const
{
    return state.chainRef ? reinterpret_cast<CanardPayloadBlock *>(_pool.base() + state.chainRef - 1) : nullptr;
}

CanardNode::ReceiveState *CanardNode::_state(uint32_t descriptor, bool create)
{
    for (ReceiveState *state = _fromRef(_states); state; state = _fromRef(state->nextRef)) {
        if (state->descriptor == descriptor) {
            return state;
        }
    }
    if (!create) {
        return nullptr;
    }
    auto *state = static_cast<ReceiveState *>(_pool.allocate());
    if (!state) {
        return nullptr;
    }
    std::memset(static_cast<void *>(state), 0, sizeof(ReceiveState));
    state->descriptor = descriptor;
    state->nextRef = _states;
    _states = _toRef(state);
    return state;
}

bool CanardNode::_store(ReceiveState &state, const uint8_t *bytes, uint8_t length)
{
    uint16_t stored = state.length();
    if (stored + length > kMaxStoredLength) {
        return false;
    }
    CanardPayloadBlock *last = _chain(state);
    while (last && last->next) {
        last = last->next;
    }
    for (uint8_t i = 0; i < length; ++i, ++stored) {
        if (stored < kHeadSize) {
            state.head[stored] = bytes[i];
            continue;
        }
        const size_t offset = (stored - kHeadSize) % CanardPayloadBlock::dataSize;
        if (offset == 0) {
            auto *block = static_cast<CanardPayloadBlock *>(_pool.allocate());
            if (!block) {
                state.setLength(stored);
                return false;
            }
            block->next = nullptr;
            if (last) {
                last->next = block;
            } else {
                state.chainRef = _toRef(block);
            }
            last = block;
        }
        last->data[offset] = bytes[i];
    }
    state.setLength(stored);
    return true;
}

void CanardNode::_freePayload(ReceiveState &state)
{
    CanardPayloadBlock *block = _chain(state);
    while (block) {
        CanardPayloadBlock *next = block->next;
        _pool.release(block);
        block = next;
    }
    state.chainRef = 0;
    state.setLength(0);
}

void CanardNode::_prepareNext(ReceiveState &state)
{
    _freePayload(state);
    state.setTransferId(nextTransferId(state.transferId()));
    state.setToggle(0);
}

int16_t CanardNode::processRxFrame(const CanFrame &frame, uint64_t timestampUsec)
{
    if (!(frame.id & CanFrame::extendedFlag) || (frame.id & (CanFrame::remoteFlag | CanFrame::errorFlag))
        || frame.dataLength < 1 || frame.dataLength > 8) {
        return IncompatibleFrame;
    }
    const uint32_t id = frame.id & CanFrame::extendedIdMask;
    const bool service = id & 0x80;
    const CanardTransferKind kind = !service ? CanardTransferKind::Broadcast
                                    : (id & 0x8000) ? CanardTransferKind::Request
                                                    : CanardTransferKind::Response;
    const uint8_t destination = service ? uint8_t((id >> 8) & 0x7F) : 0;
    if (service && destination != _nodeId) {
        return WrongAddress;
    }
    const uint8_t priority = uint8_t((id >> 24) & 0x1F);
    const uint8_t source = uint8_t(id & 0x7F);
    uint16_t dataTypeId = 0;
    if (service) {
        dataTypeId = uint16_t((id >> 16) & 0xFF);
    } else if (source == 0) {
        dataTypeId = uint16_t((id >> 8) & 0x3);
    } else {
        dataTypeId = uint16_t((id >> 8) & 0xFFFF);
    }
    const uint32_t descriptor = uint32_t(dataTypeId) | uint32_t(kind) << 16 | uint32_t(source) << 18
                                | uint32_t(destination) << 25;

    const uint8_t n = frame.dataLength;
    const uint8_t tail = frame.data[n - 1];
    const bool start = tail & kTailStart;
    const bool end = tail & kTailEnd;
    const uint8_t toggle = (tail & kTailToggle) ? 1 : 0;
    const uint8_t transferId = tail & 31;

    uint64_t signature = 0;
    ReceiveState *state = nullptr;
    if (start) {
        if (!_shouldAccept || !_shouldAccept(*this, &signature, dataTypeId, kind, source)) {
            return NotWanted;
        }
        state = _state(descriptor, true);
        if (!state) {
            return OutOfMemory;
        }
    } else {
        state = _state(descriptor, false);
        if (!state) {
            const bool wanted = _shouldAccept && _shouldAccept(*this, &signature, dataTypeId, kind, source);
            return wanted ? MissedStart : NotWanted;
        }
    }

    const uint64_t since = timestampUsec - state->timestampUsec;
    const bool restart = state->timestampUsec == 0 || since > transferTimeoutUsec
                         || (frame.interfaceId == state->interfaceId && start
                             && (distance(state->transferId(), transferId) > 1 || state->chainRef != 0))
                         || (since > transferTimeoutUsec / 2 && start && distance(transferId, state->transferId()) < 16);
    if (restart) {
        _freePayload(*state);
        state->setTransferId(transferId);
        state->setToggle(0);
        state->interfaceId = frame.interfaceId;
        if (!start) {
            state->setTransferId(nextTransferId(state->transferId()));
            return MissedStart;
        }
    }
    if (frame.interfaceId != state->interfaceId) {
        return 0;
    }

    DroneCanTransfer transfer;
    transfer.dataTypeId = dataTypeId;
    transfer.kind = kind;
    transfer.transferId = transferId;
    transfer.priority = priority;
    transfer.sourceNodeId = source;

    if (start && end) {
        state->timestampUsec = timestampUsec;
        transfer.timestampUsec = timestampUsec;
        transfer.payloadHead = frame.data;
        transfer.payloadLength = uint16_t(n - 1);
        _prepareNext(*state);
        if (_onReceive) {
            _onReceive(*this, transfer);
        }
        return 0;
    }
    if (toggle != state->toggle()) {
        return WrongToggle;
    }
    if (transferId != state->transferId()) {
        return UnexpectedTransferId;
    }
    if (start) {
        if (n <= 3) {
            return ShortFrame;
        }
        state->timestampUsec = timestampUsec;
        _freePayload(*state);
        (void)_store(*state, frame.data + 2, uint8_t(n - 3)); // at most 5 bytes: the head
        state->receivedCrc = uint16_t(frame.data[0] | frame.data[1] << 8);
        uint16_t crc = crcAddSignature(0xFFFF, signature);
        state->setCrc(crcAdd(crc, frame.data + 2, size_t(n - 3)));
        state->setToggle(state->toggle() ^ 1);
        return 0;
    }
    if (!end) {
        if (!_store(*state, frame.data, uint8_t(n - 1))) {
            _prepareNext(*state);
            return OutOfMemory;
        }
        state->setCrc(crcAdd(state->crc(), frame.data, size_t(n - 1)));
        state->setToggle(state->toggle() ^ 1);
        return 0;
    }

    // The last frame: fill the room left in the head or the last block, the rest stays in the frame as the tail.
    const uint8_t frameBytes = uint8_t(n - 1);
    const uint16_t stored = state->length();
    uint8_t used = 0;
    CanardPayloadBlock *chain = _chain(*state);
    if (stored < kHeadSize) {
        while (stored + used < kHeadSize && used < frameBytes) {
            state->head[stored + used] = frame.data[used];
            ++used;
        }
    } else if (chain) {
        CanardPayloadBlock *last = chain;
        size_t offset = kHeadSize;
        while (last->next) {
            last = last->next;
            offset += CanardPayloadBlock::dataSize;
        }
        for (size_t i = stored - offset; i < CanardPayloadBlock::dataSize && used < frameBytes; ++i) {
            last->data[i] = frame.data[used++];
        }
    }
    transfer.timestampUsec = state->timestampUsec;
    transfer.payloadHead = state->head;
    transfer.payloadChain = chain;
    transfer.payloadTail = used < frameBytes ? frame.data + used : nullptr;
    transfer.payloadLength = uint16_t(stored + frameBytes);
    const uint16_t crc = crcAdd(state->crc(), frame.data, frameBytes);
    const bool good = crc == state->receivedCrc;
    if (good && _onReceive) {
        _onReceive(*this, transfer);
    }
    _prepareNext(*state);
    return good ? 0 : BadCrc;
}

uint16_t CanardNode::receiveStateCount() const
{
    uint16_t count = 0;
    for (const ReceiveState *state = _fromRef(_states); state; state = _fromRef(state->nextRef)) {
        ++count;
    }
    return count;
}

uint16_t CanardNode::storedPayloadBlocks() const
{
    uint16_t count = 0;
    for (const ReceiveState *state = _fromRef(_states); state; state = _fromRef(state->nextRef)) {
        for (const CanardPayloadBlock *block = _chain(*state); block; block = block->next) {
            ++count;
        }
    }
    return count;
}

// ---- bits

namespace {

// The payload byte at index: contiguous for a single frame; head, blocks, tail for a multi-frame transfer.
uint8_t payloadByte(const DroneCanTransfer &transfer, uint32_t index)
{
    if (!transfer.payloadChain && !transfer.payloadTail) {
        return transfer.payloadHead[index];
    }
    if (index < kHeadSize) {
        return transfer.payloadHead[index];
    }
    uint32_t rest = index - kHeadSize;
    const CanardPayloadBlock *block = transfer.payloadChain;
    while (block) {
        // A block before the tail is full; without a tail the last one holds what is left.
        if (rest < CanardPayloadBlock::dataSize) {
            return block->data[rest];
        }
        rest -= CanardPayloadBlock::dataSize;
        block = block->next;
    }
    return transfer.payloadTail ? transfer.payloadTail[rest] : 0;
}

} // namespace

int16_t DroneCanBits::readBits(const DroneCanTransfer &transfer, uint32_t bitOffset, uint8_t bitLength, bool isSigned,
                               uint64_t *value)
{
    if (!value || bitLength < 1 || bitLength > 64 || (isSigned && bitLength < 2)) {
        return CanardNode::InvalidArgument;
    }
    *value = 0;
    const uint32_t totalBits = uint32_t(transfer.payloadLength) * 8;
    if (bitOffset >= totalBits) {
        return 0;
    }
    const uint8_t count = uint8_t(std::min<uint32_t>(bitLength, totalBits - bitOffset));
    uint8_t bytes[8] = {};
    for (uint8_t i = 0; i < count; ++i) {
        const uint32_t src = bitOffset + i;
        const uint8_t bit = (payloadByte(transfer, src / 8) >> (7 - src % 8)) & 1;
        bytes[i / 8] |= uint8_t(bit << (7 - i % 8));
    }
    if (bitLength % 8 != 0) {
        bytes[bitLength / 8] = uint8_t(bytes[bitLength / 8] >> (8 - bitLength % 8));
    }
    uint64_t raw = 0;
    for (int i = 7; i >= 0; --i) {
        raw = raw << 8 | bytes[i];
    }
    if (isSigned && bitLength < 64 && (raw >> (bitLength - 1)) & 1) {
        raw |= ~uint64_t(0) << bitLength;
    }
    *value = raw;
    return count;
}

void DroneCanBits::writeBits(uint8_t *buffer, uint32_t bitOffset, uint8_t bitLength, uint64_t value)
{
    if (!buffer) {
        return;
    }
    if (bitLength <= 1) {
        bitLength = 1;
        value = value != 0;
    }
    bitLength = std::min<uint8_t>(bitLength, 64);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(value >> (8 * i));
    }
    if (bitLength % 8 != 0) {
        bytes[bitLength / 8] = uint8_t(bytes[bitLength / 8] << (8 - bitLength % 8));
    }
    for (uint8_t i = 0; i < bitLength; ++i) {
        const uint8_t bit = (bytes[i / 8] >> (7 - i % 8)) & 1;
        const uint32_t dst = bitOffset + i;
        const uint8_t mask = uint8_t(1 << (7 - dst % 8));
        buffer[dst / 8] = bit ? uint8_t(buffer[dst / 8] | mask) : uint8_t(buffer[dst / 8] & ~mask);
    }
}
