/*
 * Collects bytes from a preamble on until the length given in the header is reached, then waits
 * for the next preamble.
 */
#include "RtcmFrameAssembler.h"

RtcmFrameAssembler::RtcmFrameAssembler()
{
    _buffer.reserve(kInitialCapacity);
}

void RtcmFrameAssembler::reset()
{
    _buffer.clear();
    _inFrame = false;
    _expected = 0;
}

bool RtcmFrameAssembler::addByte(char byte)
{
    if (!_inFrame) {
        if (byte != kPreamble) {
            return false;
        }
        _buffer.clear();
        _inFrame = true;
    }
    _buffer.append(byte);
    if (_buffer.size() == 3) {
        // Length 19 gives 3 header + 19 payload + 3 CRC = 25 bytes. Until this third byte
        // _expected is still the previous frame's.
        _expected = ((uchar(_buffer[1]) & 0x03) << 8 | uchar(_buffer[2])) + 6;
        if (_buffer.capacity() < _expected) {
            _buffer.reserve(_expected);
        }
    }
    if (_buffer.size() >= 3 && _buffer.size() == _expected) {
        _inFrame = false;
        return true;
    }
    return false;
}
