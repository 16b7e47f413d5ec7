#pragma once

#include <QtCore/QtGlobal>

#include <limits>
#include <vector>

// How long a UDP link's datagrams may wait in the socket for a read: half the shortest time seen between two
// frames of one stream (sender system, component and message id) in this window of a second or the last,
// never less than fastNsecs and never more than slowNsecs. Vehicles that send little are so read about 60 times a
// second however many they are; a stream of 50 Hz still gets a read between any two of its frames.
class UDPHoldLimit
{
public:
    /// The longest wait while a stream comes at 50 Hz or faster.
    static constexpr qint64 fastNsecs = 10'000'000;
    /// The longest wait at all, a display's frame: with the wake-up and the hand-on a frame waits 20 ms at most.
    static constexpr qint64 slowNsecs = 16'000'000;
    static constexpr qint64 windowNsecs = 1'000'000'000;
    /// More streams than this in a window count as fast ones: the table stays small whatever comes.
    static constexpr std::size_t maxStreams = 4096;

    /// Notes the frames that begin a datagram read at nowNsecs (a monotonic clock); bytes that are not a frame
    /// end the walk.
    void note(const char *bytes, qint64 size, qint64 nowNsecs);
    qint64 limitNsecs() const;

private:
    /// When a stream's last frame was read; an entry of an earlier window is free.
    struct Entry
    {
        quint64 stream = 0;
        qint64 lastRead = 0;
        quint64 window = 0;
    };

    void _roll(qint64 nowNsecs);
    void _noteFrame(quint64 stream, qint64 nowNsecs);
    /// The entry of stream in this window, or the free one where it goes.
    Entry &_slot(quint64 stream);
    void _grow();

    /// Open addressing, kept across windows: a new window frees every entry at once, and nothing is allocated
    /// while the streams stay as many.
    std::vector<Entry> _table = std::vector<Entry>(256);
    std::size_t _streams = 0;
    /// Numbers the windows from 1.
    quint64 _window = 0;
    qint64 _windowStart = std::numeric_limits<qint64>::min();
    qint64 _shortest = std::numeric_limits<qint64>::max();
    qint64 _lastShortest = std::numeric_limits<qint64>::max();
};
