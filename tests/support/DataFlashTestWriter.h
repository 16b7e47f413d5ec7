#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstring>

namespace ZvtTest {

// Builds binary DataFlash logs: FMT records (type 128, 89 bytes) and records packed by their format characters.
class DataFlashTestWriter
{
public:
    /// An FMT record; the length defaults to the size the format characters need.
    DataFlashTestWriter &fmt(uint8_t type, const QByteArray &name, const QByteArray &format, const QByteArray &columns,
                             int length = -1)
    {
        const int whole = length >= 0 ? length : 3 + payloadSize(format);
        QByteArray payload;
        payload += char(type);
        payload += char(whole);
        payload += fixed(name, 4);
        payload += fixed(format, 16);
        payload += fixed(columns, 64);
        _formats.insert(type, format);
        return record(128, payload);
    }

    /// A record of a type whose format this writer was given: the values packed by its characters.
    DataFlashTestWriter &values(uint8_t type, const QVariantList &values)
    {
        const QByteArray format = _formats.value(type);
        QByteArray payload;
        for (int i = 0; i < format.size() && i < values.size(); i++) {
            payload += pack(format.at(i), values.at(i));
        }
        return record(type, payload);
    }

    /// A record: header, type id and the payload as given.
    DataFlashTestWriter &record(uint8_t type, const QByteArray &payload)
    {
        _bytes += char(0xA3);
        _bytes += char(0x95);
        _bytes += char(type);
        _bytes += payload;
        return *this;
    }
    DataFlashTestWriter &raw(const QByteArray &bytes)
    {
        _bytes += bytes;
        return *this;
    }

    const QByteArray &bytes() const { return _bytes; }

    /// A log of at least size bytes for the benchmarks: attitude and GPS records one microsecond apart, a text
    /// every hundredth step.
    static QByteArray generatedLog(qint64 size)
    {
        DataFlashTestWriter writer;
        writer.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
            .fmt(1, "ATT", "QccCfff", "TimeUS,DesRoll,Roll,Yaw,A,B,C")
            .fmt(2, "GPS", "QBIHLLefd", "TimeUS,Status,GMS,GWk,Lat,Lng,Alt,Spd,D")
            .fmt(3, "MSG", "QZ", "TimeUS,Message");
        writer._bytes.reserve(size + 256);
        for (qint64 i = 0; writer._bytes.size() < size; i++) {
            writer.values(1, {qulonglong(i), 1.5, -2.25, 180.5, 0.5f, 1.25f, -3.75f});
            writer.values(2, {qulonglong(i), 3, 1000, 2300, -35.3, 149.1, 100.5, 12.5f, 0.125});
            if (i % 100 == 0) {
                writer.values(3, {qulonglong(i), "a text message of the log"});
            }
        }
        return writer._bytes;
    }

    static int typeSize(char c)
    {
        switch (c) {
        case 'b': case 'B': case 'M': return 1;
        case 'h': case 'H': case 'g': case 'c': case 'C': return 2;
        case 'i': case 'I': case 'f': case 'e': case 'E': case 'L': case 'n': return 4;
        case 'q': case 'Q': case 'd': return 8;
        case 'N': return 16;
        case 'Z': case 'a': return 64;
        default: return 0;
        }
    }
    static int payloadSize(const QByteArray &format)
    {
        int size = 0;
        for (char c : format) {
            size += typeSize(c);
        }
        return size;
    }

    /// One value as its format character stores it (scaled types take the unscaled value).
    static QByteArray pack(char c, const QVariant &value)
    {
        switch (c) {
        case 'b': return le<int8_t>(int8_t(value.toInt()));
        case 'B': case 'M': return le<uint8_t>(uint8_t(value.toUInt()));
        case 'h': return le<int16_t>(int16_t(value.toInt()));
        case 'H': case 'g': return le<uint16_t>(uint16_t(value.toUInt()));
        case 'i': return le<int32_t>(int32_t(value.toInt()));
        case 'I': return le<uint32_t>(uint32_t(value.toUInt()));
        case 'q': return le<int64_t>(int64_t(value.toLongLong()));
        case 'Q': return le<uint64_t>(uint64_t(value.toULongLong()));
        case 'f': return le<float>(value.toFloat());
        case 'd': return le<double>(value.toDouble());
        case 'c': return le<int16_t>(int16_t(qRound(value.toDouble() * 100)));
        case 'C': return le<uint16_t>(uint16_t(qRound(value.toDouble() * 100)));
        case 'e': return le<int32_t>(int32_t(qRound64(value.toDouble() * 100)));
        case 'E': return le<uint32_t>(uint32_t(qRound64(value.toDouble() * 100)));
        case 'L': return le<int32_t>(int32_t(qRound64(value.toDouble() * 1e7)));
        case 'n': case 'N': case 'Z': case 'a': return fixed(value.toByteArray(), typeSize(c));
        default: return {};
        }
    }

    template<typename T>
    static QByteArray le(T value)
    {
        QByteArray bytes(int(sizeof(T)), Qt::Uninitialized);
        std::memcpy(bytes.data(), &value, sizeof(T));
        return bytes;
    }

    static QByteArray fixed(QByteArray text, int size)
    {
        text.resize(size, '\0');
        return text;
    }

private:
    QByteArray _bytes;
    QHash<uint8_t, QByteArray> _formats;
};

} // namespace ZvtTest
