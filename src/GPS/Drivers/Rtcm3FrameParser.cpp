/*
 * Builds one frame at a time in a growable buffer, fed from a queue that lets bytes be scanned
 * twice. addByte() queues and processPending() drains through _consume(), which returns true with
 * the frame left in place. The caller must then call reset() before more bytes go in, as _position
 * still stands at the frame's end.
 */
#include "Rtcm3FrameParser.h"

#include <cstring>
#include <new>

Rtcm3FrameParser::Rtcm3FrameParser()
{
    _allocate(InitialCapacity);
    _restart();
}

Rtcm3FrameParser::~Rtcm3FrameParser()
{
    delete[] _buffer;
}

bool Rtcm3FrameParser::_allocate(uint16_t capacity)
{
    delete[] _buffer;
    _buffer = new (std::nothrow) uint8_t[capacity];
    _capacity = _buffer ? capacity : 0;
    return _buffer != nullptr;
}

void Rtcm3FrameParser::_restart()
{
    _preambleSeen = false;
    _position = 0;
    _expectedLength = _capacity;
}

void Rtcm3FrameParser::reset()
{
    if (!_buffer) {
        _allocate(InitialCapacity);
    }
    _restart();
}

uint32_t Rtcm3FrameParser::crc24q(const uint8_t *data, size_t length)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        crc ^= uint32_t(data[i]) << 16;
        for (int bit = 0; bit < 8; bit++) {
            crc <<= 1;
            if (crc & 0x1000000) {
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

bool Rtcm3FrameParser::addByte(uint8_t byte)
{
    _queue.push_back(byte);
    return processPending();
}

bool Rtcm3FrameParser::processPending()
{
    // _consume() may insert bytes into the queue while this loop runs, so it works by index and
    // reads the size anew each time.
    while (_queueHead < _queue.size()) {
        if (_consume(_queue[_queueHead++])) {
            _queue.erase(_queue.begin(), _queue.begin() + long(_queueHead));
            _queueHead = 0;
            return true;
        }
    }
    _queue.clear();
    _queueHead = 0;
    return false;
}

bool Rtcm3FrameParser::_consume(uint8_t byte)
{
    if (!_buffer) {
        _allocate(InitialCapacity);
        _restart();
        return false;
    }
    if (!_preambleSeen) {
        if (byte != Preamble) {
            return false;
        }
        _preambleSeen = true;
    }
    _buffer[_position++] = byte;

    if (_position == HeaderLength) {
        // Header D3 00 13 gives a payload of 19 and a frame of 25 bytes. The mask keeps the two
        // high length bits, so a frame is at most 1023 + 6 = 1029 bytes.
        const uint16_t payload = uint16_t(((_buffer[1] & 0x03) << 8) | _buffer[2]);
        const uint16_t frame = uint16_t(payload + HeaderLength + CrcLength);
        if (frame > _capacity) {
            // Growing frees the old buffer, so the three header bytes are carried over by hand.
            uint8_t header[HeaderLength];
            std::memcpy(header, _buffer, HeaderLength);
            if (!_allocate(frame)) {
                _allocate(InitialCapacity);
                _restart();
                return false;
            }
            std::memcpy(_buffer, header, HeaderLength);
        }
        _expectedLength = frame;
        return false;
    }

    if (_position == _expectedLength) {
        // The CRC covers header and payload: for a 25-byte frame, bytes 0 to 21, checked against
        // bytes 22 to 24.
        const int body = _position - CrcLength;
        const uint32_t received = (uint32_t(_buffer[body]) << 16) | (uint32_t(_buffer[body + 1]) << 8) | _buffer[body + 2];
        if (crc24q(_buffer, size_t(body)) == received) {
            return true;
        }
        // The 0xD3 that started it may have been a stray byte: everything after it is scanned again, so good
        // frames behind it are still found. Each failure drops one byte for good, so this ends.
        _queue.insert(_queue.begin() + long(_queueHead), _buffer + 1, _buffer + _position);
        _restart();
    }
    return false;
}
