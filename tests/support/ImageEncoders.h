#pragma once
// Encoders that make image files in memory for the image tests and for the fixture tool
// (tools/make_image_fixtures.sh), through the same libraries the engine decodes with.
// Pixels are rows top first, channels interleaved.

#include <cstdint>
#include <vector>

namespace test_support {

using Bytes = std::vector<unsigned char>;

struct PngPalette {
    std::vector<unsigned char> rgb;    // 3 bytes per entry
    std::vector<unsigned char> alpha;  // tRNS entries, may be shorter than the palette
};

// colourType is libpng's (PNG_COLOR_TYPE_*); bitDepth 1 to 16. For 16-bit images each
// sample is two bytes, big-endian, as PNG stores them. With a palette, pixels are indices.
Bytes encodePng(int width, int height, int colourType, int bitDepth, const Bytes& pixels,
                const PngPalette* palette = nullptr, bool interlaced = false);

struct JpegOptions {
    int quality = 95;
    bool progressive = false;
    bool ycck = false;        // four components stored as YCCK rather than CMYK
    bool adobeMarker = true;  // libjpeg writes Adobe's marker for four components
};

// components 1 (grey), 3 (RGB) or 4 (CMYK, written with Adobe's marker, so the values are
// stored as given: Adobe's inverted inks when the caller passes them).
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels,
                 const JpegOptions& options = {});

// 8-bit samples, channels 3 or 4 (the fourth unassociated alpha); big- or little-endian file.
Bytes encodeTiff(int width, int height, int channels, const Bytes& pixels, bool bigEndian);

// Lossless; channels 3 or 4.
Bytes encodeWebp(int width, int height, int channels, const Bytes& pixels);

// Texture containers around caller-made level data (all little-endian but PKM).
Bytes makePvr2(uint32_t width, uint32_t height, uint32_t formatCode, uint32_t dataLength,
               const Bytes& levels);
Bytes makePvr3(uint32_t flags, uint64_t pixelFormat, uint32_t width, uint32_t height,
               uint32_t mipmapCount, const Bytes& metadata, const Bytes& levels);
Bytes makePkm(uint16_t paddedWidth, uint16_t paddedHeight, uint16_t width, uint16_t height,
              const Bytes& blocks);
Bytes makeDds(uint32_t width, uint32_t height, uint32_t mipmapCount, const char* fourCC,
              const Bytes& levels);
// Each level is written after its 4-byte size.
Bytes makeKtx(uint32_t internalFormat, uint32_t width, uint32_t height,
              const std::vector<Bytes>& levels, const Bytes& keyValues = {});

// A TGA file: the 18-byte header followed by `body` (image ID, colour map and pixels as the
// caller lays them out). `descriptor` bit 5 puts the origin at the top.
Bytes makeTga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
              const Bytes& body, uint8_t idLength = 0);

// `data` deflated into a gzip stream.
Bytes gzip(const Bytes& data);
// `data` deflated into a plain compressed-image container ("ECZ!", version 2).
Bytes eczContainer(const Bytes& data);

// A width x height image of `channels` bytes per pixel with a fixed pattern of values.
Bytes patternPixels(int width, int height, int channels);

}  // namespace test_support
