#pragma once

#include <QtCore/QtGlobal>

#include <cstdint>

// Paging advice for a flight-log reader: the pages of a memory-mapped file that a pass has read leave the
// process's resident set (they stay in the page cache), so a large log costs no memory beside what is read from
// it; and the large buffers the reader fills ask for huge pages. Advice only: where the system has none, nothing
// happens.
class MappedFilePages
{
public:
    MappedFilePages(const uint8_t *data, qint64 size) : _data(data), _size(size) {}

    /// After a whole pass: drops every page, and the next pass starts from the beginning.
    void releaseAll();
    /// Every few megabytes of a walk, the pages it has passed.
    void releaseBefore(const uint8_t *position)
    {
        const qint64 offset = position - _data;
        if (offset - _released >= kStep) {
            _release(offset);
        }
    }

    /// A large buffer that is about to be filled: far fewer page faults with huge pages.
    static void preferHugePages(const void *buffer, qint64 bytes);

private:
    void _release(qint64 end);

    static constexpr qint64 kStep = 8 * 1048576;
    const uint8_t *_data;
    qint64 _size;
    qint64 _released = 0;
};
