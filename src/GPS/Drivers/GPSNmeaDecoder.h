#pragma once

#include <cstdint>

// Assembles "$…*HH" sentences byte by byte and checks their XOR checksum (upper-case hexadecimal).
class GPSNmeaDecoder
{
public:
    /// Sentences longer than maxLength characters are dropped (at most Capacity - 4).
    explicit GPSNmeaDecoder(int maxLength);

    static constexpr int Capacity = 600;

    /// The sentence length when byte completed a sentence with a good checksum, else 0.
    int addByte(uint8_t byte);
    void reset();

    const char *sentence() const { return _buffer; }
    bool idle() const { return _state == 0; }

private:
    int _maxLength;
    int _state = 0;
    int _length = 0;
    char _buffer[Capacity] = {};
};
