#pragma once
// Software decoder for ETC1 (the OpenGL ES GL_OES_compressed_ETC1_RGB8_texture format), for
// devices that cannot sample it. Stateless; callable from any thread.

#include <cstddef>
#include <cstdint>

namespace engine {

// Bytes of ETC1 data for a width x height image: one 8-byte block per 4 x 4 pixels, the
// image raised to multiples of 4.
size_t etc1DataLength(int width, int height);

// Decodes a width x height image into `output`, rows `outputStride` bytes apart, 3 bytes per
// pixel (R, G, B) or 2 (little-endian RGB565). Returns 0, or -1 without writing anything when
// `bytesPerPixel` is neither 2 nor 3, the sizes are not positive, the stride is too small,
// or `inputLength` is below etc1DataLength().
int etc1DecodeImage(const uint8_t* input, size_t inputLength, uint8_t* output, int width,
                    int height, int bytesPerPixel, int outputStride);

}  // namespace engine
