#pragma once

// Table-driven helpers of the MAVLink tests: fill any message structure with deterministic values through
// the field tables, and print structures in the exact form the node-mavlink peer prints (see
// tests/support/mavlink-peer.js). Include after the MAVLink headers of the test's own set-up.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

#include "mavlink_test_thunks.h"

namespace MAVLinkTest {

// xorshift32, as in the node peer.
class Random
{
public:
    explicit Random(uint32_t seed) : _state(seed * 2654435761u + 12345u) { if (!_state) _state = 1; }
    uint32_t next()
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }

private:
    uint32_t _state;
};

inline size_t typeSize(mavlink_message_type_t type)
{
    switch (type) {
    case MAVLINK_TYPE_CHAR: case MAVLINK_TYPE_UINT8_T: case MAVLINK_TYPE_INT8_T: return 1;
    case MAVLINK_TYPE_UINT16_T: case MAVLINK_TYPE_INT16_T: return 2;
    case MAVLINK_TYPE_UINT32_T: case MAVLINK_TYPE_INT32_T: case MAVLINK_TYPE_FLOAT: return 4;
    default: return 8;
    }
}

inline const mavlink_test_thunk_t *thunk(uint32_t msgid)
{
    for (const auto &t : mavlink_test_thunks)
        if (t.msgid == msgid) return &t;
    return nullptr;
}

// Fills one element of a field with a random value that survives every conversion exactly.
inline void randomElement(mavlink_message_type_t type, Random &random, uint8_t *out)
{
    switch (type) {
    case MAVLINK_TYPE_CHAR: out[0] = uint8_t(32 + random.next() % 95); break;
    case MAVLINK_TYPE_FLOAT: {
        const float value = float(int32_t(random.next() % (1u << 24)) - (1 << 23)) / float(1u << (random.next() % 16));
        memcpy(out, &value, 4);
        break;
    }
    case MAVLINK_TYPE_DOUBLE: {
        const double mantissa = double(random.next() % (1u << 30)) * 4096.0 + double(random.next() % 4096) - 2199023255552.0;
        const double value = mantissa / double(1u << (random.next() % 30));
        memcpy(out, &value, 8);
        break;
    }
    default:
        for (size_t i = 0; i < typeSize(type); i++) out[i] = uint8_t(random.next());
    }
}

// Random values for every field of a message, as the bytes of its structure (wire layout).
inline QByteArray randomStruct(const mavlink_message_info_t &info, uint32_t seed)
{
    QByteArray bytes(info.max_length, '\0');
    Random random(seed);
    auto *data = reinterpret_cast<uint8_t *>(bytes.data());
    for (uint8_t i = 0; i < info.num_fields; i++) {
        const mavlink_field_info_t &f = info.fields[i];
        uint8_t *at = data + f.wire_offset;
        if (f.type == MAVLINK_TYPE_CHAR && f.array_length) {
            const uint32_t length = random.next() % (f.array_length + 1u);
            for (uint32_t c = 0; c < length; c++) at[c] = uint8_t(32 + random.next() % 95);
        } else {
            const uint16_t count = f.array_length ? f.array_length : 1;
            for (uint16_t e = 0; e < count; e++) randomElement(f.type, random, at + e * typeSize(f.type));
        }
        if (strcmp(info.name, "HEARTBEAT") == 0 && strcmp(f.name, "mavlink_version") == 0) *at = MAVLINK_VERSION;
    }
    return bytes;
}

inline QJsonValue elementValue(mavlink_message_type_t type, const uint8_t *at)
{
    auto get = [at](auto value) { memcpy(&value, at, sizeof(value)); return value; };
    switch (type) {
    case MAVLINK_TYPE_CHAR: case MAVLINK_TYPE_UINT8_T: return int(get(uint8_t()));
    case MAVLINK_TYPE_INT8_T: return int(get(int8_t()));
    case MAVLINK_TYPE_UINT16_T: return int(get(uint16_t()));
    case MAVLINK_TYPE_INT16_T: return int(get(int16_t()));
    case MAVLINK_TYPE_UINT32_T: return double(get(uint32_t()));
    case MAVLINK_TYPE_INT32_T: return int(get(int32_t()));
    case MAVLINK_TYPE_UINT64_T: return QString::number(get(uint64_t()));
    case MAVLINK_TYPE_INT64_T: return QString::number(get(int64_t()));
    case MAVLINK_TYPE_FLOAT: return QStringLiteral("%1").arg(get(uint32_t()), 8, 16, QLatin1Char('0'));
    case MAVLINK_TYPE_DOUBLE: return QStringLiteral("%1").arg(get(uint64_t()), 16, 16, QLatin1Char('0'));
    }
    return {};
}

// The structure's fields in the peer's form; extension fields are left out when withExtensions is false.
inline QJsonObject canonical(const mavlink_message_info_t &info, const void *structure, bool withExtensions = true)
{
    QJsonObject values;
    const auto *data = static_cast<const uint8_t *>(structure);
    for (uint8_t i = 0; i < info.num_fields; i++) {
        const mavlink_field_info_t &f = info.fields[i];
        const uint8_t *at = data + f.wire_offset;
        const bool zero = !withExtensions && (f.flags & MAVLINK_FIELD_FLAG_EXTENSION);
        static const uint8_t zeros[256] = {};
        if (zero) at = zeros;
        if (f.type == MAVLINK_TYPE_CHAR && f.array_length) {
            const char *text = reinterpret_cast<const char *>(at);
            values.insert(QLatin1String(f.name), QString::fromLatin1(text, int(strnlen(text, f.array_length))));
        } else if (f.array_length) {
            QJsonArray array;
            for (uint16_t e = 0; e < f.array_length; e++) array.append(elementValue(f.type, at + e * typeSize(f.type)));
            values.insert(QLatin1String(f.name), array);
        } else {
            values.insert(QLatin1String(f.name), elementValue(f.type, at));
        }
    }
    return values;
}

// Exact comparison of two values in the peer's form (numbers compare as numbers: all are integers below 2^53).
inline bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble()) return a.toDouble() == b.toDouble();
    if (a.isString() && b.isString()) return a.toString() == b.toString();
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); i++)
            if (!sameValue(x.at(i), y.at(i))) return false;
        return true;
    }
    return false;
}

// Names of the fields present in both objects whose values differ, with both values.
inline QStringList differences(const QJsonObject &expected, const QJsonObject &actual)
{
    QStringList result;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key())) continue;
        const QJsonValue other = actual.value(it.key());
        if (!sameValue(it.value(), other)) {
            result << QStringLiteral("%1: expected %2, got %3")
                          .arg(it.key(), QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact),
                               QJsonDocument(QJsonArray{other}).toJson(QJsonDocument::Compact));
        }
    }
    return result;
}

inline QByteArray frameBytes(const mavlink_message_t &msg)
{
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(buffer, &msg);
    return QByteArray(reinterpret_cast<const char *>(buffer), n);
}

// Feeds bytes to a channel; returns the good frames in order.
inline std::vector<mavlink_message_t> parseAll(uint8_t channel, const QByteArray &bytes)
{
    std::vector<mavlink_message_t> frames;
    for (char c : bytes) {
        mavlink_message_t msg;
        mavlink_status_t status;
        if (mavlink_parse_char(channel, uint8_t(c), &msg, &status) == MAVLINK_FRAMING_OK) frames.push_back(msg);
    }
    return frames;
}

} // namespace MAVLinkTest
