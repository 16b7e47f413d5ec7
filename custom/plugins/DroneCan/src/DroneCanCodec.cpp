#include "DroneCanCodec.h"

#include <algorithm>
#include <cstring>

using DroneCanBits::readBits;
using DroneCanBits::writeBits;

namespace DroneCanCodec {

namespace {

// Reads fields one after the other, keeping the bit offset.
class Reader
{
public:
    explicit Reader(const DroneCanTransfer &transfer) : _transfer(transfer) {}

    uint64_t unsignedBits(uint8_t bits)
    {
        uint64_t value = 0;
        (void)readBits(_transfer, _offset, bits, false, &value);
        _offset += bits;
        return value;
    }
    int64_t signedBits(uint8_t bits)
    {
        uint64_t value = 0;
        (void)readBits(_transfer, _offset, bits, true, &value);
        _offset += bits;
        return int64_t(value);
    }
    float real()
    {
        const auto bits = uint32_t(unsignedBits(32));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void skip(uint32_t bits) { _offset += bits; }
    uint32_t offset() const { return _offset; }
    /// Whole bytes left for a tail array; 0 when the offset lies past the end.
    uint32_t remainingBytes() const
    {
        const uint32_t total = uint32_t(_transfer.payloadLength) * 8;
        return _offset >= total ? 0 : (total - _offset) / 8;
    }
    /// The bits read, rounded up to bytes, equal the payload's length.
    bool lengthMatches() const { return (_offset + 7) / 8 == _transfer.payloadLength; }

private:
    const DroneCanTransfer &_transfer;
    uint32_t _offset = 0;
};

class Writer
{
public:
    explicit Writer(uint8_t *buffer) : _buffer(buffer) {}
    void bits(uint8_t length, uint64_t value)
    {
        writeBits(_buffer, _offset, length, value);
        _offset += length;
    }
    void real(float value)
    {
        uint32_t raw;
        std::memcpy(&raw, &value, sizeof raw);
        bits(32, raw);
    }
    uint16_t bytes() const { return uint16_t((_offset + 7) / 8); }

private:
    uint8_t *_buffer;
    uint32_t _offset = 0;
};

void readStatus(Reader &r, NodeStatus *s)
{
    s->uptimeSec = uint32_t(r.unsignedBits(32));
    s->health = uint8_t(r.unsignedBits(2));
    s->mode = uint8_t(r.unsignedBits(3));
    s->subMode = uint8_t(r.unsignedBits(3));
    s->vendorSpecificStatusCode = uint16_t(r.unsignedBits(16));
}

// False on a tag above 4 or a string over 128 bytes.
bool readValue(Reader &r, Value *v)
{
    *v = Value{};
    v->tag = uint8_t(r.unsignedBits(3));
    switch (v->tag) {
    case Value::Empty:
        return true;
    case Value::Integer:
        v->integerValue = r.signedBits(64);
        return true;
    case Value::Real:
        v->realValue = r.real();
        return true;
    case Value::Boolean:
        v->booleanValue = uint8_t(r.unsignedBits(8));
        return true;
    case Value::String: {
        const auto length = uint16_t(r.unsignedBits(8));
        if (length > maxStringValueLength) {
            return false;
        }
        v->stringLength = length;
        for (uint16_t i = 0; i < length; ++i) {
            v->stringValue[i] = uint8_t(r.unsignedBits(8));
        }
        return true;
    }
    default:
        return false;
    }
}

bool readNumeric(Reader &r, NumericValue *v)
{
    *v = NumericValue{};
    v->tag = uint8_t(r.unsignedBits(2));
    switch (v->tag) {
    case Value::Empty:
        return true;
    case Value::Integer:
        v->integerValue = r.signedBits(64);
        return true;
    case Value::Real:
        v->realValue = r.real();
        return true;
    default:
        return false;
    }
}

void writeValue(Writer &w, const Value &v)
{
    w.bits(3, v.tag);
    switch (v.tag) {
    case Value::Integer:
        w.bits(64, uint64_t(v.integerValue));
        break;
    case Value::Real:
        w.real(v.realValue);
        break;
    case Value::Boolean:
        w.bits(8, v.booleanValue);
        break;
    case Value::String: {
        const uint16_t length = std::min<uint16_t>(v.stringLength, maxStringValueLength);
        w.bits(8, length);
        for (uint16_t i = 0; i < length; ++i) {
            w.bits(8, v.stringValue[i]);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

uint16_t encodeNodeStatus(const NodeStatus &record, uint8_t *buffer)
{
    std::memset(buffer, 0, 7);
    Writer w(buffer);
    w.bits(32, record.uptimeSec);
    w.bits(2, record.health);
    w.bits(3, record.mode);
    w.bits(3, record.subMode);
    w.bits(16, record.vendorSpecificStatusCode);
    return 7;
}

bool decodeNodeStatus(const DroneCanTransfer &transfer, NodeStatus *record)
{
    Reader r(transfer);
    readStatus(r, record);
    return transfer.payloadLength != 7;
}

bool decodeGetNodeInfoResponse(const DroneCanTransfer &transfer, GetNodeInfoResponse *record)
{
    Reader r(transfer);
    readStatus(r, &record->status);
    record->softwareMajor = uint8_t(r.unsignedBits(8));
    record->softwareMinor = uint8_t(r.unsignedBits(8));
    record->optionalFieldFlags = uint8_t(r.unsignedBits(8));
    record->vcsCommit = uint32_t(r.unsignedBits(32));
    record->imageCrc = r.unsignedBits(64);
    record->hardwareMajor = uint8_t(r.unsignedBits(8));
    record->hardwareMinor = uint8_t(r.unsignedBits(8));
    for (uint8_t &b : record->uniqueId) {
        b = uint8_t(r.unsignedBits(8));
    }
    record->coaLength = uint8_t(r.unsignedBits(8));
    for (int i = 0; i < record->coaLength; ++i) {
        record->coa[i] = uint8_t(r.unsignedBits(8));
    }
    const uint32_t nameLength = r.remainingBytes();
    record->nameLength = 0;
    if (nameLength > maxNameLength) {
        return true;
    }
    record->nameLength = uint8_t(nameLength);
    for (uint32_t i = 0; i < nameLength; ++i) {
        record->name[i] = uint8_t(r.unsignedBits(8));
    }
    return !r.lengthMatches();
}

uint16_t encodeGetSetRequest(const GetSetRequest &record, uint8_t *buffer)
{
    std::memset(buffer, 0, getSetRequestBufferSize);
    Writer w(buffer);
    w.bits(13, record.index);
    writeValue(w, record.value);
    const uint16_t nameLength = std::min<uint16_t>(record.nameLength, maxParamNameLength);
    for (uint16_t i = 0; i < nameLength; ++i) {
        w.bits(8, record.name[i]);
    }
    return w.bytes();
}

bool decodeGetSetResponse(const DroneCanTransfer &transfer, GetSetResponse *record)
{
    Reader r(transfer);
    r.skip(5);
    if (!readValue(r, &record->value)) {
        return true;
    }
    r.skip(5);
    if (!readValue(r, &record->defaultValue)) {
        return true;
    }
    r.skip(6);
    if (!readNumeric(r, &record->maxValue)) {
        return true;
    }
    r.skip(6);
    if (!readNumeric(r, &record->minValue)) {
        return true;
    }
    const uint32_t nameLength = r.remainingBytes();
    record->nameLength = 0;
    if (nameLength > maxParamNameLength) {
        return true;
    }
    record->nameLength = uint8_t(nameLength);
    for (uint32_t i = 0; i < nameLength; ++i) {
        record->name[i] = uint8_t(r.unsignedBits(8));
    }
    return !r.lengthMatches();
}

uint16_t encodeExecuteOpcodeRequest(const ExecuteOpcodeRequest &record, uint8_t *buffer)
{
    std::memset(buffer, 0, 7);
    Writer w(buffer);
    w.bits(8, record.opcode);
    w.bits(48, uint64_t(record.argument));
    return 7;
}

} // namespace DroneCanCodec
