/*
 * Appends the parts of a ULog file to one buffer through chained calls, until bytes() gives the
 * result. The named messages lay out a payload and pass it to message(), which puts size and type
 * in front; header() and raw() append without that frame. Nothing checks or reorders the calls, so
 * header() must come first for a readable file.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>
#include <cstring>

namespace ZvtTest {

// Builds ULog files message by message, for the cases real logs lack (corrupt messages, chosen data).
class ULogTestWriter
{
public:
    template<typename T>
    static QByteArray le(T value)
    {
        QByteArray bytes(int(sizeof(T)), Qt::Uninitialized);
        // Copies the value as it lies in memory: on a little-endian host le<uint16_t>(5) gives the
        // bytes 05 00.
        std::memcpy(bytes.data(), &value, sizeof(T));
        return bytes;
    }

    /// The 16-byte file header.
    ULogTestWriter &header(uint64_t timestamp = 0, uint8_t version = 1)
    {
        _bytes += QByteArray::fromHex("554c6f67011235");
        _bytes += char(version);
        _bytes += le<uint64_t>(timestamp);
        return *this;
    }

    /// A flag-bits message: 8 compat bytes, 8 incompat bytes, three appended-data offsets.
    ULogTestWriter &flagBits(QByteArray incompat = QByteArray(8, 0), uint64_t appendedOffset = 0,
                             QByteArray compat = QByteArray(8, 0))
    {
        // Both fields are padded with zeros or cut to 8 bytes, so the payload stays at 8 + 8 + 3 *
        // 8 = 40 bytes whatever the caller passes.
        incompat.resize(8, '\0');
        compat.resize(8, '\0');
        return message('B', compat + incompat + le<uint64_t>(appendedOffset) + le<uint64_t>(0) + le<uint64_t>(0));
    }

    ULogTestWriter &format(const QByteArray &text) { return message('F', text); }
    ULogTestWriter &info(const QByteArray &key, const QByteArray &value) { return message('I', char(key.size()) + key + value); }
    ULogTestWriter &parameter(const QByteArray &key, const QByteArray &value) { return message('P', char(key.size()) + key + value); }
    ULogTestWriter &parameterDefault(uint8_t bits, const QByteArray &key, const QByteArray &value)
    {
        // The inner brackets matter: without them the two chars would be added as numbers instead
        // of joined as bytes.
        return message('Q', char(bits) + (char(key.size()) + key) + value);
    }
    ULogTestWriter &subscription(uint16_t id, const QByteArray &name, uint8_t multiId = 0)
    {
        return message('A', char(multiId) + le<uint16_t>(id) + name);
    }
    ULogTestWriter &data(uint16_t id, const QByteArray &payload) { return message('D', le<uint16_t>(id) + payload); }
    ULogTestWriter &logging(char level, uint64_t timestamp, const QByteArray &text)
    {
        return message('L', level + le<uint64_t>(timestamp) + text);
    }
    ULogTestWriter &taggedLogging(char level, uint16_t tag, uint64_t timestamp, const QByteArray &text)
    {
        return message('C', level + le<uint16_t>(tag) + le<uint64_t>(timestamp) + text);
    }
    ULogTestWriter &dropout(uint16_t durationMs) { return message('O', le<uint16_t>(durationMs)); }
    ULogTestWriter &sync() { return message('S', QByteArray::fromHex("2f731320250cbb12")); }

    /// Any message: its size is the payload's.
    ULogTestWriter &message(char type, const QByteArray &payload)
    {
        // The size field has 16 bits and leaves out itself and the type, so a payload may hold at
        // most 65535 bytes.
        _bytes += le<uint16_t>(uint16_t(payload.size()));
        _bytes += type;
        _bytes += payload;
        return *this;
    }
    ULogTestWriter &raw(const QByteArray &bytes)
    {
        _bytes += bytes;
        return *this;
    }

    const QByteArray &bytes() const { return _bytes; }

private:
    QByteArray _bytes;
};

} // namespace ZvtTest
