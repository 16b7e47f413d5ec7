#pragma once

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>

// Reads a fuzzer's input as a sequence of fields; past its end every field reads as zero or empty.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : _data(data), _size(size) {}

    bool atEnd() const { return _pos >= _size; }
    size_t remaining() const { return _size - _pos; }

    uint8_t u8() { return atEnd() ? 0 : _data[_pos++]; }
    uint16_t u16() { return uint16_t(u8() | (uint16_t(u8()) << 8)); }

    /// Up to count bytes from here.
    QByteArray bytes(size_t count)
    {
        count = count < remaining() ? count : remaining();
        const QByteArray out(reinterpret_cast<const char *>(_data + _pos), qsizetype(count));
        _pos += count;
        return out;
    }
    QByteArray rest() { return bytes(remaining()); }

private:
    const uint8_t *_data;
    size_t _size;
    size_t _pos = 0;
};
