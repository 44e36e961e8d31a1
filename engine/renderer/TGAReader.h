#pragma once
// The reader of TGA files: uncompressed true colour (type 2), uncompressed grey (type 3) and
// run-length true colour (type 10). Colour-mapped files are refused. Pixels come out top row
// first, true colour as R, G, B(, A) and 16-bit pixels as RGB5A1 words, whatever the file's
// origin and channel order. Stateless; callable from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include "engine/core/MallocBuffer.h"

namespace engine {

struct TgaRecord {
    // Outcome of the read.
    enum Status : int32_t {
        OK = 0,
        ERROR_READING = 2,  // bad sizes, or pixel data missing or cut short
        ERROR_INDEXED = 3,  // colour-mapped image
        ERROR_MEMORY = 4,   // header cut short, or the pixels cannot be held
        ERROR_UNSUPPORTED = 5,
    };

    TgaRecord() = default;
    TgaRecord(const TgaRecord&) = delete;
    TgaRecord& operator=(const TgaRecord&) = delete;

    // Hands the pixel bytes (malloc'd) to the caller, who frees them.
    unsigned char* releasePixels() { return pixels.release(); }

    int32_t status = ERROR_READING;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;  // bits per pixel: 8, 16, 24 or 32
    uint16_t width = 0;
    uint16_t height = 0;
    MallocBuffer<unsigned char> pixels;  // width * height * pixelDepth / 8 bytes
    bool flipped = false;                // rows were stored bottom first and have been reversed
};

// Reads a TGA held in memory. Null only when `bytes` is null; otherwise the record's status
// says whether the pixels are usable.
std::unique_ptr<TgaRecord> readTgaBuffer(const unsigned char* bytes, size_t length);

}  // namespace engine
