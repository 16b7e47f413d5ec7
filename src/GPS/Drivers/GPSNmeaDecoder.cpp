/*
 * Collects one sentence at a time in a fixed buffer: state 0 waits for '$', 1 takes text up to
 * '*', 2 and 3 take the two checksum digits. The finished text stays in the buffer after the
 * reset, until the next sentence overwrites it.
 */
#include "GPSNmeaDecoder.h"

#include <cstdio>

GPSNmeaDecoder::GPSNmeaDecoder(int maxLength)
    : _maxLength(maxLength < Capacity - 4 ? maxLength : Capacity - 4)
{
}

void GPSNmeaDecoder::reset()
{
    _state = 0;
    _length = 0;
}

int GPSNmeaDecoder::addByte(uint8_t byte)
{
    switch (_state) {
    case 0:
        if (byte == '$') {
            _buffer[0] = '$';
            _length = 1;
            _state = 1;
        }
        return 0;
    case 1:
        if (byte == '$') {
            _length = 1;
        } else if (_length >= _maxLength) {
            reset();
        } else {
            _buffer[_length++] = char(byte);
            if (byte == '*') {
                _state = 2;
            }
        }
        return 0;
    case 2:
        _buffer[_length++] = char(byte);
        _state = 3;
        return 0;
    default:
        break;
    }
    _buffer[_length++] = char(byte);
    _buffer[_length] = '\0';
    uint8_t sum = 0;
    // The XOR leaves out '$' and the last three characters: "$A*41" sums just 'A', 0x41, and
    // matches "41".
    for (int i = 1; i < _length - 3; i++) {
        sum ^= uint8_t(_buffer[i]);
    }
    char expected[3];
    std::snprintf(expected, sizeof(expected), "%02X", unsigned(sum));
    const int length = _length;
    const bool good = _buffer[length - 2] == expected[0] && _buffer[length - 1] == expected[1];
    reset();
    return good ? length : 0;
}
