#pragma once
// The engine's vocabulary of pixel formats, shared by images (decoding) and textures
// (uploading). engine::Texture2D::PixelFormat is this same enumeration.
//
// Layouts: 16-bit formats are one little-endian word per pixel with the first-named channel
// in the highest bits (RGB565: red 11-15, green 5-10, blue 0-4; RGBA4444: red 12-15 ... alpha
// 0-3; RGB5A1: red 11-15, green 6-10, blue 1-5, alpha bit 0). Byte formats store their
// channels in the order of the name. A8 is alpha only, I8 grey only, AI88 grey then alpha.

#include <cstdint>

namespace engine {

enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// What the engine knows of a format that a texture can be uploaded in. Only the 13 formats
// with an upload path on this platform have traits: BGRA8888, the eight uncompressed formats
// RGBA8888 ... RGB5A1, and the four PVRTC formats. ETC, S3TC and ATC images are decoded in
// software before they reach a texture.
struct PixelFormatTraits {
    int bitsPerPixel;
    bool compressed;
    bool alpha;
};

// The traits of an uploadable format, or null for NONE, AUTO, ETC, S3TC and ATC.
const PixelFormatTraits* pixelFormatTraits(PixelFormat format);

}  // namespace engine
