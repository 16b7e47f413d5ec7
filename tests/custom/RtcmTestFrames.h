#pragma once

#include <QtCore/QByteArray>

#include <cmath>

// RTCM 3 frames for the NTRIP tests: a message number in the first 12 payload bits, a CRC-24Q trailer.
namespace RtcmTestFrames {

inline quint32 crc24q(const QByteArray &bytes)
{
    quint32 crc = 0;
    for (const char c : bytes) {
        crc ^= quint32(uchar(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000) {
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

/// A frame of payloadLength bytes (at least 2) for messageNumber, the rest of the payload filled from seed.
inline QByteArray frame(int payloadLength, int messageNumber, int seed = 0)
{
    QByteArray bytes;
    bytes.append(char(0xD3));
    bytes.append(char((payloadLength >> 8) & 0x03));
    bytes.append(char(payloadLength & 0xFF));
    QByteArray payload(payloadLength, '\0');
    for (int i = 0; i < payloadLength; ++i) {
        payload[i] = char((seed + i * 7) & 0xFF);
    }
    payload[0] = char(messageNumber >> 4);
    payload[1] = char(((messageNumber & 0x0F) << 4) | (uchar(payload[1]) & 0x0F));
    bytes += payload;
    const quint32 crc = crc24q(bytes);
    bytes.append(char(crc >> 16));
    bytes.append(char(crc >> 8));
    bytes.append(char(crc));
    return bytes;
}

/// Writes value into the frame's bits [start, start + width), most significant bit first (bit 0: preamble's top).
inline void setBits(QByteArray &bytes, int start, int width, quint64 value)
{
    for (int i = 0; i < width; ++i) {
        const int bit = start + i;
        const bool set = (value >> (width - 1 - i)) & 1;
        char &byte = bytes[bit / 8];
        const char mask = char(0x80 >> (bit % 8));
        byte = set ? char(byte | mask) : char(byte & ~mask);
    }
}

/// A 1005 (or 1006) frame for ECEF metres x, y, z, with a valid CRC.
inline QByteArray stationFrame(int messageNumber, double x, double y, double z)
{
    const int payloadLength = messageNumber == 1006 ? 21 : 19;
    QByteArray bytes = frame(payloadLength, messageNumber, 0);
    bytes.chop(3);
    for (int i = 5; i < bytes.size(); ++i) {
        bytes[i] = 0;
    }
    setBits(bytes, 24 + 12, 12, 1); // reference station id
    setBits(bytes, 24 + 30, 1, 1);  // GPS indicator
    auto field = [](double metres) { return quint64(qint64(std::llround(metres * 10000.0))) & ((1ULL << 38) - 1); };
    setBits(bytes, 58, 38, field(x));
    setBits(bytes, 98, 38, field(y));
    setBits(bytes, 138, 38, field(z));
    const quint32 crc = crc24q(bytes);
    bytes.append(char(crc >> 16));
    bytes.append(char(crc >> 8));
    bytes.append(char(crc));
    return bytes;
}

} // namespace RtcmTestFrames
