#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>
#include <cstring>

// Septentrio, Ashtech/Trimble and Femtomes frames built for the fakes, with checksums computed here independently
// of the drivers (RTCM 3 and UBX frames: GnssTestFrames.h).
namespace ZvtTest::GnssFrames {

/// CRC-16-CCITT, polynomial 0x1021, initial 0, no reflection, no final XOR (table-free, bit by bit from the top).
inline uint16_t crc16Ccitt(const QByteArray &bytes)
{
    uint32_t crc = 0;
    for (const char c : bytes) {
        for (int bit = 7; bit >= 0; bit--) {
            const bool top = (crc >> 15) & 1;
            const bool in = (uint8_t(c) >> bit) & 1;
            crc = (crc << 1) & 0xFFFF;
            if (top != in) {
                crc ^= 0x1021;
            }
        }
    }
    return uint16_t(crc);
}

/// CRC-32 reflected (0xEDB88320), initial 0, no final inversion, from a 256-entry table.
inline uint32_t crc32Reflected(const QByteArray &bytes)
{
    static const auto table = [] {
        struct Table { uint32_t v[256]; } t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t.v[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (const char c : bytes) {
        crc = table.v[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

/// "$" body "*HH\r\n" with the XOR checksum in upper-case hexadecimal.
inline QByteArray nmea(const QByteArray &body)
{
    uint8_t sum = 0;
    for (const char c : body) {
        sum ^= uint8_t(c);
    }
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

template<typename T>
void put(QByteArray &bytes, int offset, T value)
{
    if (bytes.size() < offset + int(sizeof(T))) {
        bytes.resize(offset + int(sizeof(T)), '\0');
    }
    value = qToLittleEndian(value);
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

/// An SBF block: block holds bytes from offset 0 (its sync, CRC, ID and length are filled in here); its size is
/// the block length.
inline QByteArray sbfBlock(uint16_t number, QByteArray block, uint8_t revision = 0)
{
    if (block.size() < 14) {
        block.resize(14, '\0');
    }
    block[0] = '$';
    block[1] = '@';
    put<uint16_t>(block, 4, uint16_t(number | (revision << 13)));
    put<uint16_t>(block, 6, uint16_t(block.size()));
    put<uint16_t>(block, 2, crc16Ccitt(block.mid(4)));
    return block;
}

/// A Femtomes binary frame: sync, header of headerLength bytes, body, CRC-32.
inline QByteArray femtoFrame(uint16_t messageId, const QByteArray &body, int headerLength = 28)
{
    QByteArray frame(headerLength, '\0');
    frame[0] = char(0xAA);
    frame[1] = char(0x44);
    frame[2] = char(0x12);
    frame[3] = char(headerLength);
    put<uint16_t>(frame, 4, messageId);
    put<uint16_t>(frame, 8, uint16_t(body.size()));
    frame += body;
    QByteArray crc;
    put<uint32_t>(crc, 0, crc32Reflected(frame));
    return frame + crc;
}

} // namespace ZvtTest::GnssFrames
