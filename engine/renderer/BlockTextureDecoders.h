#pragma once
// Software decoders for the 4 x 4 block formats S3TC (DXT1, DXT3, DXT5) and ATITC (ATC RGB,
// explicit alpha, interpolated alpha), for devices that cannot sample them.
//
// Output: 4 bytes per texel R, G, B, A, rows of `width` texels, top row first; the caller
// provides width * height * 4 zeroed bytes. Only whole blocks are decoded: texels of a
// partial block at the right or bottom edge stay as they were (zero), and blocks that lie
// beyond `inputLength` are not read. Stateless; callable from any thread.

#include <cstddef>
#include <cstdint>

namespace engine {

// The three variants of both families, numbered as the formats are usually known.
enum class BlockKind : int {
    ColourOnly = 1,         // DXT1 / ATC RGB: 8-byte blocks, colour only
    ExplicitAlpha = 3,      // DXT3 / ATC explicit alpha: 4-bit alpha per texel
    InterpolatedAlpha = 5,  // DXT5 / ATC interpolated alpha: two end points, 3-bit indices
};

// Bytes of one compressed 4 x 4 block of `kind` (8 or 16).
size_t blockBytes(BlockKind kind);

// Bytes of compressed data a width x height image of `kind` takes (whole blocks only).
size_t blockDataLength(int width, int height, BlockKind kind);

void s3tcDecode(const uint8_t* input, size_t inputLength, uint8_t* output, int width, int height,
                BlockKind kind);

void atitcDecode(const uint8_t* input, size_t inputLength, uint8_t* output, int width, int height,
                 BlockKind kind);

}  // namespace engine
