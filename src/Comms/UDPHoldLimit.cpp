/*
 * Walks the MAVLink frames at the start of each datagram and measures how closely frames of one
 * stream follow each other. note() rolls the time window first, then looks up each frame's stream
 * in a hash table and keeps the shortest gap. limitNsecs() turns the shorter gap of this window
 * and the last into a wait.
 */
#include "UDPHoldLimit.h"

#include "MAVLinkLib.h"

#include <algorithm>

void UDPHoldLimit::note(const char *bytes, qint64 size, qint64 nowNsecs)
{
    // Must come before the early return, or one fast stream would keep _shortest low for good.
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
            // Message 30 from system 1, component 1 gives 30 * 65536 + 256 + 1 = 1966337; the
            // MAVLink 1 branch builds the same key.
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
        // The length comes from the header and may pass size; the loop then just ends.
        at += length;
    }
}

UDPHoldLimit::Entry &UDPHoldLimit::_slot(quint64 stream)
{
    const std::size_t mask = _table.size() - 1;
    // Message ids differ in the high bits, systems in the low ones: both spread.
    std::size_t at = std::size_t((stream * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    // Ends only because some entry is always free; the mask needs a power-of-two size, which
    // doubling from 256 keeps.
    while (_table[at].window == _window && _table[at].stream != stream) {
        at = (at + 1) & mask;
    }
    return _table[at];
}

void UDPHoldLimit::_grow()
{
    std::vector<Entry> old(_table.size() * 2);
    old.swap(_table);
    for (const Entry &entry : old) {
        if (entry.window == _window) {
            _slot(entry.stream) = entry;
        }
    }
}

void UDPHoldLimit::_noteFrame(quint64 stream, qint64 nowNsecs)
{
    Entry &entry = _slot(stream);
    if (entry.window == _window) {
        _shortest = std::min(_shortest, nowNsecs - entry.lastRead);
        entry.lastRead = nowNsecs;
        return;
    }
    if (_streams >= maxStreams) {
        // Zero makes limitNsecs() return fastNsecs and note() skip the rest of the window.
        _shortest = 0;
        return;
    }
    entry = Entry{stream, nowNsecs, _window};
    // At most half full, so that a search ends soon.
    if (++_streams * 2 > _table.size()) {
        // The 129th stream doubles 256 entries to 512. The table moves here, so entry is invalid
        // afterwards.
        _grow();
    }
}

void UDPHoldLimit::_roll(qint64 nowNsecs)
{
    constexpr qint64 never = std::numeric_limits<qint64>::min();
    // The test for never comes first, as subtracting the minimum would overflow.
    if (_windowStart != never && nowNsecs - _windowStart < windowNsecs) {
        return;
    }
    // A window that ended long ago tells nothing of the streams of now.
    const bool lastIsRecent = _windowStart != never && nowNsecs - _windowStart < 2 * windowNsecs;
    _lastShortest = lastIsRecent ? _shortest : std::numeric_limits<qint64>::max();
    _shortest = std::numeric_limits<qint64>::max();
    ++_window;
    _streams = 0;
    _windowStart = nowNsecs;
}

qint64 UDPHoldLimit::limitNsecs() const
{
    const qint64 shortest = std::min(_shortest, _lastShortest);
    // A gap of 25 ms gives 12.5 ms; with no gap seen the maximum clamps to 16 ms.
    return std::clamp(shortest / 2, fastNsecs, slowNsecs);
}
