#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Assembles RTCM 3 frames (0xD3, 10-bit length, payload, CRC-24Q) from a byte stream, one byte at a time.
class Rtcm3FrameParser
{
public:
    static constexpr uint16_t InitialCapacity = 300;
    static constexpr uint8_t Preamble = 0xD3;
    static constexpr int HeaderLength = 3;
    static constexpr int CrcLength = 3;

    Rtcm3FrameParser();
    ~Rtcm3FrameParser();
    Rtcm3FrameParser(const Rtcm3FrameParser &) = delete;
    Rtcm3FrameParser &operator=(const Rtcm3FrameParser &) = delete;

    /// True when this byte completed a frame with a good CRC: the frame is the first messageLength() bytes of
    /// buffer() until reset().
    bool addByte(uint8_t byte);
    /// Back to hunting for a preamble; a grown buffer keeps its size. Bytes still pending stay.
    void reset();
    /// After a CRC failure the bytes behind the false preamble are scanned again; those after a frame found among
    /// them wait here until processPending() or the next addByte().
    bool hasPending() const { return _queueHead < _queue.size(); }
    /// Scans pending bytes; true when they completed a frame (as addByte).
    bool processPending();

    const uint8_t *buffer() const { return _buffer; }
    uint16_t messageLength() const { return _position; }

    /// CRC-24Q (polynomial 0x1864CFB, initial 0, MSB first, no final XOR).
    static uint32_t crc24q(const uint8_t *data, size_t length);

private:
    bool _allocate(uint16_t capacity);
    void _restart();
    bool _consume(uint8_t byte);

    uint8_t *_buffer = nullptr;
    uint16_t _capacity = 0;
    uint16_t _position = 0;
    uint16_t _expectedLength = 0;
    bool _preambleSeen = false;
    std::vector<uint8_t> _queue;
    size_t _queueHead = 0;
};
