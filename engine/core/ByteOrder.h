#pragma once
// Reading numbers from byte buffers in a stated order, whatever the host's: most significant
// byte first (binary property lists, compressed-container headers, PKM and ETC1 blocks) or
// least significant first (PVR, DDS, KTX and TGA headers, compressed texture blocks).

#include <cstdint>

namespace engine {

// The width bytes at p (at most 8) as one unsigned big-endian number. The caller has checked
// that they lie inside its buffer.
inline uint64_t readBigEndian(const unsigned char* p, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

// The same for a little-endian number.
inline uint64_t readLittleEndian(const unsigned char* p, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = width; i > 0; --i) value = (value << 8) | p[i - 1];
    return value;
}

}  // namespace engine
