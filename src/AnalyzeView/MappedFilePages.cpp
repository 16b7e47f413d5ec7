/*
 * Tells the kernel through madvise which pages of a mapping are done with and which buffers suit
 * huge pages.
 */
#include "MappedFilePages.h"

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

void MappedFilePages::releaseAll()
{
    _release(_size);
    _released = 0;
}

void MappedFilePages::_release(qint64 end)
{
#ifdef Q_OS_UNIX
    static const qint64 page = sysconf(_SC_PAGESIZE);
    // Rounded down to whole pages, so the page still being read stays: with 4096-byte pages, 10000
    // becomes 8192.
    const qint64 aligned = page > 0 ? std::min(end, _size) / page * page : 0;
    if (aligned > 0) {
        madvise(const_cast<uint8_t *>(_data), size_t(aligned), MADV_DONTNEED);
    }
#endif
    _released = end;
}

void MappedFilePages::preferHugePages(const void *buffer, qint64 bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kHuge = 2 * 1048576;
    // Only whole 2 MiB blocks inside the buffer count: 4 MiB starting at 3 MiB yields the block
    // from 4 to 6.
    const quintptr begin = (quintptr(buffer) + kHuge - 1) / kHuge * kHuge;
    const quintptr end = (quintptr(buffer) + quintptr(bytes)) / kHuge * kHuge;
    if (end > begin) {
        madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(buffer);
    Q_UNUSED(bytes);
#endif
}
