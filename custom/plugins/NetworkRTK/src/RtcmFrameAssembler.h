#pragma once

#include <QtCore/QByteArray>

// Cuts an RTCM 3 byte stream into frames: preamble 0xD3, 10-bit payload length, payload, 3 CRC bytes.
// The CRC is not checked; frames go on as received.
class RtcmFrameAssembler
{
public:
    static constexpr char kPreamble = char(0xD3);
    static constexpr int kInitialCapacity = 300;

    RtcmFrameAssembler();

    /// Drops bytes up to the next preamble, then collects one frame. Returns true when byte completed a frame,
    /// which frame() then holds until the next call.
    bool addByte(char byte);
    const QByteArray &frame() const { return _buffer; }
    int capacity() const { return int(_buffer.capacity()); }
    /// Forgets a partial frame and seeks a preamble again.
    void reset();

private:
    QByteArray _buffer;
    int _expected = 0;
    bool _inFrame = false;
};
