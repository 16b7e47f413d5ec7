/*
 * Writes the bytes of a packed parameter file just as told, wrong counts and lengths included,
 * with le() and leFloat() supplying the little-endian value bytes.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstring>

// Builds packed parameter files for tests.

// A packed file: header, then records (ptype, name tail after common_len, value bytes, optional default).
struct PackedRecord
{
    int ptype;
    int commonLen;
    QByteArray tail;
    QByteArray value;
    QByteArray defaultValue;
    int padding = 0;
};

inline QByteArray packedFile(quint16 magic, quint16 numParams, quint16 totalParams, const QList<PackedRecord> &records,
                      int trailingZeros = 0)
{
    QByteArray bytes;
    const auto u16 = [&bytes](quint16 v) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    };
    u16(magic);
    u16(numParams);
    u16(totalParams);
    for (const PackedRecord &r : records) {
        bytes.append(QByteArray(r.padding, '\0'));
        // The 0x10 bit is set when a default value follows the value.
        bytes.append(char(r.ptype | (r.defaultValue.isEmpty() ? 0 : 0x10)));
        // The high four bits hold the tail length less one, so a tail needs 1 to 16 characters:
        // "MIS" after 7 shared ones gives 0x27.
        bytes.append(char(((r.tail.size() - 1) << 4) | r.commonLen));
        bytes.append(r.tail);
        bytes.append(r.value);
        bytes.append(r.defaultValue);
    }
    bytes.append(QByteArray(trailingZeros, '\0'));
    return bytes;
}

inline QByteArray le(qint64 v, int width)
{
    QByteArray b;
    for (int i = 0; i < width; ++i) {
        b.append(char((quint64(v) >> (8 * i)) & 0xff));
    }
    return b;
}

inline QByteArray leFloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return le(bits, 4);
}

