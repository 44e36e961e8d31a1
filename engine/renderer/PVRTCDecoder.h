#pragma once
// Software decoder for PVRTC version 1 (2 and 4 bits per pixel), for devices without the
// PVRTC extension. Stateless; callable from any thread.
//
// Blocks are 8 x 4 pixels in 2-bit mode and 4 x 4 in 4-bit mode, 8 bytes each, at least two
// blocks in each direction, stored in twiddled (Morton) order. Every pixel blends the two
// colours of the four nearest blocks, so the format wraps at the edges and is meant for
// power-of-two sizes; other sizes decode without leaving the buffers.

#include <cstddef>
#include <cstdint>

namespace engine {

// Bytes of PVRTC data a width x height image takes.
size_t pvrtcDataLength(int width, int height, bool twoBitMode);

// Decodes into `output`: width * height * 4 bytes R, G, B, A, top row first. Returns false,
// writing nothing, when the sizes are not positive or `inputLength` is below
// pvrtcDataLength(). Pixels beyond the block grid (sizes not multiples of the block) stay as
// they were.
bool pvrtcDecode(const uint8_t* input, size_t inputLength, int width, int height, uint8_t* output,
                 bool twoBitMode);

}  // namespace engine
