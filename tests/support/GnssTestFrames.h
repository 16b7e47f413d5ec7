#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <cstdint>

// Receiver frames built the way the tests know them, with checksums computed here and not by the station.
namespace ZvtTest {

/// CRC-24Q through a table (the station computes it bit by bit).
inline uint32_t testCrc24q(const QByteArray &data)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i << 16;
            for (int k = 0; k < 8; k++) {
                c = (c & 0x800000) ? ((c << 1) ^ 0x864CFB) : (c << 1);
            }
            table[i] = c & 0xFFFFFF;
        }
        made = true;
    }
    uint32_t crc = 0;
    for (char ch : data) {
        crc = ((crc << 8) ^ table[((crc >> 16) ^ uint8_t(ch)) & 0xFF]) & 0xFFFFFF;
    }
    return crc;
}

/// An RTCM 3 frame around payload (reserved: the six bits above the length).
inline QByteArray rtcmFrame(const QByteArray &payload, uint8_t reserved = 0)
{
    QByteArray frame;
    frame.append(char(0xD3));
    frame.append(char((reserved << 2) | ((payload.size() >> 8) & 0x03)));
    frame.append(char(payload.size() & 0xFF));
    frame.append(payload);
    const uint32_t crc = testCrc24q(frame);
    frame.append(char(crc >> 16));
    frame.append(char(crc >> 8));
    frame.append(char(crc));
    return frame;
}

/// Payload bytes with a recognisable pattern.
inline QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; i++) {
        bytes[i] = char((i * 31 + seed * 7 + 1) & 0xFF);
    }
    return bytes;
}

/// A UBX frame: sync, class, id, little-endian length, payload, Fletcher checksum.
inline QByteArray ubxFrame(uint8_t cls, uint8_t id, const QByteArray &payload)
{
    QByteArray body;
    body.append(char(cls));
    body.append(char(id));
    body.append(char(payload.size() & 0xFF));
    body.append(char(payload.size() >> 8));
    body.append(payload);
    unsigned a = 0;
    unsigned b = 0;
    for (char ch : body) {
        a = (a + uint8_t(ch)) % 256;
        b = (b + a) % 256;
    }
    return QByteArray("\xB5\x62", 2) + body + char(a) + char(b);
}

/// Little-endian integer of size bytes.
inline QByteArray le(uint64_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; i++) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

/// A configuration-key message payload (version 0, RAM layer) of (key, value) pairs; the key's size bits say how
/// many value bytes follow.
inline QByteArray ubxValset(const QList<QPair<uint32_t, uint32_t>> &keys)
{
    QByteArray payload = QByteArray("\x00\x01\x00\x00", 4);
    for (const auto &key : keys) {
        payload += le(key.first, 4);
        const unsigned sizeCode = (key.first >> 28) & 7;
        const int size = sizeCode == 3 ? 2 : (sizeCode == 4 ? 4 : 1);
        payload += le(key.second, size);
    }
    return ubxFrame(0x06, 0x8A, payload);
}

inline QByteArray ubxAck(uint8_t cls, uint8_t id, bool ack = true)
{
    return ubxFrame(0x05, ack ? 0x01 : 0x00, QByteArray(1, char(cls)) + char(id));
}

} // namespace ZvtTest
