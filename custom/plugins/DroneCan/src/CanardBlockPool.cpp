/*
 * Hands out fixed-size blocks in constant time from a list threaded through the free blocks
 * themselves, so the pool needs no memory beyond its arena.
 */
#include "CanardBlockPool.h"

#include <algorithm>

static_assert(sizeof(CanardPayloadBlock) <= CanardBlockPool::blockSize);

void CanardBlockPool::init(void *arena, size_t size)
{
    // Blocks start on an 8-byte boundary so that the structures laid into them are aligned.
    auto *raw = static_cast<uint8_t *>(arena);
    // An address with remainder 5 skips 3 bytes; an aligned one skips none.
    const size_t skip = raw ? (8 - reinterpret_cast<uintptr_t>(raw) % 8) % 8 : 0;
    _base = raw ? raw + skip : nullptr;
    const size_t usable = raw && size > skip ? size - skip : 0;
    _capacity = uint16_t(std::min<size_t>(usable / blockSize, 65535));
    _used = 0;
    _peak = 0;
    _free = nullptr;
    // Built from the last block down, so that the first allocation gets the arena's first block.
    for (size_t i = _capacity; i > 0; --i) {
        auto *block = reinterpret_cast<FreeBlock *>(_base + (i - 1) * blockSize);
        block->next = _free;
        _free = block;
    }
}

void *CanardBlockPool::allocate()
{
    if (!_free) {
        return nullptr;
    }
    FreeBlock *block = _free;
    _free = block->next;
    ++_used;
    _peak = std::max(_peak, _used);
    return block;
}

void CanardBlockPool::release(void *block)
{
    if (!block || _used == 0) {
        return;
    }
    // The link overwrites the block's first bytes; its content is gone after this.
    auto *free = static_cast<FreeBlock *>(block);
    free->next = _free;
    _free = free;
    --_used;
}

bool CanardBlockPool::contains(const void *block) const
{
    const auto *p = static_cast<const uint8_t *>(block);
    return p >= _base && p < _base + size_t(_capacity) * blockSize;
}
