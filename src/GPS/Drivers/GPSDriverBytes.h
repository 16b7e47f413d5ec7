#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A little-endian field of a receiver's binary message (the drivers run on little-endian hosts).
template<typename T>
T gpsFieldAt(const uint8_t *data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}
