#pragma once

#include <cstddef>
#include <cstdint>

// A payload block of a received transfer: 24 bytes and the next block.
struct CanardPayloadBlock
{
    static constexpr size_t dataSize = 24;

    CanardPayloadBlock *next;
    uint8_t data[dataSize];
};

// An arena cut into 32-byte blocks, handed out from a free list in arena order.
class CanardBlockPool
{
public:
    static constexpr size_t blockSize = 32;

    void init(void *arena, size_t size);

    void *allocate();
    void release(void *block);

    uint16_t capacity() const { return _capacity; }
    uint16_t used() const { return _used; }
    uint16_t peak() const { return _peak; }
    uint16_t available() const { return uint16_t(_capacity - _used); }
    uint8_t *base() const { return _base; }
    bool contains(const void *block) const;

private:
    struct FreeBlock
    {
        FreeBlock *next;
    };

    uint8_t *_base = nullptr;
    FreeBlock *_free = nullptr;
    uint16_t _capacity = 0;
    uint16_t _used = 0;
    uint16_t _peak = 0;
};
