#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtEndian>

#include <cstring>

// Terrain tile bytes laid out field by field at their documented offsets, independent of the code under test.
namespace TerrainTest {

struct Header
{
    double swLat = 0.0;
    double swLon = 0.0;
    double neLat = 0.0;
    double neLon = 0.0;
    qint16 minElevation = 0;
    qint16 maxElevation = 0;
    double avgElevation = 0.0;
    qint16 gridSizeLat = 0;
    qint16 gridSizeLon = 0;
};

inline void putDouble(QByteArray &bytes, int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    qToLittleEndian<quint64>(bits, bytes.data() + offset);
}

inline double getDouble(const QByteArray &bytes, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void putInt16(QByteArray &bytes, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, bytes.data() + offset);
}

inline qint16 getInt16(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint16>(bytes.constData() + offset);
}

/// The header followed by samples (row-major); padding filled with 0xAA so that no reader can rely on it.
inline QByteArray tileBytes(const Header &header, const QList<qint16> &samples, int trailingBytes = 0)
{
    QByteArray bytes(56 + 2 * samples.size() + trailingBytes, char(0xAA));
    putDouble(bytes, 0, header.swLat);
    putDouble(bytes, 8, header.swLon);
    putDouble(bytes, 16, header.neLat);
    putDouble(bytes, 24, header.neLon);
    putInt16(bytes, 32, header.minElevation);
    putInt16(bytes, 34, header.maxElevation);
    putDouble(bytes, 40, header.avgElevation);
    putInt16(bytes, 48, header.gridSizeLat);
    putInt16(bytes, 50, header.gridSizeLon);
    for (int i = 0; i < samples.size(); ++i) {
        putInt16(bytes, 56 + 2 * i, samples[i]);
    }
    return bytes;
}

/// A 3 by 4 tile from (10, 20) to (10.75, 21): cells of 0.25 degrees; sample (r, c) is 100 r + c.
inline Header gridHeader()
{
    Header header;
    header.swLat = 10.0;
    header.swLon = 20.0;
    header.neLat = 10.75;
    header.neLon = 21.0;
    header.minElevation = 0;
    header.maxElevation = 203;
    header.avgElevation = 101.5;
    header.gridSizeLat = 3;
    header.gridSizeLon = 4;
    return header;
}

inline QList<qint16> gridSamples()
{
    QList<qint16> samples;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            samples.append(qint16(100 * r + c));
        }
    }
    return samples;
}

} // namespace TerrainTest
