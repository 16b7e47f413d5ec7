#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <cstring>
#include <functional>

// Reading ArduPilot DataFlash logs held in memory as one byte range: FMT definitions, the record walk, record
// decoding, and the name tables the DataFlash readers share.
namespace APMDataFlashUtility {

constexpr uint8_t kHeaderByte1 = 0xA3;
constexpr uint8_t kHeaderByte2 = 0x95;
constexpr uint8_t kFmtType = 128;
constexpr int kFmtLength = 89;

struct MessageFormat
{
    uint8_t type = 0;
    uint8_t length = 0;
    QString name;
    QString format;
    QStringList columns;
};

using FormatMap = QMap<uint8_t, MessageFormat>;
/// (type id, payload, payload length, format) -> false stops the walk.
using MessageHandler = std::function<bool(uint8_t, const uint8_t *, int, const MessageFormat &)>;
using ProgressFunction = std::function<void(float)>;

bool isDataFlashLog(const uint8_t *data, qint64 size);
/// Fills formats (cleared first) from every FMT record of the range; true when one was found.
bool parseFmtMessages(const uint8_t *data, qint64 size, FormatMap &formats);
/// Hands every record of a defined type to handler; returns the number handed on.
int iterateMessages(const uint8_t *data, qint64 size, const FormatMap &formats, const MessageHandler &handler,
                    const ProgressFunction &progress = {});
int typeSize(char character);
/// Calls visit(column name, payload offset, format character), in column order, for every column that
/// parseMessage decodes: those of a known character that the record's length has room for.
template<typename Visit>
void forEachDecodedColumn(const MessageFormat &format, const Visit &visit)
{
    const int available = qMax(0, int(format.length) - 3);
    int offset = 0;
    for (int i = 0; i < format.columns.size() && i < format.format.size(); i++) {
        const char c = format.format.at(i).toLatin1();
        const int size = typeSize(c);
        if (size == 0) {
            continue;
        }
        if (offset + size > available) {
            break;
        }
        visit(format.columns.at(i), offset, c);
        offset += size;
    }
}
/// Column name -> decoded value; fields that do not fit inside the record's length are left out.
QVariantMap parseMessage(const uint8_t *payload, const MessageFormat &format);
QVariant decodeValue(const uint8_t *buffer, char character);
/// Whether decodeValue gives a number (int, uint, qlonglong, qulonglong or double) for the character.
bool isNumericType(char character);

template<typename T>
T readLittleEndian(const uint8_t *p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

/// Character g: IEEE 754 half precision, subnormals as a signed zero.
inline float halfToFloat(uint16_t half)
{
    const uint32_t sign = (half >> 15) & 0x1;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        bits = sign << 31;
    } else if (exponent == 31) {
        bits = (sign << 31) | 0x7F800000u | (mantissa << 13);
    } else {
        bits = (sign << 31) | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

/// decodeValue(buffer, character).toDouble(), without the QVariant for the numeric characters; inline, as the
/// readers call it for every value of a log.
Q_ALWAYS_INLINE double decodeNumber(const uint8_t *buffer, char character)
{
    switch (character) {
    case 'b': return double(int(readLittleEndian<int8_t>(buffer)));
    case 'B': case 'M': return double(int(buffer[0]));
    case 'h': return double(int(readLittleEndian<int16_t>(buffer)));
    case 'H': return double(int(readLittleEndian<uint16_t>(buffer)));
    case 'i': return double(int(readLittleEndian<int32_t>(buffer)));
    case 'I': return double(readLittleEndian<uint32_t>(buffer));
    case 'q': return double(readLittleEndian<int64_t>(buffer));
    case 'Q': return double(readLittleEndian<uint64_t>(buffer));
    case 'f': return double(readLittleEndian<float>(buffer));
    case 'd': return readLittleEndian<double>(buffer);
    case 'g': return double(halfToFloat(readLittleEndian<uint16_t>(buffer)));
    case 'c': return readLittleEndian<int16_t>(buffer) / 100.0;
    case 'C': return readLittleEndian<uint16_t>(buffer) / 100.0;
    case 'e': return readLittleEndian<int32_t>(buffer) / 100.0;
    case 'E': return readLittleEndian<uint32_t>(buffer) / 100.0;
    case 'L': return readLittleEndian<int32_t>(buffer) / 10000000.0;
    default: return decodeValue(buffer, character).toDouble();
    }
}

/// Record time in seconds from "TimeUS", "TimeMS" or "Time"; -1 without one.
double messageTimestamp(const QVariantMap &fields);
void addEvent(QVariantList &events, double time, const QString &type, const QString &description);
QString detectVehicleType(const QString &text);
QString arduPilotModeName(const QString &vehicleType, int mode);
QString arduPilotErrorSubsystemName(int subsystem, const char *context = "LogFileParser");
QString arduPilotErrorText(int subsystem, int code, const char *context = "LogFileParser");
QString arduPilotEventName(int id, const char *context = "LogFileParser");

} // namespace APMDataFlashUtility
