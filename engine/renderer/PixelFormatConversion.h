#pragma once
// Software conversion of uncompressed pixels between the engine's formats, used when a
// decoded image is uploaded in a format other than its own (engine::Texture2D).
//
// Sources: I8, AI88, RGB888 and RGBA8888. Targets: RGBA8888, RGB888, RGB565, A8, I8, AI88,
// RGBA4444 and RGB5A1 as far as the source has them (I8 -> A8, for instance, is not a
// conversion). Grey from colour is (R*299 + G*587 + B*114 + 500) / 1000. Pure functions over
// caller buffers; callable from any thread.

#include <cstddef>
#include <cstdint>

#include "engine/renderer/PixelFormat.h"

namespace engine {

// Converts `dataLength` bytes of `source` pixels to `target`. Returns the format actually
// produced. When nothing is converted (target equals source or is AUTO, or the pair is not
// supported) the result is `source`, *outData is `data` itself and *outLength `dataLength`.
// Otherwise *outData is a new buffer from malloc that the caller frees, holding the whole
// source pixels converted (a trailing partial pixel is dropped) and *outLength its size.
// Should that allocation fail, nothing is converted.
PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLength, PixelFormat source,
                                PixelFormat target, unsigned char** outData, size_t* outLength);

// Bytes per pixel of an uncompressed byte-addressable format (BGRA8888 and the eight formats
// RGBA8888 ... RGB5A1); 0 for every other format.
int bytesPerPixel(PixelFormat format);

}  // namespace engine
