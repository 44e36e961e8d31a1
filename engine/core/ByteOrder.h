#pragma once
// Reading numbers stored most significant byte first, the order of binary property lists and
// of compressed-container headers.

#include <cstdint>

namespace engine {

// The width bytes at p (at most 8) as one unsigned big-endian number. The caller has checked
// that they lie inside its buffer.
inline uint64_t readBigEndian(const unsigned char* p, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

}  // namespace engine
