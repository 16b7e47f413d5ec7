#pragma once

// DroneCAN frames and payloads built from the protocol's frame format, for the tests: identifiers, the tail byte,
// multi-frame transfers with their CRC (CRC-16-CCITT-FALSE over the signature, least significant byte first, then
// the payload), and a bit writer in the DroneCAN serialisation (scalars little-endian, bit strings MSB first).
#include "CanardNode.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

namespace DroneCanTestFrames {

inline uint32_t messageId(uint8_t priority, uint16_t dataTypeId, uint8_t source)
{
    return uint32_t(priority) << 24 | uint32_t(dataTypeId) << 8 | source;
}

inline uint32_t serviceId(uint8_t priority, uint8_t dataTypeId, bool request, uint8_t destination, uint8_t source)
{
    return uint32_t(priority) << 24 | uint32_t(dataTypeId) << 16 | uint32_t(request) << 15 | uint32_t(destination) << 8
           | 0x80 | source;
}

inline uint16_t crc(const QByteArray &bytes, uint16_t value = 0xFFFF)
{
    for (const char c : bytes) {
        value ^= uint16_t(uint8_t(c) << 8);
        for (int i = 0; i < 8; ++i) {
            value = (value & 0x8000) ? uint16_t((value << 1) ^ 0x1021) : uint16_t(value << 1);
        }
    }
    return value;
}

inline QByteArray signatureBytes(uint64_t signature)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.append(char(signature >> (8 * i)));
    }
    return bytes;
}

inline CanFrame frame(uint32_t identifier, const QByteArray &data)
{
    CanFrame f;
    f.id = identifier | CanFrame::extendedFlag;
    f.dataLength = uint8_t(data.size());
    for (int i = 0; i < data.size() && i < 8; ++i) {
        f.data[i] = uint8_t(data[i]);
    }
    return f;
}

inline char tail(bool start, bool end, bool toggle, uint8_t transferId)
{
    return char((start ? 0x80 : 0) | (end ? 0x40 : 0) | (toggle ? 0x20 : 0) | (transferId & 31));
}

/// The frames of one transfer; crcXor spoils the CRC of a multi-frame transfer.
inline QList<CanFrame> transfer(uint32_t identifier, uint64_t signature, const QByteArray &payload, uint8_t transferId,
                                uint16_t crcXor = 0)
{
    if (payload.size() <= 7) {
        return {frame(identifier, payload + tail(true, true, false, transferId))};
    }
    const uint16_t value = crc(payload, crc(signatureBytes(signature))) ^ crcXor;
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    bytes += payload;
    QList<CanFrame> frames;
    bool toggle = false;
    for (int offset = 0; offset < bytes.size(); offset += 7) {
        const bool last = offset + 7 >= bytes.size();
        frames << frame(identifier, bytes.mid(offset, 7) + tail(offset == 0, last, toggle, transferId));
        toggle = !toggle;
    }
    return frames;
}

// Appends fields in the DroneCAN serialisation.
class BitWriter
{
public:
    BitWriter &bits(int length, uint64_t value)
    {
        // Whole bytes least significant first, then the remaining bits of the next byte, each MSB first.
        int done = 0;
        for (; done + 8 <= length; done += 8) {
            _push(8, (value >> done) & 0xFF);
        }
        if (done < length) {
            _push(length - done, (value >> done) & ((1u << (length - done)) - 1));
        }
        return *this;
    }
    BitWriter &bytes(const QByteArray &data)
    {
        for (const char c : data) {
            bits(8, uint8_t(c));
        }
        return *this;
    }
    QByteArray result() const { return _bytes; }
    int bitCount() const { return _bitCount; }

private:
    void _push(int length, uint64_t value)
    {
        for (int i = length - 1; i >= 0; --i) {
            if (_bitCount % 8 == 0) {
                _bytes.append('\0');
            }
            if ((value >> i) & 1) {
                _bytes[_bitCount / 8] = char(uint8_t(_bytes[_bitCount / 8]) | (0x80 >> (_bitCount % 8)));
            }
            ++_bitCount;
        }
    }

    QByteArray _bytes;
    int _bitCount = 0;
};

inline QByteArray nodeStatus(uint32_t uptime, uint8_t health, uint8_t mode, uint8_t subMode, uint16_t vendor)
{
    return BitWriter().bits(32, uptime).bits(2, health).bits(3, mode).bits(3, subMode).bits(16, vendor).result();
}

inline QByteArray nodeInfo(const QByteArray &name, uint8_t swMajor = 1, uint8_t swMinor = 2, uint32_t commit = 0xabc123,
                           uint64_t imageCrc = 0xdeadbeef, uint8_t hwMajor = 3, uint8_t hwMinor = 4)
{
    BitWriter w;
    w.bytes(nodeStatus(10, 0, 0, 0, 0)).bits(8, swMajor).bits(8, swMinor).bits(8, 0).bits(32, commit).bits(64, imageCrc);
    w.bits(8, hwMajor).bits(8, hwMinor).bytes(QByteArray(16, '\0')).bits(8, 0).bytes(name);
    return w.result();
}

/// A GetSet response with an integer value (or none when empty), no default, minimum or maximum.
inline QByteArray getSetInteger(const QByteArray &name, int64_t value, bool empty = false)
{
    BitWriter w;
    w.bits(5, 0).bits(3, empty ? 0 : 1);
    if (!empty) {
        w.bits(64, uint64_t(value));
    }
    w.bits(5, 0).bits(3, 0).bits(6, 0).bits(2, 0).bits(6, 0).bits(2, 0).bytes(name);
    return w.result();
}

} // namespace DroneCanTestFrames
