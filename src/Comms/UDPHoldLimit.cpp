#include "UDPHoldLimit.h"

#include "MAVLinkLib.h"

#include <algorithm>

void UDPHoldLimit::note(const char *bytes, qint64 size, qint64 nowNsecs)
{
    _roll(nowNsecs);
    // Once this window has a fast stream its limit is known: the rest of it costs nothing.
    if (_shortest <= 2 * fastNsecs) {
        return;
    }
    const auto *data = reinterpret_cast<const quint8 *>(bytes);
    qint64 at = 0;
    while (at < size) {
        const quint8 *frame = data + at;
        const qint64 left = size - at;
        qint64 length = 0;
        quint64 stream = 0;
        if (frame[0] == MAVLINK_STX && left >= MAVLINK_NUM_HEADER_BYTES) {
            const quint32 msgid = frame[7] | (quint32(frame[8]) << 8) | (quint32(frame[9]) << 16);
            stream = (quint64(msgid) << 16) | (quint64(frame[5]) << 8) | frame[6];
            length = frame[1] + MAVLINK_NUM_NON_PAYLOAD_BYTES
                     + ((frame[2] & MAVLINK_IFLAG_SIGNED) ? MAVLINK_SIGNATURE_BLOCK_LEN : 0);
        } else if (frame[0] == MAVLINK_STX_MAVLINK1 && left >= MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1) {
            stream = (quint64(frame[5]) << 16) | (quint64(frame[3]) << 8) | frame[4];
            length = frame[1] + MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 + MAVLINK_NUM_CHECKSUM_BYTES;
        } else {
            return;
        }
        _noteFrame(stream, nowNsecs);
        at += length;
    }
}

void UDPHoldLimit::_noteFrame(quint64 stream, qint64 nowNsecs)
{
    const auto found = _lastRead.find(stream);
    if (found != _lastRead.end()) {
        _shortest = std::min(_shortest, nowNsecs - found->second);
        found->second = nowNsecs;
    } else if (_lastRead.size() < maxStreams) {
        _lastRead.emplace(stream, nowNsecs);
    } else {
        _shortest = 0;
    }
}

void UDPHoldLimit::_roll(qint64 nowNsecs)
{
    constexpr qint64 never = std::numeric_limits<qint64>::min();
    if (_windowStart != never && nowNsecs - _windowStart < windowNsecs) {
        return;
    }
    // A window that ended long ago tells nothing of the streams of now.
    const bool lastIsRecent = _windowStart != never && nowNsecs - _windowStart < 2 * windowNsecs;
    _lastShortest = lastIsRecent ? _shortest : std::numeric_limits<qint64>::max();
    _shortest = std::numeric_limits<qint64>::max();
    _lastRead.clear();
    _windowStart = nowNsecs;
}

qint64 UDPHoldLimit::limitNsecs() const
{
    const qint64 shortest = std::min(_shortest, _lastShortest);
    return std::clamp(shortest / 2, fastNsecs, slowNsecs);
}
